/*
 * Checks the TIFF writer, its LZW encoder and the copying of stored frames from the outside: files
 * are written into a temporary folder and read back through libtiff, through the tiffinfo tool and
 * by parsing raw bytes. TiffWriterTest surrounds the file tests and collects all that libtiff
 * reports, so a file that reads correctly but draws a warning still fails. The LZW tests need no
 * files; they follow the code stream bit by bit and decode it with a separate strict decoder. The
 * last part makes source TIFFs with libtiff itself and compares copied frames both as raw blocks
 * and as decoded pixels.
 */
#include "doc-fileio/export/multipage_tiff_writer.h"
#include "doc-fileio/export/tiff_source_frames.h"
#include "doc-fileio/tests/test_support.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

using namespace doc::fileio;
using namespace doc::fileio::test;

namespace {

// The fixed seed gives the same pixels on each run. Alpha is forced to opaque so that converting
// to a format without alpha cannot alter the colours.
QImage noiseImage(int width, int height, QImage::Format format, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = random.generate() | 0xFF000000u;
        }
    }
    return image.convertToFormat(format);
}

QImage gradientImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The value wraps at 256, for example 7 * 37 + 0 = 259 is stored as 3 in the first
            // row, so the image has ramps and sharp edges alike.
            image.scanLine(y)[x] = uchar((x * 7 + y * 3) % 256);
        }
    }
    return image;
}

// The rows libtiff should read back for a page in a colour mode.
QByteArray expectedRow(const QImage& source, const QString& mode, int y)
{
    if (mode == QLatin1String("bw")) {
        const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
        // Rows are rounded up to whole bytes and packed from the highest bit down. A row of 10
        // pixels takes (10 + 7) / 8 = 2 bytes, and pixel 9 is bit 0x80 >> 1 = 0x40 of the second.
        // Grey 128 and above counts as white.
        QByteArray row((grey.width() + 7) / 8, '\0');
        for (int x = 0; x < grey.width(); ++x) {
            if (grey.constScanLine(y)[x] >= 128) {
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
            }
        }
        return row;
    }
    // A mode that is neither exactly "bw" nor "gray" is treated as colour, which the case with
    // "Gray" relies on.
    const bool grey = mode == QLatin1String("gray");
    const QImage converted = source.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // The length is given explicitly because QImage pads its lines to four bytes: 33 RGB pixels
    // are 99 bytes in a line of 100, and the padding is not part of the TIFF row.
    return QByteArray(reinterpret_cast<const char*>(converted.constScanLine(y)), converted.width() * (grey ? 1 : 3));
}

// Lets a TiffHandle close its file at the end of the scope. A unique_ptr does not call its deleter
// on null, so a failed TIFFOpen may be put into a handle and tested afterwards.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Global because libtiff's handlers are plain functions without a user pointer, so they cannot
// reach the fixture object.
QStringList g_libtiffMessages;
void collectLibtiffMessage(const char* module, const char* format, va_list args)
{
    char buffer[1024];
    // A longer message is cut to 1023 characters and stays terminated.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    g_libtiffMessages.append(QString::fromUtf8(module ? module : "") + QStringLiteral(": ") + QString::fromUtf8(buffer));
}

// Fixture that routes libtiff's warnings and errors into g_libtiffMessages for the length of one
// test. A test that provokes a message on purpose would have to clear the list before it ends.
class TiffWriterTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        g_libtiffMessages.clear();
        // The handlers are process-wide, so the previous ones are kept and put back in TearDown;
        // otherwise later tests would go on writing into the list.
        previousWarning = TIFFSetWarningHandler(&collectLibtiffMessage);
        previousError = TIFFSetErrorHandler(&collectLibtiffMessage);
    }
    void TearDown() override
    {
        TIFFSetWarningHandler(previousWarning);
        TIFFSetErrorHandler(previousError);
        EXPECT_TRUE(g_libtiffMessages.isEmpty()) << g_libtiffMessages.join(QLatin1Char('\n')).toStdString();
    }
    // Asks a second reader in its own process. The tiffinfo tool has to be on the path: if it
    // cannot be started, waitForFinished returns false and the check fails. The ASSERT leaves just
    // this function, so the calling test carries on after recording the failure.
    static void expectTiffinfoAccepts(const QString& file)
    {
        QProcess tiffinfo;
        tiffinfo.start(QStringLiteral("tiffinfo"), {file});
        ASSERT_TRUE(tiffinfo.waitForFinished(30000));
        EXPECT_EQ(tiffinfo.exitCode(), 0);
        EXPECT_TRUE(tiffinfo.readAllStandardError().isEmpty());
    }

    TIFFErrorHandler previousWarning = nullptr;
    TIFFErrorHandler previousError = nullptr;
};

// Pairs the two option strings with the tag values they must produce. For instance "color" with
// "lzw" has to give photometric 2 (RGB), 8 bits, 3 samples and compression 5 (LZW).
struct ModeCase {
    const char* colorMode;
    const char* compression;
    quint16 photometric;
    quint16 bitsPerSample;
    quint16 samplesPerPixel;
    quint16 compressionTag;
};

class TiffModeTest : public TiffWriterTest, public ::testing::WithParamInterface<ModeCase>
{
};

