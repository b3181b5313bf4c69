// The nine input-file dialogs of the "&Advanced options" menu, in the order
// of its items: geoalloc, frmtemporal, frmgrow, frmEquip, frmTech, Emiss,
// Deterior, frmActiv, frmoptout.
#pragma once

#include "dialogs/inputs/deterior.h"
#include "dialogs/inputs/emiss.h"
#include "dialogs/inputs/frmactiv.h"
#include "dialogs/inputs/frmequip.h"
#include "dialogs/inputs/frmgrow.h"
#include "dialogs/inputs/frmoptout.h"
#include "dialogs/inputs/frmtech.h"
#include "dialogs/inputs/frmtemporal.h"
#include "dialogs/inputs/geoalloc.h"
