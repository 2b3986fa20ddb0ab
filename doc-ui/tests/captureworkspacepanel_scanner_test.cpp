#include "doc-ui/widgets/camerapreviewsurface.h"
#include "doc-ui/widgets/captureworkspacepanel.h"
#include "doc-ui/widgets/imageviewer.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

QString placeholderText(const CaptureWorkspacePanel& panel)
{
    for (const QLabel* label : panel.findChildren<QLabel*>()) {
        if (label->textFormat() == Qt::RichText && label->text().startsWith(QStringLiteral("<div style='text-align"))) {
            return label->text();
        }
    }
    return {};
}

// An image of one colour, as a scan or a camera frame.
QImage plain(const QSize& size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

void showAt(CaptureWorkspacePanel& panel, int workspace)
{
    panel.setWorkspaceMode(workspace);
    panel.resize(900, 700);
    panel.show();
}

QString expectedMessage(const char* titleColour, const QString& title, const char* bodyColour, const QString& body)
{
    return QStringLiteral("<div style='text-align:center;'><div style='color:%1; font-size:18px; font-weight:600; "
                          "line-height:1.4; margin-bottom:8px;'>%2</div><div style='color:%3; font-size:13px; "
                          "line-height:1.75;'>%4</div></div>")
        .arg(QLatin1String(titleColour), title, QLatin1String(bodyColour), body);
}

} // namespace

// Scanner messages: a failure marker, a title paragraph of their own, line
// breaks and markup written in the text.
TEST(CaptureWorkspacePanelScannerTest, MessagesShowTheirTitleAndLineBreaks)
{
    struct Case {
        const char* message;
        QString expected;
    };
    const Case cases[] = {
        {"[!]", expectedMessage("#B42318", QStringLiteral("扫描失败"), "#7A271A", QString())},
        {"[!]  卡纸 ", expectedMessage("#B42318", QStringLiteral("扫描失败"), "#7A271A", QStringLiteral("卡纸"))},
        {"标题\n\n第一段\n\n第二段",
         expectedMessage("#334155", QStringLiteral("标题"), "#64748B", QStringLiteral("第一段<br/><br/>第二段"))},
        {"一行\n两行", expectedMessage("#334155", QStringLiteral("等待扫描结果"), "#64748B", QStringLiteral("一行<br/>两行"))},
        {"<b>粗</b><br/>下一行",
         expectedMessage("#334155", QStringLiteral("等待扫描结果"), "#64748B", QStringLiteral("&lt;b&gt;粗&lt;/b&gt;<br/>下一行"))},
    };
    CaptureWorkspacePanel panel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        panel.showScannerMessage(QString::fromUtf8(c.message));
        EXPECT_EQ(placeholderText(panel), c.expected);
    }
}

// A large scan is shown from a reduced copy at its own logical size; turning
// it keeps the zoom the user chose.
TEST(CaptureWorkspacePanelScannerTest, LargeScansAreShownReducedAndTurnWithoutLosingTheZoom)
{
    CaptureWorkspacePanel panel;
    showAt(panel, 2);
    panel.setScannerImage(plain(QSize(5000, 3000), Qt::white));
    auto* viewer = panel.findChild<ImageViewer*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->logicalSize(), QSize(5000, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->displayPixmapSize().isValid(); }, 5000));
    EXPECT_LE(qMax(viewer->displayPixmapSize().width(), viewer->displayPixmapSize().height()), 2200);
    viewer->zoomIn();
    const double zoom = viewer->zoomScale();
    panel.onRotateScannerRight();
    EXPECT_EQ(viewer->logicalSize(), QSize(3000, 5000));
    EXPECT_DOUBLE_EQ(viewer->zoomScale(), zoom);
}

// A code drawn 2 px wide still takes clicks within an 18 px square around it.
TEST(CaptureWorkspacePanelScannerTest, SmallBarcodesTakeClicksInAnEighteenPixelSquare)
{
    CaptureWorkspacePanel panel;
    showAt(panel, 1);
    const QImage frame = plain(QSize(1000, 1000), Qt::darkGray);
    panel.showFrameWithContour(frame, {});
    auto* surface = panel.findChild<CameraPreviewSurface*>();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return surface->displayMapping().targetRect.width() > 0; }, 5000));
    const QRectF target = surface->displayMapping().targetRect;
    // A 2 x 2 px code at the middle of the frame as shown.
    const double side = 2.0 / target.width() * frame.width();
    panel.setBarcodeHighlights({QRectF(500 - side / 2, 500 - side / 2, side, side)}, frame.size(), false, false);
    const QPointF centre = target.center();
    QSignalSpy activated(&panel, &CaptureWorkspacePanel::cameraBarcodeHighlightActivated);
    for (const double dx : {0.0, 8.0, -8.0, 11.0, -11.0}) {
        SCOPED_TRACE(dx);
        activated.clear();
        QTest::mouseClick(surface, Qt::LeftButton, {}, (centre + QPointF(dx, 0)).toPoint());
        EXPECT_EQ(activated.size(), std::abs(dx) <= 8.0 ? 1 : 0);
    }
}

// While a scan is processed the placeholder is dimmed under a white card
// that carries the spinner, the title and the detail.
TEST(CaptureWorkspacePanelScannerTest, ProcessingDimsThePlaceholderUnderACard)
{
    CaptureWorkspacePanel panel;
    showAt(panel, 2);
    panel.showScannerProcessing(QStringLiteral("扫描中\n\n第 2 页"));
    QWidget* indicator = nullptr;
    for (QWidget* child : panel.findChildren<QWidget*>()) {
        if (child->accessibleName() == QStringLiteral("扫描仪页面处理中")) {
            indicator = child;
        }
    }
    ASSERT_NE(indicator, nullptr);
    ASSERT_TRUE(indicator->isVisible());
    const QImage shot = indicator->parentWidget()->grab().toImage();
    const QPoint centre = indicator->geometry().center();
    const QColor corner = shot.pixelColor(indicator->geometry().topLeft() + QPoint(3, 3));
    EXPECT_LT(corner.red(), 230) << "the veil dims what it covers";
    // Inside the card, left of the spinner and the text.
    const QColor card = shot.pixelColor(centre + QPoint(-100, 0));
    EXPECT_GT(card.red(), 240);
    EXPECT_GT(card.blue(), 240);
}