// Pages of noise fill the LZW table past code 4095 many times over; libtiff
// must read every pixel back exactly.
TEST_P(TiffModeTest, ReadsBackPixelIdenticalThroughLibtiff)
{
    const ModeCase mode = GetParam();
    // The sizes are chosen to be awkward: 257 pixels make a bilevel row of 33 bytes whose last
    // byte holds a single pixel, and the pages differ in size and format so that nothing may be
    // carried over from one to the next.
    const QList<QImage> pages = {noiseImage(257, 131, QImage::Format_ARGB32, 7), gradientImage(64, 40),
                                 noiseImage(33, 900, QImage::Format_RGB32, 9)};
    const QString file = path(QStringLiteral("pages.tif"));
    ExportRasterWriter::TiffWriteOptions options;
    options.colorMode = QString::fromLatin1(mode.colorMode);
    options.compression = QString::fromLatin1(mode.compression);
    // Filled beforehand to show that success clears an old message.
    QString error = QStringLiteral("stale");
    // Two resolutions are given for three pages. The 0 for the second page and the missing entry
    // for the third must both end as 300 dpi.
    ASSERT_TRUE(writeMultipageTiff(pages, {150, 0}, file, &error, options)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    expectTiffinfoAccepts(file);

    TiffHandle tiff(TIFFOpen(file.toLocal8Bit().constData(), "r"));
    ASSERT_TRUE(tiff);
    ASSERT_EQ(TIFFNumberOfDirectories(tiff.get()), 3);
    for (int page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page);
        // TIFFGetField reads from the current directory, so this has to come before the queries
        // below.
        ASSERT_TRUE(TIFFSetDirectory(tiff.get(), tdir_t(page)));
        const QImage& source = pages.at(page);
        // TIFFGetField leaves its target alone when a tag is absent. Starting from zero makes a
        // missing tag fail the comparisons instead of showing a stray value.
        uint32_t width = 0, height = 0;
        uint16_t photometric = 0, bits = 0, samples = 0, compression = 0, unit = 0, pageNumber = 0, pageTotal = 0;
        float xResolution = 0, yResolution = 0;
        TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tiff.get(), TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &xResolution);
        TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &yResolution);
        TIFFGetField(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        // This tag yields two values, the page's index counted from 0 and the number of pages.
        TIFFGetField(tiff.get(), TIFFTAG_PAGENUMBER, &pageNumber, &pageTotal);
        EXPECT_EQ(int(width), source.width());
        EXPECT_EQ(int(height), source.height());
        EXPECT_EQ(photometric, mode.photometric);
        EXPECT_EQ(bits, mode.bitsPerSample);
        EXPECT_EQ(samples, mode.samplesPerPixel);
        EXPECT_EQ(compression, mode.compressionTag);
        EXPECT_EQ(xResolution, page == 0 ? 150.f : 300.f);
        EXPECT_EQ(yResolution, xResolution);
        EXPECT_EQ(unit, RESUNIT_INCH);
        EXPECT_EQ(pageNumber, page);
        EXPECT_EQ(pageTotal, 3);

        // Sized for each page, since the row length depends on its width and on the colour mode.
        std::vector<char> scanline(size_t(TIFFScanlineSize(tiff.get())));
        for (int y = 0; y < source.height(); ++y) {
            // Rows are read in rising order, as compressed strips are decoded from their start.
            // The ASSERTs stop at the first wrong row instead of reporting hundreds.
            ASSERT_EQ(TIFFReadScanline(tiff.get(), scanline.data(), uint32_t(y)), 1);
            ASSERT_EQ(QByteArray(scanline.data(), qsizetype(scanline.size())), expectedRow(source, options.colorMode, y))
                << "row " << y;
        }
    }
}

// Values that do not match fall back to the defaults rather than failing: "Gray" is written as
// colour and both "None" and "LZW" as LZW, hence the expected tags of the last two cases.
INSTANTIATE_TEST_SUITE_P(Modes, TiffModeTest,
                         ::testing::Values(ModeCase{"color", "lzw", 2, 8, 3, 5}, ModeCase{"color", "none", 2, 8, 3, 1},
                                           ModeCase{"gray", "lzw", 1, 8, 1, 5}, ModeCase{"gray", "none", 1, 8, 1, 1},
                                           ModeCase{"bw", "lzw", 1, 1, 1, 5}, ModeCase{"bw", "none", 1, 1, 1, 1},
                                           // Option values are exact and case-sensitive.
                                           ModeCase{"Gray", "None", 2, 8, 3, 5}, ModeCase{"gray", "LZW", 1, 8, 1, 5}));

