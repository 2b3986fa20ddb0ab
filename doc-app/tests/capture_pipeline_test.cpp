/*
 * Drives capture processing from single steps up to whole jobs, using drawn images whose correct
 * result can be computed by hand. Most job tests start from a request with few steps enabled,
 * switch on what they examine, and read status, message, pages and the retained source image from
 * the result. Book tests supply page outlines either by hand or through a segmenter fed with
 * masks. One test shares the process-wide flattening gate between threads, so it has to return the
 * permit before other flattening jobs can proceed.
 */
#include "doc-app/capture/capture_book_geometry.h"
#include "doc-app/capture/capture_pipeline.h"
#include "doc-imaging/tests/book_scenes.h"
#include "doc-imaging/tests/mask_file_segmenter.h"
#include "doc-imaging/tests/synthetic_scenes.h"
#include "doc-recognition/barcode/zxing_wrapper.h"
#include "doc-recognition/tests/barcode_test_support.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

namespace {

using doc::imaging::testing::axisRect;
using doc::imaging::testing::makeCardPhoto;
using doc::imaging::testing::rotatedRect;
using doc::imaging::testing::SceneOptions;

// A job whose every optional step is off, so a test sees only what it turns on.
CaptureJobRequest plainRequest(CaptureMode mode, const QImage& image)
{
    CaptureJobRequest request;
    request.mode = static_cast<int>(mode);
    request.image = image;
    // autoCrop is not touched here and keeps its default: the card tests rely on the card being
    // cut out, and the whole-frame test switches cropping off itself.
    request.postProcess.autoOrient = false;
    request.postProcess.detectBlank = false;
    request.postProcess.qualityCheck = false;
    // Replaces the default of 10000. Jobs built with zero are expected to finish normally, so zero
    // does not mean an immediate timeout.
    request.timeoutMs = 0;
    request.book.fingerRemoval = 0;
    return request;
}

// Runs the job on the calling thread with a fresh task state, so a cancellation in one test cannot
// reach another. Without a segmenter argument the job sees no page model, which the book tests use
// on purpose.
CaptureJobResult run(const CaptureJobRequest& request,
                     std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter = nullptr)
{
    return processCaptureJob(7, request, std::make_shared<CaptureTaskState>(), segmenter);
}

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(CapturePostProcessor, StepsRunInOrderAndABlankPageStopsThem)
{
    CapturePostProcessOptions options;
    options.removeBorder = true;
    options.dpi = 300;
    const CapturePostProcessor processor;
    EXPECT_TRUE(processor.postProcessCapturedPage(QImage(), options).image.isNull());

    const CapturePostProcessResult blank = processor.postProcessCapturedPage(solid(600, 800, Qt::white), options);
    EXPECT_TRUE(blank.blankPage);
    EXPECT_EQ(blank.warnings, QStringList{QStringLiteral("疑似空白页")});
    // Border removal is switched on, so a time of zero here shows that the blank result ended
    // processing before that step, not that the step was disabled.
    EXPECT_EQ(blank.borderMs, 0);
    EXPECT_EQ(blank.qualityMs, 0);

    // With blank detection off, a uniform page gets through to the quality checks. Black is
    // reported as dark and then blurry, in that order; mid grey has no detail either but is bright
    // enough, so it is just blurry.
    options.detectBlank = false;
    options.removeBorder = false;
    const CapturePostProcessResult black = processor.postProcessCapturedPage(solid(600, 800, Qt::black), options);
    EXPECT_EQ(black.warnings, (QStringList{QStringLiteral("画面偏暗"), QStringLiteral("清晰度偏低")}));
    EXPECT_EQ(processor.postProcessCapturedPage(solid(600, 800, QColor(128, 128, 128)), options).warnings,
              QStringList{QStringLiteral("清晰度偏低")});
    // A thumbnail two pixels high is never judged blurry.
    EXPECT_FALSE(isImageBlurry(solid(1000, 20, Qt::gray)));
    // Pins the brightness limit from both sides: a uniform 55 passes and 54 is dark.
    EXPECT_FALSE(isImageTooDark(solid(48, 48, QColor(55, 55, 55))));
    EXPECT_TRUE(isImageTooDark(solid(48, 48, QColor(54, 54, 54))));
}

TEST(CaptureSteps, CustomOptionsTurnCropAndPlaceThePage)
{
    QImage page = solid(100, 60, Qt::white);
    page.setPixel(0, 0, qRgb(255, 0, 0));
    CaptureJobRequest request = plainRequest(CaptureMode::Original, page);
    request.custom.rotationEnabled = true;
    // Rotation is enabled but the angle is still at its default. Equal cache keys mean the same
    // image data came back, which is stricter than equal pixels.
    EXPECT_EQ(applyCaptureCustomOptions(page, request).cacheKey(), page.cacheKey());
    // Regression: angles beyond -180..180 were clamped, so a stored 270 turned
    // the page upside down. Where the red top-left corner lands, per angle:
    struct Turn {
        int degrees;
        QSize size;
        QPoint red;
    };
    // Positive angles turn clockwise: at 90 the 100 x 60 page becomes 60 x 100 and its top-left
    // pixel lands at (59, 0). Angles wrap by whole turns, so 450 and -270 both match 90, and 540
    // matches 180.
    const Turn turns[] = {
        {90, QSize(60, 100), QPoint(59, 0)},  {270, QSize(60, 100), QPoint(0, 99)},
        {-90, QSize(60, 100), QPoint(0, 99)}, {450, QSize(60, 100), QPoint(59, 0)},
        {-270, QSize(60, 100), QPoint(59, 0)}, {180, QSize(100, 60), QPoint(99, 59)},
        {-180, QSize(100, 60), QPoint(99, 59)}, {540, QSize(100, 60), QPoint(99, 59)},
    };
    for (const Turn& t : turns) {
        request.custom.rotationDegrees = t.degrees;
        const QImage turned = applyCaptureCustomOptions(page, request);
        EXPECT_EQ(turned.size(), t.size) << t.degrees;
        EXPECT_EQ(qRed(turned.pixel(t.red)), 255) << t.degrees;
    }
    // A whole turn is no turn: the page is not even resampled.
    request.custom.rotationDegrees = 360;
    EXPECT_EQ(applyCaptureCustomOptions(page, request).cacheKey(), page.cacheKey());
    // Rotation goes off before cropping is tested, so the sizes below come from the crop alone.
    request.custom.rotationEnabled = false;

    request.custom.professionalCrop = true;
    request.custom.cropTop = 50;
    // Crop values are percentages of the side and stop at 30: asking for 50 removes 30 of 100 rows
    // and leaves 70.
    EXPECT_EQ(applyCaptureCustomOptions(solid(100, 100, Qt::white), request).size(), QSize(100, 70));
    request.custom.cropTop = request.custom.cropBottom = request.custom.cropLeft = request.custom.cropRight = 30;
    // On a side of 20, 30 percent is 6 pixels from both ends, which leaves 8. At 19 the remainder
    // would be too small, so the page comes back uncropped.
    EXPECT_EQ(applyCaptureCustomOptions(solid(20, 20, Qt::white), request).size(), QSize(8, 8));
    EXPECT_EQ(applyCaptureCustomOptions(solid(19, 19, Qt::white), request).size(), QSize(19, 19));
    // In this mode the crop paints the margins in the canvas colour and keeps the size. The margin
    // is 30 pixels wide, so x = 5 is green and the centre keeps the page's black.
    request.custom.cropAsWhitespace = true;
    request.custom.canvasColor = QColor(Qt::green);
    const QImage whitened = applyCaptureCustomOptions(solid(100, 100, Qt::black), request);
    EXPECT_EQ(whitened.size(), QSize(100, 100));
    EXPECT_EQ(whitened.pixel(5, 50), QColor(Qt::green).rgb());
    EXPECT_EQ(whitened.pixel(50, 50), qRgb(0, 0, 0));
    request.custom.professionalCrop = false;

    request.custom.unifySize = true;
    // A target of zero falls back to the request's 300 dpi. A4 is 210 x 297 mm, so 210 / 25.4 *
    // 300 gives 2480 and 297 / 25.4 * 300 gives 3508; a landscape page gets the two swapped.
    request.custom.targetDpi = 0;
    request.dpi = 300;
    EXPECT_EQ(applyCaptureCustomOptions(solid(100, 160, Qt::black), request).size(), QSize(2480, 3508));
    EXPECT_EQ(applyCaptureCustomOptions(solid(160, 100, Qt::black), request).size(), QSize(3508, 2480));
    // Duplex pages are left out of size unification and keep their own dimensions.
    request.mode = static_cast<int>(CaptureMode::Duplex);
    EXPECT_EQ(applyCaptureCustomOptions(solid(160, 100, Qt::black), request).size(), QSize(160, 100));
}

TEST(CaptureSteps, EdgesAreTrimmedOrExtendedWithWhite)
{
    const QImage page = solid(100, 100, Qt::black);
    struct Case {
        int w;
        int h;
        QSize size;
    };
    // Positive amounts trim and negative ones extend, with width and height handled separately.
    // Trimming 100 from a width of 100 would leave nothing, so that request leaves the page as it
    // was.
    for (const Case& c : {Case{10, 0, {90, 100}}, Case{-10, 0, {110, 100}}, Case{-10, 6, {110, 94}},
                          Case{100, 0, {100, 100}}, Case{0, 0, {100, 100}}}) {
        EXPECT_EQ(adjustCaptureEdges(page, c.w, c.h).size(), c.size) << c.w << " " << c.h;
    }
    // Of the 250 pixels asked for, just 100 come off the 300 wide page: the trim amount has an
    // upper limit.
    EXPECT_EQ(adjustCaptureEdges(solid(300, 100, Qt::black), 250, 0).size(), QSize(200, 100));
    const QImage extended = adjustCaptureEdges(page, -10, 0);
    // The ten added columns are split between the two sides, five on the left, so the old page
    // starts at x = 5.
    EXPECT_EQ(extended.pixel(4, 50), qRgb(255, 255, 255));
    EXPECT_EQ(extended.pixel(5, 50), qRgb(0, 0, 0));
}

// The reader as a build without the barcode library would report it.
class MissingBarcodeReader : public ZxingWrapper {
public:
    // Availability is the one thing overridden; the rest is the real reader, so any difference in
    // the result comes from this answer.
    bool isAvailable() const override { return false; }
};

TEST(CaptureSteps, BarcodesAreReadOrTheMissingReaderIsNamed)
{
    QImage page = solid(400, 400, Qt::white);
    {
        // The inner scope destroys the painter, which ends painting before the page is read.
        QPainter painter(&page);
        painter.drawImage(120, 120, barcode_testing::symbolImage(ZXing::BarcodeFormat::QRCode, "VELLUMO-17", 160, 160));
    }
    const ZxingWrapper present;
    const MissingBarcodeReader missing;
    struct Case {
        const char* name;
        const ZxingWrapper* reader;
        QStringList texts;
        QStringList warnings;
    };
    const Case cases[] = {
        {"reader present", &present, {QStringLiteral("VELLUMO-17")}, {QStringLiteral("earlier")}},
        {"reader missing", &missing, {},
         {QStringLiteral("earlier"), QStringLiteral("二维码和条码识别暂不可用，已跳过此步骤")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with an entry already present to show that the step appends to the caller's list
        // and does not replace it.
        QStringList warnings {QStringLiteral("earlier")};
        QStringList texts;
        for (const CaptureBarcode& code : recognizeCaptureBarcodes(page, CaptureCustomSettings(), warnings, *c.reader)) {
            texts.append(code.text);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST(CapturePipeline, RefusesEmptyAndCancelledJobs)
{
    CaptureJobResult result = run(plainRequest(CaptureMode::Document, QImage()));
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.message, QStringLiteral("采集图像为空"));
    auto state = std::make_shared<CaptureTaskState>();
    // Set before the job starts, so the job has to notice it without doing the work. The source
    // image must still come back, so the capture itself is not lost.
    state->cancelled = true;
    result = processCaptureJob(1, plainRequest(CaptureMode::Document, solid(50, 50, Qt::white)), state, nullptr);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.message, QStringLiteral("采集处理已取消"));
    EXPECT_FALSE(result.sourceImage.isNull());
}

TEST(CapturePipeline, SelectionsBecomePagesAndBadOnesAreCounted)
{
    QImage photo = solid(400, 300, Qt::white);
    QPainter painter(&photo);
    painter.fillRect(QRect(20, 20, 100, 80), Qt::black);
    painter.fillRect(QRect(200, 150, 150, 100), Qt::darkBlue);
    painter.end();
    CaptureJobRequest request = plainRequest(CaptureMode::Region, photo);
    // The middle rectangle lies wholly outside the 400 x 300 photo. It is dropped and counted in a
    // warning on the first page, while its neighbours still become pages in their given order.
    request.regions = {QRect(10, 10, 120, 100), QRect(500, 500, 20, 20), QRect(190, 140, 170, 120)};
    CaptureJobResult result = run(request);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    ASSERT_EQ(result.pages.size(), 2);
    EXPECT_EQ(result.pages.at(0).image.size(), QSize(120, 100));
    EXPECT_EQ(result.pages.at(1).image.size(), QSize(170, 120));
    EXPECT_TRUE(result.pages.at(0).warnings.contains(QStringLiteral("已跳过 1 个无效选区")));
    EXPECT_EQ(result.book.pageSelection, request.book.pageSelection);

    request.regions = {QRect(500, 500, 20, 20)};
    result = run(request);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.message, QStringLiteral("手动采集区域无效"));

    // 25 selections: only the first 20 are taken.
    request.regions.clear();
    // The last rectangle ends at x = 250, inside the 400 wide photo, so none is dropped as invalid
    // and the count of 20 comes from the limit alone.
    for (int i = 0; i < 25; ++i) {
        request.regions.append(QRect(i * 10, 0, 10, 10));
    }
    EXPECT_EQ(run(request).pages.size(), 20);

    // Selections that are all blank make a blank capture, not a failure, from
    // the list and from the single selection alike; without blank detection
    // the same white selection is an ordinary page.
    request.postProcess.detectBlank = true;
    // This corner is pure white: the black box ends above row 100 and the blue one starts at
    // column 200.
    request.regions = {QRect(0, 150, 150, 150)};
    result = run(request);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.blankPage);
    EXPECT_TRUE(result.pages.isEmpty());
    CaptureJobRequest blank = plainRequest(CaptureMode::Region, solid(800, 800, Qt::white));
    // Uses the single selection and leaves the list unset, so the other way of passing a selection
    // is covered too.
    blank.region = QRect(0, 0, 600, 600);
    result = run(blank);
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_EQ(result.pages.first().image.size(), QSize(600, 600));
    EXPECT_FALSE(result.blankPage);
    blank.postProcess.detectBlank = true;
    result = run(blank);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.blankPage);
    EXPECT_TRUE(result.pages.isEmpty());
}

TEST(CapturePipeline, AFlatSheetTheGeometryCannotCropIsKeptWholeWithTheReason)
{
    QTemporaryDir damaged;
    ASSERT_TRUE(damaged.isValid());
    {
        // Present but unreadable: the engine runs and skips the page.
        ASSERT_TRUE(QDir(damaged.path()).mkpath(QStringLiteral("ONNX/document_pipeline_v1")));
        // The file object closes at the end of this scope, so the content is on disk before a job
        // looks for it.
        QFile model(damaged.filePath(QStringLiteral("ONNX/document_pipeline_v1/page_geometry_v1.onnx")));
        ASSERT_TRUE(model.open(QIODevice::WriteOnly));
        model.write("not a model");
    }
    QTemporaryDir empty;
    struct Case {
        const char* name;
        QString modelsRoot;
        QString reason;
    };
    // Both roots lead to a successful job with one page; what differs is the reason attached to
    // it. An absent model file and a model that yields no outline must stay distinguishable.
    const Case cases[] = {
        {"model missing", empty.path(), QStringLiteral("缺少页面几何模型")},
        {"model present, page skipped", damaged.path(), QStringLiteral("未能确定页面边界")},
    };
    const QImage sheet = solid(640, 480, QColor(200, 200, 200));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureJobRequest request = plainRequest(CaptureMode::Document, sheet);
        request.postProcess.autoCrop = true;
        request.modelsRoot = c.modelsRoot;
        const CaptureJobResult result = run(request);
        EXPECT_EQ(result.status, 0) << result.message.toStdString();
        ASSERT_EQ(result.pages.size(), 1);
        // No edge repair on a page that was not cropped: the whole frame stays.
        EXPECT_EQ(result.pages.first().image.size(), sheet.size());
        EXPECT_EQ(result.pages.first().notCroppedReason, c.reason);
    }
}

