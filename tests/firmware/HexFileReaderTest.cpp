/*
 * Exercises the reading of HEX record text into a firmware image, from a string in memory, from a
 * callback that hands out pieces, and from a path on disk. Tests create their own FirmwareImage,
 * read into it, and then check the returned result and, where it matters, the bytes that landed. A
 * Capture supplies the sink when the diagnostic text is of interest. Several tests repeat a case
 * with different piece sizes, because where the input is cut must not change the outcome. The
 * tests share only constant data, so they do not depend on their order.
 */
#include "firmware/HexFileInput.h"
#include "firmware/HexFileReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/support/HexText.h"
#include "tests/support/TempFile.h"

namespace orvanta {
namespace {

using test::bytesFrom;
using test::dataRecord;
using test::joinLines;
using test::kEndOfFile;

// Collects the diagnostic output of one reading.
struct Capture {
    std::string text;
    // The sink holds a pointer to this Capture, so the Capture must stay alive and in place for as
    // long as the sink may be called. Pieces are appended without separators, so a line end found
    // in `text` was written by the reader.
    DiagnosticSink sink() {
        return [this](std::string_view piece) { text.append(piece); };
    }
};

// Checks the half-open range from `from` up to but not including `to`; with the defaults that is
// the whole image. The iterators are not range-checked, so callers must keep from <= to <=
// kImageSize. An empty range counts as all zero.
bool isAllZero(const FirmwareImage& image, std::size_t from = 0, std::size_t to = kImageSize) {
    const auto bytes = image.bytes();
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(to), [](auto b) { return b == 0; });
}

// Copies `count` bytes into a vector, so that gtest can compare them and print both sides. Nothing
// checks the range: from + count must not pass the end of the image.
std::vector<std::uint8_t> imageBytes(const FirmwareImage& image, std::size_t from, std::size_t count) {
    return {image.data() + from, image.data() + from + count};
}

// A small firmware: two records at the start of the sent range.
const std::vector<std::string> kSmallFirmware = {
    dataRecord(0x2800, bytesFrom(0x10, 16)),
    dataRecord(0x2810, bytesFrom(0x20, 8)),
    kEndOfFile,
};

TEST(HexFileReader, WorkedExampleAndItsDiagnosticLine) {
    FirmwareImage image;
    Capture capture;
    // The bytes before the checksum add up to 0x03 + 0x00 + 0x30 + 0x00 + 0x02 + 0x33 + 0x7A =
    // 0xE2. The checksum 0x1E brings the sum to 0x100, whose low byte is 0, and that makes the
    // record valid.
    const auto result = ParseFirmwareText(":0300300002337A1E\n", image, capture.sink());

    ASSERT_TRUE(result.ok) << result.message();
    // The whole text is compared, which also fixes the order: loading line, record line, warning.
    // The 3 data bytes are followed by 13 times FF to fill 16 places. That filling is for display
    // only, since the image stays zero from 0x33 on.
    EXPECT_EQ(capture.text,
              "-->Loading Hex-File\n"
              "Data length 03 at address 000030:02337AFFFFFFFFFFFFFFFFFFFFFFFFFF - Datablock valid\n"
              "warning: no end-of-file record: the file may be cut short\n");
    EXPECT_EQ(imageBytes(image, 0x30, 3), (std::vector<std::uint8_t>{0x02, 0x33, 0x7A}));
    EXPECT_TRUE(isAllZero(image, 0, 0x30));
    EXPECT_TRUE(isAllZero(image, 0x33));
    EXPECT_EQ(result.imageTopAddress, 0x33);  // one past the last data byte
    EXPECT_EQ(result.records, 1u);
    EXPECT_EQ(result.dataBytes, 3u);
    EXPECT_EQ(result.lowestAddress, 0x30u);
    EXPECT_EQ(result.highestAddress, 0x32u);
}

TEST(HexFileReader, ChecksumFailureWritesTheRecordLineAndTheReason) {
    FirmwareImage image;
    Capture capture;
    // The checksum is 1F where 1E would be right, so the record's bytes sum to 0x101 and the low
    // byte is 1 instead of 0. A good record stands before it, so the expected line number has to
    // come from counting.
    const auto result = ParseFirmwareText(
        joinLines({dataRecord(0x2800, {1}), ":0300300002337A1F", kEndOfFile}), image, capture.sink());

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message(), "line 2: checksum mismatch");
    EXPECT_NE(capture.text.find("Data length 03 at address 000030:02337AFFFFFFFFFFFFFFFFFFFFFFFFFF"
                                " - Datablock not valid\nline 2: checksum mismatch\n"),
              std::string::npos)
        << capture.text;
}

struct LineEndCase {
    const char* name;
    std::string text;
};

