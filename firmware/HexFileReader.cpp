#include "HexFileReader.h"

#include "HexDigits.h"
#include "MappedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace orvanta {

namespace {

inline bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// ':' plus length, address, type and checksum pairs: the shortest possible record.
constexpr std::size_t kMinRecordChars = 11;

// Appends `value` in upper-case hex with at least `width` digits.
char* putHex(char* out, std::uint64_t value, int width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char reversed[16];
    int count = 0;
    do {
        reversed[count++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count < width) reversed[count++] = '0';
    while (count > 0) *out++ = reversed[--count];
    return out;
}

std::string describeCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F) return std::string("'") + c + "'";
    char text[8];
    putHex(text, byte, 2)[0] = '\0';
    return std::string("0x") + text;
}

}  // namespace

HexFileReader::HexFileReader(FirmwareImage& image, const DiagnosticSink& sink)
    : image_(image), sink_(sink) {
    result_.lowestAddress = kImageSize;
    image_.clear();
    if (sink_) sink_("-->Loading Hex-File\n");
}

std::size_t HexFileReader::consume(std::string_view text, bool endOfInput) {
    const char* const base = text.data();
    const std::size_t n = text.size();
    std::size_t pos = 0;
    if (n > 0) sawInput_ = true;

    while (pos < n && !stopped_) {
        const char c = base[pos];
        if (isLineEnd(c)) {
            const bool pairsWithLastCr = c == '\n' && lfEndsPreviousLine_;
            lfEndsPreviousLine_ = false;
            if (pairsWithLastCr) {
                ++pos;
                continue;
            }
            ++line_;  // an empty line
            pos = afterLineEnd(text, pos, endOfInput);
            continue;
        }
        lfEndsPreviousLine_ = false;

        // Fast path: well-formed records that lie wholly in `text`, with room to decode wide.
        if (c == ':' && readWholeRecords(base, n, pos)) continue;

        // Anything else is read character by character, which also finds what is wrong with it.
        const std::size_t limit = std::min(n, pos + kMaxLineLength + 1);
        std::size_t end = pos;
        while (end < limit && !isLineEnd(base[end])) ++end;
        if (end == n && !endOfInput && n - pos <= kMaxLineLength) return pos;  // goes on in the next piece
        ++line_;
        readLine(text.substr(pos, end - pos));
        pos = afterLineEnd(text, end, endOfInput);
    }
    return stopped_ ? n : pos;
}

inline void HexFileReader::storeInImage(std::uint32_t at, const std::uint8_t* data, std::size_t length) {
    image_.write(at, data, length);
    result_.lowestAddress = std::min(result_.lowestAddress, at);
    result_.imageTopAddress = std::max(result_.imageTopAddress, static_cast<std::int32_t>(at + length));
    result_.dataBytes += length;
}

bool HexFileReader::readWholeRecords(const char* base, std::size_t n, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos + kMinRecordChars + kHexReadSlack <= n && base[pos] == ':' && !stopped_) {
        const std::uint8_t hi = hexDigitByTable(base[pos + 1]);
        const std::uint8_t lo = hexDigitByTable(base[pos + 2]);
        if (((hi | lo) & 0xF0) != 0) break;
        const std::size_t length = (hi << 4) | lo;
        const std::size_t end = pos + kMinRecordChars + 2 * length;
        if (end + kHexReadSlack > n || !isLineEnd(base[end])) break;
        if (!(length == 16 ? readSixteenByteRecord(base + pos + 1) : readRecordDigits(base + pos + 1, length))) break;
        // `end + 1` lies inside `text`: no line end pair is cut here.
        pos = end + (base[end] == '\r' && base[end + 1] == '\n' ? 2 : 1);
    }
    return pos != start;
}