TEST(CapturePipeline, KeepOriginalKeepsTheWholeFrame)
{
    // The card is tilted by 4 degrees, so any cropping or straightening would change the image and
    // break the exact comparison below.
    const QImage photo = makeCardPhoto(rotatedRect(800, 600, 856, 540, 4.0));
    CaptureJobRequest request = plainRequest(CaptureMode::Original, photo);
    CaptureJobResult result = run(request);
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_EQ(result.pages.first().image, photo);

    // An ID card without automatic cropping takes the same road.
    request.mode = static_cast<int>(CaptureMode::IdCard);
    request.postProcess.autoCrop = false;
    request.custom.rotationEnabled = true;
    // Skipping the crop does not skip the custom options: the quarter turn still applies, hence
    // the transposed size.
    request.custom.rotationDegrees = 90;
    result = run(request);
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_EQ(result.pages.first().image.size(), photo.size().transposed());

    // A white frame is kept as it is unless blank detection is on.
    CaptureJobRequest blank = plainRequest(CaptureMode::Original, solid(800, 1000, Qt::white));
    result = run(blank);
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_EQ(result.pages.first().image, blank.image);
    EXPECT_FALSE(result.blankPage);
    blank.postProcess.detectBlank = true;
    result = run(blank);
    EXPECT_TRUE(result.blankPage);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.pages.isEmpty());
}