// Every way of ending lines, with and without empty lines, reads the same firmware.
TEST(HexFileReader, LineEndsAndEmptyLines) {
    // The last case has no end-of-file record. It still has to succeed, because a missing one
    // gives a warning and not a failure.
    const std::vector<LineEndCase> cases = {
        {"LF", joinLines(kSmallFirmware, "\n")},
        {"CR LF", joinLines(kSmallFirmware, "\r\n")},
        {"CR", joinLines(kSmallFirmware, "\r")},
        {"LF, empty lines",
         "\n\n" + kSmallFirmware[0] + "\n\n" + kSmallFirmware[1] + "\n\n\n" + kEndOfFile + "\n"},
        {"CR LF, empty lines",
         "\r\n" + kSmallFirmware[0] + "\r\n\r\n" + kSmallFirmware[1] + "\r\n" + kEndOfFile},
        {"CR, empty lines", kSmallFirmware[0] + "\r\r\r" + kSmallFirmware[1] + "\r\r" + kEndOfFile + "\r"},
        {"mixed", kSmallFirmware[0] + "\r\n\n" + kSmallFirmware[1] + "\r\r\n" + kEndOfFile + "\n\r"},
        {"no line end after the last record", kSmallFirmware[0] + "\n" + kSmallFirmware[1]},
    };
    for (const auto& c : cases) {
        // A 16-byte record takes 1 + 2 + 4 + 2 + 32 + 2 = 43 characters, so with CR LF it fills a
        // piece of 45 exactly. Pieces of 1 part every CR from its LF and every hex digit from its
        // partner, and 4096 holds each of these texts whole.
        for (std::size_t chunk : {0, 1, 2, 13, 45, 4096}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(chunk));
            FirmwareImage image;
            const auto result = ParseFirmwareText(c.text, image, {}, chunk);
            ASSERT_TRUE(result.ok) << result.message();
            EXPECT_EQ(imageBytes(image, 0x2800, 16), bytesFrom(0x10, 16));
            EXPECT_EQ(imageBytes(image, 0x2810, 8), bytesFrom(0x20, 8));
            EXPECT_EQ(result.imageTopAddress, 0x2818);
            EXPECT_EQ(result.dataBytes, 24u);
        }
    }
}

// Line numbers count CR LF as one line end and empty lines as lines, however the text is cut.
TEST(HexFileReader, FailureLineNumbersCountLinesAsEditorsDo) {
    const std::string bad = ":0300300002337A1F";
    const std::vector<LineEndCase> cases = {
        {"LF", kSmallFirmware[0] + "\n\n" + kSmallFirmware[1] + "\n\n" + bad + "\n"},
        {"CR LF", kSmallFirmware[0] + "\r\n\r\n" + kSmallFirmware[1] + "\r\n\r\n" + bad + "\r\n"},
        {"CR", kSmallFirmware[0] + "\r\r" + kSmallFirmware[1] + "\r\r" + bad},
        {"CR, CR, CR LF, LF", "\r\r\r\n\n" + bad},
    };
    for (const auto& c : cases) {
        for (std::size_t chunk : {0, 1, 2, 3, 44, 46}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(chunk));
            FirmwareImage image;
            const auto result = ParseFirmwareText(c.text, image, {}, chunk);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.message(), "line 5: checksum mismatch");
        }
    }
}

TEST(HexFileReader, UpperAndLowerCaseReadTheSame) {
    std::string upper = joinLines({dataRecord(0x2800, {0xAB, 0xCD, 0xEF, 0xFA}), kEndOfFile});
    std::string lower = upper;
    // Only the letters change; the colon, the decimal digits and the line ends have no lower case.
    // The checksum covers byte values and not characters, so it stays right.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    FirmwareImage a, b;
    ASSERT_TRUE(ParseFirmwareText(upper, a).ok);
    ASSERT_TRUE(ParseFirmwareText(lower, b).ok);
    EXPECT_TRUE(std::equal(a.bytes().begin(), a.bytes().end(), b.bytes().begin()));
}

// One accepted text and where its data must land. `top` is one past the last data byte, so it
// equals `at` + `count`: 0x10234 + 4 = 0x10238 in the first case.
struct AddressCase {
    const char* name;
    std::vector<std::string> lines;
    std::uint32_t at;  // where the bytes must land
    std::size_t count;
    std::int32_t top;
};

