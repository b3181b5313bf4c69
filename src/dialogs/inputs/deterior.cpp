/*
 * A constant configuration makes FactorDialog edit deter_files; has_deter is recomputed only in
 * the commit after OK, so Cancel leaves both the list and the flag alone.
 */
#include "dialogs/inputs/deterior.h"

#include "state/scenario.h"

namespace cv {
namespace {

const FactorConfig deterior_config{
    .pattern = {.form_name = "Deterior", .caption = "Deterioration Factors", .leave = factor_leave},
    .files = &Scenario::deter_files,
    .subfolder = "detfac",
    .commit_sets_has_deter = true,
};

}  // namespace

Deterior::Deterior(Services& sv, FileChooser& chooser, QWidget* parent)
    : FactorDialog(sv, chooser, deterior_config, parent) {}

}  // namespace cv
