/*
 * Checks the parts of the capture page that can be tested without a camera: fitting frames into
 * the view, choosing the renderer, painting overlays, smoothing page outlines, naming files,
 * migrating output formats and making the shutter tone. Widgets are built for real and examined
 * through their accessors, and overlays are painted into an image whose pixels are then read. Some
 * tests set environment variables or values in the shared AppConfig instance, which outlive a
 * single object, so these must be set before the widget or paint call that depends on them.
 */
#include "doc-domain/config/app_config.h"
#include "doc-ui/pages/capture/livecontourtracker.h"
#include "doc-ui/widgets/camerapreviewsurface.h"
#include "doc-ui/widgets/capturenamingdialog.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/capturesoundplayer.h"
#include "doc-ui/widgets/captureworkspacepanel.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

namespace {

TEST(CameraPreviewMapping, FramesAreFittedAndCentred)
{
    // The tighter side decides the scale: 400 / 1000 = 0.4 gives 400 x 200, and the 200 spare rows
    // are split evenly. The far corner therefore maps to y = 500 * 0.4 + 100 = 300.
    const PreviewDisplayMapping wide = makePreviewDisplayMapping(QSize(1000, 500), QSize(400, 400));
    EXPECT_EQ(wide.targetRect, QRectF(0, 100, 400, 200));
    EXPECT_EQ(wide.transform.map(QPointF(1000, 500)), QPointF(400, 300));
    // The spare column of an odd width lies at the right.
    EXPECT_EQ(makePreviewDisplayMapping(QSize(640, 480), QSize(401, 300)).targetRect, QRectF(0, 0, 400, 300));
    // An empty frame or an empty view yields a mapping that reports itself unusable, so callers
    // can test for it before painting.
    EXPECT_FALSE(makePreviewDisplayMapping(QSize(), QSize(400, 400)).isUsable());
    EXPECT_FALSE(makePreviewDisplayMapping(QSize(640, 480), QSize(0, 10)).isUsable());
    // An empty size gives an invalid request. The other rows agree with a factor of 1.5 with
    // fractions going up: 481 * 1.5 = 721.5 becomes 722.
    EXPECT_FALSE(scaledPreviewRequestSize(QSize(0, 0)).isValid());
    EXPECT_EQ(scaledPreviewRequestSize(QSize(1, 1)), QSize(2, 2));
    EXPECT_EQ(scaledPreviewRequestSize(QSize(640, 481)), QSize(960, 722));
}

TEST(CameraPreviewSurfaceTest, TheGpuLayerIsNotTriedWhereItCannotComposite)
{
    using Api = QSGRendererInterface::GraphicsApi;
    struct Case {
        const char* backend;
        const char* platform;
        Api api;
        RasterPreviewReason reason;
    };
    // The order of the checks shows in the second row: the software backend is reported even
    // though the platform is offscreen too. Offscreen in turn rules the layer out even with a
    // hardware API.
    const Case cases[] = {
        // Spaces and case as a user may type them in the environment.
        {" Software ", "xcb", Api::OpenGL, RasterPreviewReason::SoftwareQuickBackend},
        {"software", "offscreen", Api::OpenGL, RasterPreviewReason::SoftwareQuickBackend},
        {"", "offscreen", Api::OpenGL, RasterPreviewReason::OffscreenPlatform},
        {"", "xcb", Api::Software, RasterPreviewReason::NoHardwareRenderer},
        {"", "wayland", Api::Null, RasterPreviewReason::NoHardwareRenderer},
        {"", "xcb", Api::OpenGL, RasterPreviewReason::None},
        {"rhi", "windows", Api::Direct3D11, RasterPreviewReason::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rasterPreviewReason(QString::fromLatin1(c.backend), QString::fromLatin1(c.platform), c.api),
                  c.reason)
            << c.backend << " / " << c.platform;
    }
}

TEST(CameraPreviewSurfaceTest, ASoftwareQuickBackendKeepsTheRasterPath)
{
    // Set before the panel exists and removed only after the checks, so that both construction and
    // the later activation see it.
    qputenv("QT_QUICK_BACKEND", " Software ");
    CaptureWorkspacePanel panel;
    // The spy must be attached before activation is requested. Declining the GPU path because of
    // the backend is an expected outcome and must not be announced as a renderer failure.
    QSignalSpy failed(&panel, &CaptureWorkspacePanel::cameraPreviewRendererFailed);
    // Without a GPU layer there is no video sink, so users of this accessor have to expect null.
    EXPECT_EQ(panel.cameraVideoSink(), nullptr);
    panel.setGpuPreviewActive(true);
    EXPECT_FALSE(panel.isGpuPreviewActive());
    EXPECT_TRUE(failed.isEmpty());
    qunsetenv("QT_QUICK_BACKEND");

    // Raster frames replace the placeholder; a null frame changes nothing.
    CameraPreviewSurface* surface = panel.previewSurface();
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    surface->setFrame(frame);
    EXPECT_TRUE(surface->placeholderText().isNull());
    // The last good picture stays up when an empty image arrives; its 64 x 48 size proves that it
    // was kept.
    surface->setFrame(QImage());
    EXPECT_EQ(surface->frame().size(), QSize(64, 48));
    // Frame and placeholder exclude each other in both directions: setting a text drops the frame.
    surface->setPlaceholderText(QStringLiteral("x"));
    EXPECT_TRUE(surface->frame().isNull());
}

TEST(CaptureWorkspacePanelTest, HighlightsAreNormalisedAndClippedToTheFrame)
{
    CaptureWorkspacePanel panel;
    // Rectangles arrive in frame pixels and are stored as fractions of the frame. The second one
    // runs past both edges, so 10 of its 40 pixels remain each way: 10 / 200 = 0.05 and 10 / 100 =
    // 0.1. The third lies wholly outside and is dropped.
    panel.setBarcodeHighlights({QRectF(50, 25, 50, 25), QRectF(190, 90, 40, 40), QRectF(300, 0, 5, 5)},
                               QSize(200, 100), true, false);
    ASSERT_EQ(panel.barcodeRects().size(), 2);
    EXPECT_EQ(panel.barcodeRects().at(0), QRectF(0.25, 0.25, 0.25, 0.25));
    EXPECT_EQ(panel.barcodeRects().at(1), QRectF(0.95, 0.9, 0.05, 0.1));
    EXPECT_EQ(panel.activeBarcode(), 0);
    // Clearing passes an invalid size as well, and the active index must go back to -1 instead of
    // pointing into an empty list.
    panel.setBarcodeHighlights({}, QSize(), true, true);
    EXPECT_EQ(panel.activeBarcode(), -1);
}

// The overlay of a 400 x 300 frame painted onto black at `view`.
QImage paintedOverlay(CaptureWorkspacePanel& panel, const QSize& view = QSize(400, 300))
{
    QImage canvas(view, QImage::Format_RGB32);
    // On black, an untouched pixel stays black and a translucent tint is simply colour times
    // opacity.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    // The mapping must use the same view size as the canvas, or the sampled points would miss the
    // overlay.
    panel.paintPreviewOverlays(&painter, makePreviewDisplayMapping(QSize(400, 300), view));
    return canvas;
}

// A book analysis without a usable outline shows its page masks only when
// asked to by QUILLO_BOOK_MASK_DEBUG: tinted by index (a null mask still
// counts), faint, built once per mask set and size.
TEST(CaptureWorkspacePanelTest, BookPageMasksShowOnlyForDebuggingAndAreTintedOnce)
{
    CaptureWorkspacePanel panel;
    QImage frame(400, 300, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    // The masks have half the frame's resolution, so they also have to be scaled up to cover the
    // right part of the view.
    const auto half = [](bool left) {
        QImage mask(200, 150, QImage::Format_Grayscale8);
        mask.fill(0);
        // The temporary painter ends with this statement, before the mask is returned.
        QPainter(&mask).fillRect(left ? QRect(0, 0, 100, 150) : QRect(100, 0, 100, 150), Qt::white);
        return mask;
    };
    // The null entry takes up index 0, which gives the left half the second colour and the right
    // half the third.
    const QList<QImage> masks = {QImage(), half(true), half(false)};
    panel.showFrameWithBookAnalysis(frame, doc::imaging::BookGeometry(), masks);

    qunsetenv("QUILLO_BOOK_MASK_DEBUG");
    EXPECT_EQ(paintedOverlay(panel).pixelColor(100, 150), QColor(Qt::black));
    qputenv("QUILLO_BOOK_MASK_DEBUG", "1");
    // A guard is used because a failed ASSERT leaves the function at once and would skip a plain
    // unset at the end.
    const auto cleanup = qScopeGuard([] { qunsetenv("QUILLO_BOOK_MASK_DEBUG"); });
    const QImage painted = paintedOverlay(panel);
    // Sky blue (14, 165, 233) and purple (168, 85, 247) at 0.28 over black.
    struct Case {
        QPoint at;
        QColor colour;
    };
    // The points lie in the middle of each half. Sky blue gives 14 * 0.28 = 3.9, 165 * 0.28 = 46.2
    // and 233 * 0.28 = 65.2; the tolerance of 3 absorbs rounding while blending.
    for (const Case& c : {Case{{100, 150}, QColor(4, 46, 65)}, Case{{300, 150}, QColor(47, 24, 69)}}) {
        const QColor seen = painted.pixelColor(c.at);
        EXPECT_NEAR(seen.red(), c.colour.red(), 3) << c.at.x();
        EXPECT_NEAR(seen.green(), c.colour.green(), 3) << c.at.x();
        EXPECT_NEAR(seen.blue(), c.colour.blue(), 3) << c.at.x();
    }
    // The null mask shifts the colours but gets no cache entry, so two images remain and first()
    // is the left half.
    ASSERT_EQ(panel.tintedMaskCache().size(), 2);
    // A QImage built anew gets a new cache key, so an unchanged key shows that the tinted image
    // was reused.
    const qint64 built = panel.tintedMaskCache().first().cacheKey();
    paintedOverlay(panel);
    EXPECT_EQ(panel.tintedMaskCache().first().cacheKey(), built) << "the same masks and size are tinted again";
    paintedOverlay(panel, QSize(800, 600));
    // Tinted masks are kept at view size, which is why a resize has to rebuild them.
    EXPECT_EQ(panel.tintedMaskCache().first().size(), QSize(800, 600));
    const qint64 resized = panel.tintedMaskCache().first().cacheKey();
    EXPECT_NE(resized, built);

    // A newer analysis of the same kind keeps the cache until it is painted;
    // a frame of another kind drops it.
    panel.showFrameWithBookAnalysis(frame, doc::imaging::BookGeometry(), {half(false)});
    // Setting the analysis does not touch the cache, so it still holds the images of the previous
    // set until the next paint.
    EXPECT_EQ(panel.tintedMaskCache().first().cacheKey(), resized);
    const QImage rebuilt = paintedOverlay(panel, QSize(800, 600));
    ASSERT_EQ(panel.tintedMaskCache().size(), 1);
    // The right half now has index 0. With the sky blue it would get at index 1, red would only
    // reach about 4.
    EXPECT_GT(rebuilt.pixelColor(600, 300).red(), 40) << "the only mask is the first: amber";
    // The document frame empties the cache immediately, without waiting for a paint, and no mask
    // is drawn although the debug variable is still set.
    panel.showFrameWithDocumentQuads(frame, {}, QString());
    EXPECT_TRUE(panel.tintedMaskCache().isEmpty());
    EXPECT_EQ(paintedOverlay(panel).pixelColor(300, 150), QColor(Qt::black));
}

TEST(LiveContourTrackerTest, StillPagesBlendAndMovedPagesJump)
{
    // Each point moves 42 % of the way from the old to the new position: 100 gives 42 and 50 gives
    // 21.
    EXPECT_EQ(smoothPointList(QPolygonF({QPointF(0, 0)}), QPolygonF({QPointF(100, 50)})).at(0), QPointF(42, 21));
    const QPolygonF six(6);
    // Lists of different length cannot be paired point by point, so the new one is taken as it is.
    EXPECT_EQ(smoothPointList(QPolygonF(5), six), six);

    const QSize size(1000, 800);
    // Builds a 600 x 500 page: dx shifts it as a whole, while grow moves only its right edge.
    const auto region = [](double dx, double grow) {
        doc::imaging::PageRegion page;
        const double l = 100 + dx;
        const double r = 700 + dx + grow;
        page.boundary.top = {QPointF(l, 100), QPointF((l + r) / 2, 100), QPointF(r, 100)};
        page.boundary.bottom = {QPointF(l, 600), QPointF((l + r) / 2, 600), QPointF(r, 600)};
        page.boundary.left = {QPointF(l, 100), QPointF(l, 350), QPointF(l, 600)};
        page.boundary.right = {QPointF(r, 100), QPointF(r, 350), QPointF(r, 600)};
        page.boundary.outputSize = QSize(600, 500);
        page.bounds = QRectF(QPointF(l, 100), QPointF(r, 600)).toAlignedRect();
        page.confidence = 0.9;
        return page;
    };
    LiveContourTracker tracker;
    tracker.updateDocumentResult(region(0, 0), size);
    ASSERT_TRUE(tracker.hasDocumentResult(size));
    // The return value is ignored, but the call is needed: it makes the first outline the smoothed
    // state that the next one blends with. Starting from 100, a new edge at 110 gives 100 + 0.42 *
    // 10 = 104.2.
    tracker.stabilizeDocumentResult(size);
    tracker.updateDocumentResult(region(10, 0), size);
    // A small shift blends: 42 % of the way.
    EXPECT_NEAR(tracker.stabilizeDocumentResult(size).boundary.top.first().x(), 104.2, 1e-9);
    // A page grown by more than 18 % replaces the smoothed one.
    tracker.updateDocumentResult(region(0, 300), size);
    // The width grows from 600 to 900, far above the limit, so the edge lands exactly on 1000. A
    // blend from 704.2 would have stopped near 828.
    EXPECT_EQ(tracker.stabilizeDocumentResult(size).boundary.top.last().x(), 1000);
    // A result belongs to the frame size it was found in; asking with another size returns an
    // empty region.
    EXPECT_TRUE(tracker.stabilizeDocumentResult(QSize(500, 400)).bounds.isNull());
}

TEST(CaptureNamingTest, TemplatesLoadAsSegmentsAndWriteBack)
{
    struct Case {
        QString in;
        QString out;
        int segments;
    };
    // Segments are split at dashes and joined with one dash again. Empty parts vanish, so "a--b-"
    // becomes "a-b", while "x{HHmmss}" has no dash and stays one segment. The combined date and
    // time token is split in two.
    const QList<Case> cases = {
        {QString(), QStringLiteral("采集件-{yyyyMMdd}-{HHmmss}"), 3},
        {QStringLiteral("{yyyyMMdd-HHmmss}"), QStringLiteral("{yyyyMMdd}-{HHmmss}"), 2},
        {QStringLiteral("a--b-"), QStringLiteral("a-b"), 2},
        {QStringLiteral("x{HHmmss}"), QStringLiteral("x{HHmmss}"), 1},
    };
    for (const Case& c : cases) {
        CaptureNamingDialog dialog(c.in, CaptureOutputFormat::Jpg, nullptr);
        EXPECT_EQ(dialog.nameTemplate(), c.out) << c.in.toStdString();
        EXPECT_EQ(dialog.compositionList()->count(), c.segments) << c.in.toStdString();
    }
    CaptureNamingDialog dialog(QStringLiteral("a"), CaptureOutputFormat::Png, nullptr);
    // Characters that would break a file path are replaced by underscores. The name also serves as
    // the folder in the preview, and the extension follows the format given to the constructor.
    dialog.textEditor()->setText(QStringLiteral("a/b:c"));
    EXPECT_EQ(dialog.nameTemplate(), QStringLiteral("a_b_c"));
    EXPECT_TRUE(dialog.previewText().endsWith(QStringLiteral("a_b_c/page-001.png")));
    // Emptying the only segment falls back to the plain base word, not to the three-part default
    // used for an empty template.
    dialog.textEditor()->setText(QString());
    EXPECT_EQ(dialog.nameTemplate(), QStringLiteral("采集件"));
}

TEST(CaptureOutputBarTest, LegacyDocumentFormatsBecomeJpgOnce)
{
    // Matching ignores case and accepts both underscore and dash as separator.
    for (const char* value : {"pdf", "OFD", "pdf_dual", "dual-ofd"}) {
        EXPECT_TRUE(CaptureOutputBar::isLegacyFormatValue(QString::fromLatin1(value))) << value;
    }
    EXPECT_FALSE(CaptureOutputBar::isLegacyFormatValue(QStringLiteral("png")));
    AppConfig& config = AppConfig::instance();
    // The stored values must be in place before the bar is built, because the migration is checked
    // on a bar that gets no further call.
    config.setCaptureValue(QStringLiteral("captureOutput/format"), QStringLiteral("pdf"));
    // An empty variant resets the notice flag, so the migration runs as if for the first time
    // whatever an earlier run stored.
    config.setCaptureValue(QStringLiteral("captureOutput/imageOnlyMigrationNotified"), QVariant());
    // A template of spaces only counts as missing and gives way to the default.
    config.setCaptureValue(QStringLiteral("captureOutput/nameTemplate"), QStringLiteral("  "));
    CaptureOutputBar bar;
    EXPECT_EQ(bar.settings().format, CaptureOutputFormat::Jpg);
    // The new format is written back to the configuration, so a later bar finds jpg and has
    // nothing left to migrate.
    EXPECT_EQ(config.captureValue(QStringLiteral("captureOutput/format")).toString(), QStringLiteral("jpg"));
    EXPECT_TRUE(config.captureValue(QStringLiteral("captureOutput/imageOnlyMigrationNotified")).toBool());
    EXPECT_EQ(bar.settings().fileNameTemplate, CaptureOutputBar::defaultTemplate());
    // An error stays on the bar until the next refresh.
    bar.setSaveStatus(QStringLiteral(" 保存位置不可写 "), true);
    EXPECT_EQ(bar.pathText(), QStringLiteral("保存位置不可写"));
    // Passing the session files refreshes the bar, even with an empty list, and that removes the
    // error.
    bar.setSessionOutputFiles({});
    EXPECT_NE(bar.pathText(), QStringLiteral("保存位置不可写"));
}

} // namespace

namespace {

TEST(CaptureSoundTest, TheShutterToneFitsEveryUsableFormat)
{
    QAudioFormat format;
    format.setChannelCount(1);
    format.setSampleRate(48000);
    format.setSampleFormat(QAudioFormat::Int16);
    const QByteArray mono = synthesizeShutterTone(format);
    // 6240 frames at 48000 Hz last 0.13 s, with two bytes per Int16 sample.
    EXPECT_EQ(mono.size(), 6240 * 2);
    // Silent at the start, audible within the first blip.
    EXPECT_EQ(reinterpret_cast<const qint16*>(mono.constData())[0], 0);
    // 2000 samples cover about 42 ms. The template argument is spelled out because std::abs on a
    // qint16 yields an int.
    qint16 peak = 0;
    for (int i = 0; i < 2000; ++i) {
        peak = qMax<qint16>(peak, std::abs(reinterpret_cast<const qint16*>(mono.constData())[i]));
    }
    EXPECT_GT(peak, 5000);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Float);
    // The number of frames stays the same; only two channels of four-byte floats make the buffer
    // larger, 49920 bytes in all.
    EXPECT_EQ(synthesizeShutterTone(format).size(), 6240 * 2 * 4);
    // A rate too low for the tone gives an empty array, which callers must be ready for.
    format.setSampleRate(4000);
    EXPECT_TRUE(synthesizeShutterTone(format).isEmpty());
}

} // namespace