TEST(HexFileReader, ExtendedAddressRecords) {
    // Type 04 shifts its value by 16 bits: 0x0001 gives 0x10000, and the offset 0x0234 lands at
    // 0x10234. Type 02 shifts by 4 bits: 0x0280 gives 0x2800, and the offset 0x0008 lands at
    // 0x2808. The lists hold no end-of-file record, so these readings succeed with a warning.
    const std::vector<AddressCase> cases = {
        {"type 04 sets the upper 16 bits",
         {test::linearAddressRecord(0x0001), dataRecord(0x0234, bytesFrom(1, 4))},
         0x10234,
         4,
         0x10238},
        {"type 04 back to 0",
         {test::linearAddressRecord(0x0001), test::linearAddressRecord(0),
          dataRecord(0x2800, bytesFrom(1, 4))},
         0x2800,
         4,
         0x2804},
        {"type 02 sets a base of segment x 16",
         {test::segmentAddressRecord(0x1000), dataRecord(0x0010, bytesFrom(1, 4))},
         0x10010,
         4,
         0x10014},
        {"type 02 base need not be 64 KiB aligned",
         {test::segmentAddressRecord(0x0280), dataRecord(0x0008, bytesFrom(1, 4))},
         0x2808,
         4,
         0x280C},
        {"data ending at 0xFFFFF",
         {test::linearAddressRecord(0x000F), dataRecord(0xFFF0, bytesFrom(1, 16))},
         0xFFFF0,
         16,
         0x100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareImage image;
        const auto result = ParseFirmwareText(joinLines(c.lines), image);
        ASSERT_TRUE(result.ok) << result.message();
        EXPECT_EQ(imageBytes(image, c.at, c.count), bytesFrom(1, c.count));
        // The test data starts at 1 and holds no zero byte. If a base were ignored, the bytes
        // would land lower down, for example at 0x0234 instead of 0x10234, and show up here.
        EXPECT_TRUE(isAllZero(image, 0, c.at));
        EXPECT_EQ(result.imageTopAddress, c.top);
    }
}

TEST(HexFileReader, DataOutsideTheImageIsLeftOutAndNamed) {
    FirmwareImage image;
    Capture capture;
    // The record at 0xFFFF8 has 8 of its 16 bytes below the image's end at 0x100000 and 8 beyond
    // it. The 32 bytes at 0x1FFF0000 lie wholly outside. Together 40 bytes are left out, and the
    // first of them belongs at 0x100000.
    const auto result =
        ParseFirmwareText(joinLines({dataRecord(0x2800, {1, 2}), test::linearAddressRecord(0x000F),
                                     dataRecord(0xFFF8, bytesFrom(1, 16)),  // straddles the end
                                     test::linearAddressRecord(0x1FFF),
                                     dataRecord(0x0000, bytesFrom(1, 32)),  // configuration area
                                     kEndOfFile}),
                          image, capture.sink());

    ASSERT_TRUE(result.ok) << result.message();
    EXPECT_EQ(imageBytes(image, 0xFFFF8, 8), bytesFrom(1, 8));
    // The top address follows only data that was stored: it stops at the image's end although a
    // later record lies far above it.
    EXPECT_EQ(result.imageTopAddress, 0x100000);
    EXPECT_EQ(result.bytesLeftOut, 8u + 32u);
    EXPECT_EQ(result.firstLeftOutAddress, 0x100000u);
    EXPECT_TRUE(isAllZero(image, 0, 0x2800));  // nothing wrapped round to the start
    EXPECT_NE(capture.text.find("left out 40 bytes outside the image, from address 0x100000\n"),
              std::string::npos)
        << capture.text;
}

TEST(HexFileReader, RecordsOfEverySizeAreReadWhole) {
    // Sizes below, at and above the 16 places of the diagnostic line, up to 255, the most that the
    // two-digit length field can express.
    for (std::size_t size : {1, 16, 32, 255}) {
        SCOPED_TRACE(size);
        FirmwareImage image;
        Capture capture;
        const auto data = bytesFrom(0x40, size);
        const auto result =
            ParseFirmwareText(joinLines({dataRecord(0x2800, data), kEndOfFile}), image, capture.sink());
        ASSERT_TRUE(result.ok) << result.message();
        EXPECT_EQ(imageBytes(image, 0x2800, size), data);
        EXPECT_EQ(result.imageTopAddress, static_cast<std::int32_t>(0x2800 + size));

        // The diagnostic line shows every data byte, padded with FF to 16.
        std::string shown;
        char pair[3];
        // Small records are filled up to 16 places and larger ones are shown in full: size 1 gives
        // 1 data byte and 15 times FF, size 32 gives 32 data bytes and no filling.
        for (std::size_t i = 0; i < std::max<std::size_t>(size, 16); ++i) {
            std::snprintf(pair, sizeof pair, "%02X", i < size ? data[i] : 0xFF);
            shown += pair;
        }
        char head[40];
        // The size appears in hex, so 255 reads FF and 16 reads 10. The finished text has 33
        // characters, which fits `head` with its terminating zero.
        std::snprintf(head, sizeof head, "Data length %02zX at address 002800:", size);
        EXPECT_NE(capture.text.find(head + shown + " - Datablock valid\n"), std::string::npos)
            << capture.text;
    }
}

TEST(HexFileReader, EndOfFileRecordEndsTheReading) {
    FirmwareImage image;
    const auto result = ParseFirmwareText(joinLines({dataRecord(0x2800, {1, 2, 3}), kEndOfFile,
                                                     "garbage after the end", dataRecord(0x3000, {9})}),
                                          image);
    ASSERT_TRUE(result.ok) << result.message();
    // The second of the two lines is a well-formed data record for 0x3000. It is counted like the
    // garbage and not stored, which the check of image[0x3000] below confirms.
    EXPECT_EQ(result.warningTexts(),
              std::vector<std::string>{"2 lines after the end-of-file record were not read"});
    EXPECT_EQ(result.imageTopAddress, 0x2803);
    EXPECT_EQ(image[0x3000], 0);
}

// Under a type 02 base a record's address wraps within its 64 KiB segment, where other tools
// carry it on: a record that crosses the segment's end is refused. Under type 04 it carries on.
TEST(HexFileReader, RecordsCrossingTheEndOfTheirSegment) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string reason;  // empty: reads
    };
    // An offset of 0xFFF8 plus 16 bytes ends at 0x10008, past the segment's 0x10000, while 0xFFF0
    // plus 16 ends exactly there and is accepted. A type 02 record of 0 leaves the base at 0 but
    // still brings in the segment rule; a later type 04 record lifts it again.
    const std::vector<Case> cases = {
        {"type 02, crossing",
         {test::segmentAddressRecord(0x0280), dataRecord(0xFFF8, bytesFrom(1, 16))},
         "data record crosses the end of its 64 KiB segment"},
        {"type 02, ending at the segment's end",
         {test::segmentAddressRecord(0x0280), dataRecord(0xFFF0, bytesFrom(1, 16))},
         ""},
        {"type 02 of 0, crossing",
         {dataRecord(0x2800, {1}), test::segmentAddressRecord(0), dataRecord(0xFFFF, {1, 2})},
         "data record crosses the end of its 64 KiB segment"},
        {"type 04, crossing", {test::linearAddressRecord(0), dataRecord(0xFFF8, bytesFrom(1, 16))}, ""},
        {"no base record, crossing", {dataRecord(0xFFF8, bytesFrom(1, 16))}, ""},
        {"type 04 after type 02",
         {test::segmentAddressRecord(0x0280), test::linearAddressRecord(0),
          dataRecord(0xFFF8, bytesFrom(1, 16))},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareImage image;
        // The lines are copied so that c.lines keeps its length without the end-of-file record.
        // The refused record is the last entry there, so that length is also its line number.
        auto lines = c.lines;
        lines.push_back(kEndOfFile);
        const auto result = ParseFirmwareText(joinLines(lines), image);
        if (c.reason.empty()) {
            ASSERT_TRUE(result.ok) << result.message();
        } else {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.message(), "line " + std::to_string(c.lines.size()) + ": " + c.reason);
            EXPECT_TRUE(isAllZero(image));
        }
    }
    // Carried on linearly, as the tools that write such files mean it.
    FirmwareImage image;
    ASSERT_TRUE(ParseFirmwareText(joinLines({dataRecord(0xFFF8, bytesFrom(1, 16)), kEndOfFile}), image).ok);
    EXPECT_EQ(imageBytes(image, 0xFFF8, 16), bytesFrom(1, 16));
}