// The card sides as the cropper found them: long side over short side.
double aspectOf(const QImage& image)
{
    // The cast comes before the division; in whole numbers 856 / 540 would be 1. Dividing long by
    // short makes the result independent of the card's orientation, and neither side may be zero.
    return static_cast<double>(std::max(image.width(), image.height())) / std::min(image.width(), image.height());
}

TEST(CapturePipeline, AnIdCardIsCutOutAlongItsEdges)
{
    SceneOptions options;
    const QImage photo = makeCardPhoto(rotatedRect(800, 600, 856, 540, 6.0), options);
    CaptureJobRequest request = plainRequest(CaptureMode::IdCard, photo);
    CaptureJobResult result = run(request);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    ASSERT_EQ(result.pages.size(), 1);
    const QImage card = result.pages.first().image;
    // Edge detection is not exact to the pixel, so 4 percent is allowed: about 34 pixels in width
    // and 22 in height. The ratio is checked separately, since both sides could drift within their
    // limits in opposite directions.
    EXPECT_NEAR(card.width(), 856, 856 * 0.04);
    EXPECT_NEAR(card.height(), 540, 540 * 0.04);
    EXPECT_NEAR(aspectOf(card), 85.6 / 54.0, 0.05);
    EXPECT_FALSE(result.pages.first().warnings.contains(QStringLiteral("未找到可靠边界，已保留完整画面")));

    // Offsets trim the card as the settings ask.
    request.cropWidthOffset = 20;
    request.cropHeightOffset = 10;
    const QImage trimmed = run(request).pages.first().image;
    // Compared with the card found above, not with the nominal 856 x 540, so the detection error
    // cancels out and the offsets can be checked exactly.
    EXPECT_EQ(trimmed.size(), card.size() - QSize(20, 10));
}