// Reads a little-endian value, as the "II" header demands. The offset is not checked here, so the
// caller has to know that it lies inside the bytes.
quint16 u16(const QByteArray& bytes, qint64 offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 u32(const QByteArray& bytes, qint64 offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// The byte layout other programs rely on: header, IFD chain, entry order,
// alignment, where the extra block lies and what the IFD stores in place.
TEST_F(TiffWriterTest, LaysOutHeaderDirectoriesAndStrips)
{
    QImage tall(2000, 3000, QImage::Format_ARGB32); // 8000 bytes per line: 524 rows per strip
    tall.fill(Qt::white);
    const QImage small = gradientImage(5, 3);
    const QString file = path(QStringLiteral("layout.tif"));
    ExportRasterWriter::TiffWriteOptions options;
    // Three ways to give a resolution: page 1 sets 0, page 2 sets 200 and the others leave the
    // value alone. Zero and untouched must both come out as 300.
    const auto provider = [&](int index, int* dpi) {
        if (index == 1) {
            *dpi = 0;
        }
        if (index == 2) {
            *dpi = 200;
        }
        return index == 3 ? tall : small;
    };
    QString error;
    ASSERT_TRUE(writeMultipageTiffPages(5, provider, file, &error, options)) << error.toStdString();
    const QByteArray bytes = readBytes(file);
    ASSERT_GT(bytes.size(), 8);
    // "II" marks little-endian order and 0x2A is the number 42 that identifies a TIFF. The offset
    // of the first directory follows at byte 4.
    EXPECT_EQ(bytes.left(4), QByteArray("II\x2A\x00", 4));

    // TIFF requires the entries in rising tag order. The position in this list is also the entry
    // number used below: 5 is StripOffsets, 8 RowsPerStrip, 9 StripByteCounts, 10 XResolution and
    // 14 PageNumber.
    const quint16 expectedTags[] = {256, 257, 258, 259, 262, 273, 274, 277, 278, 279, 282, 283, 284, 296, 297};
    qint64 ifd = u32(bytes, 4);
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        ASSERT_GT(ifd, 8);
        ASSERT_EQ(ifd % 2, 0);
        // A directory takes 2 bytes for the count, 15 entries of 12 bytes and 4 bytes for the link
        // to the next one: 2 + 180 + 4 = 186. The extra block therefore starts at ifd + 186.
        ASSERT_LE(ifd + 186, bytes.size());
        ASSERT_EQ(u16(bytes, ifd), 15);
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(u16(bytes, ifd + 2 + i * 12), expectedTags[i]);
        }
        // An entry is tag (2 bytes), type (2), count (4) and value or offset (4), so the count
        // lies 4 bytes in and the value 8.
        const auto value = [&](int entry) { return u32(bytes, ifd + 2 + entry * 12 + 8); };
        const auto count = [&](int entry) { return u32(bytes, ifd + 2 + entry * 12 + 4); };
        // Two 16-bit numbers fit into the value field, the first in the low half: page 3 of 5
        // reads as 0x00050003.
        EXPECT_EQ(value(14), quint32(page) | (5u << 16)); // PageNumber
        EXPECT_EQ(count(2), 3u);                           // RGB BitsPerSample in the extra block
        // Three 16-bit values need 6 bytes and do not fit into the 4 bytes of the entry, so it
        // holds an offset instead.
        EXPECT_EQ(value(2), quint32(ifd + 186));
        EXPECT_EQ(u16(bytes, ifd + 186), 8);

        const quint32 strips = count(5);
        // The tall page has 3000 rows. At 524 rows per strip that makes five full strips and a
        // sixth with 380 rows.
        if (page == 3) {
            EXPECT_EQ(value(8), 524u);
            ASSERT_EQ(strips, 6u);
            // With several strips, entries 5 and 9 point to arrays of 32-bit numbers, which must
            // start on a multiple of four. The strips themselves only have to start on even
            // offsets.
            EXPECT_EQ(value(5) % 4, 0u);
            EXPECT_EQ(value(9) % 4, 0u);
            EXPECT_GT(value(5), quint32(ifd + 186));
            for (quint32 s = 0; s < strips; ++s) {
                EXPECT_EQ(u32(bytes, value(5) + 4 * s) % 2, 0u);
            }
        } else {
            EXPECT_EQ(strips, 1u);
            EXPECT_EQ(value(5) % 2, 0u);                    // strip offset held in place
            // The strip data lies in front of the directory that describes it.
            EXPECT_LT(value(5), quint32(ifd));
            EXPECT_EQ(value(8), 3u);
        }
        // A resolution is a fraction of two 32-bit numbers stored outside the entry, here 300 / 1
        // or 200 / 1.
        const quint32 xResolution = value(10);
        EXPECT_EQ(xResolution % 4, 0u);
        EXPECT_EQ(u32(bytes, xResolution), page == 2 ? 200u : 300u);
        EXPECT_EQ(u32(bytes, xResolution + 4), 1u);
        // The link to the next directory follows the last entry, at byte 182. It is 0 on the last
        // page, which is checked after the loop.
        ifd = u32(bytes, ifd + 2 + 15 * 12);
    }
    EXPECT_EQ(ifd, 0);
    expectTiffinfoAccepts(file);
}

