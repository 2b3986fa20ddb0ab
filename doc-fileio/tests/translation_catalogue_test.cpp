/*
 * Runs Qt's lupdate over a fixed list of sources and checks that the texts of each were filed
 * under exactly the expected translation context. The extractor writes a temporary catalogue,
 * which is read as an XML stream into a map from canonical file path to the contexts seen there.
 * Each source is then looked up in that map. Without an installed lupdate the test is skipped.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// A text whose context the extractor cannot see never reaches the English or
// Traditional Chinese catalogue, so users of those languages would get
// Simplified Chinese messages: every text must sit under its module's context.
TEST(TranslationCatalogue, DocumentFileTextsCarryTheirModuleContext)
{
    const QString lupdate = QDir(QLibraryInfo::path(QLibraryInfo::BinariesPath)).filePath(QStringLiteral("lupdate"));
    if (!QFileInfo(lupdate).isExecutable()) {
        GTEST_SKIP() << "lupdate is not installed";
    }
    // Contexts are spelled out because they cannot be derived from the path:
    // output_file_transaction.cpp lies in doc-fileio but expects a doc-app context.
    const struct {
        const char* source;
        const char* context;
    } cases[] = {
        {"doc-fileio/document/source_classifier.cpp", "Quillo::doc-fileio/document/source_classifier"},
        {"doc-fileio/document/page_materializer.cpp", "Quillo::doc-fileio/document/page_materializer"},
        {"doc-fileio/document/output_file_transaction.cpp", "Quillo::doc-app/document/output_file_transaction"},
        {"doc-fileio/images/source_image_loader.cpp", "Quillo::doc-fileio/images/source_image_loader"},
        {"doc-fileio/images/image_save_service.cpp", "Quillo::doc-fileio/images/image_save_service"},
        {"doc-fileio/pdf/pdfiumwrapper.cpp", "Quillo::doc-fileio/pdf/pdfiumwrapper"},
        {"doc-fileio/export/export_raster_writer_backend.cpp", "Quillo::doc-fileio/export/export_raster_writer_backend"},
        {"doc-fileio/export/export_service_backend.cpp", "Quillo::doc-fileio/export/export_service_backend"},
        {"doc-fileio/export/multipage_tiff_writer.cpp", "Quillo::doc-fileio/export/multipage_tiff_writer"},
        {"doc-app/classification/document_source_classifier.cpp",
         "Quillo::doc-app/classification/document_source_classifier"},
    };

    QTemporaryDir dir;
    const QString catalogue = dir.filePath(QStringLiteral("out.ts"));
    // Absolute locations make lupdate write the file name on each entry; relative ones omit it
    // when it repeats, and the reader below needs it every time.
    QStringList arguments = {QStringLiteral("-locations"), QStringLiteral("absolute")};
    for (const auto& c : cases) {
        arguments.append(QDir(QStringLiteral(QUILLO_TEST_SOURCE_DIR)).filePath(QLatin1String(c.source)));
    }
    arguments << QStringLiteral("-ts") << catalogue;
    QProcess process;
    process.start(lupdate, arguments);
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    // Contexts by the file their texts were found in.
    QFile file(catalogue);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QHash<QString, QSet<QString>> contextsByFile;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            // A context's name comes before its messages in the catalogue, so this value holds for
            // the locations that follow until the next name.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("location")) {
            // lupdate writes file names relative to the catalogue's folder. Resolving them there
            // and making them canonical removes ".." parts and symbolic links, so the keys equal
            // the paths looked up below.
            contextsByFile[QFileInfo(dir.filePath(xml.attributes().value(QLatin1String("filename")).toString()))
                               .canonicalFilePath()]
                .insert(context);
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source =
            QFileInfo(QDir(QStringLiteral(QUILLO_TEST_SOURCE_DIR)).filePath(QLatin1String(c.source))).canonicalFilePath();
        // A set has no fixed order, so the list is sorted to keep failure messages stable. A
        // source without extracted texts yields an empty string and one with two contexts yields
        // "A, B"; both fail the comparison.
        QStringList contexts = contextsByFile.value(source).values();
        contexts.sort();
        EXPECT_EQ(contexts.join(QStringLiteral(", ")).toStdString(), std::string(c.context));
    }
}

} // namespace
