// The nine input-file dialogs of the "&Advanced options" menu, in the order
// of its items: geoalloc, frmtemporal, frmgrow, frmEquip, frmTech, Emiss,
// Deterior, frmActiv, frmoptout.
#pragma once

#include "dialogs/inputs/factor_dialog.h"
#include "dialogs/inputs/frmequip.h"
#include "dialogs/inputs/frmgrow.h"
#include "dialogs/inputs/geoalloc.h"
#include "dialogs/inputs/single_file_dialog.h"
#include "dialogs/inputs/two_field_dialog.h"
