/*
 * Checks how the result of an image tool becomes a workspace command.
 * validateImageExecutionResult() compares tool, input, output and geometry mapping;
 * buildImageEditCommand() makes the command for one page, buildBatchCommitCommand() one command
 * for many, and checkOutputLease() looks at who holds the output image. The single-page tests get
 * by with made-up asset references and loose page records, while the batch tests open real pages,
 * since the batch builder takes the workspace itself. A refused result has to give its exact
 * message and no command.
 */
#include "doc-app/tests/workspace_test_support.h"

#include "doc-app/workspace/document_batch_commit.h"
#include "doc-app/workspace/image_edit_command_builder.h"
#include "doc-fileio/assets/image_asset_lease.h"

using namespace workspace_test;
using doc::app::AnnotationReplacement;
using doc::app::BatchImageReplacement;
using doc::app::buildBatchCommitCommand;
using doc::app::buildImageEditCommand;
using doc::app::CompoundCommand;
using doc::app::DocumentBatchCommitJob;
using doc::app::DocumentBatchCommitPage;
using doc::app::ImageReplacement;
using doc::app::validateImageExecutionResult;
using doc::domain::ToolInvocation;
using doc::domain::ToolScope;
using doc::domain::ToolType;
using doc::imaging::GeometryKind;
using doc::imaging::GeometryMapping;
using doc::imaging::MappedImageAsset;

namespace {

// Stands in for a stored image where only the reference is compared. The hash is one character
// repeated 64 times, so different digits give different images; a space gives a hash of the right
// length that must still be rejected.
ImageAssetRef fakeAsset(char digit, QSize size, int dpi = 300)
{
    ImageAssetRef ref;
    ref.hash = QString(64, QLatin1Char(digit));
    ref.size = size;
    ref.dpi = dpi;
    return ref;
}

ToolInvocation tool(ToolType type, bool preview = false, double scale = 1.0)
{
    ToolInvocation invocation;
    invocation.type = type;
    invocation.preview = preview;
    invocation.previewScale = scale;
    return invocation;
}

// A crop of the left 200 x 150 pixels.
MappedImageAsset croppedOutput(QSize input, char digit = 'b')
{
    const QRectF crop(0, 0, 200, 150);
    // The transform is the identity and the crop rectangle does the cutting, so the output is 200
    // x 150 pixels and points inside it keep their coordinates.
    return {fakeAsset(digit, crop.size().toSize()),
            GeometryMapping::fromTransform(QSizeF(input), crop.size(), QTransform(), crop)};
}

struct ImageResultTest : ::testing::Test {
    const QSize inputSize{400, 300};
    const ImageAssetRef input = fakeAsset('a', inputSize);

