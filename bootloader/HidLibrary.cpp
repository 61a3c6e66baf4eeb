/*
 * Ties hidapi's process-wide setup and teardown to an object's lifetime.
 */
#include "HidLibrary.h"

#include <hidapi.h>

namespace orvanta {

HidLibrary::HidLibrary() { hid_init(); }
HidLibrary::~HidLibrary() { hid_exit(); }

}  // namespace orvanta
