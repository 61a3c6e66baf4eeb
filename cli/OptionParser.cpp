/*
 * Turns the arguments into ToolOptions, or into an exit code once the help, version or error text
 * has been printed. CLI11 fills a Parsed through the bindings that describe sets up, and
 * parseToolOptions then copies over the values that were really given. The values are checked one
 * by one first, then the chosen command's rules on which options go together. The help's command
 * list is built from the same command table.
 */
#include "OptionParser.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>

#include "BuildSettings.h"
#include "ExitCode.h"
#include "ToolCommand.h"

namespace orvanta::cli {

namespace {

// Shows "--wait" where CLI11 would show the flag's default as "--wait{30}".
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        // In "--wait{30}" the braces are at 6 and 9, so four characters are erased from position
        // 6, and text after the closing brace stays.
        std::string name = CLI::Formatter::make_option_name(option, positional);
        if (const auto brace = name.find('{'); brace != std::string::npos)
            name.erase(brace, name.find('}') - brace + 1);
        return name;
    }
};

// What the parser fills; turned into ToolOptions once it is done.
struct Parsed {
    // The fields after this one are copied only when app.count shows that the option was given.
    // Their initial values cannot tell: --wait=0 also leaves waitSeconds at 0.
    ToolOptions options;
    std::string device;
    std::string log;
    std::string expectedSha256;
    int waitSeconds = 0;
    int count = 0;
};

// The commands, as each declares its lines, and the exit codes.
std::string footer() {
    std::string text = "Commands:\n";
    for (const ToolCommand* command : toolCommands()) {
        for (const Usage& usage : {command->usage, command->alsoUsage}) {
            // A command with a single form leaves the other synopsis null.
            if (usage.synopsis == nullptr) continue;
            std::string synopsis = usage.synopsis;
            // Pads to 15 columns, or to one space past a longer synopsis: 12 characters become 15,
            // and 20 become 21, so the text after it never touches it.
            synopsis.resize(std::max<std::size_t>(synopsis.size() + 1, 15), ' ');
            text += "  orvanta-flash " + synopsis + usage.text + "\n";
        }
    }
    return text +
           "\n"
           "Exit codes: 0 done, 1 the device failed, 2 bad firmware file,\n"
           "            3 no bootloader found or no access to it, 64 usage error,\n"
           "            73 the update log cannot be opened, 74 the output or a record\n"
           "            of the log could not be written, 75 the bootloader is busy\n"
           "            with another update, 128 + N stopped by signal N (130 Ctrl-C,\n"
           "            143 SIGTERM, 129 SIGHUP).";
}

// CLI11 keeps references to the fields of `parsed`, so that object must stay in place until
// parsing is over.
void describe(CLI::App& app, Parsed& parsed) {
    ToolOptions& options = parsed.options;
    app.formatter(std::make_shared<HelpFormatter>());
    app.description("Updates the firmware of an Orvanta in bootloader mode from an Intel HEX file.");
    app.add_option("FILE", options.file, "Intel HEX firmware file");
    app.add_flag("--check", options.check, "Only read FILE and summarise what an update would send");
    app.add_flag("--status", options.status, "Print the bootloader's status reply");
    app.add_flag("--reset", options.reset, "Send the reset command, which starts the firmware");
    app.add_flag("--list", options.list, "List the attached bootloaders and their state");
    app.add_option("--device", parsed.device, "Use the bootloader with this hidapi path or serial number")
        ->option_text("ID");
    app.add_flag("--all", options.all, "Update every ready bootloader at once");
    app.add_option("--count", parsed.count, "With --all: first wait until N bootloaders are ready")
        ->option_text("N")
        ->check(CLI::Range(1, 1000));
    app.add_flag("--watch", options.watch, "Update each bootloader as it appears, until Ctrl-C");
    // The braces give the value a bare --wait stands for. This flag form takes an explicit value
    // only after "=", which is why joinWaitValue runs first.
    app.add_flag("--wait{" + std::to_string(kDefaultWaitSeconds) + "}", parsed.waitSeconds,
                 "Wait up to SECONDS (default " + std::to_string(kDefaultWaitSeconds) +
                     ") for the bootloader to appear")
        ->option_text("[=SECONDS]")
        ->check(CLI::Range(0, 86400));
    app.add_flag("-v,--verbose", options.verbose, "Also print the diagnostic lines");
    app.add_flag("--json", options.json, "Write the results to standard output as JSON Lines");
    app.add_option("--log", parsed.log, "Append a record of every device update to LOGFILE")
        ->option_text("LOGFILE");
    app.add_option("--expect-sha256", parsed.expectedSha256, "Refuse FILE unless its SHA-256 is HEX")
        ->option_text("HEX");
    app.set_version_flag("--version", std::string("orvanta-flash ") + kVersion);
    app.footer(footer());
}

