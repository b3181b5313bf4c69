/*
 * A constant configuration ties SingleFileDialog to the activity run file; given a null chooser,
 * pick returns nullopt at once.
 */
#include "dialogs/inputs/frmactiv.h"

#include "state/scenario.h"

namespace cv {
namespace {

const SingleFileConfig activ_config{
    .pattern = {.form_name = "frmActiv", .caption = "Activity"},
    .run_file = run_file::activity,
    .label = "Activity &file:",
};

}  // namespace

frmActiv::frmActiv(Services& sv, QWidget* parent)
    : SingleFileDialog(sv, nullptr, activ_config, parent) {}

}  // namespace cv
