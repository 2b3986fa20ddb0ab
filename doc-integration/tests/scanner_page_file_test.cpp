#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-integration/scanner/scanner_page_file.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;

// A "DRS1" file as a scanner writes it: header, then `rows` as given.
QByteArray rawPage(const ScannerRasterLayout& layout, const QByteArray& rows, quint32 flags, qint64 claimedLength = -1)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(0x44525331) << qint32(1) << qint32(1088) << layout.width << layout.height << layout.pixelFormat
        << layout.rowStride << layout.dpi << qint32(flags) << qint32(layout.palette.size()) << qint32(0)
        << qint64(claimedLength >= 0 ? claimedLength : rows.size()) << qint64(0);
    for (int i = 0; i < 256; ++i) {
        out << quint32(i < layout.palette.size() ? layout.palette.at(i) : 0);
    }
    bytes.append(rows);
    return bytes;
}

ScannerPageDescriptor descriptorFor(const QString& path, int encoding)
{
    ScannerPageDescriptor descriptor;
    descriptor.file = makeScannerPageFile(path, nullptr);
    descriptor.encoding = encoding;
    return descriptor;
}

class ScannerPageFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(ScannerPageFileTest, RawPagesLoadUprightInTheirPixelFormat)
{
    // Two rows of BGR pixels, stored bottom-up with two padding bytes each.
    ScannerRasterLayout layout;
    layout.width = 2;
    layout.height = 2;
    layout.rowStride = 8;
    layout.pixelFormat = 5;
    layout.dpi = 300;
    const QByteArray rows = QByteArray::fromHex("0000ff00ff000000" "ff0000ffffff0000");
    const QString path = write(QStringLiteral("bgr.drs"), rawPage(layout, rows, 1));
    QString error;
    const QImage image = loadScannerPageImage(descriptorFor(path, 1), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(image.dotsPerMeterX(), 11811);

    // Lineart whose palette makes the page mostly dark is turned around.
    ScannerRasterLayout lineart;
    lineart.width = 9;
    lineart.height = 1;
    lineart.rowStride = 2;
    lineart.pixelFormat = 1;
    lineart.normalizeLineart = true;
    lineart.palette = {0xff000000, 0xffffffff};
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
    const QString shortFile = write(QStringLiteral("short.drs"), rawPage(layout, rows.left(11), 0, 12));
    EXPECT_TRUE(loadScannerPageImage(descriptorFor(shortFile, 1), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("扫描栅格被截断或包含多余行"));
    const QString flagged = write(QStringLiteral("flags.drs"), rawPage(layout, rows, 4));
    EXPECT_TRUE(loadScannerPageImage(descriptorFor(flagged, 1), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("扫描栅格版本头损坏或不受支持"));
    ScannerPageDescriptor wrongSize = descriptorFor(write(QStringLiteral("ok.drs"), rawPage(layout, rows, 0)), 1);
    wrongSize.size = QSize(3, 2);
    EXPECT_TRUE(loadScannerPageImage(wrongSize, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("扫描入口尺寸与描述不一致"));
    EXPECT_TRUE(loadScannerPageImage(ScannerPageDescriptor(), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("扫描入口无效"));
    EXPECT_TRUE(loadScannerPageImage(descriptorFor(shortFile, 7), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("未知扫描入口类型"));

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
    const QString dropped = write(QStringLiteral("a.png"), "x");
    const QString kept = write(QStringLiteral("b.png"), "y");
    {
        ScannerPageDescriptor first = descriptorFor(dropped, 0);
        ScannerPageDescriptor second = descriptorFor(kept, 0);
        const ScannerPageDescriptor copy = first;
        EXPECT_TRUE(second.file->markKept());
        EXPECT_FALSE(second.file->markKept());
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
    detail::setScannerEntranceFreeSpaceProbe([] { return gib; });
    EXPECT_EQ(reserveScannerEntrance(0), nullptr);
    detail::setScannerEntranceFreeSpaceProbe([] { return gib + 2 * mib; });
    EXPECT_EQ(reserveScannerEntrance(mib + 1), nullptr);
    {
        const auto page = reserveScannerEntrance(mib);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(growScannerEntranceReservation(*page, mib / 2));
        EXPECT_EQ(page->bytes(), mib);
        EXPECT_FALSE(growScannerEntranceReservation(*page, mib + 1));
    }
    // Released, the room is back for the next page.
    EXPECT_NE(reserveScannerEntrance(mib), nullptr);
    detail::setScannerEntranceFreeSpaceProbe({});
}

} // namespace
