#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "DiagnosticSink.h"
#include "FirmwareImage.h"
#include "HexRecord.h"
#include "ReadResult.h"

namespace orvanta {

// Reads an Intel HEX file into `image`, which it clears first. Every non-empty line must be one
// whole record; CR, LF and CR LF each end a line. The end-of-file record ends the reading.
// Diagnostic lines (one per record, and the reason of a failure) go to `sink` when it is set.
ReadResult ParseFirmware(const std::filesystem::path& path, FirmwareImage& image,
                         const DiagnosticSink& sink = {});

// The same over text in memory. A nonzero `chunkSize` feeds it in pieces of that size, as a file
// is read; the result does not depend on it.
ReadResult ParseFirmwareText(std::string_view text, FirmwareImage& image,
                             const DiagnosticSink& sink = {}, std::size_t chunkSize = 0);

// One reading, fed with text a piece at a time. Holds no more than one line of its input.
class HexFileReader {
public:
    // ':' and the byte pairs of length, address, type, 255 data bytes and checksum.
    static constexpr std::size_t kMaxLineLength = 1 + 2 * (1 + 2 + 1 + HexRecord::kMaxDataBytes + 1);

    HexFileReader(FirmwareImage& image, const DiagnosticSink& sink);

    // Reads the complete lines at the start of `text` and returns how many bytes it used. The rest,
    // an unfinished line of at most kMaxLineLength bytes, is to be offered again with what follows.
    std::size_t consume(std::string_view text, bool endOfInput);

    // Failed, or met the end-of-file record: no further input is wanted.
    bool stopped() const { return stopped_; }

    // Fails the reading for a reason that concerns the whole file, such as a read error.
    void failFile(std::string reason);

    ReadResult finish();

private:
    // Reads the well-formed records from `pos` on while they lie wholly before `n` with room to
    // decode wide, and moves `pos` past them; false if it read none.
    bool readWholeRecords(const char* base, std::size_t n, std::size_t& pos);
    // Decode the record whose digits (after the ':') start at `digits`, with room to read wide
    // past its end; false, having read nothing, if any digit is not a hex digit.
    bool readRecordDigits(const char* digits, std::size_t length);
    bool readSixteenByteRecord(const char* digits);
    // Takes the decoded record_ in.
    void acceptRecord(bool checksumValid);
    // The common case, a valid data record inside the image with no diagnostic output, stored
    // without the general path; false when the record must take that path.
    bool storeCommonRecord(bool checksumValid, std::uint8_t type, std::uint64_t at, const std::uint8_t* data,
                           std::size_t length);
    void readLine(std::string_view line);
    void readRecord(const HexRecord& record, bool checksumValid);
    void storeRecord(const HexRecord& record);
    void storeInImage(std::uint32_t at, const std::uint8_t* data, std::size_t length);
    void writeRecordLine(const HexRecord& record, bool valid);
    void fail(std::string reason);
    std::size_t afterLineEnd(std::string_view text, std::size_t end, bool endOfInput);

    FirmwareImage& image_;
    DiagnosticSink sink_;
    HexRecord record_;
    ReadResult result_;
    std::uint64_t extendedAddress_ = 0;  // base address set by type 02 and 04 records
    std::size_t line_ = 0;
    bool sawInput_ = false;
    bool lfEndsPreviousLine_ = false;  // a CR ended the last piece; an LF after it is its pair
    bool sawDataRecord_ = false;
    bool stopped_ = false;
    bool failed_ = false;
};

}  // namespace orvanta
