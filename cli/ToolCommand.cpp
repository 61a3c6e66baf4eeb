#include "ToolCommand.h"

#include <array>

namespace orvanta::cli {

namespace {

// The update first, as the one that runs when the command line asks for no other; of the others,
// the first asked for runs.
constexpr std::array<const ToolCommand*, 7> kCommands{
    &kUpdateCommand, &kCheckCommand,  &kListCommand,  &kUpdateAllCommand,
    &kWatchCommand,  &kStatusCommand, &kResetCommand,
};

// Options that say themselves what they go with, whichever command refuses them.
const char* ownRefusal(Option option) {
    switch (option) {
        case Option::Count:
            return "--count goes with --all";
        case Option::Log:
            return "--log records updates: it goes with FILE, FILE --all or FILE --watch";
        case Option::ExpectSha256:
            return "--expect-sha256 goes with a firmware FILE";
        default:
            return nullptr;
    }
}

}  // namespace

std::span<const ToolCommand* const> toolCommands() { return kCommands; }

const ToolCommand& commandFor(const ToolOptions& options) {
    for (const ToolCommand* command : kCommands) {
        if (command->chosen != nullptr && command->chosen(options)) return *command;
    }
    return kUpdateCommand;
}

std::string usageProblem(const ToolOptions& options) {
    const ToolCommand& command = commandFor(options);
    if (command.withoutFile != nullptr && options.file.empty()) return command.withoutFile;
    for (int i = 0; i < kOptionCount; ++i) {
        const auto option = static_cast<Option>(i);
        if (!given(options, option) || command.accepts.has(option)) continue;
        if (const char* why = ownRefusal(option)) return why;
        if (command.singledOut.why != nullptr && command.singledOut.option == option)
            return command.singledOut.why;
        return command.refused;
    }
    return {};
}

}  // namespace orvanta::cli