TEST_F(TiffWriterTest, PacksBilevelRowsOnByteBoundaries)
{
    // Ten pixels per row leave six unused bits in each second byte. Row 0 gives 0x80 for pixel 0
    // and 0x40 for pixel 9, while pixel 1 with 127 falls just below the threshold of 128. Pixel 8
    // of row 1 gives 0x80 in the fourth byte, which shows that a new row starts on a new byte.
    QImage grey(10, 2, QImage::Format_Grayscale8);
    grey.fill(0);
    grey.scanLine(0)[0] = 128;
    grey.scanLine(0)[1] = 127;
    grey.scanLine(0)[9] = 255;
    grey.scanLine(1)[8] = 200;
    ExportRasterWriter::TiffWriteOptions options;
    options.colorMode = QStringLiteral("bw");
    options.compression = QStringLiteral("none");
    const QString file = path(QStringLiteral("bw.tif"));
    ASSERT_TRUE(writeMultipageTiff({grey}, {}, file, nullptr, options));
    TiffHandle tiff(TIFFOpen(file.toLocal8Bit().constData(), "r"));
    ASSERT_TRUE(tiff);
    unsigned char strip[4] = {};
    // The raw strip equals the packed rows only because compression is "none".
    ASSERT_EQ(TIFFReadRawStrip(tiff.get(), 0, strip, sizeof strip), 4);
    EXPECT_EQ(strip[0], 0x80);
    EXPECT_EQ(strip[1], 0x40);
    EXPECT_EQ(strip[2], 0x00);
    EXPECT_EQ(strip[3], 0x80);
}

// "ABABA"-style input with a known code sequence: Clear, 7, 258, 259, EOI,
// all 9 bits wide, packed MSB first.
TEST(TiffLzwTest, EncodesAKnownSequence)
{
    // Six equal bytes are covered by three data codes: 7 stands for one byte, 258 for two and 259
    // for three.
    const unsigned char input[] = {7, 7, 7, 7, 7, 7};
    const QByteArray encoded = encodeTiffLzw(input, sizeof input);
    const unsigned codes[] = {256, 7, 258, 259, 257};
    QByteArray expected;
    quint64 bits = 0;
    int used = 0;
    for (unsigned code : codes) {
        bits = (bits << 9) | code;
        used += 9;
    }
    // Pads to a whole byte: five codes of 9 bits are 45, so 3 zero bits are added for 48 bits or 6
    // bytes. The outer remainder makes the padding 0 when the length already fits.
    bits <<= (8 - used % 8) % 8;
    used += (8 - used % 8) % 8;
    for (int shift = used - 8; shift >= 0; shift -= 8) {
        expected.append(char((bits >> shift) & 0xFF));
    }
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(encoded.toHex(), expected.toHex());
}

// Walks the code stream by the width rules: once code 4095 is assigned the
// next emitted code and the Clear after it are 12 bits wide, and coding goes
// on at 9 bits from 258.
TEST(TiffLzwTest, ClearsOnlyAfterCode4095WasAssigned)
{
    // Random bytes rarely repeat a pair, so nearly each byte adds an entry. A table takes 4096 -
    // 258 = 3838 of them, which lets 20000 bytes fill it several times.
    QRandomGenerator random(42);
    std::vector<unsigned char> input(20000);
    for (unsigned char& byte : input) {
        byte = uchar(random.bounded(256));
    }
    const QByteArray encoded = encodeTiffLzw(input.data(), input.size());

    qint64 bitPosition = 0;
    // Takes the next code from the stream, highest bit first, and moves the shared bit position
    // on.
    const auto read = [&](int width) {
        unsigned code = 0;
        for (int i = 0; i < width; ++i, ++bitPosition) {
            const int bit = (uchar(encoded.at(bitPosition / 8)) >> (7 - bitPosition % 8)) & 1;
            code = (code << 1) | unsigned(bit);
        }
        return code;
    };
    ASSERT_EQ(read(9), 256u);
    int width = 9;
    int nextCode = 258;
    int clears = 0;
    // Every data code but the last adds a table entry, or, with the table
    // full, is followed by a Clear. Stop short of the tail, whose last code
    // adds nothing.
    while (bitPosition + 2 * 12 < encoded.size() * 8) {
        const unsigned code = read(width);
        ASSERT_NE(code, 257u);
        ASSERT_NE(code, 256u) << "Clear with the table at " << nextCode;
        // The counter stands at 4096 once code 4095 has been assigned. The data code just read
        // must be the last one before the Clear, and both are 12 bits wide.
        if (nextCode == 4096) {
            ASSERT_EQ(width, 12);
            ASSERT_EQ(read(width), 256u);
            ++clears;
            width = 9;
            nextCode = 258;
            continue;
        }
        // Counts as the encoder does. A decoder's table lags one entry behind, so the same switch
        // to 10 bits happens at 512 here and at a table size of 511 in decodeTiffLzwStrictly. The
        // width never passes 12.
        ++nextCode;
        if (nextCode == (1 << width) && width < 12) {
            ++width;
        }
    }
    EXPECT_GE(clears, 3);
}

