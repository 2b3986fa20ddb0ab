/*
 * Checks that the registered image tools reach an engine and that failures come back as null
 * images instead of exceptions. For a tool type, invocationFor makes up usable input,
 * buildImageEngineRequest turns it into an engine id with parameters, and dispatchImageTool runs
 * that on a page. Separately, the predicates of the tool families are asked who claims an id,
 * which must be one family. The later tests go around the registry and feed in misspelt ids,
 * callables that throw and an OpenCV allocator made to fail.
 */
#include "doc-imaging/processor/image_tool_dispatcher.h"
#include "doc-imaging/tools/auto_orient_tool.h"
#include "doc-imaging/tools/color_adjust_tool.h"
#include "doc-imaging/tools/corner_hole_tool.h"
#include "doc-imaging/tools/doc_color_ops.h"
#include "doc-imaging/tools/document_enhance_tool.h"
#include "doc-imaging/tools/image_transform.h"
#include "doc-imaging/tools/page_utility_tool.h"
#include "doc-imaging/tools/scan_cleanup_tool.h"
#include "doc-imaging/tools/selection_tool.h"
#include "doc-imaging/tools/tool_engine_routing.h"
#include "doc-imaging/tools/tool_guard.h"
#include "doc-imaging/tools/tool_registry.h"
#include "doc-imaging/tools/transform_tool.h"
#include "doc-imaging/tools/watermark_tool.h"

#include "doc-imaging/color/color_optimizer.h"
#include "doc-imaging/tests/official_document.h"
#include "doc-imaging/tools/deskewer.h"
#include "testing/failing_cv_allocations.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

using namespace doc::domain;
using namespace doc::imaging;

namespace {

// The families in the dispatcher's order.
const std::array<bool (*)(const QString&), 10> kClaims = {
    isTransformTool,   isScanCleanupTool,     isSelectionTool,   isColorAdjustTool, isAutoOrientTool,
    isDocColorTool,    isDocumentEnhanceTool, isPageUtilityTool, isWatermarkTool,   isCornerHoleTool,
};

int claimingFamilies(const QString& engineId)
{
    // Counts them all instead of stopping at the first, so an id claimed twice shows as 2 and an
    // unclaimed one as 0.
    int count = 0;
    for (auto claims : kClaims) {
        count += claims(engineId) ? 1 : 0;
    }
    return count;
}

// A tool that needs more than default input has to get a case here, or the registry test fails to
// build its request or gets a null image.
ToolInvocation invocationFor(ToolType type)
{
    ToolInvocation i;
    i.type = type;
    i.scope = ToolScope::SinglePage;
    switch (type) {
    case ToolType::Rotate: {
        RotateToolParameters p;
        p.commands = {QuickTransformCommand::Right90};
        i.parameters = p;
        break;
    }
    case ToolType::Resize:
    case ToolType::BatchUnifiedSize: {
        ResizeToolParameters p;
        p.targetSize = QSize(300, 400);
        i.parameters = p;
        break;
    }
    case ToolType::Crop:
    case ToolType::SelectionClear:
    case ToolType::CropInvertFill:
        // These tools take their area from the selection and not from parameters. It is in
        // fractions: on the 620 pixel wide test page it runs from x = 62 to 372.
        i.selection = QRectF(0.1, 0.1, 0.5, 0.5);
        break;
    case ToolType::DocHead:
        i.parameters = DocHeadToolParameters{DocHeadKind::RedHead, QColor(200, 20, 20)};
        break;
    case ToolType::ColorAdjust:
        i.parameters = ColorAdjustToolParameters{10, 10, 10, 10};
        break;
    case ToolType::TextWeight:
        i.parameters = TextWeightToolParameters{40};
        break;
    case ToolType::ColorMode:
        i.parameters = ColorModeToolParameters{4};
        break;
    case ToolType::DocumentEnhance:
        i.parameters = DocumentEnhanceToolParameters{};
        break;
    case ToolType::RoundCorner:
        i.parameters = RoundCornerToolParameters{};
        break;
    case ToolType::Watermark:
    case ToolType::BatchWatermark: {
        WatermarkToolParameters p;
        p.text = QStringLiteral("样本");
        p.fontFamily = QStringLiteral("Sans");
        i.parameters = p;
        break;
    }
    case ToolType::BatchBlankDetect:
        i.parameters = BlankDetectToolParameters{};
        break;
    case ToolType::HoleFill:
        i.parameters = HoleFillToolParameters{};
        break;
    case ToolType::RemoveWatermark:
        i.parameters = RemoveWatermarkToolParameters{};
        break;
    case ToolType::RemoveBorder:
        i.parameters = RemoveBorderToolParameters{};
        break;
    case ToolType::Deskew:
        i.parameters = DeskewToolParameters{};
        break;
    // The remaining types run without parameters or a selection.
    default:
        break;
    }
    const ToolRegistration* registration = findToolRegistration(type);
    // The lowest bit of allowedScopes stands for the single page scope. With a value of 2 the tool
    // is invoked as a document batch, with 1 or 3 it keeps the single page; a type without a
    // registration keeps it too.
    if (registration && !(registration->allowedScopes & 1u)) {
        i.scope = ToolScope::DocumentBatch;
    }
    return i;
}

} // namespace