TEST(CapturePipeline, AnIdCardWithoutEdgesKeepsTheFrameWhileADuplexSideStops)
{
    // A uniform frame offers no edge to find. A single card then falls back to the whole frame
    // with a warning, but a duplex side ends with status 4 and no page, keeping the source image.
    const QImage plain = solid(1200, 900, QColor(90, 90, 90));
    CaptureJobResult result = run(plainRequest(CaptureMode::IdCard, plain));
    ASSERT_EQ(result.status, 0);
    ASSERT_EQ(result.pages.size(), 1);
    EXPECT_EQ(result.pages.first().image.size(), plain.size());
    EXPECT_TRUE(result.pages.first().warnings.contains(QStringLiteral("未找到可靠边界，已保留完整画面")));

    result = run(plainRequest(CaptureMode::Duplex, plain));
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(result.message, QStringLiteral("未识别到清晰的证件边界，双面合成已暂停"));
    EXPECT_EQ(result.sourceImage, plain);
    EXPECT_TRUE(result.pages.isEmpty());
}

// A book job over a photograph whose spread the user outlined by hand: two
// 680 x 960 pages side by side.
CaptureJobRequest manualSpreadRequest(const QImage& photo)
{
    CaptureJobRequest request = plainRequest(CaptureMode::Book, photo);
    // With flattening off the pages are cut straight from the outlines, which keeps their sizes
    // exact and needs no gate permit.
    request.book.autoFlatten = false;
    BookGeometry& geometry = request.manualGeometry;
    geometry.manuallyAdjusted = true;
    geometry.spine = QPolygonF{QPointF(800, 120), QPointF(800, 1080)};
    // Corners run clockwise from the top left. Both pages share the spine at x = 800, so each
    // measures 680 (800 - 120, or 1480 - 800) by 960 (1080 - 120).
    geometry.left = QPolygonF{QPointF(120, 120), QPointF(800, 120), QPointF(800, 1080), QPointF(120, 1080)};
    geometry.right = QPolygonF{QPointF(800, 120), QPointF(1480, 120), QPointF(1480, 1080), QPointF(800, 1080)};
    return request;
}

