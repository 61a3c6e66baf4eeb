#include "FlashTool.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "CheckCommand.h"
#include "ExitCode.h"

#ifndef ORVANTA_VERSION
#define ORVANTA_VERSION "0.0.0"
#endif

namespace orvanta::cli {

namespace {

struct Options {
    std::string file;
    bool check = false;
    bool verbose = false;
};

void describe(CLI::App& app, Options& options) {
    app.description("Updates the firmware of an Orvanta in bootloader mode from an Intel HEX file.");
    app.add_option("FILE", options.file, "Intel HEX firmware file");
    app.add_flag("--check", options.check, "Only read FILE and summarise what an update would send");
    app.add_flag("-v,--verbose", options.verbose, "Also print the diagnostic lines");
    app.set_version_flag("--version", std::string("orvanta-flash ") + ORVANTA_VERSION);
    app.footer(
        "Exit codes: 0 done, 1 the device failed, 2 bad firmware file,\n"
        "            3 no bootloader found or no access to it, 64 usage error.");
}

int usageError(CLI::App& app, const std::string& message, Console& console) {
    console.err << "orvanta-flash: " << message << "\n\n" << app.help();
    return kExitUsage;
}

}  // namespace

int runFlashTool(const std::vector<std::string>& args, Console& console) {
    CLI::App app{"", "orvanta-flash"};
    Options options;
    describe(app, options);

    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them backwards
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        console.out << app.help();
        return kExitOk;
    } catch (const CLI::CallForVersion& version) {
        console.out << version.what() << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        return usageError(app, error.what(), console);
    }

    if (options.file.empty()) return usageError(app, "a firmware FILE is needed", console);
    if (options.check) return runCheck(options.file, options.verbose, console);
    return usageError(app, "only --check FILE is available in this build", console);
}

}  // namespace orvanta::cli