bool HexFileReader::readRecordDigits(const char* digits, std::size_t length) {
    // Header, data and checksum are decoded apart: the data's stores then line up with the
    // loads that copy it into the image.
    unsigned sum = 0;
    const std::uint8_t checksumHi = hexDigitByTable(digits[8 + 2 * length]);
    const std::uint8_t checksumLo = hexDigitByTable(digits[9 + 2 * length]);
    if (!decodeHexPairs(digits, 4, record_.bytes.data(), sum) ||
        !decodeHexPairs(digits + 8, length, record_.bytes.data() + 4, sum) || ((checksumHi | checksumLo) & 0xF0) != 0) {
        return false;
    }
    record_.bytes[4 + length] = static_cast<std::uint8_t>(checksumHi << 4 | checksumLo);
    sum += record_.bytes[4 + length];
    acceptRecord((sum & 0xFF) == 0);
    return true;
}

bool HexFileReader::readSixteenByteRecord(const char* digits) {
#ifdef ORVANTA_HEX_SSE2
    // The record most tools write, in three wide steps: header and data 0-3, data 4-11, data
    // 12-15 and the checksum.
    __m128i badFirst, badSecond, badThird;
    const __m128i first = hex_detail::decodeSixteen(digits, badFirst);
    const __m128i second = hex_detail::decodeSixteen(digits + 16, badSecond);
    const __m128i third = hex_detail::decodeSixteen(digits + 32, badThird);
    const unsigned bad = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(badFirst, badSecond))) |
                         (static_cast<unsigned>(_mm_movemask_epi8(badThird)) & 0x3FF);
    if (bad != 0) return false;
    // All bytes of the record, the checksum included, add up to 0 modulo 256.
    const __m128i zero = _mm_setzero_si128();
    const __m128i tailOnly = _mm_and_si128(third, _mm_set_epi64x(0, 0xFF'FFFF'FFFF));  // 4 data bytes, checksum
    const __m128i sums = _mm_add_epi64(_mm_sad_epu8(_mm_unpacklo_epi64(first, second), zero), _mm_sad_epu8(tailOnly, zero));
    const auto sum = static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    const bool checksumValid = (sum & 0xFF) == 0;

    // Little-endian words: the record's first byte is the lowest.
    const auto head = static_cast<std::uint64_t>(_mm_cvtsi128_si64(first));
    const auto middle = static_cast<std::uint64_t>(_mm_cvtsi128_si64(second));
    const auto tail = static_cast<std::uint64_t>(_mm_cvtsi128_si64(tailOnly));
    const auto type = static_cast<std::uint8_t>(head >> 24);
    const std::uint64_t at = extendedAddress_ + (((head >> 8) & 0xFF) << 8 | ((head >> 16) & 0xFF));
    const std::uint64_t data[2] = {(head >> 32) | (middle << 32), (middle >> 32) | (tail << 32)};
    ++line_;
    if (!storeCommonRecord(checksumValid, type, at, reinterpret_cast<const std::uint8_t*>(data), 16)) {
        const std::uint64_t words[3] = {head, middle, tail};
        std::memcpy(record_.bytes.data(), words, sizeof words);
        readRecord(record_, checksumValid);
    }
    return true;
#else
    return readRecordDigits(digits, 16);
#endif
}

void HexFileReader::acceptRecord(bool checksumValid) {
    ++line_;
    if (!storeCommonRecord(checksumValid, record_.type(), extendedAddress_ + record_.address(), record_.data(),
                           record_.length())) {
        readRecord(record_, checksumValid);
    }
}

bool HexFileReader::storeCommonRecord(bool checksumValid, std::uint8_t type, std::uint64_t at,
                                      const std::uint8_t* data, std::size_t length) {
    if (!checksumValid || type != 0 || sink_ || at + length > kImageSize) return false;
    if (length != 0) storeInImage(static_cast<std::uint32_t>(at), data, length);
    sawDataRecord_ = true;
    ++result_.records;
    return true;
}

std::size_t HexFileReader::afterLineEnd(std::string_view text, std::size_t end, bool endOfInput) {
    if (end >= text.size()) return text.size();
    if (text[end] == '\r') {
        if (end + 1 < text.size()) return text[end + 1] == '\n' ? end + 2 : end + 1;
        lfEndsPreviousLine_ = !endOfInput;
    }
    return end + 1;
}

