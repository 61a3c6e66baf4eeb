#pragma once

#include <cstddef>
#include <string>

namespace orvanta {

// The wide characters before the first NUL (or all `length` of them), as UTF-8. wchar_t is
// UTF-32 on Linux and macOS and UTF-16 on Windows; both are handled.
std::string wideToUtf8(const wchar_t* text, std::size_t length);

}  // namespace orvanta
