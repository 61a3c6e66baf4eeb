/*
 * Turns Intel HEX text that arrives in pieces into bytes of a firmware image and a result holding
 * the address range, counts and warnings. ParseFirmwarePieces owns the buffer and the hash and
 * feeds consume, which cuts the text into lines; a line goes through readLine and readRecord and,
 * for data, storeRecord. The base address, line number and stop flags live in the reader, so a
 * piece may end anywhere, even inside a CR LF. A failure stops the reading, and finish, called
 * once after the last consume, then clears the image and hands back only the line and the reason.
 */
#include "HexFileReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "HexRecordDecoder.h"
#include "Sha256.h"
#include "base/HexDigits.h"

namespace orvanta {

namespace {

inline bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// A 64 KiB segment, the reach of a record's address under a type 02 base.
constexpr std::uint64_t kSegmentSize = 0x10000;

// What the reader says of a file, for both front ends; the window translates them.
constexpr MessageText kChecksum = ORVANTA_TEXT("reader", "checksum mismatch");
constexpr MessageText kCrossesSegment =
    ORVANTA_TEXT("reader", "data record crosses the end of its 64 KiB segment");
constexpr MessageText kEndHoldsData = ORVANTA_TEXT("reader", "end-of-file record holds data");
constexpr MessageText kAddressLength =
    ORVANTA_TEXT("reader", "address record of type 0%1 must hold 2 data bytes");
constexpr MessageText kStartLength =
    ORVANTA_TEXT("reader", "start address record of type 0%1 must hold 4 data bytes");
constexpr MessageText kUnknownType = ORVANTA_TEXT("reader", "unknown record type %1");
constexpr MessageText kEmpty = ORVANTA_TEXT("reader", "file is empty");
constexpr MessageText kNoDataRecords = ORVANTA_TEXT("reader", "no data records");
constexpr MessageText kNoDataInImage = ORVANTA_TEXT("reader", "no data inside the 1 MiB image");
constexpr MessageText kOverwrites =
    ORVANTA_COUNTED_TEXT("reader", "line %1 overwrites %n bytes at %2 written by line %3",
                         "line %1 overwrites %n byte at %2 written by line %3");
constexpr MessageText kOverwritesUnknown =
    ORVANTA_COUNTED_TEXT("reader", "line %1 overwrites %n bytes at %2 written by an earlier line",
                         "line %1 overwrites %n byte at %2 written by an earlier line");
constexpr MessageText kMoreOverwrites =
    ORVANTA_COUNTED_TEXT("reader", "%n more lines overwrite data of earlier lines",
                         "%n more line overwrites data of earlier lines");
constexpr MessageText kNoEndOfFile =
    ORVANTA_TEXT("reader", "no end-of-file record: the file may be cut short");
constexpr MessageText kTrailingLines =
    ORVANTA_COUNTED_TEXT("reader", "%n lines after the end-of-file record were not read",
                         "%n line after the end-of-file record was not read");
constexpr MessageText kManyTrailingLines =
    ORVANTA_COUNTED_TEXT("reader", "more than %n lines after the end-of-file record were not read",
                         "more than %n line after the end-of-file record was not read");

// Where the line from `pos` ends, looking no further than `limit`.
std::size_t findLineEnd(std::string_view text, std::size_t pos, std::size_t limit) {
    // The CR search stops at the LF, so the earlier of the two wins: in "ab\rcd\n" the LF is at 5,
    // the CR at 2, and 2 is returned. With neither present the result is `limit`, which the caller
    // has to tell from a real line end.
    const void* lf = std::memchr(text.data() + pos, '\n', limit - pos);
    const std::size_t lfAt =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : limit;
    const void* cr = std::memchr(text.data() + pos, '\r', lfAt - pos);
    return cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) : lfAt;
}

}  // namespace

