/*
 * Checks how a panel name, an engine name and a loose option map become a typed tool invocation,
 * or a refusal with a message for the user. Small helpers supply valid option maps, and the tests
 * bend single values to sit on or just past a limit. The refusal table and the success test belong
 * together: one holds values that must fail, the other their nearest accepted neighbours, so a
 * changed limit usually touches both. The batch tests go through buildBatchToolInvocation, which
 * adds a scope and can refuse a tool that the single-page builder accepts.
 */
#include "doc-ui/pages/edit/edit_workspace_image_tool_binder.h"
#include "doc-ui/tools/tool_invocation_builder.h"

#include <QRectF>

#include <gtest/gtest.h>

#include <limits>

using namespace doc::domain;
using doc::ui::buildBatchToolInvocation;
using doc::ui::buildToolInvocation;
using doc::ui::ImageToolBinding;

namespace {

// Generation and revision differ so that mixing them up would show. The ids are created on each
// call, so a test that compares bindings has to keep the one it passed in.
ImageToolBinding someBinding()
{
    ImageToolBinding binding;
    binding.workspaceId = WorkspaceId::create();
    binding.generation = 3;
    binding.pageId = PageId::create();
    binding.revision = 7;
    return binding;
}

QString failure(const QString& panel, const QString& engine, const QVariantMap& options)
{
    // The preset text exposes a builder that refuses without writing a message: "stale" would come
    // back and match no row of the table.
    QString error = QStringLiteral("stale");
    EXPECT_FALSE(buildToolInvocation(panel, engine, options, someBinding(), &error).has_value());
    return error;
}

QVariantMap resizeOptions(const QVariant& width, const QVariant& quality, const QString& scaleMode)
{
    // The height is fixed at a valid 600, so a refusal can only come from the arguments. Width and
    // quality are variants and can therefore hold any type.
    return {{QStringLiteral("width"), width},
            {QStringLiteral("height"), 600},
            {QStringLiteral("quality"), quality},
            {QStringLiteral("scaleMode"), scaleMode}};
}

QVariantMap enhanceOptions()
{
    // The padded upper-case mode is deliberate: it has to be trimmed and lowered to be recognised.
    // removeBorder is left out because it is optional, unlike preserveColor.
    return {{QStringLiteral("mode"), QStringLiteral("  BW ")},
            {QStringLiteral("strength"), 72},
            {QStringLiteral("despeckle"), 1},
            {QStringLiteral("preserveColor"), true}};
}

QVariantMap holeSides(bool left, bool right, bool top, bool bottom)
{
    // The diameters match the builder's own defaults of 8 and 60, and a test replaces one of them
    // to break the range.
    return {{QStringLiteral("left"), left},     {QStringLiteral("right"), right},
            {QStringLiteral("top"), top},       {QStringLiteral("bottom"), bottom},
            {QStringLiteral("minDiameter"), 8}, {QStringLiteral("maxDiameter"), 60}};
}

QVariantMap watermarkOptions(const QString& text, const QString& type = QStringLiteral("text"))
{
    // A complete, valid set for both watermark panels; the rows below spoil the text, the type or
    // the opacity.
    return {{QStringLiteral("type"), type},         {QStringLiteral("text"), text},
            {QStringLiteral("fontFamily"), QStringLiteral("Noto Sans SC")},
            {QStringLiteral("fontSize"), 40},       {QStringLiteral("opacity"), 25},
            {QStringLiteral("angle"), -45.0},       {QStringLiteral("color"), QStringLiteral("#336699")},
            {QStringLiteral("mode"), QStringLiteral("sparse-diagonal-repeat")}};
}

} // namespace

