/*
 * Checks the ZIP writer that holds the office parts together, the checksums and the XML escaping
 * of text. Packages are written to a temporary folder and examined in two ways: through libzip,
 * which shows that another reader gets the names and contents back, and byte by byte at fixed
 * header offsets, which pins down fields a tolerant reader would overlook. The checksums are
 * compared with zlib's, and escaped text is put through libxml2's strict parser. Refused packages
 * are checked for their exact code and message and for what they leave on disk.
 */
#include "doc-convert-core/office/checksums.h"
#include "doc-convert-core/office/package_writer.h"

#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>

namespace doc::convert {
namespace {

using testing::TempDir;

std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each byte is widened before shifting: a uint8_t promotes to int, where a byte of 0x80 or more
// shifted by 24 would not fit. The caller must make sure that four bytes exist at the offset.
uint32_t le32(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t le16(const std::vector<uint8_t>& b, std::size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// The fixed seed gives the same bytes on every run. The :: prefix picks zlib's functions; without
// it, adler32 would mean the one in doc::convert.
TEST(ChecksumsTest, AgreeWithZlibOnEveryLengthAndInPieces)
{
    std::mt19937 random(42);
    std::vector<uint8_t> data(1 << 20);
    for (uint8_t& byte : data) {
        byte = static_cast<uint8_t>(random());
    }
    std::fill(data.begin(), data.begin() + 70000, 0xFF); // long runs of high bytes push the Adler sums
    // With bytes of 0xFF, 5552 is the most that Adler-32 can add up before its second sum may pass
    // 32 bits, so 5553 fails if the modulo comes too late. Size 70001 ends one byte after the run
    // of 0xFF.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(9),
                                   std::size_t(5552), std::size_t(5553), std::size_t(70001), data.size()}) {
        EXPECT_EQ(crc32Iso(data.data(), size), ::crc32(0, data.data(), static_cast<uInt>(size))) << size;
        EXPECT_EQ(adler32(data.data(), size), ::adler32(1, data.data(), static_cast<uInt>(size))) << size;
    }
    // A checksum continues from an earlier result passed as the third argument: 13 + 1000 bytes
    // must equal one pass over 1013, and 70001 + 9000 one pass over 79001.
    const uint32_t firstPart = crc32Iso(data.data(), 13);
    EXPECT_EQ(crc32Iso(data.data() + 13, 1000, firstPart), crc32Iso(data.data(), 1013));
    const uint32_t firstSum = adler32(data.data(), 70001);
    EXPECT_EQ(adler32(data.data() + 70001, 9000, firstSum), adler32(data.data(), 79001));
}

TEST(ZipPackageTest, EntriesArriveInNameOrderAndReadBackWithLibzip)
{
    TempDir dir;
    const auto path = dir.path() / "package.zip";
    // Added out of order on purpose. Names sort by byte value, so '[' comes before '_' and the
    // letters, and sheet10 comes before sheet2 because '1' is less than '2'.
    PackageFiles files;
    files["xl/worksheets/sheet2.xml"] = toBytes("<second/>");
    files["xl/worksheets/sheet10.xml"] = toBytes("<tenth/>");
    files["_rels/.rels"] = toBytes("rels");
    files["[Content_Types].xml"] = toBytes("types");
    files["empty.bin"] = {};
    // A name outside ASCII, and a size that 16 bits cannot hold.
    files["word/media/中文.png"] = std::vector<uint8_t>(70000, 0xAB);
    ASSERT_TRUE(writeZipPackage(path, files).ok());

    const auto entries = testing::readZip(path);
    ASSERT_TRUE(entries.has_value());
    const std::vector<std::string> expected = {"[Content_Types].xml", "_rels/.rels", "empty.bin", "word/media/中文.png",
                                               "xl/worksheets/sheet10.xml", "xl/worksheets/sheet2.xml"};
    EXPECT_EQ(entries->names, expected);
    EXPECT_EQ(entries->contents.at("xl/worksheets/sheet10.xml"), "<tenth/>");
    EXPECT_EQ(entries->contents.at("empty.bin"), "");
    EXPECT_EQ(entries->contents.at("word/media/中文.png"), std::string(70000, '\xAB'));

    if (testing::hasProgram("unzip")) {
        const auto [status, output] = testing::runCommand("unzip -t " + testing::shellQuoted(path) + " 2>&1");
        EXPECT_EQ(status, 0) << output;
    }
}

TEST(ZipPackageTest, StoredEntriesWithoutTimesFlagsOrExtras)
{
    TempDir dir;
    const auto path = dir.path() / "package.zip";
    PackageFiles files;
    files["a.txt"] = toBytes("123456789");
    files["b/empty"] = {};
    ASSERT_TRUE(writeZipPackage(path, files).ok());
    const std::vector<uint8_t> bytes = readFile(path);

    // Local header of the first entry at offset 0.
    ASSERT_GE(bytes.size(), 30u);
    EXPECT_EQ(le32(bytes, 0), 0x04034B50u);
    EXPECT_EQ(le16(bytes, 4), 20);
    EXPECT_EQ(le16(bytes, 6), 0); // no UTF-8 flag, no data descriptor
    EXPECT_EQ(le16(bytes, 8), 0); // stored
    EXPECT_EQ(le32(bytes, 10), 0u); // time and date
    EXPECT_EQ(le32(bytes, 14), 0xCBF43926u); // CRC-32 of "123456789"
    // Compressed and uncompressed sizes are equal because a stored entry is not packed.
    EXPECT_EQ(le32(bytes, 18), 9u);
    EXPECT_EQ(le32(bytes, 22), 9u);
    EXPECT_EQ(le16(bytes, 28), 0); // extra field

    // The end record: two entries, the directory right after the data.
    const std::size_t end = bytes.size() - 22;
    EXPECT_EQ(le32(bytes, end), 0x06054B50u);
    EXPECT_EQ(le16(bytes, end + 8), 2);
    EXPECT_EQ(le16(bytes, end + 10), 2);
    const uint32_t directoryOffset = le32(bytes, end + 16);
    // Each local header takes 30 bytes plus its name: 30 + 5 + 9 bytes for a.txt with its data,
    // then 30 + 7 for the empty entry, which puts the directory at 81.
    EXPECT_EQ(directoryOffset, 30u + 5 + 9 + 30 + 7);
    EXPECT_EQ(le32(bytes, end + 12), end - directoryOffset);
    // The empty entry's central record: CRC 0, sizes 0, offset of its local header.
    const std::size_t second = directoryOffset + 46 + 5;
    EXPECT_EQ(le32(bytes, second), 0x02014B50u);
    EXPECT_EQ(le32(bytes, second + 16), 0u);
    EXPECT_EQ(le32(bytes, second + 20), 0u);
    EXPECT_EQ(le32(bytes, second + 42), 30u + 5 + 9);
}

TEST(ZipPackageTest, RefusedPackagesLeaveTheTargetAlone)
{
    TempDir dir;
    const auto target = dir.write("existing.zip", "old contents");
    PackageFiles one;
    one["a"] = toBytes("x");
    PackageFiles unnamed;
    unnamed[""] = toBytes("x");
    // The name length is a 16-bit field, so 65535 bytes is the longest that fits and one more must
    // be refused.
    PackageFiles longestName;
    longestName[std::string(65535, 'n')] = toBytes("x");
    PackageFiles tooLongName;
    tooLongName[std::string(65536, 'n')] = toBytes("x");

    struct Case {
        const char* name;
        std::filesystem::path path;
        const PackageFiles* files;
        int code;
        const char* message;
    };
    const PackageFiles none;
    // The first case breaks two rules at once and so fixes their order: the path is checked before
    // the file list.
    const Case cases[] = {
        {"empty path before empty package", {}, &none, 1, "output path is empty"},
        {"no files", target, &none, 1, "package has no files"},
        {"empty name", target, &unnamed, 1, "package file name is empty"},
        {"name over 65535 bytes", target, &tooLongName, 5, "ZIP64 is not supported in core writer"},
        {"missing folder", dir.path() / "no" / "such" / "out.zip", &one, 2, "failed to open output package"},
    };
    for (const Case& c : cases) {
        const Status status = writeZipPackage(c.path, *c.files);
        EXPECT_EQ(status.code, c.code) << c.name;
        EXPECT_EQ(status.message, c.message) << c.name;
        // Checked after each case, so a writer that emptied the target before validating its input
        // would fail here.
        EXPECT_EQ(readFile(target), toBytes("old contents")) << c.name;
    }
    EXPECT_TRUE(writeZipPackage(dir.path() / "long.zip", longestName).ok());
}

TEST(ZipPackageTest, EntryCountLimit)
{
    TempDir dir;
    PackageFiles files;
    // The entry count is a 16-bit field as well: f0 to f65534 fill it exactly, and the next file
    // makes 65536. The refusal must leave no output file behind.
    for (int i = 0; i < 65535; ++i) {
        files["f" + std::to_string(i)] = {};
    }
    EXPECT_TRUE(writeZipPackage(dir.path() / "max.zip", files).ok());
    files["one-more"] = {};
    const Status status = writeZipPackage(dir.path() / "over.zip", files);
    EXPECT_EQ(status.code, 5);
    EXPECT_EQ(status.message, "too many package files");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "over.zip"));
}

