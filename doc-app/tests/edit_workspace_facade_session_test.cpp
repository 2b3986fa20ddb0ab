/*
 * Plays one continuous editing session through the facade and checks what the observer and the
 * snapshot show after each step. The steps build on each other: deskewing gives page 1 new pixels,
 * the annotation is placed on those, the crop shifts it, and recognition reads the cropped image.
 * Requests carry the workspace generation and image revision current when they are built, so each
 * is made shortly before its use. Edits, previews and recognition finish after the call that
 * starts them, so the test waits for an event or a state before checking results.
 */
#include "doc-app/tests/facade_test_support.h"

#include "doc-app/workspace/edit_command.h"
#include "doc-imaging/tools/tool_parameters.h"

namespace facade_test {
namespace {

using doc::domain::ToolScope;
using doc::domain::ToolType;

// One editing session as the edit page drives it, without any widget: a
// PDF is opened, its thumbnails shown, page 1 straightened, cropped with a
// preview first while an annotation follows the crop, and read with the
// installed OCR models.
class FacadeSessionTest : public FacadeFixture {
protected:
    const PageRecord& firstPage() const { return snapshot().pages.first(); }

    WorkspaceImageEditRequest request(const ToolInvocation& tool, const QString& label)
    {
        return {snapshot().workspaceId, snapshot().generation, firstPage().id, firstPage().imageRevision, tool, label};
    }

    // Waits for the count-th image edit outcome of the whole session, counted from 1 and not reset
    // between steps. The event is picked by its index, so a later one cannot be mistaken for it.
    // After a timeout, value() yields a default-built outcome.
    WorkspaceImageEditOutcome awaitImageOutcome(qsizetype count)
    {
        EXPECT_TRUE(waitFor([&] { return observer.eventsOf<WorkspaceImageEditOutcome>().size() >= count; }));
        return observer.eventsOf<WorkspaceImageEditOutcome>().value(count - 1);
    }

    // previewPageImage may give a null image at first, so the call is repeated until pixels come
    // back.
    QImage currentPageImage()
    {
        QImage image;
        EXPECT_TRUE(waitFor([&] {
            image = facade->previewPageImage(firstPage().id);
            return !image.isNull();
        }));
        return image;
    }
};

TEST_F(FacadeSessionTest, OpenStraightenCropAndReadAPageWithoutAnyWidget)
{
    FacadeOptions options;
    options.recognition =
        doc::recognition::createProductionRecognitionGateway(QStringLiteral(QUILLO_TEST_MODELS_DIR));
    options.renderDpi = 150;
    makeFacade(options);

    const QString path = dir.filePath(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(writeTextPdf(path,
                             {{QStringLiteral("Invoice number 4711"), QStringLiteral("Total amount due 1280"),
                               QStringLiteral("Thank you for your business")},
                              {QStringLiteral("Second page")}},
                             3.0));
    const WorkspaceSnapshot opened = openFile(3, path);
    ASSERT_EQ(opened.pages.size(), 2);
    facade->updateVisiblePages(opened.workspaceId, opened.generation, {opened.pages[0].id, opened.pages[1].id});
    ASSERT_TRUE(waitFor([&] { return allMaterialized() && observer.last().thumbnails.size() == 2; }));

    // Straighten page 1.
    ToolInvocation deskew;
    deskew.type = ToolType::Deskew;
    deskew.scope = ToolScope::SinglePage;
    deskew.parameters = doc::domain::DeskewToolParameters{};
    // A copy, not a reference, so the hash and revision from before the deskew survive the edit
    // for comparison.
    const PageRecord tilted = firstPage();
    QString error;
    ASSERT_TRUE(facade->applyImage(request(deskew, QStringLiteral("自动纠偏")), &error).isValid())
        << error.toStdString();
    const WorkspaceImageEditOutcome straightened = awaitImageOutcome(1);
    // Image edits report success as 1, while the page structure edits report it as 0.
    ASSERT_EQ(straightened.status, 1) << straightened.message.toStdString();
    ASSERT_TRUE(straightened.operation.has_value());
    EXPECT_NE(firstPage().imageAsset.hash, tilted.imageAsset.hash);
    EXPECT_GT(firstPage().imageRevision, tilted.imageRevision);
    EXPECT_TRUE(observer.last().thumbnails.contains(firstPage().imageAsset.hash));

    // An annotation on the straightened page.
    doc::domain::AnnotationObject mark;
    mark.id = doc::domain::AnnotationId::create();
    mark.kind = doc::domain::AnnotationObject::Rectangle;
    mark.strokeColor = Qt::red;
    mark.strokeWidth = 3;
    mark.startPoint = QPointF(300, 200);
    mark.endPoint = QPointF(420, 260);
    doc::domain::AnnotationLayer layer = firstPage().annotations;
    layer.objects = {mark};
    EditCommand annotate;
    annotate.historyName = QStringLiteral("标注");
    annotate.change = AnnotationReplacement{firstPage().id, layer};
    ASSERT_TRUE(facadeState()->workspace.applyCommand(annotate, &error)) << error.toStdString();

    // Crop: preview first, then apply; the annotation follows the pixels.
    ToolInvocation crop;
    crop.type = ToolType::Crop;
    crop.scope = ToolScope::SinglePage;
    // Fractions of the page, not pixels: 10% to 90% of the width and 5% to 65% of the height. On a
    // page 1200 pixels wide the crop would start near x 120, so the mark's start at 300 would move
    // to about 180.
    crop.selection = QRectF(0.1, 0.05, 0.8, 0.6);
    crop.preview = true;
    const QSize beforeCrop = firstPage().pixelSize;
    // Converted from the size before the crop; once the crop is applied, firstPage() reports the
    // smaller page and the same fractions would give another rectangle.
    const QRect cropped = doc::imaging::normalizedSelectionToPixels(*crop.selection, beforeCrop);
    const quint64 previewId = facade->requestImagePreview(request(crop, QStringLiteral("裁剪")), &error);
    ASSERT_NE(previewId, 0u) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return observer.last().imageEditStatus.state == ImagePreviewState::Ready; }));
    QImage preview;
    ASSERT_TRUE(waitFor([&] {
        preview = facade->readImagePreview(previewId, &error);
        return !preview.isNull();
    }));
    // The preview may be smaller than the real crop, so only an upper bound and a non-empty width
    // are checked.
    EXPECT_LE(preview.width(), cropped.width());
    EXPECT_GT(preview.width(), 0);

