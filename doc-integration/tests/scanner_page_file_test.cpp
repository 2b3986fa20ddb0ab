/*
 * Builds scanner pages by hand or through the spool code, reads them back as images, and compares
 * pixels, sizes, file lifetimes and error texts. Raw pages come from rawPage, go to disk through
 * the fixture's write, and reach loadScannerPageImage in a descriptor from descriptorFor. The
 * spool tests drive ScannerRasterWriter, stageScannerPageFile or spoolTwainDib instead and load
 * the descriptors these return. The spool fixture changes two environment variables and the budget
 * test swaps the free-space probe; both act on the whole process and are undone when the test
 * ends.
 */
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_page_file.h"
#include "doc-integration/scanner/platform/twain_interface.h"
#include "doc-integration/scanner/platform/twainwrapper.h"
#include "doc-integration/scanner/scanner_raster_writer.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace doc::integration;

// A "DRS1" file as a scanner writes it: header, then `rows` as given.
QByteArray rawPage(const ScannerRasterLayout& layout, const QByteArray& rows, quint32 flags, qint64 claimedLength = -1)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Big-endian order puts the bytes 44 52 53 31, the ASCII letters DRS1, at the start of the
    // file in reading order.
    out.setByteOrder(QDataStream::BigEndian);
    // A negative claimedLength writes the true length of the rows; another value lets a test claim
    // 12 bytes and deliver 11. The flags come from the argument alone: layout.normalizeLineart is
    // not written here.
    out << quint32(0x44525331) << qint32(1) << qint32(1088) << layout.width << layout.height << layout.pixelFormat
        << layout.rowStride << layout.dpi << qint32(flags) << qint32(layout.palette.size()) << qint32(0)
        << qint64(claimedLength >= 0 ? claimedLength : rows.size()) << qint64(0);
    // The palette takes 256 slots however few colours the layout has, with 0 in the rest, so the
    // rows start at the same offset with two colours as with none.
    for (int i = 0; i < 256; ++i) {
        out << quint32(i < layout.palette.size() ? layout.palette.at(i) : 0);
    }
    // Appended as plain bytes: streaming the array with << would put a length in front of the
    // rows.
    bytes.append(rows);
    return bytes;
}

ScannerPageDescriptor descriptorFor(const QString& path, int encoding)
{
    // Fills in the file and the encoding alone. Size, dpi and raster keep their defaults, so a
    // test that wants the descriptor to disagree with the file sets those fields itself. The tests
    // use encoding 1 for raw pages and 0 for files that are not raw.
    ScannerPageDescriptor descriptor;
    descriptor.file = makeScannerPageFile(path, nullptr);
    descriptor.encoding = encoding;
    return descriptor;
}