// Empty text is not a number, so an empty argument after --wait is left alone. The unsigned char
// parameter matters, as isdigit is undefined for negative values.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// "--wait 2 FILE" means what "--wait=2 FILE" does: a flag with an optional value would otherwise
// take the 2 for the file.
std::vector<std::string> joinWaitValue(const std::vector<std::string>& args) {
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // "--wait 2 fw.hex" becomes "--wait=2 fw.hex", while "--wait fw.hex" is unchanged. A
        // firmware file whose name is all digits is taken for the seconds when it directly follows
        // --wait. The ++i skips the joined value.
        if (args[i] == "--wait" && i + 1 < args.size() && allDigits(args[i + 1])) {
            joined.push_back("--wait=" + args[++i]);
        } else {
            joined.push_back(args[i]);
        }
    }
    return joined;
}

// Why a value given cannot be used; empty when all can. Which options go together is each
// command's to say.
std::string valueProblem(const ToolOptions& o) {
    // An option that was not given passes, while one given as empty text is refused. That is why
    // these are optionals and not plain strings.
    if (o.device && o.device->empty())
        return "--device needs a path or a serial number, as --list shows them";
    if (o.expectedSha256 && (o.expectedSha256->size() != 64 ||
                             !std::all_of(o.expectedSha256->begin(), o.expectedSha256->end(),
                                          [](unsigned char c) { return std::isxdigit(c) != 0; }))) {
        return "--expect-sha256 needs the 64 hex digits of a SHA-256, as sha256sum prints them";
    }
    if (o.log && o.log->empty()) return "--log needs the path of the update log";
    return {};
}

}  // namespace

ParsedOptions parseToolOptions(const std::vector<std::string>& args, ToolContext& context) {
    CLI::App app{"", "orvanta-flash"};
    Parsed parsed;
    describe(app, parsed);
    auto usageError = [&](const std::string& message) {
        context.err << "orvanta-flash: " << message << "\n\n" << app.help();
        return ParsedOptions{std::nullopt, kExitUsage};
    };

    const std::vector<std::string> joined = joinWaitValue(args);
    std::vector<std::string> reversed(joined.rbegin(), joined.rend());  // CLI11 takes them backwards
    try {
        // The help and version exceptions derive from ParseError, so their handlers must come
        // first, or --help would end as a usage error.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        context.out << app.help();
        return {std::nullopt, kExitOk};
    } catch (const CLI::CallForVersion& version) {
        context.out << version.what() << '\n';
        return {std::nullopt, kExitOk};
    } catch (const CLI::ParseError& error) {
        return usageError(error.what());
    }

    ToolOptions options = std::move(parsed.options);
    if (app.count("--device") > 0) options.device = parsed.device;
    // Keeps "no --wait" (empty) apart from "--wait=0" (zero seconds), a difference runFlashTool
    // relies on when it fills in the default for --count.
    if (app.count("--wait") > 0) options.waitSeconds = parsed.waitSeconds;
    if (app.count("--count") > 0) options.count = parsed.count;
    if (app.count("--log") > 0) options.log = parsed.log;
    if (app.count("--expect-sha256") > 0) {
        std::string hex = parsed.expectedSha256;
        // Puts the digits in one case, so that "AB12" and "ab12" name the same checksum. This
        // comes before the check of length and digits, and other characters are still refused
        // there.
        std::transform(hex.begin(), hex.end(), hex.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        options.expectedSha256 = hex;
    }
    // Both checks run before the loop starts, so usageProblem also sees options with bad values.
    // Only the first problem is shown, a bad value ahead of a bad combination.
    for (const std::string& why : {valueProblem(options), usageProblem(options)}) {
        if (!why.empty()) return usageError(why);
    }
    return {std::move(options), kExitOk};
}

}  // namespace orvanta::cli
