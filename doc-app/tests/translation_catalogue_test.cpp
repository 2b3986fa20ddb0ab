/*
 * Guards the translations from two sides. One fixture triggers real failures in several modules
 * and compares the messages with the expected text in three languages, switching the application's
 * language in between. The other tests read the catalogues and the program's sources: they check
 * that each entry is finished and keeps its markers, and that each text sits under a context that
 * lookups will use. For the latter, patterns find constructs that extraction would miss, then Qt's
 * lupdate scans the same sources and its output goes through the same reader as the shipped
 * catalogues.
 */
#include "doc-app/classification/document_source_classifier.h"
#include "doc-app/startup/language_manager.h"
#include "doc-domain/document/document.h"
#include "doc-domain/logging/runtime_log.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-fileio/export/export_service_backend.h"
#include "doc-fileio/ofd/ofd_writer.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-imaging/planar_rect_cropper.h"
#include "doc-recognition/recognition/recognition_gateway.h"
#include "resources/resources.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QLibraryInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Language = AppConfig::UiLanguage;

// Runs a real failure path of one module and returns the message it hands
// to the user, so the lookup goes through the context the code itself uses.
using Producer = std::function<QString(const QDir& scratch)>;

// One message with its expected text per language. The three text fields share a type so that a
// pointer to member can pick the language; origin only labels a failure.
struct Sample {
    const char* origin;
    Producer produce;
    const char* zhCN;
    const char* zhTW;
    const char* en;
};

// Exports one default-constructed page, which the backend has to refuse, and waits for the
// message. A successful export also ends the wait, but leaves the message empty, so the comparison
// in expectMessages fails.
QString firstPartialExportError(const QDir& scratch)
{
    Document document;
    document.addPageSilent(Page());
    doc::fileio::ExportServiceBackend backend;
    QString message;
    QEventLoop loop;
    // The loop serves as context object. It is declared last and so destroyed first, which drops
    // the connections before the message they write to goes away.
    QObject::connect(&backend, &doc::fileio::ExportServiceBackend::exportError, &loop,
                     [&](const QString& error) {
                         message = error;
                         loop.quit();
                     });
    QObject::connect(&backend, &doc::fileio::ExportServiceBackend::exportFinished, &loop, &QEventLoop::quit);
    backend.exportDocument(&document, QStringLiteral("png"), scratch.filePath(QStringLiteral("pages")), 90);
    // Bounds the wait: a backend that never reports gives an empty message after 20 seconds
    // instead of hanging the test.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return message;
}

// The message is read as soon as open() returns, so this works only because the error is emitted
// during that call.
QString pdfOpenError(const QDir& scratch)
{
    PdfiumWrapper pdf;
    QString message;
    QObject::connect(&pdf, &PdfiumWrapper::errorOccurred, [&](const QString& error) { message = error; });
    pdf.open(scratch.filePath(QStringLiteral("missing.pdf")));
    return message;
}

