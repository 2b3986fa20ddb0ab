/*
 * Drives the recognition gateway through its factory and checks what a caller sees: result fields,
 * availability reasons, log lines and user-facing messages. The models root passed to the factory
 * steers each case: a blank or absent path, an empty folder, a temporary folder of tiny stub
 * models, or the installed models. Two painted pages serve most tests, one with two dark bars that
 * should read as two lines and one left blank for the nothing-found paths. The barcode half needs
 * no models, so it is tested on gateways whose text half cannot work. The log test keeps its state
 * in file-level globals and must restore the message handler it replaces.
 */
#include "doc-recognition/recognition/recognition_gateway.h"

#include "doc-recognition/tests/barcode_test_support.h"
#include "testing/failing_cv_allocations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QProcess>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace doc::recognition {
namespace {

// Expected when this gateway cannot read text at all. It has to match the gateway's wording
// character for character, because the catalogue test also searches for it as a source string.
const QString kUnavailable = QStringLiteral("文字识别暂不可用，请重启软件后重试；若问题持续，请联系技术支持。");
// Expected when one reading fails but the next may still succeed, as opposed to kUnavailable.
const QString kFailed = QStringLiteral("文字识别失败，请重试；若问题持续，请联系技术支持。");

QString installedModelsRoot()
{
    return QStringLiteral(QUILLO_TEST_MODELS_DIR);
}

QString stubModel(const char* name)
{
    return QStringLiteral(QUILLO_TEST_SOURCE_DIR) + QStringLiteral("/doc-convert-core/tests/data/") +
           QString::fromLatin1(name);
}

// A models root with the tiny dark-bar OCR models and a dictionary of our choosing.
class StubModelsRoot {
public:
    // Takes one dictionary entry per line. Two entries fit the stub recognition model; the error
    // test passes three to make recognition fail.
    explicit StubModelsRoot(const QByteArray& dictionary)
    {
        const QString base = m_dir.filePath(QStringLiteral("ONNX/ocr/ppocrv6_small"));
        // QFile::copy does not create missing folders, so both have to exist before the models are
        // copied in.
        QDir().mkpath(base + QStringLiteral("/text_detection"));
        QDir().mkpath(base + QStringLiteral("/text_recognition"));
        QFile::copy(stubModel("det_dark_prob.onnx"), base + QStringLiteral("/text_detection/inference.onnx"));
        QFile::copy(stubModel("rec_dark.onnx"), base + QStringLiteral("/text_recognition/inference.onnx"));
        // This local file closes, and so flushes, when the constructor returns, before a gateway
        // can read the dictionary.
        QFile file(base + QStringLiteral("/dict.txt"));
        file.open(QIODevice::WriteOnly);
        file.write(dictionary);
    }
    QString path() const { return m_dir.path(); }

private:
    // Deletes the folder together with this object, so declare the root before the gateway and
    // keep it alive while the gateway may read from it.
    QTemporaryDir m_dir;
};

// The bars are 300x30 at (50, 50) and 200x30 at (50, 200). The 120 white pixels between them keep
// them apart as two text lines, a count several tests depend on.
QImage barsImage()
{
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(50, 50, 300, 30), Qt::black);
    painter.fillRect(QRect(50, 200, 200, 30), Qt::black);
    return image;
}