TEST(ImageToolDispatcherTest, EveryRegisteredImageToolRunsThroughOneFamily)
{
    const QImage page = doc::imaging::testing::makeOfficialDocument({cv::Size(620, 877)}).image;
    int routed = 0;
    for (const ToolRegistration& row : buildToolRegistry()) {
        QString error;
        const std::optional<ImageEngineRequest> request = buildImageEngineRequest(invocationFor(row.type), &error);
        if (row.executor == ToolExecutorKind::Recognition) {
            // Recognition tools have no image engine, so refusing to build a request is the right
            // answer for them.
            EXPECT_FALSE(request.has_value()) << row.toolId.toStdString();
            continue;
        }
        // Stops the test here, since the request is dereferenced below.
        ASSERT_TRUE(request.has_value()) << row.toolId.toStdString() << " " << error.toStdString();
        EXPECT_EQ(claimingFamilies(request->engineId), 1) << request->engineId.toStdString();
        const QImage result = dispatchImageTool(request->engineId, page, request->params);
        EXPECT_FALSE(result.isNull()) << row.toolId.toStdString() << " " << request->engineId.toStdString();
        ++routed;
    }
    // Pins the number of image tools, so a row that drops out of the registry or turns into a
    // recognition tool is noticed. Registering another image tool means raising it.
    EXPECT_EQ(routed, 20);
    // Every identifier a route may choose belongs to exactly one family.
    for (const ToolEngineRoute& route : buildToolEngineRoutes()) {
        // The invocations above pick one id per tool; this covers the ids that other parameters
        // would select, without running them.
        for (const QString& id : route.engineIds) {
            EXPECT_EQ(claimingFamilies(id), 1) << id.toStdString();
        }
    }
}

TEST(ImageToolDispatcherTest, IdentifiersMatchExactly)
{
    // The pixels are left uninitialised, which is fine because just sizes and null results are
    // looked at.
    const QImage page(50, 40, QImage::Format_RGB32);
    EXPECT_TRUE(dispatchImageTool(QStringLiteral("rotate"), QImage(), {}).isNull());
    // Neither letter case nor a trailing space is forgiven.
    EXPECT_TRUE(dispatchImageTool(QStringLiteral("Rotate"), page, {}).isNull());
    EXPECT_TRUE(dispatchImageTool(QStringLiteral("rotate "), page, {}).isNull());
    EXPECT_TRUE(dispatchImageTool(QStringLiteral("no-such-tool"), page, {}).isNull());
    EXPECT_EQ(dispatchImageTool(QStringLiteral("rotate"), page, {}).size(), QSize(40, 50));
    // A family's null result is the answer: nobody else is asked.
    EXPECT_TRUE(dispatchImageTool(QStringLiteral("resize"), page, {{"scaleMode", "huge"}}).isNull());
}

