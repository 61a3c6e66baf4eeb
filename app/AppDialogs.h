#pragma once

#include "AppServices.h"

namespace orvanta {

// The real dialogs for whatever `services` leaves empty: the open and save dialogs, which start
// in the folder used last, and the confirmation.
void fillInDialogs(AppServices& services);

}  // namespace orvanta
