#include "doc-ui/print/print_audit_bridge.h"
#include "doc-ui/print/print_job_renderer.h"
#include "doc-ui/print/print_service.h"
#include "doc-ui/print/printworkspacedialog.h"
#include "testing/generated_pdf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QImage colourPage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 220, 240));
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::darkRed);
    return image;
}

// Poppler's own reading of a PDF: page sizes in points and, per image, its
// pixel size and the resolution at which it lies on the page.
struct PdfReport {
    QList<QSizeF> pages;
    QList<QSize> images;
    QList<int> imagePpi;
};

PdfReport readPdf(const QString& path)
{
    PdfReport report;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("99"), path});
    info.waitForFinished();
    static const QRegularExpression pageLine(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"));
    for (auto it = pageLine.globalMatch(QString::fromUtf8(info.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        report.pages.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    images.waitForFinished();
    const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split(u'\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (f.size() >= 14 && f.at(2) == QLatin1String("image")) {
            report.images.append(QSize(f.at(3).toInt(), f.at(4).toInt()));
            report.imagePpi.append(f.at(12).toInt());
        }
    }
    return report;
}

// A printer whose spooler refuses the job when the painter ends, as a full
// spool disk or a stopped queue do.
class RefusingPaintEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return false; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++drawn; }
    Type type() const override { return User; }
    int drawn = 0;
};

class RefusingPrintEngine : public QPrintEngine {
public:
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { properties[key] = value; }
    QVariant property(PrintEnginePropertyKey key) const override { return properties.value(key); }
    bool newPage() override { return true; }
    bool abort() override { return true; }
    int metric(QPaintDevice::PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case QPaintDevice::PdmWidth:
            return 2480;
        case QPaintDevice::PdmHeight:
            return 3508;
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return 300;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return 1 * QPaintDevice::devicePixelRatioFScale();
        default:
            return 1;
        }
    }
    QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }
    QHash<int, QVariant> properties;
};

class RefusingPrinter : public QPrinter {
public:
    RefusingPrinter() { setEngines(&printEngine, &paintEngine); }
    RefusingPrintEngine printEngine;
    RefusingPaintEngine paintEngine;
};

class PrintTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Three A5 pages, each a full-page picture.
    QString threePageA5Pdf()
    {
        return generated_pdf::write(path(QStringLiteral("three.pdf")), QPageSize::A5, 3, 20,
                                    [](QPainter& painter, int index) {
                                        const QRect page = painter.viewport();
                                        painter.fillRect(page, QColor(60 * index, 120, 200));
                                        painter.drawText(page, Qt::AlignCenter, QString::number(index + 1));
                                    });
    }
};

TEST(PrintResolution, RenderDpiAndPixelBudget)
{
    EXPECT_EQ(choosePrintRenderDpi({}), 300);
    EXPECT_EQ(choosePrintRenderDpi({300, 1200}), 600);
    EXPECT_EQ(choosePrintRenderDpi({300, 360, 0}), 360);
    EXPECT_EQ(choosePrintRenderDpi({0, -5}), 300);
    const QSizeF a4(595.28, 841.89);
    EXPECT_EQ(fitRenderDpiToPixelBudget(a4, 300, 40'000'000), 300);
    EXPECT_EQ(fitRenderDpiToPixelBudget(a4, 300, 4'000'000), 203);
    EXPECT_EQ(fitRenderDpiToPixelBudget(QSizeF(841.89, 1190.55), 600, 40'000'000), 454);
    EXPECT_EQ(fitRenderDpiToPixelBudget(a4, 0, 40'000'000), 1);
    EXPECT_EQ(fitRenderDpiToPixelBudget(QSizeF(-1, -1), 600, 1), 600);
    EXPECT_EQ(resolvePrinterColorMode(0, {QPrinter::GrayScale}), QPrinter::GrayScale);
    EXPECT_EQ(resolvePrinterColorMode(0, {}), QPrinter::Color);
    EXPECT_EQ(resolvePrinterColorMode(1, {QPrinter::Color, QPrinter::GrayScale}), QPrinter::GrayScale);
}

