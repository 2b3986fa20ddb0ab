// One editing session through the edit page, its presenter and the real
// workspace, loader, OCR models and barcode reader, as a user works through
// a three-page PDF; every change is checked in the file that Save writes.

#include "doc-ui/tests/editpage_test_support.h"

#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-recognition/barcode/zxing_wrapper.h"
#include "doc-recognition/recognition/recognition_gateway.h"
#include "doc-recognition/tests/barcode_test_support.h"
#include "doc-ui/tests/widget_test_support.h"
#include "doc-ui/widgets/barcoderesultpanel.h"
#include "doc-ui/widgets/canvastoolbar.h"
#include "doc-ui/widgets/filepanel.h"
#include "doc-ui/widgets/imageviewer.h"
#include "doc-ui/widgets/ocrresultpanel.h"
#include "testing/generated_pdf.h"

#include <QClipboard>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace doc::ui;
using edit_test::waitFor;

// Painted into the sample, then compared with the clipboard text and with the code read from the
// saved file, so all three checks share this one value.
const QString kCode = QStringLiteral("VELLUMO-PAGE-2");

// A5 pages at 72 dpi: text on each, a QR code under the text of page 2.
QString writeSamplePdf(const QString& path)
{
    // The number of strings sets the page count and each string is fetched by page index, so
    // adding one adds a page. The test counts on exactly three, on "2026" standing on the first
    // and on the QR code lying at index 1.
    const QStringList lines{QStringLiteral("Quarterly report 2026"), QStringLiteral("Delivery note 4711"),
                            QStringLiteral("Closing page 9090")};
    return generated_pdf::write(path, QPageSize::A5, static_cast<int>(lines.size()), 22,
                                [&lines](QPainter& painter, int page) {
                                    painter.drawText(40, 80, lines.at(page));
                                    if (page == 1) {
                                        const QImage code = barcode_testing::symbolImage(
                                            ZXing::BarcodeFormat::QRCode, kCode.toStdString(), 29, 29);
                                        // Without smoothing, the symbol is scaled into its 160 by
                                        // 160 rectangle with hard black and white borders.
                                        // Interpolation would turn them into grey ramps that are
                                        // harder for the reader.
                                        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                                        painter.drawImage(QRectF(130, 220, 160, 160), code);
                                    }
                                });
}

// Accepts red that is partly blended with white, such as (255, 100, 100), but not white or grey,
// whose green and blue are as high as their red.
bool reddish(QRgb pixel)
{
    return qRed(pixel) > 170 && qGreen(pixel) < 130 && qBlue(pixel) < 130;
}

// Whether a reddish pixel lies within a few pixels of the point.
bool redNear(const QImage& image, QPoint at)
{
    // Covers a 9 by 9 square around the point, which absorbs the rounding between canvas, page and
    // saved pixels. Points off the image are skipped before pixel() is called, since that call
    // needs valid coordinates.
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && reddish(image.pixel(p))) {
                return true;
            }
        }
    }
    return false;
}

// The helpers wait for a condition in the workspace or the widgets rather than for a fixed time,
// because page loading, recognition, edits and saving finish asynchronously.
class EditFlowTest : public edit_test::EditPageFixture {
protected:
    void SetUp() override
    {
        facade_test::FacadeOptions options;
        // The real gateway replaces whatever the options hold by default, so the recognition steps
        // depend on the model files in the directory compiled in through this macro.
        options.recognition =
            doc::recognition::createProductionRecognitionGateway(QStringLiteral(QUILLO_TEST_MODELS_DIR));
        makePage(options, QSize(1600, 1000));
    }

    // Waits until the canvas shows the current page of the workspace.
    EditViewState shownPage(int index)
    {
        // The state can name the new page before the canvas and the binder have followed, and an
        // action sent then could hit the previous page. The size test alone is not enough, as the
        // pages of the sample are equally large. EXPECT is used because ASSERT cannot return from
        // a function that yields a value.
        EXPECT_TRUE(waitFor([&] {
            const EditViewState state = workspace()->state();
            return state.currentPageIndex == index && !state.currentPageImage.isNull()
                   && page->imageViewer()->logicalSize() == state.currentPageImage.size()
                   && page->annotationBinder()->isBound();
        }));
        return readyPage();
    }