// None of these fails the reading; each gives one warning, in the result and as a diagnostic line.
TEST(HexFileReader, WarningsForFilesCutShortGluedOrOverlapping) {
    // The bytes run from 1 to 16, so 0x7FFE holds 15 and 0x7FFF holds 16. The variants below rely
    // on these two values to change the data or to repeat it.
    const std::string first = dataRecord(0x7FF0, bytesFrom(1, 16));
    const std::string later = dataRecord(0x7FFE, {0xAA, 0xBB});  // changes the last two bytes of `first`
    const std::string same = dataRecord(0x7FFE, {15, 16});       // writes them again, unchanged
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> warnings;
    };
    std::vector<std::string> manyOverwrites = {first};
    for (int i = 0; i < 8; ++i)
        manyOverwrites.push_back(
            dataRecord(0x7FF0, bytesFrom(static_cast<std::uint8_t>(0x20 * (i + 1)), 16)));
    manyOverwrites.push_back(kEndOfFile);
    const std::vector<Case> cases = {
        {"a whole file", joinLines({first, kEndOfFile}), {}},
        {"no end-of-file record", joinLines({first}), {"no end-of-file record: the file may be cut short"}},
        {"no end-of-file record, no line end", first, {"no end-of-file record: the file may be cut short"}},
        {"lines after the end",
         joinLines({first, kEndOfFile, "", first, "  ", "garbage", kEndOfFile}, "\r\n"),
         {"3 lines after the end-of-file record were not read"}},
        {"one line after the end",
         joinLines({first, kEndOfFile, "x"}),
         {"1 line after the end-of-file record was not read"}},
        {"only empty lines after the end", joinLines({first, kEndOfFile, "", "", ""}), {}},
        {"an overwrite",
         joinLines({first, "", "", later, kEndOfFile}),
         {"line 4 overwrites 2 bytes at 0x7FFE written by line 1"}},
        {"the same bytes again", joinLines({first, same, kEndOfFile}), {}},
        {"an overwrite of one byte of a later line",
         joinLines({first, dataRecord(0x7FFF, {0x10}), dataRecord(0x7FFF, {0x11}), kEndOfFile}),
         {"line 3 overwrites 1 byte at 0x7FFF written by line 2"}},
        {"many overwrites",
         joinLines(manyOverwrites),
         {"line 2 overwrites 16 bytes at 0x7FF0 written by line 1",
          "line 3 overwrites 16 bytes at 0x7FF0 written by line 2",
          "line 4 overwrites 16 bytes at 0x7FF0 written by line 3",
          "line 5 overwrites 16 bytes at 0x7FF0 written by line 4",
          "line 6 overwrites 16 bytes at 0x7FF0 written by line 5",
          "3 more lines overwrite data of earlier lines"}},
        {"outside the image, written twice",
         joinLines(
             {first, test::linearAddressRecord(0x0010), dataRecord(0, {1}), dataRecord(0, {2}), kEndOfFile}),
         {}},
        {"all at once",
         joinLines({first, later, kEndOfFile, "junk"}),
         {"line 2 overwrites 2 bytes at 0x7FFE written by line 1",
          "1 line after the end-of-file record was not read"}},
    };
    for (const auto& c : cases) {
        for (std::size_t chunk : {0, 1, 7, 4096}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(chunk));
            FirmwareImage image;
            Capture capture;
            const auto result = ParseFirmwareText(c.text, image, capture.sink(), chunk);
            ASSERT_TRUE(result.ok) << result.message();
            // The whole list is compared, so the order counts as well: overwrites come before the
            // warning about lines after the end, and a case with an empty list must give no
            // warning at all.
            EXPECT_EQ(result.warningTexts(), c.warnings);
            for (const auto& warning : c.warnings) {
                EXPECT_NE(capture.text.find("warning: " + warning + "\n"), std::string::npos) << capture.text;
            }
        }
    }
    // The later record wins.
    FirmwareImage image;
    ASSERT_TRUE(ParseFirmwareText(joinLines({first, later, kEndOfFile}), image).ok);
    // 0x7FFD still holds 14 from the first record, which shows that the second one changed nothing
    // below its own address.
    EXPECT_EQ(imageBytes(image, 0x7FFD, 3), (std::vector<std::uint8_t>{14, 0xAA, 0xBB}));
}