    PageRecord page(const AnnotationLayer& layer = {}) const
    {
        PageRecord record;
        record.id = PageId::create();
        record.imageAsset = input;
        // The tests pass 7 as the expected revision for an unchanged page and 8 for one that has
        // moved on.
        record.imageRevision = 7;
        record.annotations = layer;
        return record;
    }
};

TEST_F(ImageResultTest, GeometryMustBeWhatTheToolPromisesAndFitBothImages)
{
    const GeometryMapping identity = GeometryMapping::identity(QSizeF(inputSize));
    // Maps the full input to the given width, so the source side fits and only the result side can
    // disagree with an image 400 pixels wide.
    const auto resize = [&](double width) {
        return GeometryMapping::fromTransform(QSizeF(inputSize), QSizeF(width, 300),
                                              QTransform::fromScale(width / inputSize.width(), 1), {});
    };
    // Against 400 the first is off by 2.5e-5 and is refused, the second by 2.5e-10 and passes:
    // sizes are compared with a small tolerance, not exactly.
    const GeometryMapping wideResult = resize(400.01);
    const GeometryMapping nearlyWide = resize(400.0000001);
    const GeometryMapping split
        = GeometryMapping::split(QSizeF(inputSize), {QRectF(0, 0, 200, 300), QRectF(200, 0, 200, 300)});
    // A preview runs on a scaled input: 0.25 of 400 x 300 is 100 x 75. The same mapping is right
    // for a preview and wrong when the tool is applied for real; 76 is one pixel off.
    const GeometryMapping previewMapping = GeometryMapping::identity(QSizeF(100, 75));
    const GeometryMapping previewOffByOne = GeometryMapping::identity(QSizeF(100, 76));

    struct Case {
        const char* name;
        ToolInvocation invocation;
        MappedImageAsset output;
        QString message;
    };
    // An empty message marks a result that must be accepted. DocumentUnwarp may report an
    // identity, whereas Rotate may not.
    const Case cases[] = {
        {"rotate reporting identity", tool(ToolType::Rotate), {fakeAsset('b', inputSize), identity},
         QStringLiteral("执行结果的 GeometryKind 与强类型工具协议不一致")},
        {"unwarp may keep the page", tool(ToolType::DocumentUnwarp), {fakeAsset('b', inputSize), identity}, {}},
        {"split pieces", tool(ToolType::Crop), {fakeAsset('b', inputSize), split},
         QStringLiteral("单页图像控制器不接受拆分或合并结构结果")},
        {"blank output hash", tool(ToolType::ColorMode), {fakeAsset(' ', inputSize), identity},
         QStringLiteral("图像执行器返回了无效的图像或几何映射")},
        {"no dpi", tool(ToolType::ColorMode), {fakeAsset('b', inputSize, 0), identity},
         QStringLiteral("图像执行结果缺少有效像素尺寸或 DPI")},
        {"preview proxy", tool(ToolType::ColorMode, true, 0.25), {fakeAsset('b', QSize(100, 75)), previewMapping}, {}},
        {"preview proxy off by one", tool(ToolType::ColorMode, true, 0.25),
         {fakeAsset('b', QSize(100, 76)), previewOffByOne}, QStringLiteral("几何映射源尺寸与预览代理不一致")},
        {"apply at proxy size", tool(ToolType::ColorMode), {fakeAsset('b', QSize(100, 75)), previewMapping},
         QStringLiteral("几何映射源尺寸与任务输入图像不一致")},
        {"result within 1e-9", tool(ToolType::Resize), {fakeAsset('b', inputSize), nearlyWide}, {}},
        {"result 0.01 wider", tool(ToolType::Resize), {fakeAsset('b', inputSize), wideResult},
         QStringLiteral("几何映射输出尺寸与结果图像不一致")},
    };
    for (const Case& c : cases) {
        // Starts with a leftover text, so an accepted result has to clear the error and not merely
        // leave it alone.
        QString error = QStringLiteral("stale");
        const bool ok = validateImageExecutionResult(c.invocation, input, c.output, &error);
        EXPECT_EQ(ok, c.message.isEmpty()) << c.name;
        EXPECT_EQ(error, c.message) << c.name;
    }
}

TEST_F(ImageResultTest, AppliedCommandsCarryAnnotationsWhenPixelsMove)
{
    AnnotationLayer layer;
    layer.canvasSize = QSizeF(inputSize);
    // The first rectangle lies inside the 200 x 150 crop; the second starts at x = 300, beyond its
    // right edge.
    layer.objects = {rectangle({10, 10}, {50, 40}), rectangle({300, 200}, {350, 250})};
    const PageRecord annotated = page(layer);
    const MappedImageAsset crop = croppedOutput(inputSize);

    auto built = buildImageEditCommand(annotated, tool(ToolType::Crop), input, 7, crop, QStringLiteral("裁剪"));
    ASSERT_TRUE(built.isOk()) << built.error.toStdString();
    EXPECT_EQ(built.command->historyName, QStringLiteral("裁剪"));
    // Image and annotations travel in one compound command, image first, so the page cannot end up
    // with new pixels under annotations still in the old coordinates. std::get throws if a child
    // is of another kind, which also fails the test.
    const auto& children = std::get<CompoundCommand>(built.command->change).children;
    ASSERT_EQ(children.size(), 2);
    const auto& image = std::get<ImageReplacement>(children.at(0)->change);
    EXPECT_EQ(image.image, crop.asset);
    EXPECT_EQ(image.expectedImageRevision, 7U);
    const auto& annotations = std::get<AnnotationReplacement>(children.at(1)->change);
    EXPECT_EQ(annotations.layer.canvasSize, QSizeF(200, 150));
    ASSERT_EQ(annotations.layer.objects.size(), 1); // the other lay outside the crop
    EXPECT_EQ(children.at(1)->historyName, QStringLiteral("裁剪"));

    // An empty layer is mapped too, so its canvas follows the image.
    PageRecord bare = page();
    built = buildImageEditCommand(bare, tool(ToolType::Crop), input, 7, crop, QStringLiteral("裁剪"));
    ASSERT_TRUE(built.isOk());
    const auto& bareChildren = std::get<CompoundCommand>(built.command->change).children;
    EXPECT_EQ(std::get<AnnotationReplacement>(bareChildren.at(1)->change).layer.canvasSize, QSizeF(200, 150));

    // Pixel tools leave the layer alone.
    const MappedImageAsset recoloured{fakeAsset('c', inputSize), GeometryMapping::identity(QSizeF(inputSize))};
    built = buildImageEditCommand(annotated, tool(ToolType::ColorMode), input, 7, recoloured, QStringLiteral("颜色"));
    ASSERT_TRUE(built.isOk());
    // An identity mapping moves nothing, so the result is a plain image replacement even though
    // this page has annotations.
    EXPECT_TRUE(std::holds_alternative<ImageReplacement>(built.command->change));
}

TEST_F(ImageResultTest, AppliedCommandsAreRefusedForAChangedOrUnmappablePage)
{
    const MappedImageAsset crop = croppedOutput(inputSize);
    AnnotationLayer noCanvas;
    // Objects without a canvas have no coordinate system to map from. The empty layer in the test
    // above is accepted, so the refusal depends on there being something to lose.
    noCanvas.objects = {rectangle({1, 1}, {5, 5})};
    PageRecord otherImage = page();
    // Hash, size and revision still match and only the dpi differs: comparing revisions alone
    // would let this page through.
    otherImage.imageAsset.dpi = 200;

    struct Case {
        const char* name;
        PageRecord page;
        quint64 expected;
        QString message;
    };
    const Case cases[] = {
        {"revision moved on", page(), 8, QStringLiteral("应用前目标页图像 revision 已变化")},
        {"same revision, other image", otherImage, 7, QStringLiteral("应用前目标页图像 revision 已变化")},
        {"annotations without a canvas", page(noCanvas), 7, QStringLiteral("非空标注层缺少有效源画布，无法安全映射")},
    };
    for (const Case& c : cases) {
        // Tool, input and output are the same good ones in each case, so the page or the expected
        // revision alone causes the refusal.
        const auto built = buildImageEditCommand(c.page, tool(ToolType::Crop), input, c.expected, crop, QStringLiteral("裁剪"));
        EXPECT_FALSE(built.isOk()) << c.name;
        EXPECT_FALSE(built.command.has_value()) << c.name;
        EXPECT_EQ(built.error, c.message) << c.name;
    }
}

using BatchCommitTest = WorkspaceFixture;

TEST_F(BatchCommitTest, OneCommandForTheWholeBatch)
{
    const QList<PageId> ids = openPages(3);
    AnnotationLayer layer;
    layer.canvasSize = QSizeF(40, 30);
    layer.objects = {rectangle({2, 2}, {20, 20})};
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("标注"), AnnotationReplacement{ids.at(0), layer})));
    // Page 2 has no usable canvas but nothing on it either.
    AnnotationLayer empty;
    empty.canvasSize = QSizeF(0, 0);
    ASSERT_TRUE(workspace->applyCommand(command(QStringLiteral("清空"), AnnotationReplacement{ids.at(1), empty})));

    // Looks the page up on each call, so a result carries the revision and image the workspace
    // holds at that moment. It has to be called after the two edits above, as results for an older
    // revision are refused.
    const auto pageResult = [&](int i, ImageAssetRef output, GeometryMapping mapping) {
        const PageRecord* p = workspace->findPage(ids.at(i));
        return DocumentBatchCommitPage{p->id, p->imageRevision, p->imageAsset, output, mapping};
    };
    const auto identityResults = [&](ToolType) {
        QList<DocumentBatchCommitPage> results;
        for (int i = 0; i < 3; ++i) {
            // '1' + i gives the digits 1, 2 and 3, so each page gets an image of its own.
            results.append(pageResult(i, fakeAsset('1' + i, QSize(40, 30)), GeometryMapping::identity(QSizeF(40, 30))));
        }
        return results;
    };

    // A name of blanks falls back to the default one. The name with text further down keeps its
    // outer spaces, so names are tested for being blank but not trimmed.
    auto prepared = buildBatchCommitCommand(*workspace, {tool(ToolType::ColorMode), QStringLiteral("  ")},
                                            identityResults(ToolType::ColorMode));
    ASSERT_TRUE(prepared.isReady()) << prepared.error.toStdString();
    EXPECT_EQ(prepared.command->historyName, QStringLiteral("文档批处理"));
    // Recolouring moves no pixels: one batch replacement holds all three images and no layer is
    // touched, not even the annotated one.
    ASSERT_TRUE(std::holds_alternative<BatchImageReplacement>(prepared.command->change));
    EXPECT_EQ(std::get<BatchImageReplacement>(prepared.command->change).replacements.size(), 3);

    // A geometric batch maps every page's layer, empty ones included.
    const QTransform turn(0, 1, -1, 0, 30, 0);
    QList<DocumentBatchCommitPage> turned;
    for (int i = 0; i < 3; ++i) {
        turned.append(pageResult(i, fakeAsset('4' + i, QSize(30, 40)),
                                 GeometryMapping::fromTransform(QSizeF(40, 30), QSizeF(30, 40), turn, {})));
    }
    // The commands built here are never applied, so the page revisions stay as they were and the
    // workspace serves all three builds.
    prepared = buildBatchCommitCommand(*workspace, {tool(ToolType::Deskew), QStringLiteral(" 纠偏 ")}, turned);
    ASSERT_TRUE(prepared.isReady()) << prepared.error.toStdString();
    EXPECT_EQ(prepared.command->historyName, QStringLiteral(" 纠偏 "));
    const auto& children = std::get<CompoundCommand>(prepared.command->change).children;
    // One replacement for all the images, then one layer for each page in page order; that is why
    // child i belongs to page i - 1.
    ASSERT_EQ(children.size(), 4);
    EXPECT_TRUE(std::holds_alternative<BatchImageReplacement>(children.at(0)->change));
    for (int i = 1; i < 4; ++i) {
        const auto& replacement = std::get<AnnotationReplacement>(children.at(i)->change);
        EXPECT_EQ(replacement.page, ids.at(i - 1));
        EXPECT_EQ(replacement.layer.canvasSize, QSizeF(30, 40));
        EXPECT_EQ(children.at(i)->historyName, QStringLiteral(" 纠偏 "));
    }

    // Flattening may keep a page as it was: grid and identity mix.
    QList<DocumentBatchCommitPage> unwarped = identityResults(ToolType::DocumentUnwarp);
    QList<QPointF> nodes;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            // Row by row, the corners (0, 0), (39, 0), (0, 29) and (39, 29): the first and last
            // pixel positions of a 40 x 30 image.
            nodes.append(QPointF(c * 39.0, r * 29.0));
        }
    }
    unwarped[2].mapping = GeometryMapping::fromGrid(QSizeF(40, 30), QSizeF(40, 30), QSize(2, 2), nodes, {});
    prepared = buildBatchCommitCommand(*workspace, {tool(ToolType::DocumentUnwarp), {}}, unwarped);
    ASSERT_TRUE(prepared.isReady()) << prepared.error.toStdString();
    // The batch of images plus one layer, that of the page with the grid; the two identity pages
    // need no mapping.
    EXPECT_EQ(std::get<CompoundCommand>(prepared.command->change).children.size(), 2);
}

