/*
 * Configures TwoFieldDialog for the qsf3_ams and net_report run files, both picked in
 * out_data_dir.
 */
#include "dialogs/inputs/frmoptout.h"

#include "state/scenario.h"

namespace cv {
namespace {

// In the output folder itself, and without a preset name for the next pick.
const PickSettings qsf_pick{
    .title = "Select Output file",
    .filter = "QSF (*.qsf) | *.qsf | All files (*.*) |  *.*",
    .in_out_data_dir = true,
    .clear_file_name = true,
};
// No subfolder is given, because pick ignores it once in_out_data_dir is true.
const PickSettings net_pick{
    .title = "Select Output file",
    .filter = "NET (*.net) | *.net | All files (*.*) |  *.*",
    .in_out_data_dir = true,
    .clear_file_name = true,
};

// Since centred is false, place_window moves the window to 128, 128 before it is shown.
// `cancelled` is cleared at each fresh opening, so an earlier Cancel does not linger.
const TwoFieldConfig optout_config{
    .pattern = {.form_name = "frmoptout",
                .caption = "Optional Output",
                .centred = false,
                .clears_cancelled = true,
                .laid_out = QPoint(128, 128)},
    .rows = {{{"txtqsf", "lblqsf", "&QSF File", run_file::qsf3_ams, qsf_pick},
              {"txtnet", "lblnet", "&NET File", run_file::net_report, net_pick}}},
};

}  // namespace

frmoptout::frmoptout(Services& sv, FileChooser& chooser, QWidget* parent)
    : TwoFieldDialog(sv, chooser, optout_config, parent) {}

}  // namespace cv