HexFileReader::HexFileReader(FirmwareImage& image, const DiagnosticSink& sink) : image_(image), sink_(sink) {
    // Starts above every address that can be stored, so the first std::min in storeRecord replaces
    // it.
    result_.lowestAddress = kImageSize;
    image_.clear();
    if (sink_) sink_("-->Loading Hex-File\n");
}

// The caller may drop as many bytes as this returns and must put the rest in front of the next
// text. At the end of input nothing is held back: a last line without a line end is read as it
// stands.
std::size_t HexFileReader::consume(std::string_view text, bool endOfInput) {
    const std::size_t n = text.size();
    std::size_t pos = 0;
    // Lets finish tell an empty file from one that holds only blank lines.
    if (n > 0) sawInput_ = true;

    while (pos < n && !stopped_) {
        if (sawEndOfFile_) {
            pos = skipTrailingText(text, pos);
            continue;
        }
        const char c = text[pos];
        if (isLineEnd(c)) {
            // The CR that ended the last piece has already counted this line. Counting its LF too
            // would make line numbers depend on where the pieces happen to be cut.
            const bool pairsWithLastCr = c == '\n' && lfEndsPreviousLine_;
            lfEndsPreviousLine_ = false;
            if (pairsWithLastCr) {
                ++pos;
                continue;
            }
            readLine({});
            pos = afterLineEnd(text, pos, endOfInput);
            continue;
        }
        // Left set, the flag would swallow a later LF that ends a blank line of its own.
        lfEndsPreviousLine_ = false;
        // A line longer than any record is cut where it is known to be too long.
        const std::size_t limit = std::min(n, pos + kMaxLineLength + 1);
        const std::size_t end = findLineEnd(text, pos, limit);
        // Reaching `n` means that no line end has been seen yet. Up to 521 characters may still
        // become a record and wait for more text; at 522 the line is handed on at once, which
        // bounds what the caller has to hold.
        if (end == n && !endOfInput && n - pos <= kMaxLineLength) return pos;  // goes on in the next piece
        readLine(text.substr(pos, end - pos));
        pos = afterLineEnd(text, end, endOfInput);
    }
    return stopped_ ? n : pos;
}

std::size_t HexFileReader::afterLineEnd(std::string_view text, std::size_t end, bool endOfInput) {
    if (end >= text.size()) return text.size();
    if (text[end] == '\r') {
        // A CR as the very last byte cannot show whether an LF follows, so the question is left to
        // the next consume, unless the input ends here.
        if (end + 1 < text.size()) return text[end + 1] == '\n' ? end + 2 : end + 1;
        lfEndsPreviousLine_ = !endOfInput;
    }
    return end + 1;
}

std::size_t HexFileReader::skipTrailingText(std::string_view text, std::size_t pos) {
    // trailingBytes_ stays within the limit, so the subtraction cannot wrap round, and `end` cuts
    // the text off exactly at the limit.
    const std::size_t end = std::min(text.size(), pos + (kTrailingTextLimit - trailingBytes_));
    trailingBytes_ += end - pos;
    if (trailingBytes_ >= kTrailingTextLimit) stopped_ = true;  // endless input after the end
    for (; pos < end; ++pos) {
        const char c = text[pos];
        if (isLineEnd(c)) {
            // The flag outlives the call, so a line split between two pieces counts once. Lines of
            // only spaces and tabs are not counted.
            trailingLineCounted_ = false;
        } else if (!trailingLineCounted_ && c != ' ' && c != '\t') {
            trailingLineCounted_ = true;
            ++trailingLines_;
        }
    }
    return pos;
}

void HexFileReader::readLine(std::string_view line) {
    // Counted before anything can fail, and for blank lines too, so that messages name the line an
    // editor would show.
    ++line_;
    if (line.empty()) return;
    if (Message reason = decodeRecord(line, record_); !reason.empty()) return fail(std::move(reason));
    readRecord(record_);
}