// Each producer gives its module an input that it has to refuse, such as no pages, a null document
// or an empty image, so no sample files are needed. The open dialog entry is the exception: it is
// no failure, and its first two filters are cut off, leaving the PDF and OFD ones.
const Sample kSamples[] = {
    {"doc-fileio: PDF reader", pdfOpenError, "无法打开文件", "無法開啟檔案", "Cannot open the file"},
    {"doc-fileio: raster writer",
     [](const QDir& scratch) {
         QString error;
         doc::fileio::ExportRasterWriter::writePdfPages(0, {}, scratch.filePath(QStringLiteral("a.pdf")), &error, {});
         return error;
     },
     "没有可写出的页面", "沒有可輸出的頁面", "No pages to write"},
    {"doc-fileio: TIFF writer",
     [](const QDir& scratch) {
         QString error;
         doc::fileio::ExportRasterWriter::writeMultipageTiff({}, {}, scratch.filePath(QStringLiteral("a.tif")), &error,
                                                             {});
         return error;
     },
     "没有可写出的页面，或页面数超过经典 TIFF 限制", "沒有可輸出的頁面，或頁數超過傳統 TIFF 的限制",
     "No pages to write, or more pages than a classic TIFF can hold"},
    {"doc-fileio: OFD writer",
     [](const QDir& scratch) {
         QString error;
         OfdWriter::exportDocument(nullptr, scratch.filePath(QStringLiteral("a.ofd")), 90, &error);
         return error;
     },
     "无页面可导出", "沒有可匯出的頁面", "No pages to export"},
    // Raised inside a QObject's member function, where a bare tr() would pick
    // the class's own context instead.
    {"doc-fileio: export service", firstPartialExportError, "部分页面未能导出，已保留原有文件：第 1 页",
     "部分頁面未能匯出，已保留原有檔案：第 1 頁", "Some pages could not be exported; the existing files were kept: page 1"},
    {"doc-imaging: planar crop",
     [](const QDir&) { return doc::imaging::cropPlanarRect(QImage(), {}).message; }, "裁剪图像为空", "裁切影像為空",
     "The image to crop is empty"},
    {"doc-recognition: gateway",
     [](const QDir&) {
         return doc::recognition::createProductionRecognitionGateway(QString())->recognizeText(QImage()).errorMessage;
     },
     "OCR 输入图像为空", "OCR 輸入影像為空", "The OCR input image is empty"},
    {"doc-domain: runtime log",
     [](const QDir&) {
         // The destination is left empty on purpose, since that is what makes the module ask for
         // one.
         QString error;
         exportRuntimeLog(QString(), &error);
         return error;
     },
     "请选择保存位置。", "請選擇儲存位置。", "Please choose where to save."},
    {"doc-app: open dialog filter",
     [](const QDir&) { return doc::app::openFileDialogFilter().section(QStringLiteral(";;"), 2); },
     "PDF 文件 (*.pdf);;OFD 文件 (*.ofd)", "PDF 檔案 (*.pdf);;OFD 檔案 (*.ofd)", "PDF files (*.pdf);;OFD files (*.ofd)"},
};

class TranslationCatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc::resources::ensureResourcesLinked();
        ASSERT_TRUE(scratch_.isValid());
    }
    void TearDown() override
    {
        // The language belongs to the whole application, so it is set back to keep the last choice
        // from reaching later tests.
        manager_.apply(QCoreApplication::instance(), Language::SimplifiedChinese);
    }

    // Produces each message anew after the switch, because a text is translated when it is created
    // and not when it is shown. If the switch fails, the ASSERT leaves only this helper, and the
    // caller goes on with its next language.
    void expectMessages(Language language, const char* Sample::*expected)
    {
        ASSERT_TRUE(manager_.apply(QCoreApplication::instance(), language));
        for (const Sample& sample : kSamples) {
            EXPECT_EQ(sample.produce(QDir(scratch_.path())).toStdString(), std::string(sample.*expected))
                << sample.origin << " in " << manager_.languageTag().toStdString();
        }
    }

    QTemporaryDir scratch_;
    UiLanguageManager manager_;
};

TEST_F(TranslationCatalogueTest, ModulesSpeakTheChosenLanguage)
{
    // One manager goes through all three languages in turn, so this also shows that a later choice
    // replaces the earlier one.
    expectMessages(Language::SimplifiedChinese, &Sample::zhCN);
    expectMessages(Language::TraditionalChinese, &Sample::zhTW);
    expectMessages(Language::English, &Sample::en);
}

// One message of a catalogue. The type stays empty when the translation element has no type
// attribute, which is how a finished entry looks.
struct Entry {
    QString context;
    QString source;
    QString translation;
    QString type;
};

