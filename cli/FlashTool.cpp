/*
 * Takes one invocation from its arguments to its exit code. The options pick a command, and what
 * that command declares about files and devices decides which shared steps run first: opening the
 * log, reading the firmware, then waiting for bootloaders and choosing among them. A step that
 * fails ends the run with its own exit code, so the command does not start on partial inputs.
 */
#include "FlashTool.h"

#include "DeviceChoice.h"
#include "ExitCode.h"
#include "FirmwareFile.h"
#include "OptionParser.h"
#include "ToolCommand.h"
#include "cli/output/ShownText.h"
#include "cli/records/JsonRecords.h"

namespace orvanta::cli {

int runFlashTool(const std::vector<std::string>& args, ToolContext& context) {
    const ParsedOptions parsed = parseToolOptions(args, context);
    if (!parsed.options) return parsed.exitCode;
    const ToolOptions& options = *parsed.options;
    const ToolCommand& command = commandFor(options);
    // Set before the steps below, because both the firmware failure and noDevice look at it to
    // decide whether to write a record.
    context.json = options.json;

    // The log first: an update whose record could not be kept is not begun.
    UpdateLog::Opening log;
    if (options.log) {
        log = UpdateLog::open(*options.log);
        if (log.log == nullptr) {
            context.err << "orvanta-flash: the update log " << shown(*options.log)
                        << " cannot be opened: " << shown(log.error) << ". Nothing was sent.\n";
            return kExitCantCreate;
        }
    }
    // Read, wait, choose: once, for whichever command runs.
    FirmwareReading firmware;
    if (command.readsFile()) {
        firmware = readFirmwareFile(options.file, options.verbose, options.expectedSha256, context);
        if (firmware.file == nullptr) {
            if (context.json) {
                writeRecord(context, firmwareFailureRecord(options.file, firmware.error, firmware.line,
                                                           firmware.fileSha256));
            }
            return firmware.exitCode;
        }
    }
    // Holds plain pointers into `firmware` and `log`, which stay owned by this function and must
    // outlive the run. Either is null when the command reads no file or no log was asked for.
    CommandInputs inputs{options, context, firmware.file.get(), log.log.get(), {}};
    if (command.devices == DeviceNeed::None) return command.run(inputs);

    // A command that found nothing to run on says so in its own object too.
    auto noDevice = [&](int code, const std::string& why) {
        if (context.json && command.noDeviceRecord != nullptr)
            writeRecord(context, command.noDeviceRecord(why));
        return code;
    };
    if (context.stop.requested()) {
        const std::string why =
            std::string("stopped by ") + context.stop.signalName() + "; nothing was sent to the Orvanta";
        context.err << "orvanta-flash: " << why << ".\n";
        return noDevice(context.stop.exitCode(), why);
    }
    // --count waits as --wait does, for as long as --wait says or its default.
    const auto seconds =
        options.count && !options.waitSeconds ? std::optional<int>(kDefaultWaitSeconds) : options.waitSeconds;
    // Without --count the wait is for one bootloader, and without --wait as well `seconds` stays
    // empty. --count 3 --wait=5 asks for three within five seconds.
    const DeviceWait wait{seconds, static_cast<std::size_t>(options.count.value_or(1)), options.device};
    AttachedNow attached = waitForBootloaders(wait, context);
    if (attached.exitCode != kExitOk) return noDevice(attached.exitCode, attached.reason);
    if (command.devices == DeviceNeed::One) {
        DeviceChoice choice = chooseDevice(attached.devices, options.device, context);
        if (!choice.device) return noDevice(choice.exitCode, choice.reason);
        inputs.devices = {std::move(*choice.device)};
    } else {
        inputs.devices = std::move(attached.devices);
    }
    return command.run(inputs);
}

}  // namespace orvanta::cli
