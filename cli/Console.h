#pragma once

#include <ostream>

namespace orvanta::cli {

// Where the tool speaks: results on `out`, messages and progress on `err`.
struct Console {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;
};

}  // namespace orvanta::cli