class ScannerPageFileTest : public ::testing::Test {
protected:
    // googletest makes a new fixture object for each test, so file names may repeat between tests,
    // and the folder is removed with the fixture.
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in
        // a method that returns a QString. The file is flushed and closed by its destructor,
        // before the caller opens the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(ScannerPageFileTest, RawPagesLoadUprightInTheirPixelFormat)
{
    // Two rows of BGR pixels, stored bottom-up with two padding bytes each.
    ScannerRasterLayout layout;
    // 2 pixels of 3 bytes make 6, and the 2 padding bytes bring the stride to 8. A reader that
    // stepped by 6 would take padding for colour in the second stored row.
    layout.width = 2;
    layout.height = 2;
    layout.rowStride = 8;
    layout.pixelFormat = 5;
    layout.dpi = 300;
    // In BGR order the first stored row is red, green and the second is blue, white. Flag 1 marks
    // the rows as bottom-up, so the second stored row is the top of the image.
    const QByteArray rows = QByteArray::fromHex("0000ff00ff000000" "ff0000ffffff0000");
    const QString path = write(QStringLiteral("bgr.drs"), rawPage(layout, rows, 1));
    QString error;
    const QImage image = loadScannerPageImage(descriptorFor(path, 1), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    // 300 dots per inch divided by 0.0254 metres per inch is 11811.02, kept as a whole number.
    EXPECT_EQ(image.dotsPerMeterX(), 11811);

    // Lineart whose palette makes the page mostly dark is turned around.
    ScannerRasterLayout lineart;
    // 9 pixels of one bit need 2 bytes, so the row ends inside its second byte.
    lineart.width = 9;
    lineart.height = 1;
    lineart.rowStride = 2;
    lineart.pixelFormat = 1;
    lineart.normalizeLineart = true;
    lineart.palette = {0xff000000, 0xffffffff};
    // 0x01 sets just the last bit of the first byte, the eighth pixel, since the highest bit is
    // the leftmost pixel. With palette entry 0 black, 8 of the 9 pixels are dark; after the turn
    // pixel 0 is white and pixel 7 is black. Flag 2 carries the request into the file.
    const QString dark = write(QStringLiteral("lineart.drs"), rawPage(lineart, QByteArray::fromHex("0100"), 2));
    const QImage grey = loadScannerPageImage(descriptorFor(dark, 1), &error);
    ASSERT_EQ(grey.format(), QImage::Format_Grayscale8) << error.toStdString();
    EXPECT_EQ(qGray(grey.pixel(0, 0)), 255);
    EXPECT_EQ(qGray(grey.pixel(7, 0)), 0);
}

TEST_F(ScannerPageFileTest, DamagedOrMismatchedFilesAreRefused)
{
    ScannerRasterLayout layout;
    layout.width = 2;
    layout.height = 2;
    layout.rowStride = 6;
    const QByteArray rows(12, '\x7f');
    QString error;
    // The header claims 12 bytes, two rows of 6, and 11 follow.
    const QString shortFile = write(QStringLiteral("short.drs"), rawPage(layout, rows.left(11), 0, 12));
    EXPECT_TRUE(loadScannerPageImage(descriptorFor(shortFile, 1), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("扫描栅格被截断或包含多余行"));
    // The rows are whole here; the flag value 4 alone gets the header refused.
    const QString flagged = write(QStringLiteral("flags.drs"), rawPage(layout, rows, 4));
    EXPECT_TRUE(loadScannerPageImage(descriptorFor(flagged, 1), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("扫描栅格版本头损坏或不受支持"));
    // The file matches its own header. What is refused is the descriptor's size of 3 x 2 against
    // the 2 x 2 in the file.
    ScannerPageDescriptor wrongSize = descriptorFor(write(QStringLiteral("ok.drs"), rawPage(layout, rows, 0)), 1);
    wrongSize.size = QSize(3, 2);
    EXPECT_TRUE(loadScannerPageImage(wrongSize, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("扫描入口尺寸与描述不一致"));
    EXPECT_TRUE(loadScannerPageImage(ScannerPageDescriptor(), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("扫描入口无效"));
    // The file is the truncated one, yet the error names the encoding: an unknown encoding is
    // reported ahead of damage in the contents.
    EXPECT_TRUE(loadScannerPageImage(descriptorFor(shortFile, 7), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("未知扫描入口类型"));

    // The layout is mended one step at a time, so that each check is reached in turn. One palette
    // entry is refused as metadata although the stride of 6 is ample; with two entries, 9 one-bit
    // pixels are refused in a 1-byte row and accepted in 2 bytes.
    ScannerRasterLayout lineart = layout;
    lineart.pixelFormat = 1;
    lineart.palette = {0xff000000};
    EXPECT_EQ(validateScannerRasterLayout(lineart, false), QStringLiteral("扫描栅格元数据无效"));
    lineart.palette.append(0xffffffff);
    lineart.width = 9;
    lineart.rowStride = 1;
    EXPECT_EQ(validateScannerRasterLayout(lineart, false), QStringLiteral("扫描栅格长度或行跨度超出入口限制"));
    lineart.rowStride = 2;
    EXPECT_TRUE(validateScannerRasterLayout(lineart, false).isEmpty());
}

TEST_F(ScannerPageFileTest, AFileGoesWithItsLastOwnerUnlessItWasKept)
{
    // The contents are no images: nothing in this test decodes them, it looks only at whether the
    // files exist.
    const QString dropped = write(QStringLiteral("a.png"), "x");
    const QString kept = write(QStringLiteral("b.png"), "y");
    {
        ScannerPageDescriptor first = descriptorFor(dropped, 0);
        ScannerPageDescriptor second = descriptorFor(kept, 0);
        // The copy shares the page file with first. Emptying first therefore leaves the file on
        // disk, and it goes when the copy ends with the block.
        const ScannerPageDescriptor copy = first;
        // Set before the last owner goes, since the flag is what keeps the file on disk at that
        // point.
        second.file->handedOver.store(true);
        first = ScannerPageDescriptor();
        EXPECT_TRUE(QFile::exists(dropped));
    }
    EXPECT_FALSE(QFile::exists(dropped));
    EXPECT_TRUE(QFile::exists(kept));
}

TEST(ScannerEntrance, TheBudgetIsHalfOfTheFreeSpaceAboveTheReserve)
{
    constexpr quint64 gib = 1'073'741'824ULL;
    constexpr quint64 mib = 1'048'576ULL;
    // With free space exactly at the reserve nothing is left to share, and even a request for 0
    // bytes is refused.
    detail::setScannerEntranceFreeSpaceProbe([] { return gib; });
    EXPECT_EQ(reserveScannerEntrance(0), nullptr);
    // 2 MiB above the reserve, halved, gives a budget of 1 MiB: one byte more is refused and
    // exactly 1 MiB is granted.
    detail::setScannerEntranceFreeSpaceProbe([] { return gib + 2 * mib; });
    EXPECT_EQ(reserveScannerEntrance(mib + 1), nullptr);
    {
        const auto page = reserveScannerEntrance(mib);
        ASSERT_NE(page, nullptr);
        // The amount is the total wanted, not an addition. Asking for half succeeds without
        // shrinking the reservation, which stays at 1 MiB, while a total of 1 MiB + 1 is over the
        // budget.
        EXPECT_TRUE(growScannerEntranceReservation(*page, mib / 2));
        EXPECT_EQ(page->bytes(), mib);
        EXPECT_FALSE(growScannerEntranceReservation(*page, mib + 1));
    }
    // Released, the room is back for the next page.
    EXPECT_NE(reserveScannerEntrance(mib), nullptr);
    // The probe was set for the whole process; the empty one takes the made-up numbers away from
    // tests that run later.
    detail::setScannerEntranceFreeSpaceProbe({});
}

// The spool lives in the user's cache folder: each test gets its own, and
// a temporary folder of its own as well.
class ScannerSpoolTest : public ::testing::Test {
protected:
    // The old values are saved before they are replaced. The cache folder is just a name at this
    // point, so the spool code has to create it along with its own folder.
    void SetUp() override
    {
        previous = qgetenv("TMPDIR");
        previousCache = qgetenv("XDG_CACHE_HOME");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(temp.filePath(QStringLiteral("cache"))));
    }
    // Runs before the members are destroyed, so the variables stop naming the temporary folder
    // before it is removed.
    void TearDown() override
    {
        qputenv("TMPDIR", previous);
        qputenv("XDG_CACHE_HOME", previousCache);
    }

    QTemporaryDir temp;
    QByteArray previous;
    QByteArray previousCache;
};

TEST_F(ScannerSpoolTest, TheSpoolIsAPrivateFolderOfThisUser)
{
    // A folder of the old name in the shared temporary folder, made first by
    // another user, blocks nothing: the spool is not there.
    const QString taken = temp.filePath(QStringLiteral("QuilloTool-scanner-spool-%1").arg(::geteuid()));
    ASSERT_TRUE(QDir().mkpath(taken));
    // Giving a folder to user 65534 takes the right to change owners, so this test has to run as
    // root or with that capability; otherwise it stops here.
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    const QString spool = scannerSpoolDirectory();
    EXPECT_EQ(spool, temp.filePath(QStringLiteral("cache/QuilloTool-scanner-spool")));
    QString error;
    ASSERT_TRUE(ensureScannerSpoolDirectory(&error)) << error.toStdString();
    struct stat info {};
    // lstat looks at the entry itself, where stat would follow a link and report on its target.
    // The mask 0777 drops the file type bits from the mode.
    ASSERT_EQ(::lstat(QFile::encodeName(spool).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    {
        // One black row of 4 pixels, 12 bytes, is enough to show that a finished page lands
        // directly in the spool folder.
        ScannerRasterLayout layout;
        layout.width = 4;
        layout.height = 1;
        layout.rowStride = 12;
        ScannerRasterWriter writer(layout, nullptr);
        ASSERT_TRUE(writer.begin(&error)) << error.toStdString();
        ASSERT_TRUE(writer.append(QByteArray(12, '\0').constData(), 12, &error));
        const ScannerPageDescriptor page = writer.finish(&error);
        ASSERT_TRUE(page.file) << error.toStdString();
        EXPECT_EQ(QFileInfo(page.file->path).absolutePath(), spool);
    }

    // A wider folder of ours is narrowed; a link planted in its place is refused.
    ::chmod(QFile::encodeName(spool).constData(), 0777);
    ASSERT_TRUE(ensureScannerSpoolDirectory());
    ::lstat(QFile::encodeName(spool).constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The real folder has to go first, because a link cannot be created under a name that is
    // taken. The link's target belongs to this user, so it is the link that gets refused.
    QDir(spool).removeRecursively();
    QDir().mkpath(temp.filePath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(temp.filePath(QStringLiteral("elsewhere")), spool));
    EXPECT_FALSE(ensureScannerSpoolDirectory(&error));
    EXPECT_EQ(error, QStringLiteral("扫描入口暂存目录不属于当前用户，已拒绝使用"));
    ScannerRasterLayout layout;
    layout.width = 4;
    layout.rowStride = 12;
    ScannerRasterWriter writer(layout, nullptr);
    // The writer gives its own message instead of the one about ownership, and the empty target
    // folder shows that nothing was written through the link.
    EXPECT_FALSE(writer.begin(&error));
    EXPECT_EQ(error, QStringLiteral("无法创建扫描入口目录"));
    EXPECT_TRUE(QDir(temp.filePath(QStringLiteral("elsewhere"))).isEmpty());
}

TEST_F(ScannerSpoolTest, StagedPagesKeepASafeSuffixAndMoveOrCopy)
{
    // An upper-case suffix is lowered. An empty one, one of nine letters and one with a hyphen
    // become .bin, so text from a file name does not reach the spool path unchecked.
    const struct {
        const char* suffix;
        const char* staged;
    } suffixes[] = {{"JPG", ".jpg"}, {"", ".bin"}, {"jpeg2000x", ".bin"}, {"jp-g", ".bin"}};
    for (const auto& row : suffixes) {
        EXPECT_TRUE(makeScannerSpoolPagePath(QString::fromLatin1(row.suffix)).endsWith(QLatin1String(row.staged)))
            << row.suffix;
    }
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString source = temp.filePath(QStringLiteral("page-001.bmp"));
    ASSERT_TRUE(image.save(source));
    QString error;
    // A resolution of 0 means none is known, and the page gets 300; the copy below keeps the 150
    // it is given. The last argument chooses between moving the source and copying it.
    const ScannerPageDescriptor moved = stageScannerPageFile(source, 0, &error, true);
    ASSERT_TRUE(moved.file) << error.toStdString();
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_TRUE(moved.file->path.startsWith(scannerSpoolDirectory()));
    EXPECT_EQ(moved.size, QSize(30, 20));
    EXPECT_EQ(moved.dpi, 300);
    EXPECT_EQ(moved.byteCount, QFileInfo(moved.file->path).size());
    EXPECT_EQ(loadScannerPageImage(moved, &error).pixel(3, 3), qRgb(0, 0, 255));

    // The move took the source away, so it is saved again before the copy.
    ASSERT_TRUE(image.save(source));
    const ScannerPageDescriptor copied = stageScannerPageFile(source, 150, &error, false);
    ASSERT_TRUE(copied.file);
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(copied.dpi, 150);
    // A failed staging is told by the descriptor without a file. Only the start of the message is
    // compared, because a reason follows it.
    EXPECT_FALSE(stageScannerPageFile(temp.filePath(QStringLiteral("missing.bmp")), 300, &error).file);
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法读取扫描仪入口文件：")));
}

TEST_F(ScannerSpoolTest, TheWriterSpoolsWholeRowsAndRefusesTheRest)
{
    // The height is not set: the writer has to work it out from the bytes it receives, here 24
    // bytes at 12 a row, which makes 2.
    ScannerRasterLayout layout;
    layout.width = 3;
    layout.rowStride = 12;
    layout.pixelFormat = 6;
    layout.dpi = 300;
    {
        // 32-bit rows whose fourth byte is 0, as drivers leave it.
        ScannerRasterWriter writer(layout, nullptr);
        ASSERT_TRUE(writer.begin());
        // In BGR order with a fourth byte, the row is red, green, blue.
        const QByteArray row = QByteArray::fromHex("0000ff00" "00ff0000" "ff000000");
        // The first piece ends one byte into the second pixel. Drivers may cut their transfers
        // anywhere, so rows must be put together across calls.
        ASSERT_TRUE(writer.append(row.constData(), 5));
        ASSERT_TRUE(writer.append(row.constData() + 5, row.size() - 5));
        ASSERT_TRUE(writer.append(row.constData(), row.size()));
        QString error;
        const ScannerPageDescriptor page = writer.finish(&error);
        ASSERT_TRUE(page.file) << error.toStdString();
        EXPECT_TRUE(page.file->path.endsWith(QStringLiteral(".drs")));
        EXPECT_EQ(page.byteCount, 1088 + 24);
        EXPECT_EQ(page.raster.height, 2);
        const QImage image = loadScannerPageImage(page, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        // Were the fourth byte taken for alpha, its 0 would make the whole page transparent.
        EXPECT_FALSE(image.hasAlphaChannel());
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(2, 1), qRgb(0, 0, 255));
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 255);
    }
    {
        ScannerRasterWriter half(layout, nullptr);
        ASSERT_TRUE(half.begin());
        // 6 bytes are half a row, which append accepts because more could follow; finish is where
        // the gap is found.
        ASSERT_TRUE(half.append("abcdef", 6));
        QString error;
        EXPECT_FALSE(half.finish(&error).file);
        EXPECT_EQ(error, QStringLiteral("扫描栅格未完整接收"));
    }
    // Set after the blocks that rely on an open height. With one row of 12 bytes known, the 13th
    // byte is refused on arrival and not at finish.
    layout.height = 1;
    {
        ScannerRasterWriter known(layout, nullptr);
        ASSERT_TRUE(known.begin());
        QString error;
        EXPECT_FALSE(known.append(QByteArray(13, 'x').constData(), 13, &error));
        EXPECT_EQ(error, QStringLiteral("扫描入口超过长度限制"));
    }
    // Nothing but finished pages stays in the spool.
    const QStringList left = QDir(scannerSpoolDirectory()).entryList(QDir::Files);
    EXPECT_TRUE(left.filter(QStringLiteral(".part.")).isEmpty()) << left.join(u',').toStdString();
}

TEST_F(ScannerSpoolTest, NativeDibsAreCheckedAgainstTheirKnownSize)
{
    using namespace doc::integration::twain;
    // A 2 x 2, 24-bit bottom-up DIB: the bottom row blue, the top row red.
    QByteArray dib(40 + 2 * 8, '\0');
    TW_BITMAPINFOHEADER header{};
    // A DIB row is padded to a multiple of 4 bytes: 2 pixels of 3 bytes take 8, so the whole is 40
    // + 16 = 56 bytes. A positive height means that the bottom row comes first.
    header.biSize = 40;
    header.biWidth = 2;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::memcpy(dib.data(), &header, sizeof(header));
    const QByteArray rows = QByteArray::fromHex("ff0000ff00000000" "0000ff0000ff0000");
    std::memcpy(dib.data() + 40, rows.constData(), rows.size());

    QString error;
    const ScannerPageDescriptor page = spoolTwainDib(dib.constData(), dib.size(), 200, &error, nullptr);
    ASSERT_TRUE(page.file) << error.toStdString();
    const QImage image = loadScannerPageImage(page, &error);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
    // 200 / 0.0254 is 7874.02.
    EXPECT_EQ(image.dotsPerMeterX(), 7874);

    // The buffer stays whole and only the stated size shrinks: 39 is one byte short of the header
    // and 55 one short of the last row. The code must go by the number it is told.
    const struct {
        quint64 size;
        const char* message;
    } refusals[] = {
        {0, "TWAIN DIB 大小未知"},
        {39, "TWAIN DIB 头被截断"},
        {static_cast<quint64>(dib.size() - 1), "TWAIN DIB 像素被截断"},
    };
    for (const auto& row : refusals) {
        EXPECT_FALSE(spoolTwainDib(dib.constData(), row.size, 200, &error, nullptr).file) << row.size;
        EXPECT_EQ(error, QString::fromUtf8(row.message));
    }
    header.biBitCount = 16;
    // The buffer holds a copy of the header, so the change has to be copied in again. Two 16-bit
    // pixels need less room than the 24-bit ones, so the size is sufficient and the depth is the
    // reason for the refusal.
    std::memcpy(dib.data(), &header, sizeof(header));
    EXPECT_FALSE(spoolTwainDib(dib.constData(), dib.size(), 200, &error, nullptr).file);
    EXPECT_EQ(error, QStringLiteral("不支持的 TWAIN DIB 位深"));
}

} // namespace