// Every refusal carries the message of its panel; the ranges are inclusive
// and all texts compare case-sensitively except the enhance mode.
TEST(ToolInvocationBuilder, RefusesEachPanelWithItsOwnMessage)
{
    // The rows are filled by position, so a new field belongs at the end or every row has to
    // change.
    struct Case {
        const char* panel;
        const char* engine;
        QVariantMap options;
        const char* message;
    };
    // NaN compares false with both ends of a range, so a plain "below or above" test would let it
    // through as a valid angle.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Many values sit one step past a limit: width 20001, quality 0, opacity 101, mode 11. Rows
    // with an unknown engine and no options expect the engine's message, which fixes the order:
    // the engine is judged before the options. The crop panel is different and gives the same
    // message for a wrong engine as for an empty rectangle.
    const Case cases[] = {
        {"ocr", "ocr", {}, "当前图像工具尚未接入类型化工作区"},
        {"barcode", "barcode", {}, "当前图像工具尚未接入类型化工作区"},
        {"", "", {}, "当前图像工具尚未接入类型化工作区"},
        {"crop-panel", "crop", {{QStringLiteral("selection"), QRectF(0.1, 0.1, 0, 0.5)}}, "请设置有效的裁剪区域"},
        {"crop-panel", "cut", {{QStringLiteral("selection"), QRectF(0.1, 0.1, 0.5, 0.5)}}, "请设置有效的裁剪区域"},
        {"rotate-panel", "quick-transform", {}, "请先选择旋转或翻转操作"},
        {"rotate-panel", "quick-transform", {{QStringLiteral("commands"), QStringList{QStringLiteral("Left90")}}},
         "旋转弹窗返回了未注册的快捷操作"},
        {"rotate-panel", "rotate-custom", {{QStringLiteral("angle"), 180.5}}, "自定义旋转角度缺失或超出范围"},
        {"rotate-panel", "rotate-custom", {{QStringLiteral("angle"), nan}}, "自定义旋转角度缺失或超出范围"},
        {"rotate-panel", "spin", {}, "旋转弹窗返回了未注册的工具类型"},
        {"resize-panel", "resize", resizeOptions(20001, 80, QStringLiteral("fit")), "尺寸、质量参数缺失或超出范围"},
        {"resize-panel", "resize", resizeOptions(800, 0, QStringLiteral("fit")), "尺寸、质量参数缺失或超出范围"},
        {"resize-panel", "resize", resizeOptions(800, 80, QStringLiteral("Fit")), "尺寸、质量参数缺失或超出范围"},
        {"resize-panel", "scale", resizeOptions(800, 80, QStringLiteral("fit")), "尺寸调整弹窗返回了未注册的工具类型"},
        {"batch-unified-size", "resize", resizeOptions(800, 80, QStringLiteral("zoom")), "统一规格的尺寸或缩放模式无效"},
        {"batch-blank-detect", "blank-detect", {{QStringLiteral("strength"), 51}}, "空白页删除强度缺失或超出范围"},
        {"doc-head-panel", "doc-blue-head", {}, "红/绿头弹窗返回了未注册的工具类型"},
        {"doc-head-panel", "doc-red-head", {}, "红/绿头目标颜色缺失"},
        {"doc-head-panel", "doc-red-head", {{QStringLiteral("target"), QStringLiteral("not a colour")}},
         "红/绿头目标颜色无效"},
        {"color-adjust-panel", "color-adjust-combo",
         {{QStringLiteral("contrast"), 0}, {QStringLiteral("sharpness"), 101}, {QStringLiteral("clarity"), 0},
          {QStringLiteral("saturation"), 0}},
         "颜色调整参数缺失或超出 -100 到 100"},
        {"text-weight-panel", "text-weight", {}, "文字粗细参数缺失或超出 -100 到 100"},
        {"color-mode-panel", "color", {}, "色彩模式参数缺失"},
        {"color-mode-panel", "color", {{QStringLiteral("mode"), 11}}, "色彩模式参数超出已注册范围"},
        {"color-mode-panel", "color", {{QStringLiteral("mode"), QStringLiteral("grey")}}, "色彩模式参数超出已注册范围"},
        {"document-enhance-panel", "document-enhance",
         [] {
             // Each of these lambdas runs in place, takes a complete map and spoils one entry, so
             // no other option can be the cause of the refusal.
             QVariantMap o = enhanceOptions();
             o.remove(QStringLiteral("preserveColor"));
             return o;
         }(),
         "文档增强参数不完整"},
        {"document-enhance-panel", "document-enhance",
         [] {
             QVariantMap o = enhanceOptions();
             // Present but out of range gets another message than missing; the 1 from
             // enhanceOptions() is accepted.
             o[QStringLiteral("despeckle")] = 3;
             return o;
         }(),
         "文档增强强度或去斑参数超出范围"},
        {"document-enhance-panel", "document-enhance",
         [] {
             QVariantMap o = enhanceOptions();
             o[QStringLiteral("strength")] = 101;
             return o;
         }(),
         "文档增强强度或去斑参数超出范围"},
        {"document-enhance-panel", "document-enhance",
         [] {
             QVariantMap o = enhanceOptions();
             // Strength and despeckle stay valid here, so the refusal must come from the mode
             // lookup.
             o[QStringLiteral("mode")] = QStringLiteral("sepia");
             return o;
         }(),
         "文档增强模式未注册"},
        {"round-corner", "round-corner", {{QStringLiteral("radius"), 0}}, "去圆角半径缺失或超出范围"},
        {"watermark-panel", "watermark", watermarkOptions(QStringLiteral("   ")), "文字水印内容、字体、颜色或布局无效"},
        {"watermark", "watermark", watermarkOptions(QStringLiteral("A"), QStringLiteral("image")),
         "当前只支持已注册的文字水印参数"},
        {"watermark", "watermark",
         [] {
             QVariantMap o = watermarkOptions(QStringLiteral("A"));
             // One past 100; text, font, colour and layout stay valid, as they have a message of
             // their own.
             o[QStringLiteral("opacity")] = 101;
             return o;
         }(),
         "文字水印字号、不透明度或角度无效"},
        {"hole-fill", "hole-fill", {{QStringLiteral("holeMinRadiusMm"), 3.0}}, "孔洞填充半径范围无效"},
        {"hole-fill", "hole-fill", {{QStringLiteral("holeMinRadiusMm"), 6.0}, {QStringLiteral("holeMaxRadiusMm"), 5.0}},
         "孔洞填充半径范围无效"},
        {"hole-fill", "hole-fill", holeSides(false, false, false, false), "孔洞填充检测区域或孔径范围无效"},
        {"hole-fill", "hole-fill",
         [] {
             QVariantMap o = holeSides(true, true, false, false);
             // Below the minimum of 8, which turns the diameter range upside down.
             o[QStringLiteral("maxDiameter")] = 7;
             return o;
         }(),
         "孔洞填充检测区域或孔径范围无效"},
        {"hole-fill", "hole-fill",
         [] {
             QVariantMap o = holeSides(true, true, false, false);
             // A side that is missing is not read as false: the whole set counts as incomplete.
             o.remove(QStringLiteral("bottom"));
             return o;
         }(),
         "孔洞填充检测区域参数不完整"},
        {"remove-watermark", "remove-watermark", {{QStringLiteral("strength"), -1}}, "去水印强度缺失或超出范围"},
        {"remove-border", "remove-border", {{QStringLiteral("sensitivity"), 0.009}}, "去黑边灵敏度缺失或超出范围"},
        {"document-unwarp", "unwarp", {}, "自动展平弹窗返回了未注册的工具类型"},
        {"deskew", "deskew", {{QStringLiteral("maxAngle"), 0.0}, {QStringLiteral("minConfidence"), 0.5}},
         "自动纠偏角度或置信度参数无效"},
    };
    for (const Case& c : cases) {
        // The message is compared in full, so editing a text in the builder means editing its row
        // here. Panel and engine are printed to find the failing row.
        EXPECT_EQ(failure(QString::fromUtf8(c.panel), QString::fromUtf8(c.engine), c.options), QString::fromUtf8(c.message))
            << c.panel << " / " << c.engine;
    }
}

