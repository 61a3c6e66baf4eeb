#pragma once

#include <string>
#include <string_view>

namespace orvanta::cli {

// `text` from outside (a device's strings, a file name, a reason a library gave) as it may go to
// a terminal: control characters (C0, DEL, C1) and bytes that are not UTF-8 are written as \xNN,
// as ls does, so that no such text can move the cursor, recolour the terminal or forge a line.
std::string shown(std::string_view text);

}  // namespace orvanta::cli
