#include "FlashTool.h"

#include <CLI/CLI.hpp>

#include "CheckCommand.h"
#include "DeviceCommands.h"
#include "ExitCode.h"
#include "MultiDeviceCommands.h"

#ifndef ORVANTA_VERSION
#define ORVANTA_VERSION "0.0.0"
#endif

namespace orvanta::cli {

namespace {

struct Options {
    std::string file;
    bool check = false;
    bool status = false;
    bool reset = false;
    bool verbose = false;
    bool list = false;
    bool all = false;
    bool watch = false;
    std::string device;
    int waitSeconds = 0;
};

// Shows "--wait" where CLI11 would show the flag's default as "--wait{30}".
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        std::string name = CLI::Formatter::make_option_name(option, positional);
        if (const auto brace = name.find('{'); brace != std::string::npos) name.erase(brace, name.find('}') - brace + 1);
        return name;
    }
};

void describe(CLI::App& app, Options& options) {
    app.formatter(std::make_shared<HelpFormatter>());
    app.description("Updates the firmware of an Orvanta in bootloader mode from an Intel HEX file.");
    app.add_option("FILE", options.file, "Intel HEX firmware file");
    app.add_flag("--check", options.check, "Only read FILE and summarise what an update would send");
    app.add_flag("--status", options.status, "Print the bootloader's status reply");
    app.add_flag("--reset", options.reset, "Send the reset command, which starts the firmware");
    app.add_flag("--list", options.list, "List the attached bootloaders and their state");
    app.add_option("--device", options.device, "Use the bootloader with this hidapi path or serial number")
        ->option_text("ID");
    app.add_flag("--all", options.all, "Update every ready bootloader at once");
    app.add_flag("--watch", options.watch, "Update each bootloader as it appears, until Ctrl-C");
    app.add_flag("--wait{30}", options.waitSeconds, "Wait up to SECONDS (default 30) for the bootloader to appear")
        ->option_text("[=SECONDS]")
        ->check(CLI::Range(0, 86400));
    app.add_flag("-v,--verbose", options.verbose, "Also print the diagnostic lines");
    app.set_version_flag("--version", std::string("orvanta-flash ") + ORVANTA_VERSION);
    app.footer(
        "Commands:\n"
        "  orvanta-flash FILE           read FILE and write it to the Orvanta\n"
        "  orvanta-flash FILE --reset   the same, then start the new firmware\n"
        "  orvanta-flash --check FILE   only read FILE and say what an update would send\n"
        "  orvanta-flash --status       print the bootloader's status reply\n"
        "  orvanta-flash --reset        start the firmware\n"
        "  orvanta-flash --list         list the attached bootloaders\n"
        "  orvanta-flash FILE --all     update every ready bootloader at once\n"
        "  orvanta-flash FILE --watch   update each bootloader as it is plugged in\n"
        "\n"
        "Exit codes: 0 done, 1 the device failed, 2 bad firmware file,\n"
        "            3 no bootloader found or no access to it, 64 usage error,\n"
        "            74 the output could not be written, 75 the bootloader is busy\n"
        "            with another update, 128 + N stopped by signal N (130 Ctrl-C,\n"
        "            143 SIGTERM, 129 SIGHUP).");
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

    DeviceOptions device;
    device.verbose = options.verbose;
    device.resetAfter = options.reset;
    device.deviceId = options.device;
    if (app.count("--wait") > 0) device.waitSeconds = options.waitSeconds;
    const bool hasFile = !options.file.empty();
    const bool manyDevices = options.all || options.watch;

    if (options.check) {
        if (!hasFile) return usageError(app, "--check needs a firmware FILE", console);
        if (options.status || options.reset || device.waitSeconds || options.list || manyDevices ||
            !options.device.empty()) {
            return usageError(app, "--check reads FILE only; it goes with no device option", console);
        }
        return runCheck(options.file, options.verbose, console);
    }
    if (options.list) {
        if (hasFile || options.status || options.reset || manyDevices || !options.device.empty()) {
            return usageError(app, "--list goes alone, or with --verbose", console);
        }
        return runListCommand(device, console);
    }
    if (manyDevices) {
        if (!hasFile) return usageError(app, "--all and --watch need a firmware FILE", console);
        if (options.all && options.watch) return usageError(app, "--all and --watch go apart", console);
        if (options.status || !options.device.empty()) {
            return usageError(app, "--all and --watch go with FILE, and --reset only", console);
        }
        return options.all ? runUpdateAllCommand(options.file, device, console)
                           : runWatchCommand(options.file, device, console);
    }
    if (options.status) {
        if (hasFile || options.reset) return usageError(app, "--status goes alone", console);
        return runStatusCommand(device, console);
    }
    if (hasFile) return runUpdateCommand(options.file, device, console);
    if (options.reset) return runResetCommand(device, console);
    return usageError(app, "a firmware FILE is needed", console);
}

}  // namespace orvanta::cli