QImage blankImage()
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(RecognitionGatewayTest, WithoutModelsRootTextIsUnavailableAndBarcodesStillWork)
{
    // Two spaces instead of an empty string: a root made of whitespace has to count as no root.
    const std::shared_ptr<RecognitionGateway> gateway = createProductionRecognitionGateway(QStringLiteral("  "));
    // Seeded with text so that the check below fails if the gateway leaves the out string
    // untouched.
    QString reason = QStringLiteral("stale");
    EXPECT_FALSE(gateway->textRecognitionAvailable(&reason));
    EXPECT_EQ(reason, kUnavailable);
    // The reason is optional, so a null pointer must be accepted.
    EXPECT_FALSE(gateway->textRecognitionAvailable(nullptr));

    const TextRecognitionResult text = gateway->recognizeText(barsImage());
    EXPECT_EQ(text.errorMessage, kUnavailable);
    EXPECT_TRUE(text.lines.isEmpty());
    EXPECT_TRUE(text.engine.isEmpty());
    // Releasing when no text engine could be loaded must do no harm; the barcode checks that
    // follow use the same gateway.
    gateway->releaseResources();

    reason = QStringLiteral("stale");
    EXPECT_TRUE(gateway->barcodeRecognitionAvailable(&reason));
    // isNull is stricter than isEmpty: success has to reset the reason to a null string, and a
    // leftover or merely empty one fails.
    EXPECT_TRUE(reason.isNull());
    const QImage qr = barcode_testing::onCanvas(
        barcode_testing::symbolImage(ZXing::BarcodeFormat::QRCode, "gateway", 200, 200), 400, 400, 100, 100);
    const BarcodeRecognitionResult barcodes = gateway->recognizeBarcodes(qr);
    EXPECT_TRUE(barcodes.errorMessage.isEmpty());
    ASSERT_EQ(barcodes.barcodes.size(), 1);
    EXPECT_EQ(barcodes.barcodes.first().text, QStringLiteral("gateway"));
    EXPECT_EQ(barcodes.barcodes.first().format, QStringLiteral("QR Code"));
    // The symbol is drawn from 100 to 300 on both axes, and the allowed area runs from 95 to 305,
    // which leaves 5 pixels of slack on each side.
    EXPECT_TRUE(QRectF(95, 95, 210, 210).contains(barcodes.barcodes.first().boundingBox));
}

TEST(RecognitionGatewayTest, NullImagesAndEmptyResults)
{
    const std::shared_ptr<RecognitionGateway> gateway = createProductionRecognitionGateway(QStringLiteral("/nowhere"));
    // The message speaks of the image although this gateway has no usable models either, so the
    // null check has to come before any attempt to load them.
    EXPECT_EQ(gateway->recognizeText(QImage()).errorMessage, QStringLiteral("OCR 输入图像为空"));
    EXPECT_EQ(gateway->recognizeBarcodes(QImage()).errorMessage, QStringLiteral("条码识别输入图像为空"));

    // Finding no barcode is a normal result: an empty list with an empty error message.
    const BarcodeRecognitionResult none = gateway->recognizeBarcodes(blankImage());
    EXPECT_TRUE(none.barcodes.isEmpty());
    EXPECT_TRUE(none.errorMessage.isEmpty());
}

TEST(RecognitionGatewayTest, MissingModelFilesFailForGood)
{
    QTemporaryDir emptyRoot;
    const std::shared_ptr<RecognitionGateway> gateway = createProductionRecognitionGateway(emptyRoot.path());
    QString reason = QStringLiteral("stale");
    // An empty folder still counts as available because a root was given. The missing files show
    // up at the first recognition, which then answers kUnavailable instead of kFailed.
    EXPECT_TRUE(gateway->textRecognitionAvailable(&reason));
    EXPECT_TRUE(reason.isNull());
    EXPECT_EQ(gateway->recognizeText(barsImage()).errorMessage, kUnavailable);

    // Installing the models now does not help this gateway, even after a release.
    const StubModelsRoot models("甲\n乙\n");
    gateway->releaseResources();
    EXPECT_EQ(gateway->recognizeText(barsImage()).errorMessage, kUnavailable);
}

TEST(RecognitionGatewayTest, RecognitionErrorsAreNotSticky)
{
    // One dictionary entry too many: every page with text fails, a blank page succeeds.
    const StubModelsRoot models("甲\n乙\n丙\n");
    const std::shared_ptr<RecognitionGateway> gateway = createProductionRecognitionGateway(models.path());
    // A second attempt on the same gateway shows that the first failure was not remembered: the
    // answer must again be kFailed, not kUnavailable.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const TextRecognitionResult failed = gateway->recognizeText(barsImage());
        EXPECT_EQ(failed.errorMessage, kFailed);
        EXPECT_TRUE(failed.lines.isEmpty());
        EXPECT_TRUE(failed.engine.isEmpty());
    }
    // A blank page yields no text boxes, so the oversized dictionary does not matter and the
    // gateway that just failed now succeeds.
    const TextRecognitionResult blank = gateway->recognizeText(blankImage());
    EXPECT_TRUE(blank.errorMessage.isEmpty());
    // The engine is named even when no line was found. With the empty engine of the failed results
    // above, this tells a read page from a failed one.
    EXPECT_EQ(blank.engine, QStringLiteral("paddleocr"));
    EXPECT_TRUE(blank.lines.isEmpty());
}

