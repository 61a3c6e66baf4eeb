#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Message.h"

namespace orvanta {

// The outcome of reading one firmware file. On failure the image is empty and the top is 0.
struct ReadResult {
    bool ok = false;

    // One past the highest image offset that a data record wrote.
    std::int32_t imageTopAddress = 0;

    // Failure: the 1-based line it was found on (0 when it concerns the whole file) and why.
    std::size_t line = 0;
    Message failure;

    std::size_t records = 0;           // records read, of every type
    std::size_t dataBytes = 0;         // data bytes stored in the image
    std::uint32_t lowestAddress = 0;   // lowest image offset written
    std::uint32_t highestAddress = 0;  // highest image offset written

    // Data addressed outside the image (configuration areas the bootloader cannot write).
    std::size_t bytesLeftOut = 0;
    std::uint64_t firstLeftOutAddress = 0;

    // What read but looks wrong: a file cut short, text after its end, data written twice.
    std::vector<Message> warnings;

    // The SHA-256 of the file's bytes, as sha256sum prints it. Empty when the reading failed, or
    // when it ended before the end of a file that is not a regular one (endless text after the
    // end-of-file record): those bytes were never seen.
    std::string fileSha256;

    // Why it failed, in English: "checksum mismatch".
    std::string reason() const { return failure.english(); }

    // "line 126: checksum mismatch", or the reason alone when no line is concerned.
    std::string message() const {
        return line == 0 ? reason() : "line " + std::to_string(line) + ": " + reason();
    }

    std::vector<std::string> warningTexts() const {
        std::vector<std::string> texts;
        for (const Message& warning : warnings) texts.push_back(warning.english());
        return texts;
    }
};

}  // namespace orvanta
