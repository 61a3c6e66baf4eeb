/*
 * Sums up a firmware file that is already read, without touching a device. The result of the
 * reading becomes either one JSON record or one line of text, and both ways end in the output
 * check, whose result is the exit code. The size of an update is worked out from the image's top
 * address and not from the count of data bytes, so the two numbers shown can differ.
 */
#include <cinttypes>
#include <cstdio>

#include "base/CountText.h"
#include "bootloader/UpdateRange.h"
#include "cli/DeviceMessages.h"
#include "cli/ToolCommand.h"
#include "cli/output/ShownText.h"
#include "cli/records/JsonRecords.h"

namespace orvanta::cli {

namespace {

// "0x002800"
std::string address(std::uint64_t value, int width = 6) {
    // Twenty-four characters hold "0x", the 16 digits of the largest value and the final zero, 19
    // in all.
    char text[24];
    // The width is a minimum: 0x2800 gives "0x002800" with width 6 and "0x2800" with width 0, and
    // longer values keep all their digits.
    std::snprintf(text, sizeof text, "0x%0*" PRIX64, width, value);
    return text;
}

int runCheck(const CommandInputs& in) {
    const FirmwareFile& file = *in.firmware;
    const ReadResult& result = file.read;
    std::ostream& out = in.context.out;
    if (in.context.json) {
        writeRecord(in.context, firmwareRecord(file));
        return checkOutput(out, "the summary", in.context);
    }
    const std::uint32_t blocks = blocksToSend(result.imageTopAddress);
    out << shown(file.path) << ": " << countText(result.records, "record", "records") << ", "
        << countText(result.dataBytes, "data byte", "data bytes") << " from " << address(result.lowestAddress)
        << " to " << address(result.highestAddress) << "; an update sends "
        << countText(bytesToSend(result.imageTopAddress), "byte", "bytes") << " in "
        << countText(blocks, "block", "blocks") << " of " << kBlockSize;
    if (result.bytesLeftOut > 0) {
        out << "; " << countText(result.bytesLeftOut, "byte", "bytes") << " outside the image left out, from "
            << address(result.firstLeftOutAddress, 0);
    }
    out << '\n';
    return checkOutput(out, "the summary", in.context);
}

}  // namespace

const ToolCommand kCheckCommand{
    .usage = {"--check FILE", "only read FILE and say what an update would send"},
    .chosen = [](const ToolOptions& options) { return options.check; },
    .accepts = {Option::File, Option::Check, Option::ExpectSha256},
    .refused = "--check reads FILE only; it goes with no device option",
    .withoutFile = "--check needs a firmware FILE",
    .devices = DeviceNeed::None,
    .run = runCheck,
};

}  // namespace orvanta::cli
