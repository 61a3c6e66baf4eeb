/*
 * Answers whether the command line gave a certain option, by reading a flag, a non-empty path or a
 * filled optional, so that options can be tested by enumerator instead of by field.
 */
#include "ToolOptions.h"

namespace orvanta::cli {

bool given(const ToolOptions& options, Option option) {
    switch (option) {
        case Option::File:
            return !options.file.empty();
        case Option::Check:
            return options.check;
        case Option::List:
            return options.list;
        case Option::All:
            return options.all;
        case Option::Watch:
            return options.watch;
        case Option::Status:
            return options.status;
        case Option::Reset:
            return options.reset;
        case Option::Device:
            return options.device.has_value();
        case Option::Wait:
            // A value of zero still counts as given, since only the presence of the optional is
            // tested.
            return options.waitSeconds.has_value();
        case Option::Count:
            return options.count.has_value();
        case Option::Log:
            return options.log.has_value();
        case Option::ExpectSha256:
            return options.expectedSha256.has_value();
    }
    return false;
}

}  // namespace orvanta::cli