// A decoder written from the TIFF 6.0 description alone, stricter than
// libtiff's: codes MSB first, 9 bits after a Clear, one bit wider as soon as
// the table reaches 511, 1023 and 2047 entries, nothing but zero padding
// after EndOfInformation. Anything else is no stream.
std::optional<QByteArray> decodeTiffLzwStrictly(const QByteArray& encoded)
{
    const qint64 totalBits = qint64(encoded.size()) * 8;
    qint64 position = 0;
    const auto read = [&](int width) -> int {
        // Reports a lack of bits as -1, which no real code can be.
        if (position + width > totalBits) {
            return -1;
        }
        int code = 0;
        for (int i = 0; i < width; ++i, ++position) {
            code = (code << 1) | ((uchar(encoded.at(position / 8)) >> (7 - position % 8)) & 1);
        }
        return code;
    };
    std::vector<QByteArray> table;
    const auto reset = [&table] {
        // Entries 256 and 257 stay empty as placeholders for Clear and EndOfInformation, so that
        // the first added string gets index 258. Shrinking to 258 also drops what was learned
        // before the Clear.
        table.resize(258);
        for (int byte = 0; byte < 256; ++byte) {
            table[size_t(byte)] = QByteArray(1, char(byte));
        }
    };
    reset();
    int width = 9;
    QByteArray out;
    QByteArray previous;
    for (;;) {
        const int code = read(width);
        if (code < 0) {
            return std::nullopt; // ran out before EndOfInformation
        }
        if (code == 257) {
            break;
        }
        if (code == 256) {
            reset();
            width = 9;
            // The first code after a Clear has no predecessor and adds no entry; an old one left
            // here would shift all later codes.
            previous.clear();
            continue;
        }
        QByteArray entry;
        if (code < int(table.size())) {
            entry = table[size_t(code)];
        } else if (code == int(table.size()) && !previous.isEmpty()) {
            // The code may name the entry that is only about to be added. That string is then the
            // previous one plus its own first byte: for a run of sevens, code 258 arrives while
            // the table holds 258 entries and stands for 7, 7.
            entry = previous + previous.at(0);
        } else {
            return std::nullopt;
        }
        out += entry;
        // A full table takes no more entries, but codes can still be looked up in it until a Clear
        // arrives.
        if (!previous.isEmpty() && table.size() < 4096) {
            table.push_back(previous + entry.at(0));
            // The one added to the size is the entry the encoder is ahead by.
            if (int(table.size()) + 1 == (1 << width) && width < 12) {
                ++width;
            }
        }
        previous = entry;
    }
    // Eight or more bits left over would mean a whole surplus byte. Fewer are padding, and the
    // loop below demands that they are zero.
    if (totalBits - position >= 8) {
        return std::nullopt;
    }
    for (; position < totalBits; ++position) {
        if ((uchar(encoded.at(position / 8)) >> (7 - position % 8)) & 1) {
            return std::nullopt;
        }
    }
    return out;
}

// Bytes whose consecutive pairs never repeat: every code but the last adds a
// table entry, so the last free code is 258 + length - 1.
QByteArray distinctPairs(int length)
{
    std::set<std::pair<int, int>> used;
    QByteArray bytes(1, '\0');
    while (bytes.size() < length) {
        const int previous = uchar(bytes.back());
        // Tries the possible successors of the last byte in turn and takes the first that makes an
        // unused pair. Starting from 0 the bytes run 1, 8, 57. As no pair comes twice, no string
        // longer than one byte is ever found again and each byte becomes its own code.
        for (int step = 0; step < 256; ++step) {
            const int next = (previous * 7 + 1 + step) % 256;
            if (used.insert({previous, next}).second) {
                bytes.append(char(next));
                break;
            }
        }
    }
    return bytes;
}

// EndOfInformation follows the width switch a decoder makes after the last
// code, so a stream ending with 511, 1023 or 2047 as the next free code
// still ends where a strict decoder looks for it.
TEST(TiffLzwTest, StreamsDecodeWithAStrictDecoder)
{
    QRandomGenerator random(7);
    QByteArray noise(20000, '\0');
    for (char& byte : noise) {
        byte = char(random.bounded(256));
    }
    struct Case {
        const char* name;
        QByteArray input;
    };
    // The lengths follow from the last free code being 258 + length - 1, so a wanted code minus
    // 257 is the length: 511 needs 254 bytes. With 3839 bytes the table is just full at the end,
    // and one byte more forces a Clear before the last data code.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"one byte", QByteArray(1, 'x')},
        {"repeats", QByteArray(6, '\7')},
        {"last free code 510", distinctPairs(510 - 257)},
        {"last free code 511", distinctPairs(511 - 257)},
        {"last free code 512", distinctPairs(512 - 257)},
        {"last free code 1023", distinctPairs(1023 - 257)},
        {"last free code 2047", distinctPairs(2047 - 257)},
        {"last free code 4095", distinctPairs(4095 - 257)},
        {"table full at the end", distinctPairs(4096 - 257)},
        {"Clear just before the end", distinctPairs(4097 - 257)},
        {"noise past several Clears", noise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray encoded =
            encodeTiffLzw(reinterpret_cast<const unsigned char*>(c.input.constData()), std::size_t(c.input.size()));
        const std::optional<QByteArray> decoded = decodeTiffLzwStrictly(encoded);
        // Stops here on a stream the decoder rejected, since an empty optional must not be read
        // below.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->toHex(), c.input.toHex());
    }
}

