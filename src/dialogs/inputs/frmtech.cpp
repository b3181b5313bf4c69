/*
 * Configures SingleFileDialog for the technology run file.
 */
#include "dialogs/inputs/frmtech.h"

#include "state/scenario.h"

namespace cv {
namespace {

// `restore` stays at after_pick, so the program's directory is set again after a confirmed choice
// but not after a cancel.
const SingleFileConfig tech_config{
    .pattern = {.form_name = "frmTech", .caption = "Phase In"},
    .run_file = run_file::technology,
    .pick = PickSettings{.title = "Select Phase in file",
                         .filter = "ALLOC (*.DAT) | *.DAT | All files (*.*) |  *.*",
                         .subfolder = "TECH"},
    .label = "Technology phase-in &file:",
};

}  // namespace

frmTech::frmTech(Services& sv, FileChooser& chooser, QWidget* parent)
    : SingleFileDialog(sv, &chooser, tech_config, parent) {}

}  // namespace cv
