/*
 * Provides the sink that puts diagnostic text on standard output.
 */
#include "DiagnosticSink.h"

#include <cstdio>

namespace orvanta {

DiagnosticSink stdoutSink() {
    return [](std::string_view text) {
        // Written by length, as a string_view need not end in a null character.
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    };
}

}  // namespace orvanta