TEST_F(TiffWriterTest, LeavesTheTargetUntouchedOnRefusalAndCancel)
{
    const QString target = path(QStringLiteral("old.tif"));
    const QByteArray oldBytes("previous content");
    const QImage page = gradientImage(20, 20);

    // One way for a write to fail. The flag fileExpected also says whether an old target is put in
    // place first, so the cases without one check that no file appears.
    struct Case {
        const char* name;
        int pageCount;
        bool nullSecondPage;
        bool cancelOnLastPage;
        bool refuseCommit;
        QString message;
        bool fileExpected;
    };
    // The page total is stored in 16 bits, so 65536 is the first count that cannot be written.
    const Case cases[] = {
        {"no pages", 0, false, false, false, QStringLiteral("没有可写出的页面，或页面数超过经典 TIFF 限制"), false},
        {"too many pages", 65536, false, false, false, QStringLiteral("没有可写出的页面，或页面数超过经典 TIFF 限制"), false},
        {"missing page", 3, true, false, false, QStringLiteral("TIFF 导出已取消或页面为空"), true},
        {"cancel in last page", 3, false, true, false, QStringLiteral("TIFF 导出已取消或页面为空"), true},
        {"commit refused", 3, false, false, true, QStringLiteral("TIFF 输出已取消，未修改目标文件"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a known state, whatever the one before left behind.
        QFile::remove(target);
        if (c.fileExpected) {
            ASSERT_TRUE(writeBytes(target, oldBytes));
        }
        int fetched = 0;
        int committedCallbacks = 0;
        ExportRasterWriter::TiffWriteOptions options;
        // Turns true only after the last page has been fetched, so the cancel arrives when the
        // pages before it have already been handled.
        options.isCancelled = [&] { return c.cancelOnLastPage && fetched == c.pageCount; };
        options.beforeCommit = [&] { return !c.refuseCommit; };
        options.afterCommit = [&] { ++committedCallbacks; };
        const auto provider = [&](int index, int*) {
            // Counts the fetches, which is what the cancel condition above looks at.
            ++fetched;
            return (c.nullSecondPage && index == 1) ? QImage() : page;
        };
        QString error;
        EXPECT_FALSE(writeMultipageTiffPages(c.pageCount, provider, target, &error, options));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(committedCallbacks, 0);
        EXPECT_EQ(QFileInfo::exists(target), c.fileExpected);
        if (c.fileExpected) {
            EXPECT_EQ(readBytes(target), oldBytes);
        }
        // Hidden files are included, so a temporary output left behind by a failed write would
        // raise the count.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.fileExpected ? 1 : 0);
    }

    QString error;
    int committedCallbacks = 0;
    ExportRasterWriter::TiffWriteOptions options;
    options.afterCommit = [&] { ++committedCallbacks; };
    EXPECT_FALSE(writeMultipageTiff({page}, {}, path(QStringLiteral("missing/dir/x.tif")), &error, options));
    EXPECT_FALSE(error.isEmpty());
    // The target still holds the old bytes from the last refusal, so this also shows a successful
    // write replacing an existing file. The callback count of 1 covers both calls: the failed one
    // must not have run it.
    ASSERT_TRUE(writeMultipageTiff({page}, {}, target, &error, options));
    EXPECT_EQ(committedCallbacks, 1);
    EXPECT_NE(readBytes(target), oldBytes);
}

TEST_F(TiffWriterTest, AcceptsTheLargestClassicPageCount)
{
    const QImage pixel = gradientImage(1, 1);
    const QString file = path(QStringLiteral("many.tif"));
    QString error;
    // 65535 is the largest number a 16-bit page total can hold.
    ASSERT_TRUE(writeMultipageTiffPages(65535, [&](int, int*) { return pixel; }, file, &error, {})) << error.toStdString();
    const QByteArray bytes = readBytes(file);
    // Walk the chain: 65535 directories, the last one ending it.
    qint64 ifd = u32(bytes, 4);
    int pages = 0;
    // The second condition ends the walk if the chain runs in a circle or is too long; the count
    // after the loop then fails.
    while (ifd != 0 && pages <= 65535) {
        ASSERT_EQ(u16(bytes, ifd + 2 + 14 * 12 + 8), pages);
        ifd = u32(bytes, ifd + 2 + 15 * 12);
        ++pages;
    }
    EXPECT_EQ(pages, 65535);
}

} // namespace

namespace {

// A frame as other programs store scans, written by libtiff.
struct StoredFrame {
    const char* name;
    int width;
    int height;
    quint16 compression;
    quint16 photometric;
    quint16 bitsPerSample;
    quint16 samplesPerPixel;
    bool tiled;
};

// Writes one frame and closes its directory, after which the same handle is ready for the next
// frame. Frames have to be written in the order of their page numbers.
void writeStoredFrame(TIFF* tiff, const StoredFrame& frame, int page, int pages)
{
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, frame.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, frame.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, frame.bitsPerSample);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, frame.samplesPerPixel);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, frame.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, frame.compression);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 200.0);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 200.0);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "scanner");
    // The predictor and the JPEG settings belong to their codecs, and libtiff knows them only once
    // the compression tag has been set.
    if (frame.compression == COMPRESSION_ADOBE_DEFLATE) {
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    if (frame.compression == COMPRESSION_JPEG) {
        // Tables in the directory, samples handed over as RGB.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 80);
    }
    // Rounded up to whole bytes: 200 pixels of 1 bit take 25 bytes, 50 RGB pixels take 150.
    const tmsize_t rowBytes = (tmsize_t(frame.width) * frame.bitsPerSample * frame.samplesPerPixel + 7) / 8;
    std::vector<uchar> pixels(size_t(rowBytes) * size_t(frame.height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Bilevel data gets short runs that a fax codec can code, other depths a changing pattern
        // below 251.
        pixels[i] = frame.bitsPerSample == 1 ? uchar(((i / 3) % 5) ? 0xF0 : 0x0F) : uchar((i * 7 + i / 97) % 251);
    }
    if (frame.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 32);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 32);
        // Whole bytes per pixel are assumed, so a tiled frame needs at least 8 bits per pixel; a
        // 1-bit frame would give 0 here.
        const int bytesPerPixel = frame.bitsPerSample * frame.samplesPerPixel / 8;
        std::vector<uchar> tile(size_t(TIFFTileSize(tiff)));
        for (int y = 0; y < frame.height; y += 32) {
            for (int x = 0; x < frame.width; x += 32) {
                // Tiles at the right and bottom edge are filled only in part, and clearing keeps
                // pixels of the tile before out of the rest. A 100 by 70 frame takes 4 by 3 tiles,
                // the last of which holds 4 columns and 6 rows.
                std::fill(tile.begin(), tile.end(), 0);
                for (int row = 0; row < 32 && y + row < frame.height; ++row) {
                    const int columns = std::min(32, frame.width - x);
                    std::copy_n(&pixels[size_t(y + row) * size_t(rowBytes) + size_t(x * bytesPerPixel)],
                                columns * bytesPerPixel, &tile[size_t(row * 32 * bytesPerPixel)]);
                }
                ASSERT_GE(TIFFWriteTile(tiff, tile.data(), uint32_t(x), uint32_t(y), 0, 0), 0);
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
        for (int y = 0; y < frame.height; ++y) {
            ASSERT_EQ(TIFFWriteScanline(tiff, &pixels[size_t(y) * size_t(rowBytes)], uint32_t(y), 0), 1);
        }
    }
    // Finishes this frame and leaves the handle with an empty directory, which is why all tags are
    // set anew for each frame.
    ASSERT_TRUE(TIFFWriteDirectory(tiff));
}

// Every strip or tile of the current directories, raw.
std::vector<QByteArray> rawBlocks(TIFF* tiff)
{
    std::vector<QByteArray> blocks;
    const bool tiled = TIFFIsTiled(tiff);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    uint64_t* sizes = nullptr;
    // The array belongs to libtiff and is valid only while this directory is current, so it must
    // not be freed here or kept.
    if (!TIFFGetField(tiff, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &sizes)) {
        return blocks;
    }
    for (uint32_t i = 0; i < count; ++i) {
        QByteArray block(qsizetype(sizes[i]), '\0');
        const tmsize_t read = tiled ? TIFFReadRawTile(tiff, i, block.data(), block.size())
                                    : TIFFReadRawStrip(tiff, i, block.data(), block.size());
        // A failed read leaves an empty block instead of one full of zeros.
        block.resize(read < 0 ? 0 : read);
        blocks.push_back(block);
    }
    return blocks;
}

std::vector<uint32_t> rgba(TIFF* tiff)
{
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint32_t> pixels(size_t(width) * height);
    // Decodes to RGBA with the first row on top. An EXPECT is used because an ASSERT cannot leave
    // a function that returns a value.
    EXPECT_TRUE(TIFFReadRGBAImageOriented(tiff, width, height, pixels.data(), ORIENTATION_TOPLEFT, 0));
    return pixels;
}

quint16 field16(TIFF* tiff, ttag_t tag)
{
    uint16_t value = 0;
    // The defaulted form supplies the standard's default for an absent tag, so leaving a tag out
    // and storing its default compare as equal.
    TIFFGetFieldDefaulted(tiff, tag, &value);
    return value;
}

} // namespace

