/*
 * A constant configuration makes FactorDialog edit emfac_files; filling the fields already raises
 * emfac_changed, so Cancel restores the value saved before the filling.
 */
#include "dialogs/inputs/emiss.h"

#include "state/scenario.h"

namespace cv {
namespace {

const FactorConfig emiss_config{
    .pattern = {.form_name = "Emiss", .caption = "EmissionFactors", .leave = factor_leave},
    .files = &Scenario::emfac_files,
    .subfolder = "emsfac",
    .edits_mark_emfac = true,
};

}  // namespace

Emiss::Emiss(Services& sv, FileChooser& chooser, QWidget* parent)
    : FactorDialog(sv, chooser, emiss_config, parent) {}

}  // namespace cv