TEST(EscapeXmlTest, SpecialCharactersBecomeEntities)
{
    EXPECT_EQ(escapeXml(""), "");
    EXPECT_EQ(escapeXml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    // Each ampersand is replaced once, and those of the entities just written are not escaped
    // again.
    EXPECT_EQ(escapeXml("&&"), "&amp;&amp;");
    EXPECT_EQ(escapeXml("tab\tline\nreturn\r"), "tab\tline\nreturn\r");
    // XML 1.0 permits 0x7F, unlike most controls below 0x20, so it stays.
    EXPECT_EQ(escapeXml("中文 ½ 𝄞 \x7F"), "中文 ½ 𝄞 \x7F");
}

// A recognised control character used to pass through into the part, and a
// single one made the whole DOCX or XLSX unreadable.
TEST(EscapeXmlTest, CharactersXmlForbidsNeverReachThePart)
{
    struct Case {
        const char* name;
        // A std::string because one case holds a NUL byte, at which a plain C string would end;
        // that case passes its length of 9.
        std::string text;
        std::string expected;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    // Forbidden controls vanish, while broken UTF-8 leaves a visible mark. A cut-off but so far
    // valid sequence gets one mark (E4 B8), whereas bytes that cannot begin or continue a
    // character get one each: two for C0 AF, three for ED A0 80.
    const Case cases[] = {
        {"C0 controls are dropped", std::string("a\x01" "b\x0C" "c\x1F" "d\x00" "e", 9), "abcde"},
        {"a vertical tab from OCR", "line\vbreak", "linebreak"},
        {"a stray continuation byte", "a\x80z", "a" + replacement + "z"},
        {"a cut-off sequence at the end", "ab\xE4\xB8", "ab" + replacement},
        {"a lead byte before ASCII", "\xE4z", replacement + "z"},
        {"an overlong encoding", "\xC0\xAF", replacement + replacement},
        {"an encoded surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", replacement + replacement},
        {"U+FFFD itself stays", replacement, replacement},
    };
    for (const Case& c : cases) {
        const std::string escaped = escapeXml(c.text);
        EXPECT_EQ(escaped, c.expected) << c.name;
        // The same escaped text must serve both as element content and inside a quoted attribute.
        EXPECT_TRUE(testing::isWellFormedXml("<t>" + escaped + "</t>")) << c.name;
        EXPECT_TRUE(testing::isWellFormedXml("<t a=\"" + escaped + "\"/>")) << c.name;
    }
}

} // namespace
} // namespace doc::convert