TEST(CapturePipeline, AManualBookCorrectionCutsThePagesItWasGiven)
{
    const QImage photo = makeCardPhoto(axisRect(100, 100, 1400, 1000));
    CaptureJobRequest request = manualSpreadRequest(photo);
    BookGeometry& geometry = request.manualGeometry;

    struct Case {
        int selection;
        int order;
        QList<QSize> sizes;
    };
    const QSize page(680, 960);
    // Selection 0 yields both pages, 1 and 2 one page each, and 3 a single merged page of 2 * 680
    // = 1360 by 960.
    for (const Case& c : {Case{0, 0, {page, page}}, Case{1, 0, {page}}, Case{2, 0, {page}},
                          Case{3, 0, {QSize(1360, 960)}}, Case{0, 1, {page, page}}}) {
        request.book.pageSelection = c.selection;
        request.book.pageOrder = c.order;
        const CaptureJobResult result = run(request);
        ASSERT_EQ(result.status, 0) << c.selection << " " << result.message.toStdString();
        QList<QSize> sizes;
        for (const CaptureJobPage& produced : result.pages) {
            sizes.append(produced.image.size());
        }
        EXPECT_EQ(sizes, c.sizes) << c.selection;
        EXPECT_EQ(result.bookLayout, 2);
        if (c.selection == 0) {
            // bookSide identifies the page, not its position in the result: with order 1 the page
            // of side 1 comes first.
            EXPECT_EQ(result.pages.first().bookSide, c.order == 0 ? 0 : 1);
        }
        if (c.selection == 2) {
            EXPECT_EQ(result.pages.first().bookSide, 1);
        }
    }

    // Both pages merged into one: a red mark on the left page stays in the left
    // half, or moves to the right half when the right page comes first.
    QImage marked = photo;
    QPainter painter(&marked);
    painter.fillRect(QRect(200, 500, 100, 100), Qt::red);
    painter.end();
    request.image = marked;
    request.book.pageSelection = 3;
    for (const int order : {0, 1}) {
        request.book.pageOrder = order;
        const CaptureJobResult merged = run(request);
        ASSERT_EQ(merged.status, 0) << order << " " << merged.message.toStdString();
        ASSERT_EQ(merged.pages.size(), 1);
        const QImage spread = merged.pages.first().image;
        ASSERT_EQ(spread.size(), QSize(1360, 960));
        // The mark's centre in the photo is (250, 550). The left page starts at (120, 120), so it
        // appears at (130, 430), and 680 further right when the order is reversed.
        const QColor inLeftHalf = spread.pixelColor(130, 430);
        const QColor inRightHalf = spread.pixelColor(680 + 130, 430);
        const QColor mark = order == 0 ? inLeftHalf : inRightHalf;
        const QColor other = order == 0 ? inRightHalf : inLeftHalf;
        EXPECT_GT(mark.red(), 200) << order;
        EXPECT_LT(mark.green(), 60) << order;
        // The other half shows ordinary photo content, so the check is for an absence of strong
        // red and not for an exact colour.
        EXPECT_LT(other.red() - other.green(), 30) << order;
    }

    // geometry refers to the outline inside the request, so this swap changes the next job. The
    // pages now lie on the wrong sides of the spine and the job must refuse them.
    geometry.left.swap(geometry.right);
    const CaptureJobResult refused = run(request);
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.message, QStringLiteral("人工校正后的书脊或页面边界无效"));
}