// Frames copied from another TIFF keep their compression, bit depth, tiles
// and tags byte for byte, whatever byte order the source has; a frame
// written anew in between takes the least colour mode that holds it.
TEST_F(TiffWriterTest, CopiesStoredFramesAsTheyAre)
{
    const StoredFrame frames[] = {
        {"fax 1-bit", 200, 100, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1, false},
        {"deflate grey", 120, 80, COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK, 8, 1, false},
        {"jpeg colour tiles", 100, 70, COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 8, 3, true},
        {"packbits rgb", 50, 40, COMPRESSION_PACKBITS, PHOTOMETRIC_RGB, 8, 3, false},
    };
    // Plain "w" writes in the machine's own byte order and "wb" in big-endian order.
    for (const char* mode : {"w", "wb"}) {
        SCOPED_TRACE(mode);
        const QString source = path(QStringLiteral("source-%1.tif").arg(QLatin1String(mode)));
        {
            // The inner scope closes the handle, so the source is complete on disk before it is
            // read.
            TiffHandle tiff(TIFFOpen(QFile::encodeName(source).constData(), mode));
            ASSERT_TRUE(tiff);
            for (int i = 0; i < 4; ++i) {
                writeStoredFrame(tiff.get(), frames[i], i, 4);
            }
        }
        ASSERT_EQ(TiffSourceFrames::copyableFrames(source).size(), 4);

        // Out: frame 2, a new grey page, frame 0, frame 1, frame 3.
        const QList<int> copied = {2, -1, 0, 1, 3};
        ExportRasterWriter::TiffWriteOptions options;
        options.colorMode = QStringLiteral("auto");
        options.sourceTiff = source;
        options.sourceFrames = copied;
        const QString file = path(QStringLiteral("copied-%1.tif").arg(QLatin1String(mode)));
        QString error;
        ASSERT_TRUE(writeMultipageTiffPages(
            5,
            [](int page, int* dpi) {
                // The provider may be asked for the new page only; a copied page reaching it would
                // be decoded and written anew.
                EXPECT_EQ(page, 1);
                *dpi = 150;
                // The grey picture is handed over as RGB32, so the "auto" mode has to find from
                // the pixels that one 8-bit sample is enough.
                return gradientImage(64, 40).convertToFormat(QImage::Format_RGB32);
            },
            file, &error, options))
            << error.toStdString();
        expectTiffinfoAccepts(file);

        TiffHandle in(TIFFOpen(QFile::encodeName(source).constData(), "r"));
        TiffHandle out(TIFFOpen(QFile::encodeName(file).constData(), "r"));
        ASSERT_TRUE(in && out);
        for (int page = 0; page < 5; ++page) {
            SCOPED_TRACE(page);
            ASSERT_TRUE(TIFFSetDirectory(out.get(), tdir_t(page)));
            uint16_t number = 0;
            uint16_t total = 0;
            ASSERT_TRUE(TIFFGetField(out.get(), TIFFTAG_PAGENUMBER, &number, &total));
            EXPECT_EQ(number, page);
            EXPECT_EQ(total, 5);
            if (copied[page] < 0) {
                EXPECT_EQ(field16(out.get(), TIFFTAG_COMPRESSION), COMPRESSION_LZW);
                EXPECT_EQ(field16(out.get(), TIFFTAG_SAMPLESPERPIXEL), 1);
                EXPECT_EQ(field16(out.get(), TIFFTAG_BITSPERSAMPLE), 8);
                continue;
            }
            ASSERT_TRUE(TIFFSetDirectory(in.get(), tdir_t(copied[page])));
            SCOPED_TRACE(frames[copied[page]].name);
            for (const ttag_t tag : {TIFFTAG_COMPRESSION, TIFFTAG_PHOTOMETRIC, TIFFTAG_BITSPERSAMPLE,
                                     TIFFTAG_SAMPLESPERPIXEL}) {
                EXPECT_EQ(field16(out.get(), tag), field16(in.get(), tag)) << tag;
            }
            if (frames[copied[page]].compression == COMPRESSION_ADOBE_DEFLATE) {
                // The copied bytes are differences between neighbours, so without this tag they
                // would decode to a wrong picture.
                EXPECT_EQ(field16(out.get(), TIFFTAG_PREDICTOR), PREDICTOR_HORIZONTAL);
            }
            char* software = nullptr;
            ASSERT_TRUE(TIFFGetField(out.get(), TIFFTAG_SOFTWARE, &software));
            EXPECT_STREQ(software, "scanner");
            // Equal raw blocks show that nothing was compressed again. The decoded pixels are
            // compared as well because raw equality is not enough: the JPEG tables, for example,
            // lie in the directory and not in the tiles.
            EXPECT_EQ(rawBlocks(out.get()), rawBlocks(in.get()));
            EXPECT_EQ(rgba(out.get()), rgba(in.get()));
        }
    }
}