void HexFileReader::readLine(std::string_view line) {
    if (line.front() != ':') return fail("line does not begin with ':'");
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == ':') return fail("second ':' in the line, at column " + std::to_string(i + 1));
    }
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (hexDigitValue(line[i]) > 15) {
            return fail("character " + describeCharacter(line[i]) + " at column " +
                        std::to_string(i + 1) + " is not a hex digit");
        }
    }
    if (line.size() < kMinRecordChars) return fail("record too short");
    const std::size_t length = (hexDigitValue(line[1]) << 4) | hexDigitValue(line[2]);
    const std::size_t expected = kMinRecordChars + 2 * length;
    if (line.size() < expected) return fail("record shorter than its length field says");
    if (line.size() > expected) return fail("record longer than its length field says");

    unsigned sum = 0;
    decodeHexPairsExact(line.data() + 1, 5 + length, record_.bytes.data(), sum);
    readRecord(record_, verifyRecord(record_));
}

void HexFileReader::readRecord(const HexRecord& record, bool checksumValid) {
    if (!checksumValid) {
        writeRecordLine(record, false);
        return fail("checksum mismatch");
    }
    switch (static_cast<RecordType>(record.type())) {
        case RecordType::Data:
            writeRecordLine(record, true);
            sawDataRecord_ = true;
            storeRecord(record);
            break;
        case RecordType::EndOfFile:
            if (record.length() != 0) return fail("end-of-file record holds data");
            writeRecordLine(record, true);
            stopped_ = true;  // what follows the end-of-file record is not firmware
            break;
        case RecordType::ExtendedSegmentAddress:
        case RecordType::ExtendedLinearAddress: {
            if (record.length() != 2) {
                return fail("address record of type 0" + std::to_string(record.type()) +
                            " must hold 2 data bytes");
            }
            writeRecordLine(record, true);
            const std::uint64_t value = (record.data()[0] << 8) | record.data()[1];
            extendedAddress_ = record.type() == 0x02 ? value << 4 : value << 16;
            break;
        }
        case RecordType::StartSegmentAddress:
        case RecordType::StartLinearAddress:
            writeRecordLine(record, true);  // an entry point: nothing for the bootloader
            break;
        default: {
            char type[4];
            putHex(type, record.type(), 2)[0] = '\0';
            return fail(std::string("unknown record type ") + type);
        }
    }
    ++result_.records;
}

