#pragma once

#include <string>
#include <system_error>

namespace orvanta {

// The C library's sentence for an errno value, such as "No such file or directory".
inline std::string systemReason(int error) { return std::generic_category().message(error); }

}  // namespace orvanta