// Frames that cannot be copied as they are stored are told apart, so the
// caller writes them anew: samples wider than a byte in a big-endian file.
TEST_F(TiffWriterTest, ToldWhichFramesCannotBeCopied)
{
    const QString source = path(QStringLiteral("wide.tif"));
    {
        TiffHandle tiff(TIFFOpen(QFile::encodeName(source).constData(), "wb"));
        ASSERT_TRUE(tiff);
        writeStoredFrame(tiff.get(), {"8-bit", 40, 30, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 8, 1, false}, 0, 2);
        writeStoredFrame(tiff.get(), {"16-bit", 40, 30, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 16, 1, false}, 1, 2);
    }
    // The list has one entry per frame: its size if it can be copied, and an invalid QSize if not,
    // so positions still match the frame numbers.
    EXPECT_EQ(TiffSourceFrames::copyableFrames(source), (QList<QSize>{QSize(40, 30), QSize()}));
    const QString damaged = path(QStringLiteral("damaged.tif"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Keeps the header but cuts the file off after 200 bytes. Either an empty list or an invalid
    // first entry is accepted, and as the fixture fails on any libtiff message, the attempt must
    // not raise one.
    file.write(readBytes(source).left(200));
    file.close();
    EXPECT_TRUE(TiffSourceFrames::copyableFrames(damaged).isEmpty()
                || !TiffSourceFrames::copyableFrames(damaged).first().isValid());
    EXPECT_TRUE(TiffSourceFrames::copyableFrames(path(QStringLiteral("none.tif"))).isEmpty());
}
