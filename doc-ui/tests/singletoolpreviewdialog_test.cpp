/*
 * Runs SingleToolPreviewDialog over a host window and checks its previews, its buttons and its
 * zooming canvas. Since exec() blocks, tests work the dialog from a zero-delay timer that fires
 * inside it, store what they see and mostly check it afterwards. Where a preview engine is needed,
 * a lambda plays it: it receives externalPreviewRequested and hands an image back under the same
 * request id, with its findings attached as text. Each timer body has to end by clicking a button,
 * or exec() would not return.
 */
#include "doc-ui/dialogs/singletoolpreviewdialog.h"
#include "doc-ui/tests/widget_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A shown window for the card to cover, and a page of one colour.
struct CardHost {
    // The resources are loaded before any dialog is built over the window. The host must outlive
    // the dialog, so tests declare it first.
    explicit CardHost(QSize size)
    {
        widget_test::ensureResources();
        window.resize(size);
        window.show();
    }
    QWidget window;
};

// RGB32 has no transparency, so the colour read back from the canvas can be compared exactly.
QImage plainPage(int width, int height, const QColor& colour)
{
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(colour);
    return page;
}

// What the flattening tool wrote into its preview and what the card must
// make of it.
struct UnwarpPreviewCase {
    const char* name;
    const char* status; // nullptr: the preview carries no status
    // Kept as text because QImage metadata holds strings only; that also allows a count that is no
    // number.
    const char* pageCount;
    bool applyEnabled;
    const char* applyText;
    bool multipleAccepted;
    int detectedPages;
};

// GoogleTest finds this through the type's namespace and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const UnwarpPreviewCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnwarpPreviewCard : public ::testing::TestWithParam<UnwarpPreviewCase>
{
};

TEST_P(UnwarpPreviewCard, ReportsWhatThePreviewFound)
{
    const UnwarpPreviewCase& c = GetParam();
    CardHost host(QSize(900, 640));
    SingleToolPreviewDialog dialog(&host.window, plainPage(600, 400, Qt::darkGray), QStringLiteral("document-unwarp"),
                                   QStringLiteral("自动展平"));
    auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("PrimaryBtn"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("SecondaryBtn"));
    ASSERT_TRUE(apply && cancel);
    EXPECT_FALSE(apply->isEnabled()) << "nothing to apply before the page model has looked";

    std::optional<QVariantMap> asked;
    // Connected before exec(), so the first request is not missed. Both ends live in one thread,
    // so the lambda runs during the emit and the dialog gets its answer before the emit returns.
    QObject::connect(&dialog, &SingleToolPreviewDialog::externalPreviewRequested, &dialog,
                     [&](qulonglong id, const QString& engine, const QVariantMap& options) {
                         EXPECT_EQ(engine, QStringLiteral("document-unwarp"));
                         asked = options;
                         QImage result(300, 400, QImage::Format_RGB32);
                         result.fill(Qt::white);
                         // Without a status the image carries just the page count, as if the tool
                         // had reported no diagnostics.
                         if (c.status) {
                             result.setText(QStringLiteral("_quillo_tool_status"), QString::fromUtf8(c.status));
                             result.setText(QStringLiteral("_quillo_tool_message"), QStringLiteral("说明"));
                         }
                         result.setText(QStringLiteral("_quillo_detected_page_count"),
                                        QString::fromUtf8(c.pageCount));
                         dialog.setExternalPreviewResult(id, result, QString());
                     });

    bool applyEnabled = false;
    QString applyText;
    QTimer::singleShot(0, &dialog, [&] {
        // Waits both for the request and for the dialog to have taken the answer, which the
        // pending id shows by going back to 0. On a timeout it cancels, so that exec() ends and
        // the checks below report the failure.
        if (!widget_test::waitUntil([&] { return asked.has_value() && dialog.pendingRequestId() == 0; })) {
            cancel->click();
            return;
        }
        // Read before the click closes the dialog. A disabled button ignores click(), so cancel
        // has to end the dialog in those cases.
        applyEnabled = apply->isEnabled();
        applyText = apply->text();
        (applyEnabled ? apply : cancel)->click();
    });
    const int result = dialog.exec();

    ASSERT_TRUE(asked.has_value());
    EXPECT_TRUE(asked->value(QStringLiteral("_includeDiagnostics")).toBool());
    EXPECT_EQ(applyEnabled, c.applyEnabled);
    EXPECT_EQ(applyText, QString::fromUtf8(c.applyText));
    // exec() returns 1 for accepted and 0 for rejected, so this also shows which button took
    // effect.
    EXPECT_EQ(result, c.applyEnabled ? 1 : 0);
    EXPECT_EQ(dialog.multiplePagesAccepted(), c.multipleAccepted);
    EXPECT_EQ(dialog.detectedPageCount(), c.detectedPages);
}