TEST(HexFileReader, EndlessTextAfterTheEndIsNotReadToItsEnd) {
    std::size_t offered = 0;
    const std::string head = joinLines({dataRecord(0x2800, {1}), kEndOfFile});
    FirmwareImage image;
    // This source always returns a positive count and so never signals the end of input. The test
    // finishes only because the reader stops asking.
    const auto result = ParseFirmwarePieces(
        [&](char* out, std::size_t capacity, Message&) {
            const std::string_view text =
                offered == 0 ? std::string_view(head) : std::string_view("more junk\n");
            // Whatever does not fit into `capacity` is dropped, since the next call already sends
            // junk. `head` therefore has to fit into the first piece, which it does easily with
            // 4096.
            const std::size_t count = std::min(capacity, text.size());
            std::memcpy(out, text.data(), count);
            offered += count;
            return static_cast<std::ptrdiff_t>(count);
        },
        4096, image);
    ASSERT_TRUE(result.ok) << result.message();
    // The factor 2 leaves room for what is read before the limit applies and for the piece in
    // which it is reached. The reader need not stop on an exact byte.
    EXPECT_LT(offered, 2u * HexFileReader::kTrailingTextLimit);
    ASSERT_EQ(result.warningTexts().size(), 1u);
    // rfind with position 0 looks for a match at the very start only, so this tests a prefix. The
    // text after it is left open.
    EXPECT_EQ(result.warningTexts()[0].rfind("more than ", 0), 0u) << result.warningTexts()[0];
}

TEST(HexFileReader, StartAddressRecordsAreAcceptedAndIgnored) {
    FirmwareImage image;
    const auto result = ParseFirmwareText(
        joinLines({test::hexRecord(0x03, 0, {0, 0, 0x28, 0}), test::hexRecord(0x05, 0, {0, 0, 0x28, 0}),
                   dataRecord(0x2800, {7}), kEndOfFile}),
        image);
    ASSERT_TRUE(result.ok) << result.message();
    // The count covers records of every type here: the two start address records, the data record
    // and the end-of-file record.
    EXPECT_EQ(result.records, 4u);
    EXPECT_EQ(result.imageTopAddress, 0x2801);
}

// A text that must fail and the reason expected. `line` holds a single record where the test adds
// other lines around it, and a complete file in the test for files without data.
struct FailureCase {
    const char* name;
    std::string line;
    std::string reason;
};