TEST(ImageToolDispatcherTest, ExceptionsBecomeNullImages)
{
    // Starts out valid, so that the check below proves the guard has reset it.
    GeometryMapping mapping = GeometryMapping::identity(QSizeF(4, 4));
    // The return type is spelt out because a body that just throws would be deduced as void.
    const QImage result = detail::guardedToolCall(&mapping, []() -> QImage {
        CV_Error(cv::Error::StsBadArg, "boom");
    });
    EXPECT_TRUE(result.isNull());
    EXPECT_FALSE(mapping.isValid());
    // Covers two further points: the mapping pointer may be null, and an exception that does not
    // come from OpenCV is caught too.
    EXPECT_TRUE(detail::guardedToolCall(nullptr, []() -> QImage { throw std::bad_alloc(); }).isNull());
    // OpenCV refuses warps of sources 32767 pixels wide or more: the warp
    // reports that as its failure instead of throwing to the caller.
    QImage strip(33000, 12, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels. The quadrilateral covers the strip itself, so its width
    // of 33000 is the reason for the refusal.
    strip.fill(200);
    EXPECT_TRUE(ImageTransform().warpQuadrilateral(strip, QPolygonF({{0, 0}, {32999, 0}, {32999, 11}, {0, 11}}))
                    .isNull());
}

TEST(ImageToolDispatcherTest, FailingOpenCvAllocationsNeverEscape)
{
    // Built before the allocations start to fail; otherwise drawing the page would be the first
    // thing to break.
    const QImage page = doc::imaging::testing::makeOfficialDocument({cv::Size(300, 420)}).image;
    const struct {
        const char* engineId;
        QVariantMap params;
    } requests[] = {
        {"color-adjust-combo", {{"contrast", 10}, {"sharpness", 20}}},
        {"sharpness", {{"factor", 20}}},
        {"text-weight", {{"factor", 40}}},
        {"color", {{"mode", 6}}},
        {"doc-color-replace", {{"from", QColor(Qt::red)}, {"to", QColor(Qt::blue)}}},
        {"color-id-texture", {}},
        {"remove-border", {}},
        {"deskew", {}},
        {"round-corner", {}},
        {"hole-fill", {}},
    };
    // The failure takes two forms because a handler for OpenCV's own exception would let an
    // out-of-memory exception through.
    for (auto failure : {quillo::testing::FailingCvAllocations::Failure::OpenCvError,
                         quillo::testing::FailingCvAllocations::Failure::OutOfMemory}) {
        // Lives for one pass of the loop, so each kind of failure gets its own setup.
        const quillo::testing::FailingCvAllocations failing(failure, 1024);
        for (const auto& r : requests) {
            QImage result;
            // The result may be null or an image, depending on how the tool copes; what counts is
            // that nothing is thrown. One bad tool does not stop the loop, so the others are still
            // tried.
            EXPECT_NO_THROW(result = dispatchImageTool(QLatin1String(r.engineId), page, r.params)) << r.engineId;
        }
        // The entries that capture and the editor call directly fail the
        // same way: a null image (or the unchanged page, for the entries
        // whose failure leaves the page as it was), never an exception.
        EXPECT_NO_THROW(EXPECT_TRUE(ColorOptimizer().optimize(page, ColorOptimizer::IdCardTexture, {}).isNull()));
        // The same texture operation as above, this time through the dispatcher. The inner
        // expectation sits inside EXPECT_NO_THROW so that an exception is reported as a failure of
        // this line and the checks after it still run.
        EXPECT_NO_THROW(EXPECT_TRUE(dispatchImageTool("color-id-texture", page, {}).isNull()));
        EXPECT_NO_THROW(EXPECT_TRUE(applyCornerHoleTool("round-corner", page, {}).isNull()));
        EXPECT_NO_THROW(EXPECT_TRUE(
            ImageTransform().warpQuadrilateral(page, QPolygonF({{10, 10}, {280, 12}, {290, 400}, {5, 410}})).isNull()));
        GeometryMapping mapping;
        // The returned image is not examined here or in the next call, just the absence of an
        // exception.
        EXPECT_NO_THROW(Deskewer().deskew(page, 10.0, 0.03, &mapping));
        EXPECT_NO_THROW(applyDocHeadColor(page, 0, QRect(), QColor()));
    }
}