// In the first row "2" becomes part of the button's text and the detected count. In the last row
// there is no status and "x" is not a number, so the count is 0 and there is nothing to apply. The
// function at the end turns each name into part of the test's name, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Statuses, UnwarpPreviewCard,
    ::testing::Values(
        // An open book: the card offers to process both pages and the editor
        // then asks how they join the document.
        UnwarpPreviewCase{"OpenBook", "multiple", "2", true, "处理 2 个页面…", true, 2},
        UnwarpPreviewCase{"FlatSheet", "perspective", "1", true, "应用", false, 1},
        UnwarpPreviewCase{"CurvedSheet", "coons-textline", "1", true, "应用", false, 1},
        UnwarpPreviewCase{"NothingSafe", "unchanged", "0", false, "应用", false, 0},
        UnwarpPreviewCase{"NoDiagnostics", nullptr, "x", false, "应用", false, 0}),
    [](const ::testing::TestParamInfo<UnwarpPreviewCase>& info) { return std::string(info.param.name); });

// A preview is worked out on a copy of at most 1800 pixels, except for the
// tools whose answer depends on the page's own pixels: flattening must find
// in the preview the page that applying it finds, and hole filling measures
// in millimetres.
TEST(SingleToolPreviewSource, OnlyFlatteningAndHoleFillingPreviewTheWholePage)
{
    widget_test::ensureResources();
    QWidget host;
    host.resize(900, 640);
    // The longer side decides the reduction: 1800 / 3200 = 0.5625, and 2400 x 0.5625 = 1350.
    QImage photo(2400, 3200, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    const struct {
        const char* panel;
        QSize source;
    } cases[] = {
        {"document-unwarp", {2400, 3200}},
        {"hole-fill", {2400, 3200}},
        {"deskew", {1350, 1800}},
        {"color-mode-panel", {1350, 1800}},
    };
    for (const auto& c : cases) {
        // The source is prepared in the constructor, so the dialog need not be run.
        SingleToolPreviewDialog dialog(&host, photo, QString::fromLatin1(c.panel), QString());
        EXPECT_EQ(dialog.sourceImageSize(), c.source) << c.panel;
    }
}

// With nothing connected to make previews the card shows the page as it is
// and is never left waiting for an answer, so every edit may ask again.
TEST(SingleToolPreviewCard, WithoutAPreviewMakerShowsThePageUnchanged)
{
    CardHost host(QSize(900, 640));
    SingleToolPreviewDialog dialog(&host.window, plainPage(400, 300, QColor(200, 40, 40)),
                                   QStringLiteral("color-mode-panel"), QString());
    auto* canvas = dialog.findChild<QLabel*>(QStringLiteral("PreviewCanvas"));
    ASSERT_TRUE(canvas);

    std::vector<quint64> pendingAfter;
    QColor shown;
    QTimer::singleShot(0, &dialog, [&] {
        QTest::qWait(50); // the first preview goes out on the event loop
        pendingAfter.push_back(dialog.pendingRequestId());
        dialog.findChild<QRadioButton*>(QStringLiteral("ColorModeOption_2"))->click();
        // Long enough for a request that follows the edit with a delay. An id left over here would
        // mean the card still waits for an answer nobody will give.
        QTest::qWait(250);
        pendingAfter.push_back(dialog.pendingRequestId());
        // The middle of the page is far from any border, so its colour is the page's own.
        const QImage drawn = canvas->pixmap().toImage();
        shown = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
        dialog.findChild<QPushButton*>(QStringLiteral("PrimaryBtn"))->click();
    });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(pendingAfter, (std::vector<quint64>{0, 0}));
    EXPECT_EQ(shown, QColor(200, 40, 40));
    EXPECT_EQ(dialog.parameters().value(QStringLiteral("mode")).toInt(), 2);
}

// The wheel zooms about the pointer, so the page point under it stays
// put; a left drag pans; zoom stays within 10 % and 1000 %.
TEST(SingleToolPreviewCanvas, ZoomsAboutThePointerAndPansByDragging)
{
    // The page is larger than the window, so the dialog has to shrink it to fit at first.
    CardHost host(QSize(800, 600));
    SingleToolPreviewDialog dialog(&host.window, plainPage(1600, 1200, Qt::gray), QStringLiteral("color-mode-panel"),
                                   QString());
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("PreviewScroll"));
    auto* canvas = dialog.findChild<QLabel*>(QStringLiteral("PreviewCanvas"));
    ASSERT_TRUE(scroll && canvas);
    QWidget* viewport = scroll->viewport();
    // One notch is 120 units of angle, the usual step of a mouse wheel. The event goes straight to
    // the viewport, so positions are viewport coordinates.
    const auto wheel = [&](QPoint at, int notches) {
        QWheelEvent event(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    // A release reports no button as still held, as a real one does when the last button goes up.
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button) {
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };

    QTimer::singleShot(0, &dialog, [&] {
        // The fitted size belongs to zoom 1. The page keeps 24 pixels free each way, and at least
        // one side must use up its space exactly.
        const QSize fitted = canvas->size();
        EXPECT_LE(fitted.width(), viewport->width() - 24);
        EXPECT_TRUE(fitted.width() == viewport->width() - 24 || fitted.height() == viewport->height() - 24);
        wheel(QPoint(100, 100), 1);
        // One notch multiplies the zoom by 1.08, and the canvas width follows to within a pixel of
        // rounding.
        EXPECT_NEAR(dialog.zoom(), 1.08, 1e-9);
        EXPECT_NEAR(canvas->width(), fitted.width() * 1.08, 1.0);

        wheel(QPoint(100, 100), 10); // well past the viewport: both bars scroll
        const QPoint anchor(viewport->width() / 3, viewport->height() / 4);
        // The page point under the pointer as a fraction of the page: scroll offset plus pointer
        // position, divided by the canvas size. This holds only while the canvas is larger than
        // the viewport; a smaller one would be placed with a gap that the sum leaves out.
        const double fx = (scroll->horizontalScrollBar()->value() + anchor.x()) / double(canvas->width());
        const double fy = (scroll->verticalScrollBar()->value() + anchor.y()) / double(canvas->height());
        wheel(anchor, 2);
        // The tolerance covers scroll bars that move in whole pixels.
        EXPECT_NEAR((scroll->horizontalScrollBar()->value() + anchor.x()) / double(canvas->width()), fx, 0.002);
        EXPECT_NEAR((scroll->verticalScrollBar()->value() + anchor.y()) / double(canvas->height()), fy, 0.002);

        const int h = scroll->horizontalScrollBar()->value();
        const int v = scroll->verticalScrollBar()->value();
        mouse(QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton);
        EXPECT_EQ(viewport->cursor().shape(), Qt::ClosedHandCursor);
        // The page follows the hand: going from 300 to 250 moves it 50 pixels left, so the
        // horizontal bar rises by 50, and 300 to 280 raises the vertical one by 20.
        mouse(QEvent::MouseMove, QPoint(250, 280), Qt::LeftButton);
        EXPECT_EQ(scroll->horizontalScrollBar()->value(), h + 50);
        EXPECT_EQ(scroll->verticalScrollBar()->value(), v + 20);
        mouse(QEvent::MouseButtonRelease, QPoint(250, 280), Qt::LeftButton);
        EXPECT_EQ(viewport->cursor().shape(), Qt::OpenHandCursor);
        mouse(QEvent::MouseMove, QPoint(0, 0), Qt::NoButton); // no longer dragging
        EXPECT_EQ(scroll->horizontalScrollBar()->value(), h + 50);

        // Far more notches than needed, so the zoom must stop exactly at each limit, which is why
        // the comparison allows no tolerance beyond rounding.
        wheel(anchor, 200);
        EXPECT_DOUBLE_EQ(dialog.zoom(), 10.0);
        wheel(anchor, -400);
        EXPECT_DOUBLE_EQ(dialog.zoom(), 0.1);
        dialog.findChild<QPushButton*>(QStringLiteral("SecondaryBtn"))->click();
    });
    EXPECT_EQ(dialog.exec(), 0);
}

} // namespace