// Reads the catalogue in one forward pass. On failure it sets the error but may still return the
// entries read so far, so callers have to check the error and not just the list. On success the
// error is left as it was.
QList<Entry> readCatalogue(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QList<Entry> entries;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        // A context's name comes before its messages in the file, so it is remembered and copied
        // into each entry that follows.
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Opens an entry that the source and translation elements then fill in. Their
            // isEmpty() checks keep last() from being called on an empty list when a file has such
            // an element before any message.
            entries.append({context, {}, {}, {}});
        } else if (xml.name() == QLatin1String("source") && !entries.isEmpty()) {
            entries.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !entries.isEmpty()) {
            // The attribute has to be read first: readElementText() moves the reader on to the
            // closing tag, where the attributes are gone. By default it also raises an error on
            // nested elements, so an entry with plural forms would end the read with an error.
            entries.last().type = xml.attributes().value(QLatin1String("type")).toString();
            entries.last().translation = xml.readElementText();
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString();
    }
    return entries;
}

// Declared here because the catalogue check needs them before their definitions further down.
QStringList programSources(const QDir& root);
QSet<QString> qobjectClassNames(const QDir& root, const QStringList& sources);

// Contexts the catalogues hold: a module tag, or a QObject class of the
// program translating under its own name.
bool isProgramContext(const QString& context, const QSet<QString>& classes)
{
    // Only the last part of a qualified name is compared, because the class names are collected
    // without their namespaces: doc::app::UiLanguageManager is looked up as UiLanguageManager.
    return context.startsWith(QLatin1String("Quillo::")) || classes.contains(context.section(QStringLiteral("::"), -1));
}

// What a translation must carry over unchanged: argument markers (in any
// order), line breaks and the file patterns of dialog filters.
std::string invariantParts(const QString& text)
{
    // Matches %1 to %99, the localised %L1 form, %n, line breaks and patterns such as *.pdf. The
    // text "%2: %1 (*.pdf)" yields "%1 %2 *.pdf".
    static const QRegularExpression pattern(QStringLiteral(R"(%L?(\d{1,2}|n)|\n|\*\.\w+)"));
    QStringList parts;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QString part = it.next().captured();
        // A line break is spelled out so that it can be seen in a failure message.
        parts.append(part == QLatin1String("\n") ? QStringLiteral("\\n") : part);
    }
    // Sorting lets a translation reorder its markers. Repeats are kept, so losing one of two equal
    // markers still shows.
    parts.sort();
    return parts.join(QLatin1Char(' ')).toStdString();
}

// A user who picked Traditional Chinese or English must never meet a text
// left in Simplified Chinese, nor one that lost an argument marker.
TEST(TranslationCatalogues, EveryEntryIsTranslatedAndKeepsMarkersBreaksAndPatterns)
{
    const QDir root(QStringLiteral(QUILLO_TEST_SOURCE_DIR));
    const QSet<QString> classes = qobjectClassNames(root, programSources(root));
    for (const char* language : {"zh_TW", "en"}) {
        const QString path = QStringLiteral(QUILLO_TEST_SOURCE_DIR "/resources/translations/quillo_%1.ts")
                                 .arg(QString::fromLatin1(language));
        QString error;
        const QList<Entry> entries = readCatalogue(path, &error);
        // Both checks are fatal because an unreadable or empty catalogue would leave the loop
        // below with nothing to compare, and the test would pass.
        ASSERT_TRUE(error.isEmpty()) << path.toStdString() << ": " << error.toStdString();
        ASSERT_FALSE(entries.isEmpty()) << path.toStdString();
        for (const Entry& entry : entries) {
            const std::string where = language + std::string(" ") + entry.context.toStdString() + " | "
                + entry.source.toStdString();
            // The context has to be one the program looks up; an entry under any other name would
            // be translated but never found.
            EXPECT_TRUE(isProgramContext(entry.context, classes)) << where;
            EXPECT_NE(entry.type, QLatin1String("obsolete")) << where;
            EXPECT_NE(entry.type, QLatin1String("vanished")) << where;
            EXPECT_NE(entry.type, QLatin1String("unfinished")) << where;
            // Trimmed first, so a translation made of blanks counts as missing.
            EXPECT_FALSE(entry.translation.trimmed().isEmpty()) << where;
            EXPECT_EQ(invariantParts(entry.translation), invariantParts(entry.source)) << where;
        }
    }
}