    // Goes into the failure message of clickBar, where the flags, printed as 0 or 1, tell which
    // operation was still running while the button stayed disabled.
    static std::string describe(const EditViewState& s)
    {
        return QStringLiteral("mode %1 dirty %2 saving %3 preview %4 apply %5 recognition %6 batch %7 structure %8 "
                              "exporting %9")
            .arg(int(s.mode)).arg(s.dirty).arg(s.saving).arg(s.previewRunning).arg(s.applyRunning)
            .arg(s.recognitionRunning).arg(s.batchRunning).arg(s.pageStructureRunning).arg(s.exporting)
            .toStdString();
    }

    // Compares only the start of the tooltip, so text after the tool's name does not matter. The
    // first match wins, and the caller must check for null when there is none.
    QToolButton* toolButton(const QString& tip)
    {
        for (QToolButton* button : page->canvasToolBar()->findChildren<QToolButton*>()) {
            if (button->toolTip().startsWith(tip)) {
                return button;
            }
        }
        return nullptr;
    }

    void clickBar(const char* name)
    {
        auto* button = page->canvasToolBar()->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        // A click on a disabled button is dropped without a trace, so the wait comes first. A
        // failed ASSERT here leaves only this helper; the test itself runs on and fails at its
        // next wait.
        ASSERT_TRUE(waitFor([&] { return button->isEnabled(); })) << name << " " << describe(workspace()->state());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // With QUILLO_RENDER_DIR set, the page is also written there to be looked at.
    void render(const char* name)
    {
        const QString directory = qEnvironmentVariable("QUILLO_RENDER_DIR");
        if (!directory.isEmpty()) {
            facade_test::settle(300);
            window->grab().save(QDir(directory).filePath(QLatin1String(name) + QStringLiteral(".png")));
        }
    }

    int textHighlights() const
    {
        int count = 0;
        for (QGraphicsItem* item : page->imageViewer()->scene()->items()) {
            // The cast goes by item type and gives null for other kinds of item, so only plain
            // rectangles at this height are counted. The value 100 has to match the height the
            // viewer gives its text outlines.
            count += qgraphicsitem_cast<QGraphicsRectItem*>(item) && item->zValue() == 100 ? 1 : 0;
        }
        return count;
    }
};

// The edits pile up in one workspace with no save in between, so the single Save near the end must
// carry both the annotation of page 1 and the crop of page 3. Each step starts from the page and
// tool the one before it left.
TEST_F(EditFlowTest, APdfIsReadRecognisedAnnotatedCroppedAndSaved)
{
    const QString pdf = writeSamplePdf(dir.filePath(QStringLiteral("sample.pdf")));
    ASSERT_FALSE(pdf.isEmpty());
    const EditViewState opened = openPage(3, pdf);
    ASSERT_EQ(opened.pages.size(), 3);
    // Taken from page 1, but also the yardstick for the crop of page 3, which works because all
    // pages have the same paper size.
    const QSize pagePixels = shownPage(0).currentPageImage.size();

    // Text of page 1 into the panel, each line outlined on the canvas.
    page->recognizeCurrentPage(QStringLiteral("ocr"));
    ASSERT_TRUE(waitFor([&] { return page->ocrResultPanel()->isVisible(); }, 120000));
    // Looks for the number alone, so a misread letter elsewhere in the line does not fail the
    // test.
    EXPECT_TRUE(page->ocrResultPanel()->text().contains(QStringLiteral("2026")))
        << page->ocrResultPanel()->text().toStdString();
    EXPECT_GE(textHighlights(), 1);
    render("edit-page-text");

    // A rectangle dragged on page 1 becomes its annotation layer; undo and
    // redo take it away and bring it back.
    QToolButton* rectangle = toolButton(QStringLiteral("矩形"));
    ASSERT_TRUE(rectangle && rectangle->isVisible());
    QTest::mouseClick(rectangle, Qt::LeftButton);
    ImageViewer* viewer = page->imageViewer();
    // Below the text, inside the part of the page the canvas shows.
    const QRectF visible = viewer->mapToScene(viewer->viewport()->rect()).boundingRect()
                           & QRectF(QPointF(0, 0), QSizeF(pagePixels));
    // Fractions of the visible area keep the drag on screen at any zoom. With 500 by 400 visible
    // from the origin, it runs from (100, 180) to (300, 300). The rectangle is in scene
    // coordinates, used here as page pixels, and is needed again to find its edges in the saved
    // file.
    const QRectF drawn(visible.left() + visible.width() * 0.2, visible.top() + visible.height() * 0.45,
                       visible.width() * 0.4, visible.height() * 0.3);
    widget_test::drag(viewer->viewport(), viewer->mapFromScene(drawn.topLeft()),
                      viewer->mapFromScene(drawn.bottomRight()));
    const auto layerSize = [&] { return workspace()->state().annotationLayer.objects.size(); };
    ASSERT_TRUE(waitFor([&] { return layerSize() == 1; }));
    clickBar("CanvasUndoButton");
    // The workspace and the canvas are both checked, as the layer could be undone while its shape
    // was still drawn.
    ASSERT_TRUE(waitFor([&] { return layerSize() == 0 && viewer->annotationShapes().isEmpty(); }));
    clickBar("CanvasRedoButton");
    ASSERT_TRUE(waitFor([&] { return layerSize() == 1 && viewer->annotationShapes().size() == 1; }));
    render("edit-page-rectangle");

    // Page 2 from the page list; its QR code is read, and a double-click on
    // the result copies it.
    emit page->filePanel()->workspacePageSelected(opened.pages.at(1).pageId);
    // Recognition works on the current page, so reading before page 2 is shown could search page
    // 1, which has no code.
    shownPage(1);
    page->recognizeCurrentPage(QStringLiteral("barcode"));
    ASSERT_TRUE(waitFor([&] { return page->barcodeResultPanel()->isVisible(); }, 60000));
    EXPECT_EQ(viewer->activeBarcodeHighlight(), 0);
    auto* list = page->barcodeResultPanel()->findChild<QListWidget*>();
    ASSERT_TRUE(list && list->count() == 1);
    // Emptied first, so that the text found below can only come from the double-click.
    QApplication::clipboard()->clear();
    emit list->itemDoubleClicked(list->item(0));
    EXPECT_EQ(QApplication::clipboard()->text(), kCode);
    render("edit-page-barcode");

    // Page 3 cropped to its upper half on the canvas.
    emit page->filePanel()->workspacePageSelected(opened.pages.at(2).pageId);
    const EditViewState third = shownPage(2);
    page->annotationBinder()->onToolActivated(CanvasToolBar::Crop);
    // The selection is given in fractions of the page: full width and the upper half of the
    // height.
    page->annotationBinder()->applySelectionAction(ImageViewer::SelectionCrop, QRectF(0, 0, 1, 0.5));
    ASSERT_TRUE(waitFor([&] {
        const EditViewState state = workspace()->state();
        // A new revision says that the crop has arrived, and the Editable mode that the workspace
        // has finished with it. Saving needs both.
        return state.currentTarget.revision != third.currentTarget.revision && state.mode == EditViewMode::Editable;
    }));
    EXPECT_EQ(workspace()->state().currentPageImage.size(), QSize(pagePixels.width(), pagePixels.height() / 2));

    // Save writes the PDF in place.
    clickBar("CanvasSaveButton");
    ASSERT_TRUE(waitFor([&] {
        const EditViewState state = workspace()->state();
        return !state.dirty && !state.saving;
    }, 60000));

    // Reopens the file from disk, so the checks below see what was written and not what the
    // workspace still holds in memory.
    PdfiumWrapper saved;
    ASSERT_TRUE(saved.open(pdf));
    ASSERT_EQ(saved.pageCount(), 3);
    const QSizeF first = saved.pageSize(0);
    const QSizeF last = saved.pageSize(2);
    // Half the height doubles the ratio of width to height, for A5 from about 0.70 to 1.41.
    // Comparing ratios leaves the unit of the page size out of it.
    EXPECT_NEAR(last.width() / last.height(), 2 * first.width() / first.height(), 0.05);

    const QImage annotated = saved.renderPage(0, 100).convertToFormat(QImage::Format_RGB32);
    // Turns page pixels into pixels of the rendered file. If the rendering is half as wide as the
    // page image, x = 300 is looked up at 150.
    const double sx = annotated.width() / double(pagePixels.width());
    const double sy = annotated.height() / double(pagePixels.height());
    const auto onSaved = [&](QPointF p) { return QPoint(qRound(p.x() * sx), qRound(p.y() * sy)); };
    // Red at the middle of the top and left edges but not in the centre means an outline in the
    // right place, neither filled nor shifted. This relies on the rectangle tool drawing in red by
    // default.
    EXPECT_TRUE(redNear(annotated, onSaved(QPointF(drawn.center().x(), drawn.top()))));
    EXPECT_TRUE(redNear(annotated, onSaved(QPointF(drawn.left(), drawn.center().y()))));
    EXPECT_FALSE(redNear(annotated, onSaved(drawn.center())));

    const QImage coded = saved.renderPage(1, 100);
    const ZxingWrapper reader;
    const QList<ZxingWrapper::BarcodeResult> codes = reader.readBarcodes(coded);
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes.first().text, kCode);
}

} // namespace