TEST(ToolInvocationBuilder, BuildsTypedParametersAtTheEdgesOfTheirRanges)
{
    const ImageToolBinding binding = someBinding();
    // Preset so that the check after the first build proves that success clears an old message.
    QString error = QStringLiteral("stale");

    const auto resize = buildToolInvocation(QStringLiteral("resize-panel"), QStringLiteral("resize"),
                                            resizeOptions(20000, 1, QStringLiteral("stretch")), binding, &error);
    ASSERT_TRUE(resize);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(resize->binding, binding);
    EXPECT_EQ(resize->toolType, ToolType::Resize);
    EXPECT_EQ(resize->label, QStringLiteral("调整图片大小"));
    EXPECT_EQ(resize->previewScale, 1.0);
    // std::get throws if the variant holds another type, so this also checks that the parameters
    // fit the tool type.
    const auto& sized = std::get<ResizeToolParameters>(resize->parameters);
    EXPECT_EQ(sized.targetSize, QSize(20000, 600));
    EXPECT_EQ(sized.scaleMode, ResizeScaleMode::Stretch);
    EXPECT_EQ(sized.quality, 1);

    const auto unified = buildToolInvocation(QStringLiteral("batch-unified-size"), QStringLiteral("resize"),
                                             resizeOptions(800, 10, QStringLiteral("fill")), binding);
    ASSERT_TRUE(unified);
    EXPECT_EQ(unified->toolType, ToolType::BatchUnifiedSize);
    // The quality passed in was 10: the batch panel does not take it over but uses its own 72.
    EXPECT_EQ(std::get<ResizeToolParameters>(unified->parameters).quality, 72);

    const auto rotate = buildToolInvocation(
        QStringLiteral("rotate-panel"), QStringLiteral("quick-transform"),
        {{QStringLiteral("commands"), QStringList{QStringLiteral("left90"), QStringLiteral("left90"), QStringLiteral("flip-v")}}},
        binding);
    ASSERT_TRUE(rotate);
    const auto& turns = std::get<RotateToolParameters>(rotate->parameters);
    EXPECT_EQ(turns.mode, RotateMode::QuickTransform);
    // The commands keep their order and their repeats; two left turns are not merged into one half
    // turn.
    EXPECT_EQ(turns.commands, (QList<QuickTransformCommand>{QuickTransformCommand::Left90, QuickTransformCommand::Left90,
                                                            QuickTransformCommand::FlipVertical}));
    const auto custom = buildToolInvocation(QStringLiteral("rotate-panel"), QStringLiteral("rotate-custom"),
                                            {{QStringLiteral("angle"), 180}}, binding);
    ASSERT_TRUE(custom);
    // An integer is accepted where an angle is expected, and 180 is still inside the range that
    // 180.5 leaves.
    EXPECT_EQ(std::get<RotateToolParameters>(custom->parameters).angle, 180.0);

    const auto enhance = buildToolInvocation(QStringLiteral("document-enhance-panel"), QStringLiteral("document-enhance"),
                                             enhanceOptions(), binding);
    ASSERT_TRUE(enhance);
    const auto& enhanced = std::get<DocumentEnhanceToolParameters>(enhance->parameters);
    // "  BW " has been trimmed and matched without regard to case.
    EXPECT_EQ(enhanced.mode, DocumentEnhanceMode::BlackWhite);
    EXPECT_TRUE(enhanced.preserveColor);
    EXPECT_FALSE(enhanced.removeBorder);

    const auto holes = buildToolInvocation(QStringLiteral("hole-fill"), QStringLiteral("hole-fill"),
                                           {{QStringLiteral("holeMinRadiusMm"), 5.0}, {QStringLiteral("holeMaxRadiusMm"), 5.0}},
                                           binding);
    ASSERT_TRUE(holes);
    const auto& filled = std::get<HoleFillToolParameters>(holes->parameters);
    ASSERT_TRUE(filled.radiusRangeMm);
    // Equal radii form a valid range; only a minimum above the maximum is refused, like 6.0 and
    // 5.0 in the table.
    EXPECT_EQ(filled.radiusRangeMm->minMm, 5.0);
    // With a radius range given, the sides and diameters may be left out and take their defaults:
    // left and right, 8 to 60.
    EXPECT_TRUE(filled.left && filled.right && !filled.top && !filled.bottom);
    EXPECT_EQ(filled.minDiameter, 8);
    EXPECT_EQ(filled.maxDiameter, 60);

    const auto single = buildToolInvocation(QStringLiteral("watermark-panel"), QStringLiteral("watermark"),
                                            watermarkOptions(QStringLiteral(" 内部 ")), binding);
    // The options are the same as for single; the panel name alone decides between the single-page
    // and the batch tool.
    const auto batch = buildToolInvocation(QStringLiteral("watermark"), QStringLiteral("watermark"),
                                           watermarkOptions(QStringLiteral(" 内部 ")), binding);
    ASSERT_TRUE(single && batch);
    EXPECT_EQ(single->toolType, ToolType::Watermark);
    EXPECT_EQ(batch->toolType, ToolType::BatchWatermark);
    const auto& mark = std::get<WatermarkToolParameters>(batch->parameters);
    // The spaces around the text survive. Blank text is refused, but accepted text is passed on as
    // typed.
    EXPECT_EQ(mark.text, QStringLiteral(" 内部 "));
    EXPECT_EQ(mark.layout, WatermarkLayout::SparseDiagonalRepeat);
    EXPECT_EQ(mark.color, QColor(0x33, 0x66, 0x99));

    // The kind of head comes from the engine name, the colour from a QColor stored directly in the
    // option.
    const auto head = buildToolInvocation(QStringLiteral("doc-head-panel"), QStringLiteral("doc-green-head"),
                                          {{QStringLiteral("target"), QColor(10, 160, 40)}}, binding);
    ASSERT_TRUE(head);
    EXPECT_EQ(std::get<DocHeadToolParameters>(head->parameters).kind, DocHeadKind::GreenHead);
    EXPECT_EQ(std::get<DocHeadToolParameters>(head->parameters).target, QColor(10, 160, 40));

    // Zero confidence is a real value and must not be taken for a missing option. Both numbers are
    // integers here and are still accepted.
    const auto deskew = buildToolInvocation(QStringLiteral("deskew"), QStringLiteral("deskew"),
                                            {{QStringLiteral("maxAngle"), 45}, {QStringLiteral("minConfidence"), 0}},
                                            binding);
    ASSERT_TRUE(deskew);
    EXPECT_EQ(deskew->toolType, ToolType::Deskew);
    EXPECT_EQ(deskew->label, QStringLiteral("自动纠偏"));
    // The lowest sensitivity that passes, next to the 0.009 refused above; likewise mode 10 below
    // against 11.
    ASSERT_TRUE(buildToolInvocation(QStringLiteral("remove-border"), QStringLiteral("remove-border"),
                                    {{QStringLiteral("sensitivity"), 0.01}}, binding));
    ASSERT_TRUE(buildToolInvocation(QStringLiteral("color-mode-panel"), QStringLiteral("color"),
                                    {{QStringLiteral("mode"), 10}}, binding));
}