TEST(RecognitionGatewayTest, LinesTextAndReleaseReload)
{
    // Dark bars read as the first entry, a single space.
    const StubModelsRoot models(" \n乙\n");
    const std::shared_ptr<RecognitionGateway> gateway = createProductionRecognitionGateway(models.path());
    TextRecognitionResult result = gateway->recognizeText(barsImage());
    ASSERT_TRUE(result.errorMessage.isEmpty()) << result.errorMessage.toStdString();
    // One line per bar. This has to be an ASSERT, since first() below needs a non-empty list.
    ASSERT_EQ(result.lines.size(), 2);
    EXPECT_EQ(result.lines.first().text, QStringLiteral(" "));
    EXPECT_TRUE(result.text.isEmpty()) << "lines of spaces are kept but add no text";
    EXPECT_EQ(result.engine, QStringLiteral("paddleocr"));
    const RecognizedTextLine& line = result.lines.first();
    EXPECT_EQ(line.polygon.size(), 4);
    EXPECT_GT(line.confidence, 0.9);
    // The first line must enclose the whole upper bar, which checks both the top-to-bottom order
    // and that boxes are in image pixels.
    EXPECT_TRUE(line.boundingBox.contains(QRectF(50, 50, 300, 30)));

    // After a release the same gateway must read the page again without being created anew.
    gateway->releaseResources();
    result = gateway->recognizeText(barsImage());
    EXPECT_TRUE(result.errorMessage.isEmpty());
    EXPECT_EQ(result.lines.size(), 2);
}