void HexFileReader::readRecord(const HexRecord& record) {
    // Checked before the type and length are interpreted; otherwise a damaged type byte would be
    // reported as an unknown record type.
    if (!verifyRecord(record)) {
        writeRecordLine(record, false);
        return fail(message(kChecksum));
    }
    switch (static_cast<RecordType>(record.type())) {
        case RecordType::Data:
            // The format wraps such a record round to the segment's start, other tools carry it
            // on: either way some bytes land where their author may not have meant them.
            if (segmented_ && record.address() + std::uint64_t{record.length()} > kSegmentSize) {
                // At address 0xFFF8, 8 bytes end exactly at 0x10000 and pass, while 9 end at
                // 0x10001 and fail. Without a type 02 base, a record may run across a 64 KiB
                // boundary.
                return fail(message(kCrossesSegment));
            }
            writeRecordLine(record, true);
            // Set even if the record is empty or lies outside the image, so finish can tell a file
            // without data records from one whose data all misses the image.
            sawDataRecord_ = true;
            storeRecord(record);
            break;
        case RecordType::EndOfFile:
            if (record.length() != 0) return fail(message(kEndHoldsData));
            writeRecordLine(record, true);
            sawEndOfFile_ = true;  // what follows is not firmware; it is only counted
            break;
        case RecordType::ExtendedSegmentAddress:
        case RecordType::ExtendedLinearAddress: {
            if (record.length() != 2) {
                return fail(message(kAddressLength, {std::to_string(record.type())}));
            }
            // Written before the base changes, so the address in this line is still formed with
            // the old one.
            writeRecordLine(record, true);
            const std::uint64_t value = (record.data()[0] << 8) | record.data()[1];
            segmented_ = record.type() == 0x02;
            // Data bytes 12 34 give 0x12340 for type 02 and 0x12340000 for type 04. The new base
            // replaces the old one and holds until the next address record.
            extendedAddress_ = segmented_ ? value << 4 : value << 16;
            break;
        }
        case RecordType::StartSegmentAddress:
        case RecordType::StartLinearAddress:
            if (record.length() != 4) {
                return fail(message(kStartLength, {std::to_string(record.type())}));
            }
            writeRecordLine(record, true);  // an entry point: nothing for the bootloader
            break;
        default:
            return fail(message(kUnknownType, {upperHexText(record.type(), 2)}));
    }
    // Rejected records return earlier, so only accepted ones count, the end-of-file record among
    // them.
    ++result_.records;
}

void HexFileReader::storeRecord(const HexRecord& record) {
    const std::size_t length = record.length();
    if (length == 0) return;
    const std::uint64_t start = extendedAddress_ + record.address();
    const std::uint64_t end = start + length;
    // Splits the record at the end of the image. With a 1 MiB image, 16 bytes at 0xFFFF8 give a
    // storedEnd of 0x100000: 8 bytes are stored and 8 are left out.
    const std::uint64_t storedEnd = std::min<std::uint64_t>(end, kImageSize);
    if (start < storedEnd) {
        const auto at = static_cast<std::uint32_t>(start);
        const auto count = static_cast<std::size_t>(storedEnd - start);
        // Has to come before image_.write and overwrites_.wrote, which replace the old bytes and
        // make this line their last writer.
        const auto overwrite = overwrites_.check(image_, at, record.data(), count);
        // The increment runs only if bytes changed, and goes on past the limit so that finish can
        // report the remainder: 8 such lines give 5 named warnings and one for 3 more.
        if (overwrite.changedBytes > 0 && ++overwritingLines_ <= kNamedOverwrites) {
            // Lines are numbered from 1, so 0 stands for a writer that is not known.
            const std::size_t earlier = overwrites_.lastWriterOf(overwrite.firstChanged);
            const auto changed = static_cast<long long>(overwrite.changedBytes);
            const std::string where = "0x" + upperHexText(overwrite.firstChanged);
            warn(earlier != 0 ? countedMessage(kOverwrites, changed,
                                               {std::to_string(line_), where, std::to_string(earlier)})
                              : countedMessage(kOverwritesUnknown, changed, {std::to_string(line_), where}));
        }
        image_.write(at, record.data(), count);
        overwrites_.wrote(at, count, line_);
        result_.lowestAddress = std::min(result_.lowestAddress, at);
        // One past the highest stored byte; finish subtracts 1 to get the highest address.
        result_.imageTopAddress = std::max(result_.imageTopAddress, static_cast<std::int32_t>(storedEnd));
        // A byte written by two records counts twice here.
        result_.dataBytes += count;
    }
    if (end > storedEnd) {
        // A record wholly beyond the image is left out from its own start, a split one from the
        // image's end.
        const std::uint64_t leftFrom = std::max(start, storedEnd);
        // While bytesLeftOut is 0 no address has been noted yet, so the first one is taken without
        // comparing.
        if (result_.bytesLeftOut == 0 || leftFrom < result_.firstLeftOutAddress) {
            result_.firstLeftOutAddress = leftFrom;
        }
        result_.bytesLeftOut += end - leftFrom;
    }
}