// The crop rectangle may reach 1e-9 past the page edge, no further.
TEST(ToolInvocationBuilder, CropSelectionToleratesRoundingAtThePageEdge)
{
    const auto inside = buildToolInvocation(QStringLiteral("crop-panel"), QStringLiteral("crop"),
                                            {{QStringLiteral("selection"), QRectF(-1e-10, 0.2, 0.5, 0.5)}}, someBinding());
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->toolType, ToolType::Crop);
    ASSERT_TRUE(inside->selection);
    // The tiny overshoot is handed on as it came, not clamped to 0, so whoever uses the rectangle
    // has to cope with it.
    EXPECT_EQ(*inside->selection, QRectF(-1e-10, 0.2, 0.5, 0.5));
    // A crop travels in selection alone, and the parameters stay empty.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(inside->parameters));
    // -1e-8 lies ten times further out than the tolerance allows.
    EXPECT_FALSE(buildToolInvocation(QStringLiteral("crop-panel"), QStringLiteral("crop"),
                                     {{QStringLiteral("selection"), QRectF(-1e-8, 0.2, 0.5, 0.5)}}, someBinding()));
    // Without an error pointer the outcome is the same.
    EXPECT_FALSE(buildToolInvocation(QStringLiteral("ocr"), QStringLiteral("ocr"), {}, someBinding(), nullptr));
}