// Each malformed record fails the reading on a middle line and on the last one, and leaves
// nothing in the image.
TEST(HexFileReader, MalformedRecordsFailWherever) {
    const std::string good = dataRecord(0x2810, {5, 6});
    // `good` has 15 characters and columns count from 1, so a character added at its end is in
    // column 16. Nine characters of it followed by a colon put that colon in column 10. An added
    // "00" is reported as excess length, but an added space as a wrong character, so the character
    // check takes precedence there.
    const std::vector<FailureCase> cases = {
        {"leading space", " " + good, "line does not begin with ':'"},
        {"no colon", good.substr(1), "line does not begin with ':'"},
        {"shorter than its length", good.substr(0, good.size() - 2),
         "record shorter than its length field says"},
        {"longer than its length", good + "00", "record longer than its length field says"},
        {"trailing space", good + " ", "character 0x20 at column 16 is not a hex digit"},
        {"second colon", good.substr(0, 9) + good, "second ':' in the line, at column 10"},
        {"two records on one line", good + good, "second ':' in the line, at column 16"},
        {"not a hex digit", ":02281000G506C1", "character 'G' at column 10 is not a hex digit"},
        {"checksum", ":0228100005060B", "checksum mismatch"},
        {"too short for a record", ":0000", "record too short"},
        {"lone colon", ":", "record too short"},
        {"unknown type", test::hexRecord(0x06, 0, {}), "unknown record type 06"},
        {"type 04 with one byte", test::hexRecord(0x04, 0, {1}),
         "address record of type 04 must hold 2 data bytes"},
        {"type 02 with three bytes", test::hexRecord(0x02, 0, {1, 2, 3}),
         "address record of type 02 must hold 2 data bytes"},
        {"end of file with data", test::hexRecord(0x01, 0, {1}), "end-of-file record holds data"},
        {"type 03 with two bytes", test::hexRecord(0x03, 0, {0, 1}),
         "start address record of type 03 must hold 4 data bytes"},
        {"type 05 with five bytes", test::hexRecord(0x05, 0, bytesFrom(0, 5)),
         "start address record of type 05 must hold 4 data bytes"},
        {"type 05 with none", test::hexRecord(0x05, 0, {}),
         "start address record of type 05 must hold 4 data bytes"},
    };
    for (const auto& c : cases) {
        for (const bool last : {false, true}) {
            for (const char* end : {"\n", ""}) {
                // Without a line end, a record in the middle would be joined to the next line and
                // become a different case. Only the last line can go without one.
                if (!last && *end == '\0') continue;
                SCOPED_TRACE(std::string(c.name) + (last ? ", last line" : ", middle line") +
                             (*end ? "" : ", no line end"));
                std::string text = dataRecord(0x2800, bytesFrom(1, 16)) + "\n" + c.line + end;
                if (!last) text += good + "\n" + kEndOfFile + "\n";
                FirmwareImage image;
                const auto result = ParseFirmwareText(text, image);
                EXPECT_FALSE(result.ok);
                EXPECT_EQ(result.line, 2u);
                EXPECT_EQ(result.reason(), c.reason);
                EXPECT_EQ(result.imageTopAddress, 0);
                EXPECT_TRUE(isAllZero(image));
            }
        }
    }
}

// 16-byte records are the ones most tools write; each of their faults is found where it is.
TEST(HexFileReader, SixteenByteRecordFaults) {
    const std::string good = dataRecord(0x2800, bytesFrom(0x30, 16));
    // `at` counts from 0 while the messages count columns from 1, so at = 5 is reported as column
    // 6. Index 0 is the colon, 1 to 8 are the header, 9 to 40 the data and 41 to 42 the checksum.
    auto withCharacter = [&](std::size_t at, char c) {
        std::string line = good;
        line[at] = c;
        return line;
    };
    std::string badChecksum = good;
    // The replacement digit always differs from the one in place, so the checksum is wrong
    // whatever its right value is.
    badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';
    const std::vector<FailureCase> cases = {
        {"checksum", badChecksum, "checksum mismatch"},
        {"in the header", withCharacter(5, 'x'), "character 'x' at column 6 is not a hex digit"},
        {"in the first data bytes", withCharacter(12, 'g'), "character 'g' at column 13 is not a hex digit"},
        {"in the middle data bytes", withCharacter(24, ' '),
         "character 0x20 at column 25 is not a hex digit"},
        {"in the last data bytes", withCharacter(38, ':'), "second ':' in the line, at column 39"},
        {"in the checksum", withCharacter(42, 'Z'), "character 'Z' at column 43 is not a hex digit"},
        {"an address record of 16 bytes", test::hexRecord(0x04, 0, bytesFrom(0, 16)),
         "address record of type 04 must hold 2 data bytes"},
        {"an end-of-file record of 16 bytes", test::hexRecord(0x01, 0, bytesFrom(0, 16)),
         "end-of-file record holds data"},
    };
    // More full records follow the bad one, so that it does not stand at the end of the text,
    // where a reader may take a different path.
    const std::string after = joinLines(std::vector<std::string>(4, dataRecord(0x3000, bytesFrom(0, 16))));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareImage image;
        const auto result = ParseFirmwareText(good + "\n" + c.line + "\n" + after, image);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message(), "line 2: " + c.reason);
    }

    // At the top of the image, and straddling its end.
    FirmwareImage image;
    // The base is 0xF0000, so the records land at 0xFFFE0, 0xFFFF8 and 0xFFFF0, and those in
    // `after` at 0xF3000. The second record stores 8 bytes, and the third then covers them with
    // 0x48 to 0x4F, the second half of its own data.
    const auto result = ParseFirmwareText(
        joinLines({test::linearAddressRecord(0x000F), dataRecord(0xFFE0, bytesFrom(1, 16)),
                   dataRecord(0xFFF8, bytesFrom(1, 16)), dataRecord(0xFFF0, bytesFrom(0x40, 16)), after}),
        image);
    ASSERT_TRUE(result.ok) << result.message();
    EXPECT_EQ(imageBytes(image, 0xFFFE0, 16), bytesFrom(1, 16));
    EXPECT_EQ(imageBytes(image, 0xFFFF0, 16), bytesFrom(0x40, 16));
    EXPECT_EQ(result.bytesLeftOut, 8u);                            // the straddling record's tail
    EXPECT_EQ(imageBytes(image, 0xFFFF8, 8), bytesFrom(0x48, 8));  // overwritten by the next record
    EXPECT_EQ(result.imageTopAddress, 0x100000);
}