void HexFileReader::storeRecord(const HexRecord& record) {
    const std::size_t length = record.length();
    if (length == 0) return;
    const std::uint64_t start = extendedAddress_ + record.address();
    const std::uint64_t end = start + length;
    const std::uint64_t storedEnd = std::min<std::uint64_t>(end, kImageSize);
    if (start < storedEnd) storeInImage(static_cast<std::uint32_t>(start), record.data(), storedEnd - start);
    if (end > storedEnd) {
        const std::uint64_t leftFrom = std::max(start, storedEnd);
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
    out = putHex(out, record.length(), 2);
    out = std::copy(kAddress.begin(), kAddress.end(), out);
    out = putHex(out, extendedAddress_ + record.address(), 6);
    *out++ = ':';
    // All data bytes, padded with FF to the 16 a line has always shown.
    const int shown = std::max<int>(record.length(), 16);
    for (int i = 0; i < shown; ++i) {
        out = putHex(out, i < record.length() ? record.data()[i] : 0xFF, 2);
    }
    out = std::copy(kDatablock.begin(), kDatablock.end(), out);
    if (!valid) out = std::copy_n("not ", 4, out);
    out = std::copy_n("valid\n", 6, out);
    sink_(std::string_view(text, static_cast<std::size_t>(out - text)));
}

void HexFileReader::fail(std::string reason) {
    stopped_ = true;
    result_.line = line_;
    result_.reason = std::move(reason);
    failed_ = true;
    if (sink_) sink_(result_.message() + "\n");
}

void HexFileReader::failFile(std::string reason) {
    line_ = 0;
    fail(std::move(reason));
}

ReadResult HexFileReader::finish() {
    if (!failed_) {
        if (!sawInput_) {
            failFile("file is empty");
        } else if (!sawDataRecord_) {
            failFile("no data records");
        } else if (result_.dataBytes == 0) {
            failFile("no data inside the 1 MiB image");
        }
    }
    if (failed_) {
        // Nothing of a file that failed may reach the device.
        image_.clear();
        ReadResult failure;
        failure.line = result_.line;
        failure.reason = result_.reason;
        return failure;
    }
    result_.ok = true;
    result_.highestAddress = static_cast<std::uint32_t>(result_.imageTopAddress - 1);
    if (result_.bytesLeftOut > 0 && sink_) {
        char address[24];
        putHex(address, result_.firstLeftOutAddress, 1)[0] = '\0';
        sink_("left out " + std::to_string(result_.bytesLeftOut) +
              " bytes outside the image, from address 0x" + address + "\n");
    }
    return result_;
}

namespace {

constexpr std::size_t kReadChunkSize = 64 * 1024;
constexpr std::size_t kMapFilesFrom = 256 * 1024;

// Runs `reader` over pieces that `fill(buffer, capacity)` provides; 0 means the end of input,
// and a negative count a read error, whose reason `fill` leaves in `error`.
template <typename Fill>
ReadResult readPieces(HexFileReader& reader, std::size_t chunkSize, Fill fill) {
    std::vector<char> buffer(chunkSize + HexFileReader::kMaxLineLength + 1);
    std::size_t held = 0;
    std::string error;
    while (!reader.stopped()) {
        const std::ptrdiff_t got = fill(buffer.data() + held, buffer.size() - held, error);
        if (got < 0) {
            reader.failFile(error);
            break;
        }
        held += static_cast<std::size_t>(got);
        const bool endOfInput = got == 0;
        const std::size_t used = reader.consume({buffer.data(), held}, endOfInput);
        if (endOfInput) break;
        std::memmove(buffer.data(), buffer.data() + used, held - used);
        held -= used;
    }
    return reader.finish();
}

std::string systemReason(int error) { return std::generic_category().message(error); }

}  // namespace

ReadResult ParseFirmwareText(std::string_view text, FirmwareImage& image, const DiagnosticSink& sink,
                             std::size_t chunkSize) {
    HexFileReader reader(image, sink);
    if (chunkSize == 0) {
        reader.consume(text, true);
        return reader.finish();
    }
    std::size_t offset = 0;
    return readPieces(reader, chunkSize, [&](char* out, std::size_t capacity, std::string&) {
        const std::size_t count = std::min({capacity, chunkSize, text.size() - offset});
        std::memcpy(out, text.data() + offset, count);
        offset += count;
        return static_cast<std::ptrdiff_t>(count);
    });
}

ReadResult ParseFirmware(const std::filesystem::path& path, FirmwareImage& image,
                         const DiagnosticSink& sink) {
    HexFileReader reader(image, sink);
    std::error_code status;
    if (std::filesystem::is_directory(path, status)) {
        reader.failFile("is a directory");
        return reader.finish();
    }
    // Large files are mapped rather than copied piece by piece; both read the same.
    if (const auto mapped = MappedFile::map(path, kMapFilesFrom)) {
        reader.consume(mapped->text(), true);
        return reader.finish();
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reader.failFile("cannot open file: " + systemReason(errno != 0 ? errno : EIO));
        return reader.finish();
    }
    return readPieces(reader, kReadChunkSize,
                      [&](char* out, std::size_t capacity, std::string& error) -> std::ptrdiff_t {
                          file.read(out, static_cast<std::streamsize>(capacity));
                          if (file.bad()) {
                              error = "cannot read file: " + systemReason(errno != 0 ? errno : EIO);
                              return -1;
                          }
                          return static_cast<std::ptrdiff_t>(file.gcount());
                      });
}

}  // namespace orvanta