TEST(BatchToolInvocation, HoleFillDefaultsOnlyForAnEmptyDocumentBatch)
{
    QString error;
    // The 2 comes back as DocumentBatch below, and a 4 as FileBatch in the next test.
    const auto defaults =
        buildBatchToolInvocation(QStringLiteral("hole-fill"), QStringLiteral("hole-fill"), {}, 2, &error);
    ASSERT_TRUE(defaults) << error.toStdString();
    EXPECT_EQ(defaults->type, ToolType::HoleFill);
    EXPECT_EQ(defaults->scope, ToolScope::DocumentBatch);
    EXPECT_FALSE(defaults->preview);
    EXPECT_EQ(defaults->previewScale, 1.0);
    const auto& holes = std::get<HoleFillToolParameters>(defaults->parameters);
    EXPECT_TRUE(holes.left && holes.right && !holes.top && !holes.bottom);
    EXPECT_EQ(holes.minDiameter, 8);
    EXPECT_EQ(holes.maxDiameter, 60);
    // No radius range is made up: it stays unset unless the options give one.
    EXPECT_FALSE(holes.radiusRangeMm);

    // The same empty map under the other scope gets no defaults and is refused as incomplete.
    EXPECT_FALSE(buildBatchToolInvocation(QStringLiteral("hole-fill"), QStringLiteral("hole-fill"), {}, 4, &error));
    EXPECT_EQ(error, QStringLiteral("孔洞填充检测区域参数不完整"));
    // A single key already switches the defaults off: a partly filled map is an error and is not
    // completed.
    EXPECT_FALSE(buildBatchToolInvocation(QStringLiteral("hole-fill"), QStringLiteral("hole-fill"),
                                          {{QStringLiteral("left"), true}}, 2, &error));
    EXPECT_EQ(error, QStringLiteral("孔洞填充检测区域参数不完整"));
}