// Only one capture at a time flattens book pages: a flattening job waits
// while another holds the gate, stops waiting when cancelled, jobs that only
// cut pages out pass by, and every way out gives the permit back.
TEST(CapturePipeline, OneBookJobAtATimeFlattensPages)
{
    QSemaphore& gate = bookRectificationGate();
    // The later counts assume a single permit that is free at the start, so the test stops here if
    // that does not hold.
    ASSERT_EQ(gate.available(), 1);
    CaptureJobRequest request = manualSpreadRequest(makeCardPhoto(axisRect(100, 100, 1400, 1000)));
    // Copied before flattening is enabled below, so this request stays a plain cut-out job.
    const CaptureJobRequest cutOut = request;
    request.book.autoFlatten = true;

    gate.acquire(); // as another job flattening its spread
    auto state = std::make_shared<CaptureTaskState>();
    QFuture<CaptureJobResult> waiting =
        QtConcurrent::run([&request, state] { return processCaptureJob(8, request, state, nullptr); });
    // Runs on this thread while the permit is held. If cutting pages needed the gate, this call
    // would block, because the permit is released further down.
    const CaptureJobResult cut = run(cutOut);
    EXPECT_EQ(cut.status, 0) << cut.message.toStdString();
    EXPECT_EQ(cut.pages.size(), 2);
    QThread::msleep(300);
    EXPECT_FALSE(waiting.isFinished()) << "a flattening job ran while the gate was held";

    QElapsedTimer stopping;
    stopping.start();
    state->cancelled = true;
    const CaptureJobResult cancelled = waiting.result();
    EXPECT_LT(stopping.elapsed(), 1000);
    EXPECT_EQ(cancelled.status, static_cast<int>(CaptureJobStatus::Cancelled));
    EXPECT_EQ(cancelled.message, QStringLiteral("书籍处理已取消"));
    // This test still holds the permit, so the count must be 0. A count of 1 would mean the
    // cancelled job released something it had not acquired.
    EXPECT_EQ(gate.available(), 0) << "the cancelled job took a permit it was never given";
    gate.release();

    // Flattened to the end, or cancelled the moment the permit came, the
    // job gives the permit back.
    const CaptureJobResult flattened = run(request);
    EXPECT_EQ(flattened.status, 0) << flattened.message.toStdString();
    EXPECT_EQ(flattened.pages.size(), 2);
    EXPECT_EQ(gate.available(), 1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        gate.acquire();
        auto late = std::make_shared<CaptureTaskState>();
        QFuture<CaptureJobResult> job =
            QtConcurrent::run([&request, late] { return processCaptureJob(9, request, late, nullptr); });
        // Gives the job time to reach the gate. The flag is then set before the permit is
        // released, so a job waiting there finds itself cancelled as soon as it gets through; in
        // the reverse order it could start flattening first.
        QThread::msleep(80);
        late->cancelled = true;
        gate.release();
        EXPECT_EQ(job.result().status, static_cast<int>(CaptureJobStatus::Cancelled)) << attempt;
        // The permit handed to the cancelled job has to be back before the next round, whose
        // acquire would otherwise block forever.
        EXPECT_EQ(gate.available(), 1) << attempt;
    }
}