void HexFileReader::writeRecordLine(const HexRecord& record, bool valid) {
    if (!sink_) return;
    static constexpr std::string_view kLength = "Data length ";
    static constexpr std::string_view kAddress = " at address ";
    static constexpr std::string_view kDatablock = " - Datablock ";
    char text[128 + 2 * HexRecord::kMaxDataBytes];
    char* out = text;
    out = std::copy(kLength.begin(), kLength.end(), out);
    out = putUpperHex(out, record.length(), 2);
    out = std::copy(kAddress.begin(), kAddress.end(), out);
    // This runs for address and end-of-file records as well, whose own address field is added to
    // the current base in the same way.
    out = putUpperHex(out, extendedAddress_ + record.address(), 6);
    *out++ = ':';
    // All data bytes, padded with FF to the 16 a line has always shown.
    const int shown = std::max<int>(record.length(), 16);
    for (int i = 0; i < shown; ++i) {
        out = putUpperHex(out, i < record.length() ? record.data()[i] : 0xFF, 2);
    }
    out = std::copy(kDatablock.begin(), kDatablock.end(), out);
    if (!valid) out = std::copy_n("not ", 4, out);
    out = std::copy_n("valid\n", 6, out);
    sink_(std::string_view(text, static_cast<std::size_t>(out - text)));
}

void HexFileReader::warn(Message warning) {
    // The text is taken before the next line moves the warning away.
    if (sink_) sink_("warning: " + warning.english() + "\n");
    result_.warnings.push_back(std::move(warning));
}

void HexFileReader::fail(Message reason) {
    stopped_ = true;
    result_.line = line_;
    result_.failure = std::move(reason);
    failed_ = true;
    // Comes last because the message is built from the result, whose line and reason must be in
    // place first.
    if (sink_) sink_(result_.message() + "\n");
}

void HexFileReader::failFile(Message reason) {
    line_ = 0;
    fail(std::move(reason));
}

ReadResult HexFileReader::finish() {
    if (!failed_) {
        // Goes from the broadest reason to the narrowest, since an empty file would meet all three
        // conditions.
        if (!sawInput_) {
            failFile(message(kEmpty));
        } else if (!sawDataRecord_) {
            failFile(message(kNoDataRecords));
        } else if (result_.dataBytes == 0) {
            failFile(message(kNoDataInImage));
        }
    }
    if (failed_) {
        // Nothing of a file that failed may reach the device.
        image_.clear();
        // A fresh result, so that counts, addresses and warnings gathered before the failure are
        // not passed on.
        ReadResult failure;
        failure.line = result_.line;
        failure.failure = result_.failure;
        return failure;
    }
    if (overwritingLines_ > kNamedOverwrites) {
        warn(countedMessage(kMoreOverwrites, static_cast<long long>(overwritingLines_ - kNamedOverwrites)));
    }
    // Only a warning: a file without this record still succeeds if it stored data.
    if (!sawEndOfFile_) warn(message(kNoEndOfFile));
    if (trailingLines_ > 0) {
        // At the limit the rest was never looked at, so the count is a lower bound and the wording
        // says "more than".
        const bool cut = trailingBytes_ >= kTrailingTextLimit;
        warn(countedMessage(cut ? kManyTrailingLines : kTrailingLines,
                            static_cast<long long>(trailingLines_)));
    }
    result_.ok = true;
    // At least one byte was stored if this point is reached, so the top address is 1 or more and
    // the subtraction stays at 0 or above.
    result_.highestAddress = static_cast<std::uint32_t>(result_.imageTopAddress - 1);
    if (result_.bytesLeftOut > 0 && sink_) {
        sink_("left out " + std::to_string(result_.bytesLeftOut) +
              " bytes outside the image, from address 0x" + upperHexText(result_.firstLeftOutAddress) + "\n");
    }
    return result_;
}