TEST(BatchToolInvocation, CarriesTheScopeAndTheRegistrySaysWhetherItMayRun)
{
    QString error;
    // The error text is streamed into the assertion so that an unexpected refusal shows its
    // reason.
    const auto deskew = buildBatchToolInvocation(
        QStringLiteral("deskew"), QStringLiteral("deskew"),
        {{QStringLiteral("maxAngle"), 10.0}, {QStringLiteral("minConfidence"), 0.03}}, 4, &error);
    ASSERT_TRUE(deskew) << error.toStdString();
    EXPECT_EQ(deskew->scope, ToolScope::FileBatch);
    EXPECT_EQ(deskew->type, ToolType::Deskew);

    // The single-page watermark panel is not registered for batches.
    EXPECT_FALSE(buildBatchToolInvocation(QStringLiteral("watermark-panel"), QStringLiteral("watermark"),
                                          watermarkOptions(QStringLiteral("A")), 2, &error));
    // These options pass for a single page, so what is refused here is the scope and not a value.
    EXPECT_EQ(error, QStringLiteral("工具不支持当前单页或批量范围"));

    // A panel refusal wins before the registry is asked.
    EXPECT_FALSE(buildBatchToolInvocation(QStringLiteral("round-corner"), QStringLiteral("round"), {}, 2, &error));
    // The engine "round" is unknown to this panel, and its message comes before any word about the
    // missing radius.
    EXPECT_EQ(error, QStringLiteral("去圆角弹窗返回了未注册的工具类型"));
}

// The lookup is case-sensitive: "Deskew" does not match the panel "deskew" and gets the general
// title.
TEST(ImageToolTitles, UnknownPanelsAreImageProcessing)
{
    EXPECT_EQ(doc::ui::imageToolTitle(QStringLiteral("watermark")), QStringLiteral("批量文字水印"));
    EXPECT_EQ(doc::ui::imageToolTitle(QStringLiteral("round-corner")), QStringLiteral("去圆角留白"));
    EXPECT_EQ(doc::ui::imageToolTitle(QStringLiteral("Deskew")), QStringLiteral("图像处理"));
}