// Pages are read side by side; a release meanwhile leaves the readings whole.
TEST(RecognitionGatewayTest, ConcurrentRecognitionAndReleaseAreSafe)
{
    const StubModelsRoot models("甲\n乙\n");
    const std::shared_ptr<RecognitionGateway> gateway = createProductionRecognitionGateway(models.path());
    // The workers just count mismatches; the single assertion runs on the main thread once all of
    // them have finished.
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        // The lambda captures locals by reference, so the threads must be joined before the test
        // returns. Three workers with four readings each give 12 results, and each must be exactly
        // two lines of the first dictionary entry, one per bar.
        workers.emplace_back([&] {
            for (int i = 0; i < 4; ++i) {
                const TextRecognitionResult result = gateway->recognizeText(barsImage());
                if (!result.errorMessage.isEmpty() || result.text != QStringLiteral("甲\n甲")) {
                    ++failures;
                }
            }
        });
    }
    // A fourth thread releases six times, with short pauses that spread the releases over the
    // running readings. The barcode call mixes the other recogniser into the same contention.
    workers.emplace_back([&] {
        for (int i = 0; i < 6; ++i) {
            gateway->releaseResources();
            gateway->recognizeBarcodes(blankImage());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

// Global because a Qt message handler is a plain function pointer and cannot capture a test's
// locals.
QStringList g_loggedLines;
QtMessageHandler g_previousHandler = nullptr;

// Records the message and passes it on to the handler that was there before, so the test's log
// output still appears.
void collectLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_loggedLines << message;
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    }
}

// A library error escaping the barcode reader is logged with its text read
// as UTF-8, the encoding OpenCV and the other libraries write.
TEST(RecognitionGatewayTest, LibraryErrorsAreLoggedAsUtf8)
{
    const std::shared_ptr<RecognitionGateway> gateway = createProductionRecognitionGateway(QStringLiteral("/nowhere"));
    g_loggedLines.clear();
    g_previousHandler = qInstallMessageHandler(collectLine);
    // Declared outside the block so that the result can be checked after the injected failure has
    // ended.
    BarcodeRecognitionResult result;
    {
        // Nothing is found on a blank page, so the equalised retry allocates.
        const quillo::testing::FailingCvAllocations failing(quillo::testing::FailingCvAllocations::Failure::OpenCvError);
        // The block limits the failing allocations to this one call, so the checks and their own
        // logging run normally.
        result = gateway->recognizeBarcodes(blankImage());
    }
    // Restored before the assertions: a failing ASSERT returns from the test and would otherwise
    // leave collectLine installed for later tests.
    qInstallMessageHandler(g_previousHandler);
    EXPECT_EQ(result.errorMessage, QStringLiteral("条码识别失败，请重试；若问题持续，请联系技术支持。"));
    EXPECT_TRUE(result.barcodes.isEmpty());
    // Other code may log during the call, so the lines are narrowed to the gateway's own prefix,
    // and exactly one must remain.
    const QStringList raised = g_loggedLines.filter(QStringLiteral("[RecognitionGateway] barcode recognition raised error="));
    ASSERT_EQ(raised.size(), 1) << g_loggedLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(raised.first().contains(QString::fromUtf8(quillo::testing::kInjectedFailureText)))
        << raised.first().toStdString();
}

// Runs Qt's lupdate on the gateway's source and searches the resulting catalogue, so a message the
// tool cannot extract as a literal, or one reworded on one side alone, is caught.
TEST(RecognitionGatewayTest, MessagesReachTheTranslationCatalogue)
{
    const QString lupdate = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lupdate");
    // The tool is not part of each Qt installation, so its absence skips the test instead of
    // failing it.
    if (!QFileInfo(lupdate).isExecutable()) {
        GTEST_SKIP() << "lupdate is not installed";
    }
    QTemporaryDir folder;
    const QString catalogue = folder.filePath(QStringLiteral("gateway.ts"));
    QProcess scan;
    scan.start(lupdate, {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                         QStringLiteral(QUILLO_TEST_SOURCE_DIR) +
                             QStringLiteral("/doc-recognition/recognition/recognition_gateway.cpp"),
                         QStringLiteral("-ts"), catalogue});
    // False after 60 seconds, and also when the process could not be started.
    ASSERT_TRUE(scan.waitForFinished(60000));
    ASSERT_EQ(scan.exitCode(), 0) << scan.readAllStandardError().toStdString();
    QFile file(catalogue);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());

    EXPECT_TRUE(text.contains(QStringLiteral("<name>Quillo::doc-recognition/recognition/recognition_gateway</name>")));
    const QString messages[] = {kUnavailable, kFailed, QStringLiteral("条码识别失败，请重试；若问题持续，请联系技术支持。"),
                                QStringLiteral("OCR 输入图像为空"), QStringLiteral("条码识别输入图像为空")};
    for (const QString& message : messages) {
        // The raw file is searched without parsing its XML. That works because none of these
        // messages contains a character XML would escape, such as an ampersand or an angle
        // bracket.
        EXPECT_TRUE(text.contains(QStringLiteral("<source>") + message + QStringLiteral("</source>")))
            << message.toStdString();
    }
}

// Character error rate: edit distance over the expected length, by code point.
double characterErrorRate(const QString& recognised, const QString& expected)
{
    // UTF-32 makes a character outside the basic plane count as one unit instead of a surrogate
    // pair.
    const std::u32string a = recognised.toStdU32String();
    const std::u32string b = expected.toStdU32String();
    // Two rows of the edit-distance table are enough. previous[j] holds the cost of turning the
    // characters of a handled so far into the first j characters of b.
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of dropping a character of a, inserting one of b, or pairing the two,
            // which is free when they are equal. "abc" against "abd" costs 1, a rate of 1/3.
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        }
        // The finished row becomes previous, which is why the result is read from there after the
        // loop.
        std::swap(previous, current);
    }
    // The floor of 1 avoids dividing by zero for an empty expected text. The rate can exceed 1:
    // "ab" against an empty string gives 2.
    return static_cast<double>(previous[b.size()]) / static_cast<double>(std::max<std::size_t>(1, b.size()));
}