ReadResult ParseFirmwarePieces(const ReadPiece& read, std::size_t pieceSize, FirmwareImage& image,
                               const DiagnosticSink& sink, bool boundedInput) {
    HexFileReader reader(image, sink);
    Sha256 fileHash;
    // One piece, and room for the unfinished line held over from the one before.
    const std::size_t capacity = pieceSize + HexFileReader::kMaxLineLength + 1;
    const std::unique_ptr<char[]> buffer(new char[capacity]);  // left uninitialised: it is read into
    std::size_t held = 0;
    Message error;
    bool readToEnd = false;
    while (!reader.stopped()) {
        // `held` is at most 521 here, so there is always room for a full piece. `pieceSize` must
        // not be 0, as a read of 0 bytes counts as the end of input.
        const std::ptrdiff_t got = read(buffer.get() + held, std::min(pieceSize, capacity - held), error);
        if (got < 0) {
            reader.failFile(error);
            break;
        }
        // Hashes only the new bytes; those held over were hashed when they arrived.
        fileHash.update(buffer.get() + held, static_cast<std::size_t>(got));
        held += static_cast<std::size_t>(got);
        const bool endOfInput = got == 0;
        // Also called when nothing more was read, so that a held last line without a line end is
        // still processed.
        const std::size_t used = reader.consume({buffer.get(), held}, endOfInput);
        if (endOfInput) {
            readToEnd = true;
            break;
        }
        // The two ranges may overlap, which memcpy does not allow.
        std::memmove(buffer.get(), buffer.get() + used, held - used);
        held -= used;
    }
    // Read as far as it reads, before the end: the rest only counts toward the file's hash.
    while (!readToEnd && boundedInput && !reader.failed()) {
        const std::ptrdiff_t got = read(buffer.get(), pieceSize, error);
        // The firmware itself has been read by now, so an error here costs only the hash, not the
        // result.
        if (got < 0) break;
        fileHash.update(buffer.get(), static_cast<std::size_t>(got));
        readToEnd = got == 0;
    }
    ReadResult result = reader.finish();
    // Set only if every byte was hashed; a hash of part of the file would pass for that of the
    // whole.
    if (result.ok && readToEnd) result.fileSha256 = fileHash.hex();
    return result;
}

ReadResult ParseFirmwareText(std::string_view text, FirmwareImage& image, const DiagnosticSink& sink,
                             std::size_t chunkSize) {
    if (chunkSize == 0) {
        HexFileReader reader(image, sink);
        reader.consume(text, true);
        ReadResult result = reader.finish();
        if (result.ok)
            result.fileSha256 = sha256Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        return result;
    }
    std::size_t offset = 0;
    return ParseFirmwarePieces(
        [&](char* out, std::size_t capacity, Message&) {
            // Becomes 0 once the text is used up, which ParseFirmwarePieces takes as the end of
            // input.
            const std::size_t count = std::min(capacity, text.size() - offset);
            std::memcpy(out, text.data() + offset, count);
            offset += count;
            return static_cast<std::ptrdiff_t>(count);
        },
        chunkSize, image, sink, true);
}

}  // namespace orvanta