TEST(CapturePipeline, ABookWithoutThePageModelAsksForManualCorrection)
{
    const QImage photo = makeCardPhoto(axisRect(100, 100, 1400, 1000));
    CaptureJobResult result = run(plainRequest(CaptureMode::Book, photo));
    EXPECT_EQ(result.status, 6);
    EXPECT_EQ(result.message, QStringLiteral("页面实例分割模型不可用"));
    EXPECT_TRUE(result.needsCorrection);
    EXPECT_EQ(result.bookLayout, 2);
    // The job stops with status 6 but still supplies a valid two-page outline, so manual
    // correction has something to start from.
    EXPECT_TRUE(doc::imaging::isValidBookGeometry(result.bookGeometry, photo.size()));
    EXPECT_EQ(result.sourceImage, photo);
}

TEST(CapturePipeline, ABookSpreadFoundBySegmentationIsFlattenedIntoTwoPages)
{
    const doc::imaging::testing::BookScene scene = doc::imaging::testing::makeBookSpreadScene(QSize(1600, 1200));
    // The masks take the place of a model's output, with one score per page, so the test needs no
    // model file.
    const auto segmenter =
        std::make_shared<doc::imaging::testing::MaskFileSegmenter>(scene.masks, QList<float>{0.95f, 0.95f});
    CaptureJobRequest request = plainRequest(CaptureMode::Book, scene.photo);
    const CaptureJobResult result = run(request, segmenter);
    ASSERT_EQ(result.status, 0) << result.message.toStdString();
    ASSERT_EQ(result.pages.size(), 2);
    EXPECT_EQ(result.bookLayout, 2);
    for (const CaptureJobPage& page : result.pages) {
        // A 640 x 960 page, flattened: taller than wide, roughly its own size.
        EXPECT_NEAR(static_cast<double>(page.image.height()) / page.image.width(), 1.5, 0.2);
        EXPECT_EQ(page.rectifyStatus, 0);
    }
}

TEST(CapturePipeline, AJobOverItsTimeOutEndsTimedOutWithTheRawCapture)
{
    // A selection of 9 megapixels made grey takes more than a millisecond.
    CaptureJobRequest request = plainRequest(CaptureMode::Region, solid(3000, 3000, Qt::gray));
    request.region = QRect(0, 0, 3000, 3000);
    // The colour conversion supplies the work that outlasts the limit. A job that times out
    // returns no pages, just the raw capture.
    request.applyColorMode = true;
    request.colorMode = 3;
    request.timeoutMs = 1;
    const CaptureJobResult result = run(request);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.message, QStringLiteral("采集处理超时"));
    EXPECT_FALSE(result.sourceImage.isNull());
    EXPECT_TRUE(result.pages.isEmpty());
}