    crop.preview = false;
    ASSERT_TRUE(facade->applyImage(request(crop, QStringLiteral("裁剪")), &error).isValid()) << error.toStdString();
    // The deskew was outcome 1 and the preview counts as outcome 2, which makes the applied crop
    // outcome 3.
    const WorkspaceImageEditOutcome applied = awaitImageOutcome(3);
    ASSERT_EQ(applied.status, 1) << applied.message.toStdString();
    EXPECT_EQ(applied.title, QStringLiteral("裁剪"));
    EXPECT_EQ(firstPage().pixelSize, cropped.size());
    ASSERT_EQ(firstPage().annotations.objects.size(), 1);
    const doc::domain::AnnotationObject moved = firstPage().annotations.objects.first();
    EXPECT_NEAR(moved.startPoint.x(), 300 - cropped.x(), 1.0);
    EXPECT_NEAR(moved.startPoint.y(), 200 - cropped.y(), 1.0);
    EXPECT_NEAR(moved.endPoint.x(), 420 - cropped.x(), 1.0);
    EXPECT_EQ(observer.last().undoDescription, QStringLiteral("裁剪"));

    // Read the page; of two requests in a row only the second one counts.
    const QImage page = currentPageImage();
    ASSERT_EQ(page.size(), firstPage().pixelSize);
    const WorkspaceRecognitionRequest read{snapshot().workspaceId, snapshot().generation, firstPage().id,
                                           firstPage().imageRevision,
                                           static_cast<int>(WorkspaceRecognitionKind::PageText), page};
    const OperationContext superseded = facade->recognizePage(read, &error);
    const OperationContext current = facade->recognizePage(read, &error);
    ASSERT_TRUE(superseded.isValid() && current.isValid()) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return !observer.eventsOf<WorkspaceTextRecognitionReady>().isEmpty(); }, 120000));
    ASSERT_TRUE(waitFor([&] { return !observer.last().recognitionRunning; }, 120000));
    // Gives a late result of the superseded request time to show up, without which the count of
    // one below would prove little.
    settle();
    const QList<WorkspaceTextRecognitionReady> results = observer.eventsOf<WorkspaceTextRecognitionReady>();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().operation, current);
    const QString text = results.first().result.text;
    EXPECT_TRUE(text.contains(QStringLiteral("4711"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1280"))) << text.toStdString();
    EXPECT_EQ(firstPage().analysis.text, text);
    // Ties the stored text to the pixels it was read from, since an image edit raises
    // imageRevision.
    EXPECT_EQ(firstPage().analysisRevision, firstPage().imageRevision);
}

} // namespace
} // namespace facade_test