// The sources that go into the programs, as the catalogue refresh scans them.
QStringList programSources(const QDir& root)
{
    // Paths are relative to the root and must begin with one of the program's folders. The
    // lookahead bars tests, bench and fuzz only directly below that folder:
    // doc-app/startup/language_manager.h is taken, doc-app/tests/startup_support_test.cpp is not.
    static const QRegularExpression included(
        QStringLiteral(R"(^(doc-[^/]+|ofd|quillotool|scanner-probe|install-prep)/(?!(tests|bench|fuzz)/).*\.(cpp|h)$)"));
    QStringList sources;
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (included.match(relative).hasMatch()) {
            sources.append(relative);
        }
    }
    // Directory iteration has no fixed order; sorting keeps failures and the lupdate input the
    // same from run to run.
    sources.sort();
    return sources;
}

// The QObject classes of the program: their own tr() files texts under the
// class name, which is a context the catalogues carry on purpose.
QSet<QString> qobjectClassNames(const QDir& root, const QStringList& sources)
{
    // Needs a base class list and Q_OBJECT as the first thing after the opening brace, so "class
    // Foo final : public QObject { Q_OBJECT" gives Foo. Excluding braces and semicolons in between
    // keeps a match from running on into another declaration.
    static const QRegularExpression declaration(
        QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:[^{;]*\{\s*Q_OBJECT\b)"));
    QSet<QString> names;
    for (const QString& relative : sources) {
        QFile file(root.filePath(relative));
        // Only headers are searched. A header that cannot be opened is passed over without an
        // error, and its classes would then show up as unknown contexts in the tests.
        if (!relative.endsWith(QLatin1String(".h")) || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = declaration.globalMatch(text); it.hasNext();) {
            names.insert(it.next().captured(1));
        }
    }
    return names;
}

// A text the catalogue tool cannot file under its module's context never
// reaches the Traditional Chinese or English user: a tr() outside a QObject
// lands under a namespace or class name, a context held in a variable or a
// text passed through a helper is skipped without a word. A QObject class
// may translate under its own name. Nor does it expand macros, so a text
// marked through one is dropped from the catalogues at the next refresh.
TEST(TranslationCatalogues, EveryProgramTextSitsUnderItsModuleContext)
{
    const QDir root(QStringLiteral(QUILLO_TEST_SOURCE_DIR));
    const QStringList sources = programSources(root);
    // Without this, a wrong root folder would give an empty list and every loop below would pass.
    ASSERT_FALSE(sources.isEmpty());

    // Finds translate( when its first argument does not start with a quote. The \s inside the
    // lookahead matters: without it the engine could give back one blank and accept a literal that
    // merely stands on the next line.
    static const QRegularExpression variableContext(QStringLiteral(R"(\btranslate\(\s*(?!["\s]))"));
    // The middle group follows lines that end in a backslash, so a macro spread over several lines
    // is searched to its end.
    static const QRegularExpression translatingMacro(
        QStringLiteral(R"(^[ \t]*#[ \t]*define\b(?:[^\n]*\\\n)*[^\n]*(?:QT_TR(?:ANSLATE)?_NOOP|\btranslate\(|\btr\())"),
        QRegularExpression::MultilineOption);
    // Matches a function that takes one C string and returns a QString, with its signature alone
    // on the line and the body starting below it.
    static const QRegularExpression trHelper(
        QStringLiteral(R"(^\s*QString\s+(\w+)\(const char\s*\*\s*\w+\)\s*$)"), QRegularExpression::MultilineOption);
    // Turns an offset into a line number counted from 1: no line break before the offset gives 1.
    const auto lineOf = [](const QString& text, qsizetype offset) { return text.left(offset).count(u'\n') + 1; };
    for (const QString& relative : sources) {
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = translatingMacro.globalMatch(text); it.hasNext();) {
            ADD_FAILURE() << relative.toStdString() << ":" << lineOf(text, it.next().capturedStart())
                          << ": texts are marked through a macro";
        }
        // A file that marks its texts with QT_TRANSLATE_NOOP may hand them to
        // a helper, but a bare literal given to that helper is never marked.
        const bool marksTexts = text.contains(QLatin1String("QT_TRANSLATE_NOOP"));
        if (!marksTexts) {
            for (auto it = variableContext.globalMatch(text); it.hasNext();) {
                ADD_FAILURE() << relative.toStdString() << ":" << lineOf(text, it.next().capturedStart())
                              << ": translation context is not a literal";
            }
        }
        for (auto it = trHelper.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // The body is taken to end at the first closing brace, which is enough for one-line
            // helpers. Only those that call translate() matter; others with the same signature are
            // left alone.
            const int end = text.indexOf(QLatin1Char('}'), match.capturedEnd());
            if (!text.mid(match.capturedEnd(), end - match.capturedEnd()).contains(QLatin1String("translate("))) {
                continue;
            }
            // In a file that marks nothing, the helper itself is the failure. In one that does,
            // the helper may stay and only its calls are examined.
            if (!marksTexts) {
                ADD_FAILURE() << relative.toStdString() << ":" << lineOf(text, match.capturedStart())
                              << ": texts reach translate() through a helper";
                continue;
            }
            // Built for the helper just found: for one named textOf it matches textOf("abc") but
            // not textOf(kText), whose text can be marked where it is defined.
            const QRegularExpression literalCall(
                QStringLiteral(R"(\b%1\(\s*")").arg(QRegularExpression::escape(match.captured(1))));
            for (auto call = literalCall.globalMatch(text); call.hasNext();) {
                ADD_FAILURE() << relative.toStdString() << ":" << lineOf(text, call.next().capturedStart())
                              << ": a literal reaches translate() through a helper unmarked";
            }
        }
    }

    // Taken from the folder of the Qt installation in use, so the test needs Qt's translation
    // tools to be installed there.
    const QString lupdate = QDir(QLibraryInfo::path(QLibraryInfo::BinariesPath)).filePath(QStringLiteral("lupdate"));
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // Passing the sources in a list file keeps the command line short however many there are. The
    // file is closed before the start so that lupdate sees all of it.
    QFile list(scratch.filePath(QStringLiteral("sources.lst")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (const QString& relative : sources) {
        list.write(root.filePath(relative).toUtf8() + '\n');
    }
    list.close();
    // A new catalogue in the scratch folder, so the scan depends on the sources alone and the
    // shipped catalogues stay untouched.
    const QString catalogue = scratch.filePath(QStringLiteral("scan.ts"));
    QProcess process;
    process.start(lupdate, {QLatin1Char('@') + list.fileName(), QStringLiteral("-locations"), QStringLiteral("none"),
                            QStringLiteral("-ts"), catalogue});
    // Also false when the program could not be started, which is why its path is printed.
    ASSERT_TRUE(process.waitForFinished(60000)) << lupdate.toStdString();
    // The streamed text is evaluated only when the check fails. Otherwise it would drain the error
    // output that the loop below still has to read.
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'))) {
        // lupdate only warns about these and still exits with 0, so its exit code alone would not
        // reveal texts it skipped or filed under the wrong name.
        EXPECT_FALSE(line.contains(QLatin1String("lacks Q_OBJECT")) || line.contains(QLatin1String("tr()")))
            << line.toStdString();
    }

    QString error;
    const QList<Entry> entries = readCatalogue(catalogue, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QSet<QString> classes = qobjectClassNames(root, sources);
    for (const Entry& entry : entries) {
        // Covers what the patterns above cannot see, such as a tr() that lupdate filed under a
        // namespace or under a class without Q_OBJECT.
        EXPECT_TRUE(isProgramContext(entry.context, classes))
            << entry.context.toStdString() << " | " << entry.source.toStdString();
    }
}

} // namespace