TEST_F(BatchCommitTest, OneBadPageRefusesTheWholeBatch)
{
    const QList<PageId> ids = openPages(2);
    // Page 1 gets a good result and page 2 whatever the case passes in, so one bad page among good
    // ones can be tried.
    const auto results = [&](GeometryMapping second, ImageAssetRef secondOutput = fakeAsset('9', QSize(40, 30))) {
        QList<DocumentBatchCommitPage> list;
        for (int i = 0; i < 2; ++i) {
            const PageRecord* p = workspace->findPage(ids.at(i));
            list.append({p->id, p->imageRevision, p->imageAsset, fakeAsset('5' + i, QSize(40, 30)),
                         GeometryMapping::identity(QSizeF(40, 30))});
        }
        list[1].mapping = second;
        list[1].output = secondOutput;
        return list;
    };
    const GeometryMapping split = GeometryMapping::split(QSizeF(40, 30), {QRectF(0, 0, 20, 30), QRectF(20, 0, 20, 30)});
    // A source width off by 1e-10 of itself is accepted, one off by 1e-6 is refused; on 40 pixels
    // that is 0.000000004 against 0.00004.
    const GeometryMapping closeSource = GeometryMapping::identity(QSizeF(40 * (1 + 1e-10), 30));
    GeometryMapping farSource = GeometryMapping::identity(QSizeF(40 * (1 + 1e-6), 30));
    farSource.resultSize = QSizeF(40 * (1 + 1e-6), 30);
    // An ordinary mapping with a result 40 wide; the mismatch comes from pairing it with an image
    // 41 wide in the table.
    GeometryMapping farResult = GeometryMapping::identity(QSizeF(40, 30));
    QList<DocumentBatchCommitPage> changed = results(GeometryMapping::identity(QSizeF(40, 30)));
    // Here page 1 is the bad one: its revision is one ahead of the page in the workspace.
    changed[0].revision += 1;

    struct Case {
        const char* name;
        ToolType type;
        QList<DocumentBatchCommitPage> pages;
        QString message;
    };
    const Case cases[] = {
        {"no pages", ToolType::ColorMode, {}, QStringLiteral("批处理提交缺少工具描述或页面结果")},
        {"page changed", ToolType::ColorMode, changed, QStringLiteral("批处理提交前页面或 imageRevision 已变化")},
        {"structure", ToolType::ColorMode, results(split), QStringLiteral("逐页批处理不接受 split/merge 结构结果")},
        {"undeclared kind", ToolType::Deskew, results(GeometryMapping::identity(QSizeF(40, 30))),
         QStringLiteral("批处理结果 GeometryKind 与 ToolInvocation 不一致")},
        {"blank output", ToolType::ColorMode, results(GeometryMapping::identity(QSizeF(40, 30)), fakeAsset(' ', QSize(40, 30))),
         QStringLiteral("批处理执行器返回了无效图像或 GeometryMapping")},
        {"source off by 1e-6", ToolType::ColorMode, results(farSource, fakeAsset('9', QSize(40, 30))),
         QStringLiteral("批处理几何映射源尺寸与捕获输入不一致")},
        {"result differs", ToolType::ColorMode, results(farResult, fakeAsset('9', QSize(41, 30))),
         QStringLiteral("批处理几何映射输出尺寸与结果图像不一致")},
    };
    for (const Case& c : cases) {
        const auto prepared = buildBatchCommitCommand(*workspace, {tool(c.type), {}}, c.pages);
        EXPECT_FALSE(prepared.isReady()) << c.name;
        // No command at all, not one for the pages that were good: a batch is applied as a whole
        // or refused.
        EXPECT_FALSE(prepared.command.has_value()) << c.name;
        EXPECT_EQ(prepared.error, c.message) << c.name;
    }
    // The counterpart to the refusals: the same kind of batch is accepted when nothing is wrong
    // beyond the tolerated rounding.
    EXPECT_TRUE(buildBatchCommitCommand(*workspace, {tool(ToolType::ColorMode), {}}, results(closeSource)).isReady());
}