TEST(HexFileReader, FileWithoutDataFails) {
    // No input at all, lines without data, and data that falls wholly outside the image each have
    // a reason of their own. In the binary case the literal is split after \x7F because the E that
    // follows is a hex digit and would be taken into the escape. Its explicit length is 7.
    const std::vector<FailureCase> cases = {
        {"empty", "", "file is empty"},
        {"only empty lines", "\n\r\n\r", "no data records"},
        {"only the end-of-file record", kEndOfFile + "\n", "no data records"},
        {"only data outside the image", joinLines({test::linearAddressRecord(0x0010), dataRecord(0, {1})}),
         "no data inside the 1 MiB image"},
        {"not a HEX file",
         std::string("\x7F"
                     "ELF\x02\x01\x01",
                     7) +
             std::string(5000, '\0'),
         "line does not begin with ':'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareImage image;
        const auto result = ParseFirmwareText(c.line, image);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason(), c.reason);
        EXPECT_EQ(result.imageTopAddress, 0);
    }
}

TEST(HexFileReader, AnEndlessLineFailsWithoutBeingHeld) {
    FirmwareImage image;
    // The length field says 16 bytes, so the record should end after 43 characters, but 8 MiB of
    // zeros follow. They are all valid hex digits, so only the length can be the reason for the
    // failure.
    const std::string text = ":10280000" + std::string(8 << 20, '0');
    const auto result = ParseFirmwareText(text, image, {}, 4096);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message(), "line 1: record longer than its length field says");
}

TEST(HexFileReader, EachReadingStartsFromAnEmptyImage) {
    std::vector<std::string> large;
    // The range from 0x2800 to 0x3000 makes 128 records of 16 bytes. Their bytes start at 0xA0, so
    // any left over from this file are easy to tell from the small file's 1 to 4.
    for (std::uint16_t address = 0x2800; address < 0x3000; address += 16) {
        large.push_back(dataRecord(address, bytesFrom(0xA0, 16)));
    }
    test::TempFile largeFile(joinLines(large));
    test::TempFile smallFile(joinLines({dataRecord(0x2800, {1, 2, 3, 4}), kEndOfFile}));
    test::TempFile badFile(joinLines({dataRecord(0x2800, {1, 2}), ":0228100005060B"}));

    FirmwareImage image;
    ASSERT_EQ(ParseFirmware(largeFile.path(), image).imageTopAddress, 0x3000);

    const auto small = ParseFirmware(smallFile.path(), image);
    ASSERT_TRUE(small.ok);
    EXPECT_EQ(small.imageTopAddress, 0x2804);
    EXPECT_EQ(imageBytes(image, 0x2800, 4), bytesFrom(1, 4));
    // The large file had filled 0x2804 to 0x2FFF in the same image, so zeros here mean that the
    // reading cleared it first.
    EXPECT_TRUE(isAllZero(image, 0x2804));

    ASSERT_TRUE(ParseFirmware(largeFile.path(), image).ok);
    const auto bad = ParseFirmware(badFile.path(), image);
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(isAllZero(image));  // not even the good first record of the bad file stays
}

TEST(HexFileReader, FilesThatCannotBeRead) {
    test::TempFile present(joinLines({dataRecord(0x2800, {1})}));
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string reason;
    };
    // The wording after the colon is the system's own text for the error number. Reading
    // /proc/self/mem starts at address 0, which is normally not mapped, and so gives an
    // input/output error.
    const std::vector<Case> cases = {
        {"missing", present.folder() / "missing.hex", "cannot open file: No such file or directory"},
        {"a directory", present.folder(), "is a directory"},
        // Opens, then every read fails: the kind of file a failing disk gives.
        {"read error", "/proc/self/mem", "cannot read file: Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareImage image;
        Capture capture;
        const auto result = ParseFirmware(c.path, image, capture.sink());
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.line, 0u);
        EXPECT_EQ(result.reason(), c.reason);
        EXPECT_EQ(capture.text, "-->Loading Hex-File\n" + c.reason + "\n");
    }
}

// A FIFO is opened once, so its writer's text arrives whether it opened first or last.
TEST(HexFileReader, ReadsFromAFifo) {
    const std::string text = joinLines(kSmallFirmware);
    for (const bool writerFirst : {true, false}) {
        SCOPED_TRACE(writerFirst ? "writer opens first" : "reader opens first");
        test::TempFile folder("");
        const auto fifo = folder.folder() / "pipe.hex";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Opening a FIFO blocks until the other side opens it too, so the writer needs a thread of
        // its own. The stream is a temporary, closed at the end of its statement, and that gives
        // the reader its end of input. The pauses of 50 ms only make the intended order likely;
        // the result must be the same either way.
        std::thread writer([&] {
            if (!writerFirst) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ofstream(fifo, std::ios::binary) << text;
        });
        if (writerFirst) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        FirmwareImage image;
        const auto result = ParseFirmware(fifo, image);
        // Joined before the first ASSERT that follows, because a failing ASSERT returns from the
        // test, and destroying a thread that is still joinable ends the process. The thread also
        // uses locals by reference, so it has to finish before they go.
        writer.join();
        ASSERT_TRUE(result.ok) << result.message();
        EXPECT_EQ(imageBytes(image, 0x2800, 16), bytesFrom(0x10, 16));
    }
}

