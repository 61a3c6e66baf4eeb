#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

// "1 block", "19 blocks": a count with its noun in the right number.
inline std::string countText(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

}  // namespace orvanta