TEST_F(BatchCommitTest, OutputLeasesMustCoverExactlyTheOutput)
{
    // Real stored images this time, because a lease is acquired from the store and made-up
    // references are not in it.
    const ImageAssetRef output = storePattern(1);
    const ImageAssetRef other = storePattern(2);
    QString error;
    EXPECT_FALSE(doc::app::checkOutputLease(nullptr, output, &error));
    EXPECT_EQ(error, QStringLiteral("图像执行器成功结果没有移交输出资产租约"));
    // Covers the output and one image more. That is refused as well: the lease must name the
    // output and nothing else.
    auto both = doc::fileio::ImageAssetLease::acquireFromStore(*store, {output, other});
    EXPECT_FALSE(doc::app::checkOutputLease(both.get(), output, &error));
    EXPECT_EQ(error, QStringLiteral("图像执行器成功结果的资产租约必须且只能覆盖输出资产"));
    // Has the right number of images but not the right one, so counting them would not be enough.
    auto wrong = doc::fileio::ImageAssetLease::acquireFromStore(*store, {other});
    EXPECT_FALSE(doc::app::checkOutputLease(wrong.get(), output, &error));
    auto exact = doc::fileio::ImageAssetLease::acquireFromStore(*store, {output});
    EXPECT_TRUE(doc::app::checkOutputLease(exact.get(), output, &error));
}

} // namespace
