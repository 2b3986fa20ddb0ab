/*
 * Writes small images through the program's own save and TIFF export functions, reads the bytes
 * back and hands them to checkFuzzSeed as seeds for "image_header". Before that,
 * readStoredResolution has to find the expected dpi in the same bytes, so a seed without a
 * readable resolution fails here.
 */
#include "doc-fileio/export/multipage_tiff_writer.h"
#include "doc-fileio/images/image_page_reader.h"
#include "doc-fileio/images/image_save_service.h"
#include "testing/fuzz_seeds.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace doc::fileio;

namespace {

// Images as the program saves and exports them, each recording its
// resolution. Encoders may change their bytes between library versions, so
// only their presence is checked, and that their header still reads.
TEST(ImageHeaderFuzzSeeds, AreWhatTheWritersWrite)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the image is no longer being
    // painted on when it is copied and saved.
    QPainter(&image).fillRect(4, 4, 12, 6, Qt::darkBlue);
    const auto readBack = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto expectResolution = [](QByteArray bytes, int page, int dpi) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const StoredResolution stored = readStoredResolution(buffer, page);
        ASSERT_TRUE(stored.present);
        // Formats that store whole dots per metre round the value: 300 dpi is 11811.02, kept as
        // 11811, which reads back as 299.9994. Half a dot per inch covers that.
        EXPECT_NEAR(stored.dotsPerMeterX * 0.0254, dpi, 0.5);
    };
    for (const auto& [suffix, dpi] : {std::pair{"png", 300}, std::pair{"jpg", 200}, std::pair{"bmp", 150},
                                      std::pair{"tif", 600}}) {
        const QString path = folder.filePath(QStringLiteral("page.") + QLatin1String(suffix));
        // The encoders take the resolution the image carries.
        QImage page = image;
        page.setDotsPerMeterX(qRound(dpi / 0.0254));
        page.setDotsPerMeterY(qRound(dpi / 0.0254));
        QString error;
        ASSERT_TRUE(ImageSaveService::writeImageFile(page, path, dpi, &error)) << error.toStdString();
        const QByteArray bytes = readBack(path);
        expectResolution(bytes, 0, dpi);
        checkFuzzSeed("doc-fileio", "image_header", QStringLiteral("page.") + QLatin1String(suffix), bytes, false);
    }
    for (const char* compression : {"lzw", "none"}) {
        const QString path = folder.filePath(QStringLiteral("pages-%1.tif").arg(QLatin1String(compression)));
        ExportRasterWriter::TiffWriteOptions options;
        options.compression = QString::fromLatin1(compression);
        options.colorMode = QStringLiteral("auto");
        QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        QString error;
        ASSERT_TRUE(writeMultipageTiff({image, gray}, {300, 200}, path, &error, options)) << error.toStdString();
        const QByteArray bytes = readBack(path);
        // Index 1 is the grey second page. Its 200 dpi differs from the first page's 300, so
        // reading the wrong directory would be noticed.
        expectResolution(bytes, 1, 200);
        checkFuzzSeed("doc-fileio", "image_header", QStringLiteral("pages-%1.tif").arg(QLatin1String(compression)),
                      bytes, false);
    }
}

} // namespace