TEST_F(PrintTest, PagesOfSourceFilesAreNumberedAcrossFiles)
{
    ASSERT_TRUE(colourPage(QSize(30, 20)).save(path(QStringLiteral("one.JPG"))));
    QString error;
    const QList<PrintJobPage> pages =
        buildPrintJobPagesFromFiles({path(QStringLiteral("one.JPG")), threePageA5Pdf()}, &error);
    ASSERT_EQ(pages.size(), 4) << error.toStdString();
    EXPECT_EQ(pages.at(0).kind, static_cast<int>(PrintJobPageKind::Image));
    EXPECT_EQ(pages.at(3).kind, static_cast<int>(PrintJobPageKind::Pdf));
    EXPECT_EQ(pages.at(0).sourcePageIndex, 0);
    EXPECT_EQ(pages.at(3).sourcePageIndex, 2);
    EXPECT_EQ(pages.at(3).documentPageNumber, 4);
    EXPECT_TRUE(validatePrintJobPages(pages, &error)) << error.toStdString();

    // The whole list goes when one file fails, and the message names it.
    EXPECT_TRUE(buildPrintJobPagesFromFiles({path(QStringLiteral("one.JPG")), path(QStringLiteral("gone.png"))},
                                            &error)
                    .isEmpty());
    EXPECT_EQ(error, QStringLiteral("源文件不可读取：gone.png"));
    QFile bak(path(QStringLiteral("scan.pdf.bak")));
    ASSERT_TRUE(bak.open(QIODevice::WriteOnly));
    bak.write("not an image");
    bak.close();
    EXPECT_TRUE(buildPrintJobPagesFromFiles({bak.fileName()}, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("无法打开图片源文件：scan.pdf.bak"));

    PrintJobPage beyond = pages.first();
    beyond.kind = static_cast<int>(PrintJobPageKind::Pdf);
    beyond.sourcePath = threePageA5Pdf();
    beyond.sourcePageIndex = 3;
    EXPECT_FALSE(validatePrintJobPages({beyond}, &error));
    EXPECT_EQ(error, QStringLiteral("第 1 页在源文件中不存在"));
}

TEST_F(PrintTest, PageImagesCarryTheirPhysicalSize)
{
    // A transparent PNG prints on white; its preview is held to 1600 pixels.
    QImage clear(4000, 3000, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(path(QStringLiteral("clear.png"))));
    QString error;
    const QList<PrintJobPage> pages = buildPrintJobPagesFromFiles({path(QStringLiteral("clear.png"))}, &error);
    const QImage printed = renderPrintPageImage(pages.first(), 300, &error);
    EXPECT_FALSE(printed.hasAlphaChannel());
    EXPECT_EQ(printed.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(renderPrintPreviewImage(pages, 0).size(), QSize(1600, 1200));

    // A PDF page keeps exactly its size in points at any DPI.
    const QList<PrintJobPage> pdf = buildPrintJobPagesFromFiles({threePageA5Pdf()}, &error);
    ASSERT_EQ(pdf.size(), 3) << error.toStdString();
    const QImage page = renderPrintPageImage(pdf.at(1), 200, &error);
    const QSizeF size = physicalSizeFromResolution(page);
    EXPECT_NEAR(size.width(), 419.53, 0.5);
    EXPECT_NEAR(size.height(), 595.28, 0.5);

    // A snapshot page's own message wins over the generic one.
    PrintJobPage snapshot;
    snapshot.documentPageNumber = 2;
    snapshot.renderer = [](int, int, QString* e) {
        *e = QStringLiteral("打印分辨率无效");
        return QImage();
    };
    error.clear();
    EXPECT_TRUE(renderPrintPageImage(snapshot, 300, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("打印分辨率无效"));
}

TEST_F(PrintTest, FitAndActualSizePrintToPdfAtTheRightScale)
{
    QString error;
    const QList<PrintJobPage> pages = buildPrintJobPagesFromFiles({threePageA5Pdf()}, &error);
    ASSERT_EQ(pages.size(), 3) << error.toStdString();
    struct Case {
        PrintScaleMode mode;
        int expectedPpi;
    };
    // An A5 page rendered at 150 DPI: fitted to A4 it is enlarged by
    // sqrt(2), so its pixels lie at 150 / 1.414 = 106 ppi; at actual size
    // they stay at 150.
    for (const Case c : {Case{PrintScaleMode::FitToPaper, 106}, Case{PrintScaleMode::ActualSize, 150}}) {
        const QString out = path(QStringLiteral("out-%1.pdf").arg(static_cast<int>(c.mode)));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPageSize(QPageSize(QPageSize::A4));
        PrintWorkspaceSettings settings;
        settings.scaleMode = static_cast<int>(c.mode);
        ASSERT_TRUE(printJobPages(printer, pages, settings, 150, &error)) << error.toStdString();
        const PdfReport report = readPdf(out);
        ASSERT_EQ(report.pages.size(), 3);
        for (const QSizeF& sheet : report.pages) {
            EXPECT_NEAR(sheet.width(), 595.0, 1.5);
            EXPECT_NEAR(sheet.height(), 842.0, 1.5);
        }
        ASSERT_EQ(report.images.size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            EXPECT_NEAR(report.images.at(i).width(), 874, 1);
            EXPECT_NEAR(report.images.at(i).height(), 1240, 1);
            EXPECT_NEAR(report.imagePpi.at(i), c.expectedPpi, 1) << static_cast<int>(c.mode);
        }
    }
}

TEST_F(PrintTest, PageRangeSelection)
{
    QList<PrintJobPage> five(5);
    PrintWorkspaceSettings settings;
    settings.usePageRange = true;
    settings.fromPage = 0;
    settings.toPage = 100;
    EXPECT_EQ(selectPrintPages(five, settings).size(), 5);
    settings.fromPage = 3;
    settings.toPage = 2;
    EXPECT_TRUE(selectPrintPages(five, settings).isEmpty());
    QPrinter printer;
    QString error;
    EXPECT_FALSE(printJobPages(printer, five, settings, 300, &error));
    EXPECT_EQ(error, QStringLiteral("没有选中可打印页面"));
}

// Ending the painter is when the job reaches the spooler; a refusal there is
// a failed print, reported and audited as one.
TEST_F(PrintTest, RefusedSpoolIsAFailure)
{
    PrintJobPage page;
    page.image = colourPage(QSize(200, 300));
    page.documentPageNumber = 1;
    RefusingPrinter printer;
    QString error;
    EXPECT_FALSE(printJobPages(printer, {page}, PrintWorkspaceSettings(), 300, &error));
    EXPECT_EQ(error, QStringLiteral("打印任务未能提交到打印队列"));

    // Through the service: an error, never "finished".
    QWidget host;
    auto* service = new PrintService(&host);
    service->setRunner([](const QList<PrintJobPage>& pages, const QString&, QWidget*, int, QString* e) {
        PlatformPrintOutcome outcome;
        outcome.settingsAccepted = true;
        RefusingPrinter refusing;
        if (printJobPages(refusing, pages, outcome.settings, outcome.renderDpi, e)) {
            outcome.status = static_cast<int>(PlatformPrintStatus::Submitted);
        }
        return outcome;
    });
    ASSERT_TRUE(colourPage(QSize(60, 80)).save(path(QStringLiteral("page.png"))));
    QSignalSpy finished(service, &PrintService::printFinished);
    QSignalSpy failed(service, &PrintService::printError);
    service->printFiles({path(QStringLiteral("page.png"))}, QStringLiteral("打印文档"));
    EXPECT_EQ(finished.size(), 0);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.first().first().toString(), QStringLiteral("打印任务未能提交到打印队列"));
}

TEST_F(PrintTest, AuditEventOfASubmittedRange)
{
    QList<PrintJobPage> pages;
    for (int i = 0; i < 10; ++i) {
        PrintJobPage page;
        page.image = colourPage(QSize(100, 140));
        page.documentPageNumber = i + 1;
        page.pageSizePoints = QSizeF(595.28, 841.89);
        pages.append(page);
    }
    PlatformPrintOutcome outcome;
    outcome.status = static_cast<int>(PlatformPrintStatus::Submitted);
    outcome.settingsAccepted = true;
    outcome.settings.usePageRange = true;
    outcome.settings.fromPage = 3;
    outcome.settings.toPage = 5;
    outcome.settings.copyCount = 2;
    outcome.settings.colorMode = static_cast<int>(PrintColorChoice::Grayscale);
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const PrintAuditSubmission submission = buildPrintAuditSubmission(
        pages, outcome, started, started.addSecs(3), {}, kPrintAuditMemoryBudget, path(QStringLiteral("spill")));
    EXPECT_EQ(submission.event.eventType, doc::audit::AuditEventType::PRINT);
    EXPECT_EQ(submission.event.result, doc::audit::AuditResult::SUCCESS);
    EXPECT_EQ(submission.event.pageCount, 3);
    EXPECT_EQ(submission.event.physicalPageCount, 6);
    EXPECT_EQ(submission.event.clientEventId.size(), 36);
    EXPECT_EQ(submission.event.parameters.value(QStringLiteral("documentPageNumbers")).toArray(),
              QJsonArray({3, 4, 5}));
    EXPECT_EQ(submission.event.parameters.value(QStringLiteral("colorMode")).toString(), QStringLiteral("GRAYSCALE"));
    EXPECT_TRUE(submission.event.parameters.value(QStringLiteral("startedAt")).toString().endsWith(u'Z'));
    ASSERT_EQ(submission.pageImages.size(), 3);
    EXPECT_EQ(submission.pageImages.first().image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(submission.pageImages.first().dpi, 12); // 100 pixels over 8.27 inches

    outcome.status = static_cast<int>(PlatformPrintStatus::Failed);
    const PrintAuditSubmission failed =
        buildPrintAuditSubmission(pages, outcome, started, started, {}, kPrintAuditMemoryBudget, {});
    EXPECT_EQ(failed.event.result, doc::audit::AuditResult::FAILED);
    EXPECT_EQ(failed.event.outcomeDetail, QStringLiteral("SUBMIT_FAILED"));
    EXPECT_EQ(failed.event.errorCode, QStringLiteral("PRINT_SUBMIT_FAILED"));
    EXPECT_EQ(failed.event.errorMessage, QStringLiteral("打印任务未能提交到系统队列"));
    EXPECT_TRUE(failed.pageImages.isEmpty());
}

// A long job must not hold every re-rendered page at once: beyond the
// budget pages go over as files that decode to the same pixels.
TEST_F(PrintTest, AuditHoldsPagesOnlyUpToItsBudget)
{
    QList<PrintJobPage> pages;
    for (int i = 0; i < 6; ++i) {
        PrintJobPage page;
        page.image = colourPage(QSize(300, 400));
        page.image.setPixelColor(i, i, Qt::green);
        pages.append(page);
    }
    PlatformPrintOutcome outcome;
    outcome.status = static_cast<int>(PlatformPrintStatus::Submitted);
    outcome.settingsAccepted = true;
    const qint64 pageBytes = renderPrintPageImage(pages.first(), 300, nullptr).sizeInBytes();
    const QString spill = path(QStringLiteral("spill"));
    const PrintAuditSubmission submission = buildPrintAuditSubmission(
        pages, outcome, QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), {}, pageBytes * 2, spill);
    ASSERT_EQ(submission.pageImages.size(), 6);
    qint64 held = 0;
    for (qsizetype i = 0; i < 6; ++i) {
        const doc::audit::AuditPageImage& entry = submission.pageImages.at(i);
        held += entry.image.sizeInBytes();
        const QImage expected = renderPrintPageImage(pages.at(i), 300, nullptr);
        if (entry.image.isNull()) {
            EXPECT_TRUE(entry.assetPath.startsWith(spill));
            EXPECT_EQ(entry.pixelSize, expected.size());
            EXPECT_EQ(QImageReader(entry.assetPath).read().convertToFormat(expected.format()), expected);
        } else {
            EXPECT_EQ(entry.image, expected);
        }
    }
    EXPECT_LE(held, pageBytes * 2);
    EXPECT_EQ(QDir(spill).entryList(QDir::Files).size(), 4);
}

mode_t modeOf(const QString& path)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & 07777 : 0;
}

// Sets a file's (or a link's own) modification time that many hours back.
void ageBy(const QString& path, int hours)
{
    const timespec when{QDateTime::currentDateTimeUtc().addSecs(-hours * 3600).toSecsSinceEpoch(), 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0) << path.toStdString();
}

// Printed pages are the user's documents: they wait in a folder of the
// user's own that nobody else can enter, and the sweep of old folders removes
// a planted link without emptying what it points at.
TEST_F(PrintTest, AuditSpillIsPrivateAndItsSweepNeverFollowsLinks)
{
    const QString root = printAuditSpillRoot();
    EXPECT_TRUE(root.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))) << root.toStdString();
    QDir(root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);

    // Someone else's documents behind a link, an old folder of ours, a recent one.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere/inner"))));
    QFile kept(path(QStringLiteral("elsewhere/inner/keep.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("theirs");
    kept.close();
    const QString link = QDir(root).filePath(QStringLiteral("planted"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), link));
    ageBy(link, 25);
    ageBy(path(QStringLiteral("elsewhere")), 25);
    const QString old = QDir(root).filePath(QStringLiteral("old-event"));
    ASSERT_TRUE(QDir().mkpath(old));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere/inner")), QDir(old).filePath(QStringLiteral("inner"))));
    ageBy(old, 25);
    const QString recent = QDir(root).filePath(QStringLiteral("recent-event"));
    ASSERT_TRUE(QDir().mkpath(recent));
    ageBy(recent, 23);

    QString error;
    const QString folder = createPrintAuditSpillFolder(&error);
    ASSERT_FALSE(folder.isEmpty()) << error.toStdString();
    EXPECT_FALSE(QFileInfo(link).exists() || QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("elsewhere/inner/keep.txt"))));
    EXPECT_EQ(modeOf(root), mode_t(0700));
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(root).absoluteFilePath());
    EXPECT_EQ(modeOf(folder), mode_t(0700));

    // Pages beyond the budget are the owner's alone.
    QList<PrintJobPage> pages;
    for (int i = 0; i < 2; ++i) {
        PrintJobPage page;
        page.image = colourPage(QSize(120, 160));
        pages.append(page);
    }
    PlatformPrintOutcome outcome;
    outcome.status = static_cast<int>(PlatformPrintStatus::Submitted);
    outcome.settingsAccepted = true;
    const PrintAuditSubmission submission = buildPrintAuditSubmission(
        pages, outcome, QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), {}, 0, folder);
    ASSERT_EQ(submission.pageImages.size(), 2);
    for (const doc::audit::AuditPageImage& page : submission.pageImages) {
        ASSERT_FALSE(page.assetPath.isEmpty());
        EXPECT_EQ(modeOf(page.assetPath), mode_t(0600)) << page.assetPath.toStdString();
    }

    // A root that is itself a link is refused, and its target left alone.
    QDir(root).removeRecursively();
    ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), root));
    EXPECT_TRUE(createPrintAuditSpillFolder(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(path(QStringLiteral("elsewhere"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("inner")});
    QFile::remove(root);
}

TEST_F(PrintTest, DialogStartsAtTheInitialPageAndKeepsEightPreviews)
{
    QWidget window;
    window.resize(1200, 800);
    QList<int> asked;
    PrintWorkspaceDialog dialog(
        &window, 12,
        [&asked](int index) {
            asked.append(index);
            return colourPage(QSize(100, 140));
        },
        QStringLiteral("打印文档"), 4);
    auto* indicator = dialog.findChild<QLabel*>(QStringLiteral("PrintPageIndicator"));
    EXPECT_EQ(indicator->text(), QStringLiteral("5 / 12"));
    EXPECT_TRUE(dialog.selectedSettings().usePageRange);
    EXPECT_EQ(dialog.selectedSettings().fromPage, 5);
    EXPECT_EQ(dialog.selectedSettings().toPage, 5);
    auto* from = dialog.findChild<QSpinBox*>(QStringLiteral("PrintRangeFromSpin"));
    from->setValue(9);
    EXPECT_EQ(dialog.selectedSettings().toPage, 9);

    auto* first = dialog.findChild<QPushButton*>(QStringLiteral("PrintFirstPageButton"));
    auto* next = dialog.findChild<QPushButton*>(QStringLiteral("PrintNextPageButton"));
    first->click();
    for (int i = 0; i < 9; ++i) {
        next->click();
    }
    asked.clear();
    first->click(); // page 1 has left the cache of 8
    EXPECT_EQ(asked, QList<int>({0}));
    auto* last = dialog.findChild<QPushButton*>(QStringLiteral("PrintLastPageButton"));
    last->click();
    EXPECT_FALSE(next->isEnabled());

}

// Return prints when a printer can take the job and does nothing without
// one; Escape cancels either way. The plain run has no scheduler, so no
// printer; doc-ui/tests/print_rejecting_queue.sh runs this again beside its
// private cupsd, whose printer it names in QUILLO_DEMO_PRINTER.
TEST_F(PrintTest, ReturnPrintsAndEscapeCancelsWithAndWithoutAPrinter)
{
    const bool printer = !qEnvironmentVariableIsEmpty("QUILLO_DEMO_PRINTER");
    if (!printer) {
        cupsSetServer(QFile::encodeName(path(QStringLiteral("no-scheduler.sock"))).constData());
    }
    QWidget window;
    window.resize(1200, 800);
    const auto open = [&window] {
        return std::make_unique<PrintWorkspaceDialog>(
            &window, 3, [](int) { return colourPage(QSize(100, 140)); }, QStringLiteral("打印文档"), 0);
    };
    const auto press = [](PrintWorkspaceDialog& dialog, QList<Qt::Key> keys) {
        QTimer::singleShot(0, &dialog, [&dialog, keys] {
            for (const Qt::Key key : keys) {
                QTest::keyClick(&dialog, key);
            }
        });
        return dialog.exec();
    };
    {
        const auto dialog = open();
        auto* print = dialog->findChild<QPushButton*>(QStringLiteral("PrintStartButton"));
        EXPECT_EQ(print->isEnabled(), printer);
        // Without a printer Return is ignored and the Escape after it ends the dialog.
        EXPECT_EQ(press(*dialog, {Qt::Key_Return, Qt::Key_Escape}), printer);
    }
    {
        const auto dialog = open();
        EXPECT_EQ(press(*dialog, {Qt::Key_Enter, Qt::Key_Escape}), printer);
    }
    {
        const auto dialog = open();
        EXPECT_FALSE(press(*dialog, {Qt::Key_Escape, Qt::Key_Return}));
    }
    if (!printer) {
        cupsSetServer(nullptr);
    }
}

} // namespace