// Strips line breaks as well as spaces, so texts can be compared whatever their spacing and line
// splits.
QString withoutSpaces(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

TEST(RecognitionGatewayTest, ReadsARenderedInvoicePage)
{
    // The font comes from a file of the test setup, so the rendered page does not depend on the
    // fonts the system has.
    const int fontId = QFontDatabase::addApplicationFont(QStringLiteral(QUILLO_TEST_FONTS_DIR) +
                                                         QStringLiteral("/NotoSansSC-Regular.ttf"));
    ASSERT_GE(fontId, 0);
    const QString family = QFontDatabase::applicationFontFamilies(fontId).first();

    // Text at 300 dpi: 11 pt is about 46 pixels.
    struct Line {
        QString text;
        int x;
        int y;
    };
    // Seven pieces make six lines: the invoice label and its number share y = 280 but are drawn
    // 1380 pixels apart and must be joined again by the reader.
    const std::vector<Line> lines = {
        {QStringLiteral("增值税电子普通发票"), 620, 120},
        {QStringLiteral("发票号码："), 120, 280},
        {QStringLiteral("12345678"), 1500, 280},
        {QStringLiteral("开票日期：2024年03月15日"), 120, 400},
        {QStringLiteral("购买方名称：北京远景科技有限公司"), 120, 520},
        {QStringLiteral("Total amount due 1280.00 CNY"), 120, 640},
        {QStringLiteral("Thank you for your business"), 120, 760},
    };
    QImage page(2000, 900, QImage::Format_RGB888);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(family);
        font.setPixelSize(46);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // A slightly skewed sheet, as from a scanner feed.
        painter.translate(1000, 450);
        // The translations around this turn the page about its centre, (1000, 450), instead of its
        // corner. Over the 1380 pixels between label and number, 1.2 degrees shifts the height by
        // about 29 pixels, more than half the text size.
        painter.rotate(1.2);
        painter.translate(-1000, -450);
        for (const Line& line : lines) {
            painter.drawText(line.x, line.y, line.text);
        }
    }

    const std::shared_ptr<RecognitionGateway> gateway = createProductionRecognitionGateway(installedModelsRoot());
    const TextRecognitionResult result = gateway->recognizeText(page);
    ASSERT_TRUE(result.errorMessage.isEmpty()) << result.errorMessage.toStdString();
    EXPECT_EQ(result.engine, QStringLiteral("paddleocr"));

    const QStringList expectedLines = {
        QStringLiteral("增值税电子普通发票"),
        QStringLiteral("发票号码：12345678"),
        QStringLiteral("开票日期：2024年03月15日"),
        QStringLiteral("购买方名称：北京远景科技有限公司"),
        QStringLiteral("Total amount due 1280.00 CNY"),
        QStringLiteral("Thank you for your business"),
    };
    const QStringList recognisedLines = result.text.split(QLatin1Char('\n'));
    EXPECT_EQ(recognisedLines.size(), expectedLines.size()) << result.text.toStdString();

    // Without spaces the expected text has 101 characters, so three wrong ones pass (3/101 is
    // about 0.0297) and four fail.
    const double cer = characterErrorRate(withoutSpaces(result.text), withoutSpaces(expectedLines.join(QString())));
    EXPECT_LT(cer, 0.03) << result.text.toStdString();

    // Label and value on one line, and the lines in reading order.
    EXPECT_TRUE(recognisedLines.contains(QStringLiteral("发票号码：12345678"))) << result.text.toStdString();
    // Starts at -1 so that the first expected line may match index 0, while a line that is not
    // found, also -1, fails the comparison.
    int previousIndex = -1;
    for (const QString& expected : expectedLines) {
        int found = -1;
        for (int i = 0; i < recognisedLines.size(); ++i) {
            // Tolerates a few misread characters when matching lines: one wrong of nine is 0.11
            // and passes, two are 0.22 and do not.
            if (characterErrorRate(withoutSpaces(recognisedLines[i]), withoutSpaces(expected)) < 0.2) {
                found = i;
                break;
            }
        }
        EXPECT_GT(found, previousIndex) << expected.toStdString();
        previousIndex = found;
    }
    for (const RecognizedTextLine& line : result.lines) {
        // Boxes are expected in the pixels of the skewed page as passed in, with one pixel of
        // slack on each edge.
        EXPECT_TRUE(QRectF(page.rect()).adjusted(-1, -1, 1, 1).contains(line.boundingBox));
    }
}

} // namespace
} // namespace doc::recognition