TEST(CaptureBookGeometry, FallbackOutlineAndCutOut)
{
    const doc::vision::PageInstanceResult none;
    // A 63 pixel wide frame is too narrow for an outline, and an empty spine is how the caller can
    // tell.
    EXPECT_TRUE(makeFallbackBookGeometry(QSize(63, 1000), none).spine.isEmpty());
    const BookGeometry fallback = makeFallbackBookGeometry(QSize(1000, 800), none);
    // Without detected pages the spine sits at half the width and the outer edges 4 percent in: 40
    // and 960 of 1000.
    EXPECT_DOUBLE_EQ(fallback.spine.first().x(), 500);
    EXPECT_DOUBLE_EQ(fallback.left.first().x(), 40);
    EXPECT_DOUBLE_EQ(fallback.right.at(1).x(), 960);
    EXPECT_DOUBLE_EQ(fallback.confidence, 0.0);
    EXPECT_TRUE(doc::imaging::isValidBookGeometry(fallback, QSize(1000, 800)));

    doc::vision::PageInstanceResult one;
    doc::vision::PageInstance page;
    // This contour lies left of the middle at x = 500, so it replaces the left page of the
    // fallback, and its score becomes the confidence.
    page.contour = QPolygonF{QPointF(60, 60), QPointF(480, 60), QPointF(480, 740), QPointF(60, 740)};
    page.box = page.contour.boundingRect();
    page.score = 0.75f;
    one.pages = {page};
    const BookGeometry refined = makeFallbackBookGeometry(QSize(1000, 800), one);
    EXPECT_EQ(refined.left, page.contour);
    EXPECT_FLOAT_EQ(static_cast<float>(refined.confidence), 0.75f);

    doc::imaging::PageRegion region;
    // Top and bottom run left to right, and the two sides run top to bottom. A closed outline
    // therefore has to reverse bottom and left.
    region.boundary.top = {QPointF(0, 0), QPointF(50, 0), QPointF(100, 0)};
    region.boundary.right = {QPointF(100, 0), QPointF(100, 50), QPointF(100, 100)};
    region.boundary.bottom = {QPointF(0, 100), QPointF(50, 100), QPointF(100, 100)};
    region.boundary.left = {QPointF(0, 0), QPointF(0, 50), QPointF(0, 100)};
    const QPolygonF outline = unwarpBoundaryOutline(region);
    // Four sides of three points give 12, with shared corners kept twice. Index 6 is the first
    // point of the reversed bottom, (100, 100), and index 9 the first of the reversed left side,
    // (0, 100).
    ASSERT_EQ(outline.size(), 12);
    EXPECT_EQ(outline.at(6), QPointF(100, 100));
    EXPECT_EQ(outline.at(9), QPointF(0, 100));

    const QImage black = solid(300, 300, Qt::black);
    // The result has the size of the bounding box, 210 - 10 = 200 each way. The point (195, 195)
    // lies beyond the slanted edge and is filled with white, while (5, 5) keeps the source colour.
    const QImage triangle = cutOutPolygon(black, QPolygonF{QPointF(10, 10), QPointF(210, 10), QPointF(10, 210)});
    ASSERT_EQ(triangle.size(), QSize(200, 200));
    EXPECT_EQ(triangle.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(triangle.pixel(195, 195), qRgb(255, 255, 255));
    // A cut-out 63 pixels high is refused with a null image, and so is a polygon wholly outside
    // the 300 x 300 source.
    EXPECT_TRUE(cutOutPolygon(black, QPolygonF{QPointF(0, 0), QPointF(100, 0), QPointF(100, 63)}).isNull());
    EXPECT_TRUE(cutOutPolygon(black, QPolygonF{QPointF(500, 500), QPointF(700, 500), QPointF(700, 700)}).isNull());
}

TEST(CaptureJobRequest, PreviewRecordsAreUsableOnlyWhenComplete)
{
    const CaptureJobRequest request;
    EXPECT_EQ(request.mode, 5);
    EXPECT_EQ(request.dpi, 200);
    EXPECT_EQ(request.colorMode, 8);
    EXPECT_EQ(request.timeoutMs, 10000);

    PreviewDocumentQuads quads;
    quads.sourceSize = QSize(100, 100);
    quads.quads = {QPolygonF(), QPolygonF(), QPolygonF()};
    // Three outlines allow the indexes 0 to 2, so 3 points past the end and makes an otherwise
    // complete record unusable.
    quads.selectedIndex = 3;
    quads.analysisStamp = 1;
    EXPECT_FALSE(quads.isUsable());
    quads.selectedIndex = 2;
    EXPECT_TRUE(quads.isUsable());

    PreviewPageGeometry geometry;
    geometry.kind = 3;
    geometry.sourceSize = QSize(1000, 800);
    geometry.previewRequestId = 1;
    geometry.submittedAtMs = geometry.completedAtMs = 1;
    geometry.bookGeometry = makeFallbackBookGeometry(QSize(1000, 800), {});
    EXPECT_FALSE(geometry.isUsable());
    // The remaining fields are already filled in, so kind alone decides here: 3 is refused and 2
    // accepted. A request id of zero then makes the same record unusable again.
    geometry.kind = 2;
    EXPECT_TRUE(geometry.isUsable());
    geometry.previewRequestId = 0;
    EXPECT_FALSE(geometry.isUsable());
}

} // namespace
