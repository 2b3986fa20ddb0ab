/*
 * Checks how a page of an output snapshot becomes a final image and how previews are made from
 * such pages. Each test stores images, adds pages with annotations, builds a snapshot and then
 * composes from the snapshot and the store. Composition reads the page image, checks it against
 * the page's metadata and canvas, and draws the annotations on top. Failures return an empty
 * result with a message, and the tests compare those messages because they tell which check
 * refused the page.
 */
#include "doc-app/output/output_page_composition.h"

#include "doc-app/tests/output_test_support.h"

using namespace output_test;
using doc::app::composeOutputPage;
using doc::app::OutputPreviewRequest;
using doc::app::renderOutputPreview;

namespace {

class Composition : public OutputFixture {};

QRgb pixel(const QImage& image, int x, int y)
{
    // qRgb gives opaque values, so the alpha is forced to 255 and the comparison depends on the
    // colour alone.
    return image.pixel(x, y) | 0xFF000000U;
}

} // namespace

TEST_F(Composition, PageWithoutAnnotationsIsTheDecodedImage)
{
    PageRecord& page = addPage(asset_test::patternImage(120, 80, 3), 200);
    // A stale canvas does not matter while the layer is empty.
    page.annotations.canvasSize = QSizeF(10, 10);
    // The snapshot is built from the workspace as it stands, so every page edit has to come before
    // this call.
    const auto output = snapshot();
    QString error;
    const QImage image = composeOutputPage(output->pages.first(), *store, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_TRUE(asset_test::samePixels(image, asset_test::patternImage(120, 80, 3)));
    // Resolution is stored per metre: 200 / 0.0254 is about 7874.02, kept as the whole number
    // 7874.
    EXPECT_EQ(image.dotsPerMeterX(), 7874); // 200 dpi
}

TEST_F(Composition, AnnotationsAreBurntIn)
{
    PageRecord& page = addPage(filled(200, 100, Qt::white));
    // The canvas must equal the page's pixel size once there are annotations, so their coordinates
    // are image pixels.
    page.annotations.canvasSize = QSizeF(200, 100);
    AnnotationObject box = rectangleAnnotation(QPointF(10, 10), QPointF(60, 50), Qt::red);
    box.fillEnabled = true;
    box.fillColor = Qt::blue;
    AnnotationObject sticker;
    sticker.id = doc::domain::AnnotationId::create();
    sticker.kind = AnnotationObject::Sticker;
    sticker.imageAsset = storeImage(filled(8, 8, Qt::green));
    sticker.rect = QRectF(120, 20, 40, 40);
    AnnotationObject arrow = rectangleAnnotation(QPointF(100, 90), QPointF(190, 90), Qt::black);
    arrow.kind = AnnotationObject::Arrow;
    arrow.fillEnabled = true; // arrows are never filled
    arrow.fillColor = Qt::blue;
    page.annotations.objects = {box, sticker, arrow};
    const auto output = snapshot();

    QString error;
    const QImage image = composeOutputPage(output->pages.first(), *store, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(200, 100));
    // The stroke is 4 wide and centred on the left edge at x = 10, so this point is on the
    // outline. The next one, at x = 35, is well inside the box.
    EXPECT_EQ(pixel(image, 10, 30), qRgb(255, 0, 0)); // stroke
    EXPECT_EQ(pixel(image, 35, 30), qRgb(0, 0, 255)); // fill
    // The 8 x 8 sticker is stretched over x 120 to 160 and y 20 to 60, so this is its centre.
    EXPECT_EQ(pixel(image, 140, 40), qRgb(0, 255, 0)); // sticker scaled into its rect
    EXPECT_EQ(pixel(image, 5, 95), qRgb(255, 255, 255));
    // Head of the horizontal arrow: length 8, so 4 pixels either side of the
    // line just before its end, and nothing filled between line and head.
    EXPECT_EQ(pixel(image, 184, 88), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(image, 150, 80), qRgb(255, 255, 255));
}

TEST_F(Composition, FailuresNameTheirCause)
{
    PageRecord& page = addPage(filled(100, 100, Qt::white));
    page.annotations.canvasSize = QSizeF(100, 100);
    AnnotationObject sticker;
    sticker.id = doc::domain::AnnotationId::create();
    sticker.kind = AnnotationObject::Sticker;
    // No image was ever stored under this hash, so the snapshot can be built but drawing the
    // sticker fails.
    sticker.imageAsset.hash = QString(64, QLatin1Char('a'));
    sticker.imageAsset.size = QSize(8, 8);
    sticker.rect = QRectF(0, 0, 10, 10);
    page.annotations.objects = {sticker};
    // A built snapshot is const, so a copy is made whose fields can be altered below.
    auto output = std::make_shared<OutputDocumentSnapshot>(*snapshot());

    QString error;
    EXPECT_TRUE(composeOutputPage(output->pages.first(), *store, &error).isNull());
    EXPECT_TRUE(error.startsWith(QStringLiteral("输出标注 %1 绘制失败：").arg(sticker.id.toString())))
        << error.toStdString();

    // The sticker is still missing, yet the canvas message comes back, so the canvas is checked
    // before anything is drawn.
    output->pages.first().annotations.canvasSize = QSizeF(101, 100);
    EXPECT_TRUE(composeOutputPage(output->pages.first(), *store, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("标注画布尺寸与输出页面不一致"));

    // The stored image has 300 dpi. The canvas is still wrong too, so this message shows that page
    // metadata is checked first.
    output->pages.first().dpi = 299;
    EXPECT_TRUE(composeOutputPage(output->pages.first(), *store, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("输出页面的身份或图像元数据无效"));
}

TEST_F(Composition, PreviewsFollowTheRequest)
{
    // Only the id is kept, because the returned reference may dangle once the next page is
    // appended.
    const PageId first = addPage(filled(800, 400, Qt::white)).id;
    const PageId second = addPage(filled(300, 600, Qt::gray)).id;
    const auto output = snapshot();

    OutputPreviewRequest request;
    request.workspaceId = output->workspaceId;
    request.generation = output->generation;
    request.pageIds = {second, first};
    request.maxEdge = 200;
    QString error;
    const doc::app::OutputPreview preview = renderOutputPreview(*output, *store, request, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(preview.pageIds, (QList<PageId>{second, first}));
    ASSERT_EQ(preview.images.size(), 2);
    // The longer edge is scaled to 200: 300 x 600 becomes 100 x 200, and 800 x 400 becomes 200 x
    // 100. The images follow the order of the request, not of the document.
    EXPECT_EQ(preview.images[0].size(), QSize(100, 200));
    EXPECT_EQ(preview.images[1].size(), QSize(200, 100));

    // An edge of 0 means full size, and an empty page list means the document's own pages, so
    // image 0 is the first page at 800 x 400.
    request.maxEdge = 0;
    request.pageIds.clear();
    EXPECT_EQ(renderOutputPreview(*output, *store, request, &error).images[0].size(), QSize(800, 400));

    request.maxEdge = -1;
    EXPECT_TRUE(renderOutputPreview(*output, *store, request, &error).images.isEmpty());
    EXPECT_EQ(error, QStringLiteral("输出页面预览尺寸无效"));
    request.maxEdge = 0;
    // The snapshot has generation 1. The edge is valid again, so only the generation can cause the
    // refusal.
    request.generation = 7;
    EXPECT_TRUE(renderOutputPreview(*output, *store, request, &error).pageIds.isEmpty());
    EXPECT_EQ(error, QStringLiteral("输出快照与请求身份不一致"));
}
