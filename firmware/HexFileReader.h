#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "FirmwareImage.h"
#include "HexRecord.h"
#include "OverwriteTracker.h"
#include "ReadResult.h"
#include "base/DiagnosticSink.h"
#include "base/Message.h"

namespace orvanta {

// Fills `buffer` with up to `capacity` bytes of input and returns their count: 0 at the end of
// the input, -1 on a read error, with its reason in `error`.
using ReadPiece = std::function<std::ptrdiff_t(char* buffer, std::size_t capacity, Message& error)>;

// Reads Intel HEX input that `read` gives, in pieces of at most `pieceSize` bytes, into `image`,
// which it clears first. Every non-empty line must be one whole record; CR, LF and CR LF each
// end a line. The end-of-file record ends the reading. Diagnostic lines (one per record, the
// warnings, and the reason of a failure) go to `sink` when it is set. With
// `boundedInput` (a regular file, say), input that the reading does not need is still read, for
// the file's SHA-256; without, endless input after the end-of-file record leaves it unknown.
ReadResult ParseFirmwarePieces(const ReadPiece& read, std::size_t pieceSize, FirmwareImage& image,
                               const DiagnosticSink& sink = {}, bool boundedInput = false);

// The same over text in memory. A nonzero `chunkSize` feeds it in pieces of that size, as a file
// is read; the result does not depend on it.
ReadResult ParseFirmwareText(std::string_view text, FirmwareImage& image, const DiagnosticSink& sink = {},
                             std::size_t chunkSize = 0);

// One reading, fed with text a piece at a time. Holds no more than one line of its input.
class HexFileReader {
public:
    // ':' and the byte pairs of length, address, type, 255 data bytes and checksum.
    static constexpr std::size_t kMaxLineLength = 1 + 2 * (1 + 2 + 1 + HexRecord::kMaxDataBytes + 1);
    // Overwrites named one by one; the rest are counted.
    static constexpr std::size_t kNamedOverwrites = 5;
    // Text after the end-of-file record is only counted, and only this far.
    static constexpr std::size_t kTrailingTextLimit = 1 << 20;

    HexFileReader(FirmwareImage& image, const DiagnosticSink& sink);

    // Reads the complete lines at the start of `text` and returns how many bytes it used. The rest,
    // an unfinished line of at most kMaxLineLength bytes, is to be offered again with what follows.
    std::size_t consume(std::string_view text, bool endOfInput);

    // Failed, or read as far as it reads: no further input is wanted.
    bool stopped() const { return stopped_; }
    bool failed() const { return failed_; }

    // Fails the reading for a reason that concerns the whole file, such as a read error.
    void failFile(Message reason);

    ReadResult finish();

private:
    // Every line, empty or not, goes through here.
    void readLine(std::string_view line);
    void readRecord(const HexRecord& record);
    void storeRecord(const HexRecord& record);
    std::size_t skipTrailingText(std::string_view text, std::size_t pos);
    std::size_t afterLineEnd(std::string_view text, std::size_t end, bool endOfInput);
    void writeRecordLine(const HexRecord& record, bool valid);
    void warn(Message warning);
    void fail(Message reason);

    FirmwareImage& image_;
    DiagnosticSink sink_;
    HexRecord record_;
    ReadResult result_;
    OverwriteTracker overwrites_;
    std::size_t overwritingLines_ = 0;
    std::uint64_t extendedAddress_ = 0;  // base address set by type 02 and 04 records
    bool segmented_ = false;             // that base came from a type 02 record
    std::size_t line_ = 0;
    bool sawInput_ = false;
    bool lfEndsPreviousLine_ = false;  // a CR ended the last piece; an LF after it is its pair
    bool sawDataRecord_ = false;
    bool sawEndOfFile_ = false;
    std::size_t trailingLines_ = 0;  // lines with text after the end-of-file record
    std::size_t trailingBytes_ = 0;
    bool trailingLineCounted_ = false;
    bool stopped_ = false;
    bool failed_ = false;
};

}  // namespace orvanta
