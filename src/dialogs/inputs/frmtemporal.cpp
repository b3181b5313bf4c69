/*
 * Configures TwoFieldDialog for the seasonality and regions run files, which share one set of pick
 * settings and differ only in their controls and run file.
 */
#include "dialogs/inputs/frmtemporal.h"

#include "state/scenario.h"

namespace cv {
namespace {

// Both fields pick in the SEASON folder.
const PickSettings temporal_pick{
    .title = "Select Allocation file",
    .filter = "DatA (*.dat) | *.dat | All files (*.*) |  *.*",
    .subfolder = "SEASON",
};

// `changed` is cleared at each fresh opening, so a pick confirmed in an earlier one does not bring
// up the note again.
const TwoFieldConfig temporal_config{
    .pattern = {.form_name = "frmtemporal",
                .caption = "Temporal Allocation",
                .centred = false,
                .clears_cancelled = true,
                .clears_changed = true,
                .laid_out = QPoint(96, 96)},
    .rows = {{{"txtSeason", "lblseason", "&Seasonal File", run_file::seasonality, temporal_pick},
              {"txtRegion", "lblRegion", "R&egion File", run_file::regions, temporal_pick}}},
    .missing_suffix = " does not exist",
    .note = "Calling Region will negate any changes",
};

}  // namespace

frmtemporal::frmtemporal(Services& sv, FileChooser& chooser, QWidget* parent)
    : TwoFieldDialog(sv, chooser, temporal_config, parent) {}

}  // namespace cv