TEST(HexFileReader, CharacterDevices) {
    FirmwareImage image;
    // /dev/null signals the end of input on the first read, so the outcome is the same as for a
    // file of length 0.
    EXPECT_EQ(ParseFirmware("/dev/null", image).reason(), "file is empty");
    // Endless input fails on its first line, with nothing held but one piece.
    EXPECT_EQ(ParseFirmware("/dev/zero", image).message(), "line 1: line does not begin with ':'");
}

// A file that another program cuts short while it is read either reads as what was seen, or
// fails with a reason; it never brings the process down.
TEST(HexFileReader, FileTruncatedDuringTheReading) {
    std::vector<std::string> lines;
    for (std::uint32_t address = 0x2800; address < 0xF000; address += 16) {
        lines.push_back(dataRecord(static_cast<std::uint16_t>(address),
                                   bytesFrom(static_cast<std::uint8_t>(address >> 4), 16)));
    }
    lines.push_back(kEndOfFile);
    const std::string text = joinLines(lines);
    const std::size_t lineSize = lines[0].size() + 1;
    constexpr std::size_t kPiece = 4096;
    struct Case {
        const char* name;
        std::size_t cutTo;  // the file's size after the first piece was read
        std::string reason;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        // The first piece ends 4 characters into a line.
        {"cut inside what was read", kPiece - 10, "record too short", {}},
        {"cut at a line end further on",
         100 * lineSize,
         "",
         {"no end-of-file record: the file may be cut short"}},
        {"cut inside a line further on",
         100 * lineSize + 20,
         "record shorter than its length field says",
         {}},
        {"emptied", 0, "record too short", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFile file(text);
        const int fd = ::open(file.string().c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        int pieces = 0;
        FirmwareImage image;
        const auto result = ParseFirmwarePieces(
            [&](char* out, std::size_t capacity, Message&) -> std::ptrdiff_t {
                // True on the second call only, so the file shrinks after the first piece was
                // delivered and before the next is read.
                if (pieces++ == 1) {
                    EXPECT_EQ(::truncate(file.string().c_str(), static_cast<off_t>(c.cutTo)), 0);
                }
                return ::read(fd, out, capacity);
            },
            kPiece, image);
        ::close(fd);
        if (c.reason.empty()) {
            ASSERT_TRUE(result.ok) << result.message();
            EXPECT_EQ(result.warningTexts(), c.warnings);
            // For the cut at 100 lines this is 0x2800 + 16 * 4400 / 44 = 0x2800 + 1600 = 0x2E40.
            EXPECT_EQ(result.imageTopAddress, static_cast<std::int32_t>(0x2800 + 16 * c.cutTo / lineSize));
        } else {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.reason(), c.reason);
            EXPECT_TRUE(isAllZero(image));
        }
    }
}

TEST(HexFileReader, UnreadableFileFails) {
    // Root may read the file whatever its mode bits say, so removing them would not make the open
    // fail.
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    test::TempFile file(joinLines({dataRecord(0x2800, {1})}));
    chmod(file.string().c_str(), 0);
    FirmwareImage image;
    const auto result = ParseFirmware(file.path(), image);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason(), "cannot open file: Permission denied");
}

// Files of many pieces read as the same text does in memory.
TEST(HexFileReader, LargeFiles) {
    for (const std::uint32_t uppers : {1u, 16u}) {  // about 180 KB, and a full 1 MiB image of 2.9 MB
        SCOPED_TRACE(uppers);
        std::string text;
        for (std::uint32_t upper = 0; upper < uppers; ++upper) {
            text += test::linearAddressRecord(static_cast<std::uint16_t>(upper)) + "\r\n";
            // `low` needs more than 16 bits: a 16-bit counter would wrap to 0 before reaching
            // 0x10000 and the loop would never end.
            for (std::uint32_t low = 0; low < 0x10000; low += 16) {
                text += dataRecord(static_cast<std::uint16_t>(low),
                                   bytesFrom(static_cast<std::uint8_t>(low >> 4), 16)) +
                        "\r\n";
            }
        }
        text += kEndOfFile + "\r\n";
        test::TempFile file(text);
        FirmwareImage image;
        const auto result = ParseFirmware(file.path(), image);
        ASSERT_TRUE(result.ok) << result.message();
        EXPECT_EQ(result.imageTopAddress, static_cast<std::int32_t>(uppers << 16));
        EXPECT_EQ(result.dataBytes, uppers << 16);
        // Each block of 64 KiB has one address record and 4096 data records, 4097 together; the 1
        // is the end-of-file record.
        EXPECT_EQ(result.records, 1 + uppers * 4097);
        // The address lies in the last block, 5 bytes into the record at offset 0xBCD0. That
        // record starts with the low byte of 0xBCD, 0xCD, so the byte here is 0xCD + 5 = 0xD2.
        const std::uint32_t probe = (uppers - 1) << 16 | 0xBCD5;
        EXPECT_EQ(image[probe], static_cast<std::uint8_t>(0xBCD + 5));

        FirmwareImage fromText;
        ParseFirmwareText(text, fromText);
        EXPECT_TRUE(std::equal(image.bytes().begin(), image.bytes().end(), fromText.bytes().begin()));
    }
}

}  // namespace
}  // namespace orvanta
