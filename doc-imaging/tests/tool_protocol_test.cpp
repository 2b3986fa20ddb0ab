/*
 * Pins the tool protocol in four steps: the registry table and its lookup, the validation of an
 * invocation, the preview size, and the translation of a valid invocation into an engine
 * identifier plus a parameter map. Small builders produce an invocation known to be accepted, and
 * table rows then change a field or two and state the exact outcome, including the Chinese message
 * text. Validation and routing run as parameterised suites, so each row becomes a separately named
 * test. The tables hold factories rather than finished invocations, which means the records are
 * built while the test runs. Rows with two faults at once fix the order of the checks, so
 * reordering the validator breaks them even if the set of rules stays the same.
 */
#include "doc-imaging/tests/fresh_process.h"
#include "doc-imaging/tools/tool_engine_routing.h"
#include "doc-imaging/tools/tool_registry.h"
#include "doc-imaging/tools/tool_validation.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <cmath>
#include <functional>
#include <latch>
#include <limits>
#include <thread>
#include <vector>

using namespace doc::domain;
using namespace doc::imaging;

namespace {

// Ordered comparisons with NaN are false, so a check written as "below the minimum or above the
// maximum" would let it through. The NaN rows below guard against that form.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Leaves preview, previewScale and selection at their defaults, so a full-size run without a
// selection is the starting point; callers that need more set those fields on the returned value.
ToolInvocation invocation(ToolType type, ToolParameters parameters, ToolScope scope = ToolScope::SinglePage)
{
    ToolInvocation i;
    i.type = type;
    i.scope = scope;
    i.parameters = std::move(parameters);
    return i;
}

// The mode is not set here: a default record is already a quick transform, as the "quick transform
// without commands" row shows by failing on its empty list.
RotateToolParameters quickRotate(QList<QuickTransformCommand> commands)
{
    RotateToolParameters p;
    p.commands = std::move(commands);
    return p;
}

// Sets just the text and font family and relies on defaults for the rest; the "watermark defaults"
// routing row spells those out (size 32, opacity 30, angle -30, #808080, tile). Rejection rows
// then spoil one field of this valid record.
WatermarkToolParameters textWatermark()
{
    WatermarkToolParameters p;
    p.text = QStringLiteral("机密");
    p.fontFamily = QStringLiteral("Noto Sans SC");
    return p;
}

} // namespace

// ---- registry -------------------------------------------------------------

TEST(ToolRegistryTest, HoldsTheTwentyTwoRowsInTypeOrder)
{
    // Plain integers stand for the enum and geometry values so that their numeric values are
    // pinned too. Renumbering an enumerator fails here even when all code using its name still
    // compiles.
    struct Row {
        int type;
        const char* toolId;
        const char* panelId;
        // Bit mask of allowed scopes: 1 is the single page, 2 the document batch and 4 the file
        // batch. Thus 7 allows all three, 6 allows both batches but no single page, and 2 allows
        // the document batch alone.
        unsigned scopes;
        bool preview;
        // Index of the parameter alternative the tool expects, as returned by toolParameterKind; 0
        // means no record. Tools may share one: rows 2 and 16 both take kind 2, rows 15 and 20
        // both take kind 8.
        int kind;
        int expected;
        int alternative;
        ToolExecutorKind executor;
        ToolSelectionPolicy selection;
    };
    using E = ToolExecutorKind;
    using P = ToolSelectionPolicy;
    // Order matters: the row at index i must describe type i + 1 and match registry[i]. A new tool
    // therefore needs its row at the same position here as in the registry, and the literal 22 in
    // the checks raised with it.
    const Row rows[] = {
        {1, "tool.rotate", "rotate-panel", 7, true, 1, 2, 0, E::ImageEngine, P::Forbidden},
        {2, "tool.resize", "resize-panel", 7, true, 2, 2, 0, E::ImageEngine, P::Forbidden},
        {3, "tool.crop", "crop-panel", 7, true, 0, 2, 0, E::ImageEngine, P::Required},
        {4, "tool.selection", "selection-clear", 1, false, 0, 1, 0, E::ImageEngine, P::Required},
        {5, "tool.selection", "crop-invert-fill", 1, false, 0, 1, 0, E::ImageEngine, P::Required},
        {6, "tool.doc_head", "doc-head-panel", 7, true, 3, 1, 0, E::ImageEngine, P::Optional},
        {7, "tool.color_adjust", "color-adjust-panel", 7, true, 4, 1, 0, E::ImageEngine, P::Forbidden},
        {8, "tool.text_weight", "text-weight-panel", 7, true, 5, 1, 0, E::ImageEngine, P::Forbidden},
        {9, "tool.color_mode", "color-mode-panel", 7, true, 6, 1, 0, E::ImageEngine, P::Forbidden},
        {10, "tool.document_enhance", "document-enhance-panel", 7, true, 7, 1, 0, E::ImageEngine, P::Forbidden},
        {11, "tool.ocr", "ocr", 1, false, 0, 0, 0, E::Recognition, P::Forbidden},
        {12, "tool.document_unwarp", "document-unwarp", 7, true, 0, 3, 1, E::ImageEngine, P::Forbidden},
        {13, "tool.barcode", "barcode", 1, false, 0, 0, 0, E::Recognition, P::Forbidden},
        {14, "tool.round_corner", "round-corner", 1, true, 14, 1, 0, E::ImageEngine, P::Forbidden},
        {15, "tool.watermark", "watermark-panel", 1, true, 8, 1, 0, E::ImageEngine, P::Forbidden},
        {16, "batch.unified_size", "batch-unified-size", 6, true, 2, 2, 0, E::ImageEngine, P::Forbidden},
        {17, "batch.blank_detect", "batch-blank-detect", 2, false, 9, 0, 0, E::Document, P::Forbidden},
        {18, "tool.hole_fill", "hole-fill", 7, true, 10, 1, 0, E::ImageEngine, P::Forbidden},
        {19, "tool.remove_watermark", "remove-watermark", 7, true, 11, 1, 0, E::ImageEngine, P::Forbidden},
        {20, "batch.watermark", "watermark", 6, true, 8, 1, 0, E::ImageEngine, P::Forbidden},
        {21, "tool.remove_border", "remove-border", 7, true, 12, 2, 0, E::ImageEngine, P::Forbidden},
        {22, "tool.deskew_auto", "deskew", 7, true, 13, 2, 0, E::ImageEngine, P::Forbidden},
    };
    const QList<ToolRegistration>& registry = buildToolRegistry();
    // Fatal on purpose, because the loop indexes the registry up to 21 and a shorter list would be
    // read past its end.
    ASSERT_EQ(registry.size(), 22);
    for (int i = 0; i < 22; ++i) {
        const Row& e = rows[i];
        const ToolRegistration* r = findToolRegistration(static_cast<ToolType>(e.type));
        ASSERT_NE(r, nullptr) << e.toolId;
        // Compares addresses, not contents: the lookup must hand out a pointer into the shared
        // registry rather than to a copy, and the row must sit at its expected index.
        EXPECT_EQ(r, &registry[i]) << e.toolId;
        EXPECT_EQ(static_cast<int>(r->type), e.type);
        EXPECT_EQ(r->toolId, QLatin1String(e.toolId));
        EXPECT_EQ(r->panelId, QLatin1String(e.panelId)) << e.toolId;
        EXPECT_EQ(r->allowedScopes, e.scopes) << e.toolId;
        EXPECT_EQ(r->previewSupported, e.preview) << e.toolId;
        EXPECT_EQ(r->parameterKind, e.kind) << e.toolId;
        EXPECT_EQ(r->expectedGeometry, e.expected) << e.toolId;
        EXPECT_EQ(r->alternativeGeometry, e.alternative) << e.toolId;
        EXPECT_EQ(r->executor, e.executor) << e.toolId;
        EXPECT_EQ(r->selectionPolicy, e.selection) << e.toolId;
    }
}

TEST(ToolRegistryTest, LooksUpOnlyRegisteredTypes)
{
    // 0 and 23 are the values directly outside the registered range 1 to 22; -1 and 1000 catch a
    // lookup that would index an array without checking both ends.
    for (int type : {0, 23, -1, 1000}) {
        EXPECT_EQ(findToolRegistration(static_cast<ToolType>(type)), nullptr) << type;
    }
    // These two types share the identifier "tool.selection" yet have separate rows, so toolId is
    // not a unique key. Code that must tell them apart has to go by type.
    const ToolRegistration* clear = findToolRegistration(ToolType::SelectionClear);
    const ToolRegistration* invertFill = findToolRegistration(ToolType::CropInvertFill);
    ASSERT_TRUE(clear && invertFill);
    EXPECT_NE(clear, invertFill);
    EXPECT_EQ(clear->toolId, invertFill->toolId);
}

TEST(ToolRegistryTest, EveryToolIdentifierResolvesToARegisteredRow)
{
    // Holds 21 identifiers for 22 rows, since "tool.selection" is used twice. They are listed in
    // order of first appearance in the registry, which the final list comparison depends on.
    const QStringList identifiers{
        "tool.rotate", "tool.resize", "tool.crop", "tool.selection", "tool.doc_head", "tool.color_adjust",
        "tool.text_weight", "tool.color_mode", "tool.document_enhance", "tool.ocr", "tool.document_unwarp",
        "tool.barcode", "tool.round_corner", "tool.watermark", "batch.unified_size", "batch.blank_detect",
        "tool.hole_fill", "tool.remove_watermark", "batch.watermark", "tool.remove_border", "tool.deskew_auto"};
    QStringList found;
    for (const ToolRegistration& row : buildToolRegistry()) {
        EXPECT_TRUE(row.toolId.startsWith(QLatin1String("tool.")) || row.toolId.startsWith(QLatin1String("batch.")));
        EXPECT_EQ(findToolRegistration(row.type), &row);
        if (!found.contains(row.toolId)) {
            found << row.toolId;
        }
    }
    EXPECT_EQ(found, identifiers);
}

TEST(ToolRegistryTest, IsBuiltOnceUnderConcurrentFirstUse)
{
    // Earlier tests in this process may already have built the registry, which would leave nothing
    // to race for. A fresh process makes the lookups in these threads the first use.
    doc::imaging::testing::expectTrueInFreshProcess([] {
        constexpr int kThreads = 8;
        std::latch start(kThreads);
        std::vector<const ToolRegistration*> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                // Holds every thread until all eight have arrived, so that the lookups start as
                // close together as possible. Without it the first thread could finish building
                // before the last one is even created.
                start.arrive_and_wait();
                // Each thread writes only its own slot of a vector that is already at full size,
                // so no lock is needed; i is captured by value because the loop variable keeps
                // changing.
                seen[size_t(i)] = findToolRegistration(ToolType::Deskew);
            });
        }
        // Joining comes before seen is read: it makes the threads' writes visible here, and a
        // thread still joinable at destruction would terminate the process.
        for (std::thread& t : threads) {
            t.join();
        }
        // One registry, whole in every thread.
        return std::all_of(seen.begin(), seen.end(),
                           [&](const ToolRegistration* r) {
                               // The separate null test is needed because eight null pointers
                               // would also all equal the first one.
                               return r == seen.front() && r && r->toolId == QLatin1String("tool.deskew_auto");
                           })
            && buildToolRegistry().size() == 22;
    });
}

TEST(ToolRegistryTest, NormalisedSelectionTest)
{
    // The edges have a tiny tolerance, bracketed by two rows: a left edge 0.0000000005 outside the
    // page passes, while a right edge at 0.5 + 0.5000000015 = 1.0000000015 fails. Zero or negative
    // extents, NaN and infinity are refused outright.
    const struct {
        QRectF rect;
        bool inside;
    } cases[] = {
        {QRectF(0, 0, 1, 1), true},
        {QRectF(-0.0000000005, 0, 1, 1), true},
        {QRectF(0.5, 0, 0.5000000015, 1), false},
        {QRectF(0, 0, 0, 1), false},
        {QRectF(0.2, 0.2, 0.5, 0), false},
        {QRectF(0, 0, -0.5, 0.5), false},
        {QRectF(kNaN, 0, 0.5, 0.5), false},
        {QRectF(0, 0, kNaN, 0.5), false},
        {QRectF(0, 0, 1, std::numeric_limits<double>::infinity()), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNormalizedRectInsidePage(c.rect), c.inside) << c.rect.x() << " " << c.rect.width();
    }
}

TEST(ToolRegistryTest, PreviewProxySizes)
{
    // Each side is scaled and rounded to the nearest integer, with a minimum of 1. 2480x3508 at
    // 0.3 gives 744 and 1052.4, hence 744x1052; 5x3 at 0.5 gives 2.5 and 1.5, hence 3x2; 1000x1 at
    // 0.0004 gives 0.4 and 0.0004, and both become 1. Without preview the scale is ignored and the
    // source size comes back. An empty source, or a preview scale that is zero, above 1 or NaN,
    // yields the invalid QSize().
    const struct {
        QSize source;
        bool preview;
        double scale;
        QSize expected;
    } cases[] = {
        {{4000, 3000}, true, 0.25, {1000, 750}},
        {{3000, 4000}, true, 0.25, {750, 1000}},
        {{2480, 3508}, true, 0.3, {744, 1052}},
        {{5, 3}, true, 0.5, {3, 2}},
        {{1000, 1}, true, 0.0004, {1, 1}},
        {{100, 100}, true, 0.5, {50, 50}},
        {{4000, 3000}, true, 1.0, {4000, 3000}},
        {{4000, 3000}, false, 0.3, {4000, 3000}},
        {{0, 100}, true, 0.5, QSize()},
        {{100, 100}, true, 0.0, QSize()},
        {{100, 100}, true, 1.5, QSize()},
        {{100, 100}, true, kNaN, QSize()},
    };
    for (const auto& c : cases) {
        // The type stays at its default because the size depends on the preview fields and the
        // source alone in these cases.
        ToolInvocation i;
        i.preview = c.preview;
        i.previewScale = c.scale;
        EXPECT_EQ(previewProxySize(i, c.source), c.expected) << c.source.width() << "x" << c.source.height() << " @"
                                                            << c.scale;
    }
}

// The registry stores these indices as parameterKind, so inserting or moving an alternative in
// ToolParameters shifts the kinds and makes them disagree with the table. Samples at 0, 1, 10 and
// 14 reveal such a shift.
TEST(ToolRegistryTest, ParameterKindIsTheAlternativeIndex)
{
    EXPECT_EQ(toolParameterKind(ToolParameters{}), 0);
    EXPECT_EQ(toolParameterKind(RotateToolParameters{}), 1);
    EXPECT_EQ(toolParameterKind(HoleFillToolParameters{}), 10);
    EXPECT_EQ(toolParameterKind(RoundCornerToolParameters{}), 14);
}

// ---- validation -----------------------------------------------------------

namespace {

// One invocation and the verdict expected for it. The name doubles as the test name, so it must
// stay unique after each character other than a letter or digit has become an underscore.
struct ValidationCase {
    const char* name;
    std::function<ToolInvocation()> make;
    ToolValidationCode code;
    // UTF-8 text compared in full, so any rewording in the validator has to be repeated here. It
    // is empty for Ok; QString treats null and empty as equal, so either form of an absent message
    // passes.
    const char* message;
};

// GoogleTest picks this up by argument-dependent lookup when it prints a parameter; otherwise a
// failing case would be shown as raw bytes.
void PrintTo(const ValidationCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToolValidation : public ::testing::TestWithParam<ValidationCase> {
};

TEST_P(ToolValidation, CodeAndMessage)
{
    const ValidationCase& c = GetParam();
    const ToolValidationResult result = validateToolInvocation(c.make());
    EXPECT_EQ(result.code, c.code) << c.name;
    EXPECT_EQ(result.message, QString::fromUtf8(c.message)) << c.name;
}

// Takes the invocation by value and returns the edited copy, which lets a row state its change
// inline as one expression.
ToolInvocation with(ToolInvocation i, const std::function<void(ToolInvocation&)>& edit)
{
    edit(i);
    return i;
}

// The accepted baseline for most rows on scope, preview and selection: since it passes unchanged,
// whatever a row alters must be what causes the verdict.
ToolInvocation rotateRight()
{
    return invocation(ToolType::Rotate, quickRotate({QuickTransformCommand::Right90}));
}

using C = ToolValidationCode;

// Together the rows fix this sequence: type, then scope, then preview support ahead of its scale,
// and parameter values ahead of the selection. Rows named "valid", or ending in Ok at a limit,
// mark the inclusive side of a range whose other side is rejected nearby. Values such as
// ToolScope(3) are cast on purpose, because no enumerator exists for them; 3 also shows that a
// union of two permitted bits is not a scope, although it overlaps the mask 7 of rotate.
const ValidationCase kValidationCases[] = {
    {"valid rotate", [] { return rotateRight(); }, C::Ok, ""},
    {"type 0", [] { return with(rotateRight(), [](auto& i) { i.type = ToolType(0); }); }, C::NotRegistered,
     "工具未注册"},
    {"type 23 with a bad scope", [] { return with(rotateRight(), [](auto& i) {
                                          // Both the type and the scope are wrong, and the
                                          // unregistered type must win: without a row there is no
                                          // scope mask to test against.
                                          i.type = ToolType(23);
                                          i.scope = ToolScope(3);
                                      }); },
     C::NotRegistered, "工具未注册"},
    {"scope 0", [] { return with(rotateRight(), [](auto& i) { i.scope = ToolScope(0); }); }, C::ScopeRejected,
     "工具调用必须指定唯一且已注册的执行范围"},
    {"scope 3", [] { return with(rotateRight(), [](auto& i) { i.scope = ToolScope(3); }); }, C::ScopeRejected,
     "工具调用必须指定唯一且已注册的执行范围"},
    {"scope 8", [] { return with(rotateRight(), [](auto& i) { i.scope = ToolScope(8); }); }, C::ScopeRejected,
     "工具调用必须指定唯一且已注册的执行范围"},
    {"round corner in a batch",
     [] { return invocation(ToolType::RoundCorner, RoundCornerToolParameters{}, ToolScope::DocumentBatch); },
     C::ScopeRejected, "工具不支持当前单页或批量范围"},
    {"blank detect over files",
     [] { return invocation(ToolType::BatchBlankDetect, BlankDetectToolParameters{}, ToolScope::FileBatch); },
     C::ScopeRejected, "工具不支持当前单页或批量范围"},
    {"preview of OCR before its scale", [] { return with(invocation(ToolType::Ocr, {}), [](auto& i) {
                                            // OCR has no preview at all, and the NaN scale is a
                                            // second fault. Expecting PreviewUnsupported proves
                                            // that support is tested before the scale.
                                            i.preview = true;
                                            i.previewScale = kNaN;
                                        }); },
     C::PreviewUnsupported, "工具不支持预览"},
    {"scale 0.5 without preview", [] { return with(rotateRight(), [](auto& i) { i.previewScale = 0.5; }); },
     C::InvalidValue, "预览缩放比例无效"},
    {"preview at scale 1", [] { return with(rotateRight(), [](auto& i) { i.preview = true; }); }, C::Ok, ""},
    {"preview at scale 0", [] { return with(rotateRight(), [](auto& i) {
                                   // Zero is excluded although 1 is allowed; the valid range is
                                   // above 0 up to and including 1.
                                   i.preview = true;
                                   i.previewScale = 0.0;
                               }); },
     C::InvalidValue, "预览缩放比例无效"},
    {"preview above 1", [] { return with(rotateRight(), [](auto& i) {
                                // No rounding tolerance applies at the upper end, unlike the
                                // selection rectangle with its small slack at the page edges.
                                i.preview = true;
                                i.previewScale = 1.0000001;
                            }); },
     C::InvalidValue, "预览缩放比例无效"},
    {"preview NaN", [] { return with(rotateRight(), [](auto& i) {
                            i.preview = true;
                            i.previewScale = kNaN;
                        }); },
     C::InvalidValue, "预览缩放比例无效"},
    {"resize record on rotate", [] { return invocation(ToolType::Rotate, ResizeToolParameters{}); },
     C::ParameterKindMismatch, "工具参数类型与注册声明不一致"},
    {"crop with a record", [] { return invocation(ToolType::Crop, DeskewToolParameters{}); },
     C::ParameterKindMismatch, "工具参数类型与注册声明不一致"},
    {"auto orient without commands",
     [] {
         // The command list stays empty, which is an error for a quick transform only; this mode
         // needs none.
         RotateToolParameters p;
         p.mode = RotateMode::AutoOrientText;
         return invocation(ToolType::Rotate, p);
     },
     C::Ok, ""},
    {"auto orient with an unknown command",
     [] {
         // The first command is valid and the second is not, so every entry has to be examined,
         // not just the first. It is refused even though the mode is not a quick transform:
         // command values are checked independently of the mode.
         RotateToolParameters p = quickRotate({QuickTransformCommand::Left90, QuickTransformCommand(7)});
         p.mode = RotateMode::AutoOrientText;
         return invocation(ToolType::Rotate, p);
     },
     C::InvalidValue, "快捷旋转命令未注册"},
    {"rotate mode 3",
     [] {
         RotateToolParameters p;
         p.mode = RotateMode(3);
         return invocation(ToolType::Rotate, p);
     },
     C::InvalidValue, "旋转模式未注册"},
    {"quick transform without commands", [] { return invocation(ToolType::Rotate, RotateToolParameters{}); },
     C::InvalidValue, "快捷旋转至少需要一个命令"},
    {"custom angle 180",
     [] {
         RotateToolParameters p;
         p.mode = RotateMode::CustomAngle;
         // The limit itself is allowed; the next row goes half a degree further and fails.
         p.angle = 180.0;
         return invocation(ToolType::Rotate, p);
     },
     C::Ok, ""},
    {"custom angle 180.5",
     [] {
         RotateToolParameters p;
         p.mode = RotateMode::CustomAngle;
         p.angle = 180.5;
         return invocation(ToolType::Rotate, p);
     },
     C::InvalidValue, "自定义旋转角度必须位于 -180 到 180 度"},
    {"custom angle NaN",
     [] {
         RotateToolParameters p;
         p.mode = RotateMode::CustomAngle;
         p.angle = kNaN;
         return invocation(ToolType::Rotate, p);
     },
     C::InvalidValue, "自定义旋转角度必须位于 -180 到 180 度"},
    {"quick transform ignores its angle",
     [] {
         RotateToolParameters p = quickRotate({QuickTransformCommand::Left90});
         // 1000 degrees would fail in custom mode. The range applies only when the mode uses the
         // angle, so a leftover value must not block a quick transform.
         p.angle = 1000.0;
         return invocation(ToolType::Rotate, p);
     },
     C::Ok, ""},
    {"resize 20000 square",
     [] {
         ResizeToolParameters p;
         // Both sides at the inclusive maximum, 400 million pixels in total.
         p.targetSize = QSize(20000, 20000);
         return invocation(ToolType::Resize, p);
     },
     C::Ok, ""},
    {"resize 20001 wide",
     [] {
         ResizeToolParameters p;
         // One pixel too wide but only 200,010 pixels in total, so the limit holds for each side
         // and not for the area.
         p.targetSize = QSize(20001, 10);
         return invocation(ToolType::Resize, p);
     },
     C::InvalidValue, "目标图像尺寸无效"},
    {"resize 0 wide",
     [] {
         ResizeToolParameters p;
         p.targetSize = QSize(0, 10);
         return invocation(ToolType::Resize, p);
     },
     C::InvalidValue, "目标图像尺寸无效"},
    {"resize quality 0",
     [] {
         ResizeToolParameters p;
         // A valid size is supplied so that the quality is the only fault; 0 and 101 are the
         // nearest values outside 1 to 100.
         p.targetSize = QSize(10, 10);
         p.quality = 0;
         return invocation(ToolType::Resize, p);
     },
     C::InvalidValue, "缩放质量必须位于 1 到 100"},
    {"resize quality 101",
     [] {
         ResizeToolParameters p;
         p.targetSize = QSize(10, 10);
         p.quality = 101;
         return invocation(ToolType::Resize, p);
     },
     C::InvalidValue, "缩放质量必须位于 1 到 100"},
    {"resize mode 3",
     [] {
         ResizeToolParameters p;
         p.targetSize = QSize(10, 10);
         p.scaleMode = ResizeScaleMode(3);
         return invocation(ToolType::Resize, p);
     },
     C::InvalidValue, "缩放模式未注册"},
    {"doc head kind 3",
     [] { return invocation(ToolType::DocHead, DocHeadToolParameters{DocHeadKind(3), Qt::red}); },
     C::InvalidValue, "公文标题类型未注册"},
    {"doc head invalid colour", [] { return invocation(ToolType::DocHead, DocHeadToolParameters{}); },
     C::InvalidValue, "公文标题目标颜色无效"},
    {"colour adjust 101",
     [] { return invocation(ToolType::ColorAdjust, ColorAdjustToolParameters{0, 0, 101, 0}); }, C::InvalidValue,
     "色彩调节值必须位于 -100 到 100"},
    {"text weight -101", [] { return invocation(ToolType::TextWeight, TextWeightToolParameters{-101}); },
     C::InvalidValue, "文字粗细必须位于 -100 到 100"},
    {"colour mode 11", [] { return invocation(ToolType::ColorMode, ColorModeToolParameters{11}); }, C::InvalidValue,
     "色彩模式超出已注册范围"},
    {"enhance despeckle 3",
     [] {
         DocumentEnhanceToolParameters p;
         // The message speaks of the enhancement parameters as a whole, so it does not tell the
         // caller which field was out of range.
         p.despeckle = 3;
         return invocation(ToolType::DocumentEnhance, p);
     },
     C::InvalidValue, "文档增强参数超出有效范围"},
    {"watermark valid", [] { return invocation(ToolType::Watermark, textWatermark()); }, C::Ok, ""},
    {"watermark of spaces",
     [] {
         WatermarkToolParameters p = textWatermark();
         // The string is not empty, so a plain isEmpty() test would accept it; text made of blanks
         // alone counts as missing.
         p.text = QStringLiteral("   ");
         return invocation(ToolType::Watermark, p);
     },
     C::InvalidValue, "文字水印参数无效"},
    {"watermark font size 0",
     [] {
         WatermarkToolParameters p = textWatermark();
         p.fontSize = 0;
         return invocation(ToolType::Watermark, p);
     },
     C::InvalidValue, "文字水印参数无效"},
    {"watermark opacity 101",
     [] {
         WatermarkToolParameters p = textWatermark();
         p.opacity = 101;
         return invocation(ToolType::Watermark, p);
     },
     C::InvalidValue, "文字水印参数无效"},
    {"watermark angle -181",
     [] {
         WatermarkToolParameters p = textWatermark();
         p.angle = -181.0;
         return invocation(ToolType::Watermark, p);
     },
     C::InvalidValue, "文字水印参数无效"},
    {"watermark invalid colour",
     [] {
         WatermarkToolParameters p = textWatermark();
         // A default-constructed QColor is invalid, which is not the same as black or transparent.
         p.color = QColor();
         return invocation(ToolType::Watermark, p);
     },
     C::InvalidValue, "文字水印参数无效"},
    {"watermark layout 10",
     [] {
         WatermarkToolParameters p = textWatermark();
         // Goes through the batch tool to show that it obeys the same watermark rules as the
         // single-page one. FileBatch is needed because its mask 6 excludes a single page, and the
         // scope would otherwise be refused first.
         p.layout = WatermarkLayout(10);
         return invocation(ToolType::BatchWatermark, p, ToolScope::FileBatch);
     },
     C::InvalidValue, "文字水印参数无效"},
    {"blank strength 51",
     [] {
         // DocumentBatch is the one scope this tool permits; any other would end in ScopeRejected
         // before the strength is looked at.
         return invocation(ToolType::BatchBlankDetect, BlankDetectToolParameters{51}, ToolScope::DocumentBatch);
     },
     C::InvalidValue, "空白页删除强度必须位于 -50 到 50"},
    {"hole range without margins",
     [] {
         HoleFillToolParameters p;
         // With a radius range present the margins are not required, so clearing all four is
         // accepted. The same row shows 1.0 and 100.0 to be valid limits.
         p.left = p.right = p.top = p.bottom = false;
         p.radiusRangeMm = HoleFillRadiusRange{1.0, 100.0};
         return invocation(ToolType::HoleFill, p);
     },
     C::Ok, ""},
    {"hole range from 0.5",
     [] {
         HoleFillToolParameters p;
         p.radiusRangeMm = HoleFillRadiusRange{0.5, 5.0};
         return invocation(ToolType::HoleFill, p);
     },
     C::InvalidValue, "孔洞填充半径范围无效"},
    {"holes with no margin",
     [] {
         HoleFillToolParameters p;
         // Top and bottom are already false by default, so clearing these two leaves no margin to
         // search. Without a radius range that is an error.
         p.left = p.right = false;
         return invocation(ToolType::HoleFill, p);
     },
     C::InvalidValue, "孔洞检测区域或孔径范围无效"},
    {"holes with max below min",
     [] {
         HoleFillToolParameters p;
         // Each number is plausible alone; the fault is the reversed order of 40 and 30.
         p.minDiameter = 40;
         p.maxDiameter = 30;
         return invocation(ToolType::HoleFill, p);
     },
     C::InvalidValue, "孔洞检测区域或孔径范围无效"},
    {"remove watermark 101",
     [] { return invocation(ToolType::RemoveWatermark, RemoveWatermarkToolParameters{101}); }, C::InvalidValue,
     "去水印强度必须位于 0 到 100"},
    {"border sensitivity 0", [] { return invocation(ToolType::RemoveBorder, RemoveBorderToolParameters{0.0}); },
     C::InvalidValue, "去黑边灵敏度无效"},
    {"deskew 45 and 1", [] { return invocation(ToolType::Deskew, DeskewToolParameters{45.0, 1.0}); }, C::Ok, ""},
    {"deskew max 0", [] { return invocation(ToolType::Deskew, DeskewToolParameters{0.0, 0.03}); }, C::InvalidValue,
     "自动纠偏参数无效"},
    {"deskew confidence NaN", [] { return invocation(ToolType::Deskew, DeskewToolParameters{10.0, kNaN}); },
     C::InvalidValue, "自动纠偏参数无效"},
    {"round corner 1001", [] { return invocation(ToolType::RoundCorner, RoundCornerToolParameters{1001}); },
     C::InvalidValue, "圆角半径无效"},
    {"crop without selection", [] { return invocation(ToolType::Crop, {}); }, C::SelectionRejected,
     "该工具必须提供选区"},
    {"rotate with a selection",
     [] { return with(rotateRight(), [](auto& i) { i.selection = QRectF(0, 0, 1, 1); }); }, C::SelectionRejected,
     "该工具不接受选区"},
    {"rotate with a malformed selection",
     [] { return with(rotateRight(), [](auto& i) { i.selection = QRectF(0.5, 0, 0.6, 1); }); },
     C::SelectionRejected, "选区必须是页面内有效的归一化矩形"},
    {"doc head with a selection",
     [] {
         // The tool's selection policy is Optional, so this and the following row, with and
         // without a rectangle, must both pass.
         return with(invocation(ToolType::DocHead, DocHeadToolParameters{DocHeadKind::RedHead, Qt::red}),
                     [](auto& i) { i.selection = QRectF(0, 0, 1, 0.3); });
     },
     C::Ok, ""},
    {"doc head without a selection",
     [] { return invocation(ToolType::DocHead, DocHeadToolParameters{DocHeadKind::RedHead, Qt::red}); }, C::Ok, ""},
    {"parameter failure before selection failure",
     [] {
         // Carries two faults, an unknown command and a selection that rotate forbids. The verdict
         // must name the command, since parameters are checked first.
         return with(invocation(ToolType::Rotate, quickRotate({QuickTransformCommand(7)})),
                     [](auto& i) { i.selection = QRectF(0, 0, 1, 1); });
     },
     C::InvalidValue, "快捷旋转命令未注册"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ToolValidation, ::testing::ValuesIn(kValidationCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameterised test name, so "custom angle 180.5" becomes
                             // "custom_angle_180_5". The cast matters because std::isalnum is
                             // undefined for negative char values.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

} // namespace

// ---- routing --------------------------------------------------------------

namespace {

// One valid invocation with the engine and the complete parameter map it must produce; refusals
// are tested separately further down.
struct RoutingCase {
    const char* name;
    std::function<ToolInvocation()> make;
    const char* engineId;
    // Complete, not a sample: a key that is absent here must be absent from the request as well.
    // The type of each value counts too, so write 30.0 rather than 30 where a double is expected.
    QVariantMap params;
};

void PrintTo(const RoutingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToolRouting : public ::testing::TestWithParam<RoutingCase> {
};

TEST_P(ToolRouting, EngineAndKeys)
{
    const RoutingCase& c = GetParam();
    // Starts with old text so that the later isNull() check proves a successful call resets the
    // string, rather than just leaving it alone.
    QString error = QStringLiteral("stale");
    const std::optional<ImageEngineRequest> request = buildImageEngineRequest(c.make(), &error);
    // Has to be fatal, because the request is dereferenced below; the message prints the reason
    // for the refusal.
    ASSERT_TRUE(request.has_value()) << c.name << " " << error.toStdString();
    EXPECT_TRUE(error.isNull()) << c.name;
    EXPECT_EQ(request->engineId, QLatin1String(c.engineId)) << c.name;
    // QVariantMap keeps its keys sorted, so comparing the two lists finds both missing and surplus
    // keys regardless of insertion order.
    EXPECT_EQ(request->params.keys(), c.params.keys()) << c.name;
    for (auto it = c.params.begin(); it != c.params.end(); ++it) {
        const QVariant actual = request->params.value(it.key());
        // QVariant can compare an int and a double as equal, so value equality alone would miss an
        // engine receiving 5 where it used to receive 5.0.
        EXPECT_EQ(actual.metaType(), it.value().metaType()) << c.name << " " << it.key().toStdString();
        EXPECT_EQ(actual, it.value()) << c.name << " " << it.key().toStdString();
    }
}

// Shared by the resize and unified-size rows, which must lead to the same engine and keys; change
// it together with resizeKeys().
ResizeToolParameters resize800x600()
{
    ResizeToolParameters p;
    p.targetSize = QSize(800, 600);
    p.scaleMode = ResizeScaleMode::Fill;
    p.quality = 90;
    return p;
}

QVariantMap resizeKeys()
{
    return {{"width", 800}, {"height", 600}, {"scaleMode", QStringLiteral("fill")}, {"quality", 90}};
}

// A type can lead to several engines depending on its parameters: the three rotate modes go to
// "quick-transform", "rotate-custom" and "auto-orient-text". Conversely, separate tools can share
// an engine, as both watermark tools and both resize tools do. Enum values cross over as fixed
// strings such as "left90" or "fill", which are therefore part of the contract with the engines.
const RoutingCase kRoutingCases[] = {
    {"quick transform",
     [] {
         return invocation(ToolType::Rotate,
                           quickRotate({QuickTransformCommand::Left90, QuickTransformCommand::FlipVertical}));
     },
     "quick-transform", {{"commands", QStringList{"left90", "flip-v"}}}},
    {"custom angle",
     [] {
         RotateToolParameters p;
         p.mode = RotateMode::CustomAngle;
         // Only the key for the active mode is sent; the command list does not appear in the map.
         p.angle = 12.5;
         return invocation(ToolType::Rotate, p);
     },
     "rotate-custom", {{"angle", 12.5}}},
    {"auto orient",
     [] {
         RotateToolParameters p;
         p.mode = RotateMode::AutoOrientText;
         return invocation(ToolType::Rotate, p);
     },
     "auto-orient-text", {}},
    {"resize", [] { return invocation(ToolType::Resize, resize800x600()); }, "resize", resizeKeys()},
    {"unified size",
     [] { return invocation(ToolType::BatchUnifiedSize, resize800x600(), ToolScope::FileBatch); }, "resize",
     resizeKeys()},
    {"green head with selection",
     [] {
         ToolInvocation i = invocation(ToolType::DocHead, DocHeadToolParameters{DocHeadKind::GreenHead, Qt::green});
         // An optional selection adds its own key. The black-head row has none, and there the key
         // is left out rather than filled with an empty rectangle.
         i.selection = QRectF(0, 0, 1, 0.25);
         return i;
     },
     "doc-green-head", {{"target", QColor(Qt::green)}, {"selection", QRectF(0, 0, 1, 0.25)}}},
    {"black head without selection",
     [] { return invocation(ToolType::DocHead, DocHeadToolParameters{DocHeadKind::BlackHead, Qt::black}); },
     "doc-black-head", {{"target", QColor(Qt::black)}}},
    {"colour adjust preview",
     [] {
         ToolInvocation i = invocation(ToolType::ColorAdjust, ColorAdjustToolParameters{10, 20, 30, 40});
         // For this tool a preview adds "_previewScale" to the map. The next row has the same four
         // values without preview and must not contain that key.
         i.preview = true;
         i.previewScale = 0.25;
         return i;
     },
     "color-adjust-combo",
     {{"contrast", 10}, {"sharpness", 20}, {"clarity", 30}, {"saturation", 40}, {"_previewScale", 0.25}}},
    {"colour adjust run", [] { return invocation(ToolType::ColorAdjust, ColorAdjustToolParameters{10, 20, 30, 40}); },
     "color-adjust-combo", {{"contrast", 10}, {"sharpness", 20}, {"clarity", 30}, {"saturation", 40}}},
    {"text weight preview",
     [] {
         ToolInvocation i = invocation(ToolType::TextWeight, TextWeightToolParameters{-30});
         i.preview = true;
         i.previewScale = 0.5;
         return i;
     },
     "text-weight", {{"factor", -30}, {"_previewScale", 0.5}}},
    {"colour mode", [] { return invocation(ToolType::ColorMode, ColorModeToolParameters{4}); }, "color",
     {{"mode", 4}}},
    {"document enhance preview",
     [] {
         DocumentEnhanceToolParameters p;
         p.mode = DocumentEnhanceMode::BlackWhite;
         ToolInvocation i = invocation(ToolType::DocumentEnhance, p);
         // The preview is set up as in the colour-adjust row, yet "_previewScale" is not expected
         // here: the key is forwarded per tool and not for every preview.
         i.preview = true;
         i.previewScale = 0.25;
         return i;
     },
     "document-enhance",
     {{"mode", QStringLiteral("bw")},
      {"strength", 72},
      {"despeckle", 1},
      {"preserveColor", false},
      {"removeBorder", false}}},
    {"watermark defaults", [] { return invocation(ToolType::Watermark, textWatermark()); }, "watermark",
     {{"type", QStringLiteral("text")},
      {"text", QStringLiteral("机密")},
      {"fontFamily", QStringLiteral("Noto Sans SC")},
      {"fontSize", 32},
      {"opacity", 30},
      {"angle", -30.0},
      {"color", QStringLiteral("#808080")},
      {"mode", QStringLiteral("tile")}}},
    {"batch watermark layout",
     [] {
         WatermarkToolParameters p = textWatermark();
         p.layout = WatermarkLayout::SparseDiagonalRepeat;
         // The alpha of 10 does not survive: the colour is sent as "#ff0000", and transparency
         // travels solely in the opacity key, which stays at 30.
         p.color = QColor(255, 0, 0, 10);
         return invocation(ToolType::BatchWatermark, p, ToolScope::DocumentBatch);
     },
     "watermark",
     {{"type", QStringLiteral("text")},
      {"text", QStringLiteral("机密")},
      {"fontFamily", QStringLiteral("Noto Sans SC")},
      {"fontSize", 32},
      {"opacity", 30},
      {"angle", -30.0},
      {"color", QStringLiteral("#ff0000")},
      {"mode", QStringLiteral("sparse-diagonal-repeat")}}},
    {"blank detect",
     [] {
         return invocation(ToolType::BatchBlankDetect, BlankDetectToolParameters{-20}, ToolScope::DocumentBatch);
     },
     "blank-detect", {{"strength", -20}}},
    {"hole range",
     [] {
         HoleFillToolParameters p;
         // A radius range replaces the other form entirely: only the two millimetre keys are sent,
         // while the margin flags and diameters in the following row disappear.
         p.radiusRangeMm = HoleFillRadiusRange{1.5, 4.0};
         return invocation(ToolType::HoleFill, p);
     },
     "hole-fill", {{"holeMinRadiusMm", 1.5}, {"holeMaxRadiusMm", 4.0}}},
    {"hole margins", [] { return invocation(ToolType::HoleFill, HoleFillToolParameters{}); }, "hole-fill",
     {{"left", true}, {"right", true}, {"top", false}, {"bottom", false}, {"minDiameter", 8}, {"maxDiameter", 60}}},
    {"remove watermark", [] { return invocation(ToolType::RemoveWatermark, RemoveWatermarkToolParameters{}); },
     "remove-watermark", {{"strength", 55}}},
    {"remove border", [] { return invocation(ToolType::RemoveBorder, RemoveBorderToolParameters{}); },
     "remove-border", {{"sensitivity", 5.0}}},
    {"deskew", [] { return invocation(ToolType::Deskew, DeskewToolParameters{}); }, "deskew",
     {{"maxAngle", 10.0}, {"minConfidence", 0.03}}},
    {"round corner", [] { return invocation(ToolType::RoundCorner, RoundCornerToolParameters{}); }, "round-corner",
     {{"radius", 30}}},
    {"crop",
     [] {
         ToolInvocation i = invocation(ToolType::Crop, {});
         i.selection = QRectF(0.1, 0.2, 0.3, 0.4);
         return i;
     },
     "crop", {{"selection", QRectF(0.1, 0.2, 0.3, 0.4)}}},
    {"selection clear",
     [] {
         // This tool takes no parameter record, so the opaque white fill is supplied by the
         // routing itself. The crop row has the same inputs but gets only the selection.
         ToolInvocation i = invocation(ToolType::SelectionClear, {});
         i.selection = QRectF(0.1, 0.2, 0.3, 0.4);
         return i;
     },
     "selection-clear", {{"fill", QColor(255, 255, 255, 255)}, {"selection", QRectF(0.1, 0.2, 0.3, 0.4)}}},
    {"crop invert fill",
     [] {
         ToolInvocation i = invocation(ToolType::CropInvertFill, {});
         i.selection = QRectF(0, 0, 1, 1);
         return i;
     },
     "crop-invert-fill", {{"fill", QColor(255, 255, 255, 255)}, {"selection", QRectF(0, 0, 1, 1)}}},
    {"document unwarp", [] { return invocation(ToolType::DocumentUnwarp, {}); }, "document-unwarp", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ToolRouting, ::testing::ValuesIn(kRoutingCases), [](const auto& info) {
    // Same conversion as in the validation suite, so these case names must also remain distinct
    // once their spaces are underscores.
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
});

} // namespace

TEST(ToolRoutingTest, RefusalsCarryTheirReason)
{
    // Routing can refuse for two reasons. OCR and barcode are valid calls but belong to another
    // executor, whereas the last two rows fail validation and must pass on the validator's message
    // unchanged.
    const struct {
        ToolInvocation invocation;
        const char* reason;
    } cases[] = {
        {invocation(ToolType::Ocr, {}), "该工具由识别或文档控制器执行，不进入图像引擎"},
        {invocation(ToolType::Barcode, {}), "该工具由识别或文档控制器执行，不进入图像引擎"},
        {invocation(ToolType(0), {}), "工具未注册"},
        {invocation(ToolType::Rotate, RotateToolParameters{}), "快捷旋转至少需要一个命令"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(buildImageEngineRequest(c.invocation, &error).has_value()) << c.reason;
        EXPECT_EQ(error, QString::fromUtf8(c.reason));
    }
    // Without an out-parameter the refusal is still clean.
    EXPECT_FALSE(buildImageEngineRequest(invocation(ToolType(0), {}), nullptr).has_value());
}

TEST(ToolRoutingTest, EveryRoutedTypeHasAnIdentifierOfItsRoute)
{
    const QList<ToolEngineRoute>& routes = buildToolEngineRoutes();
    // The 22 registered tools minus OCR and barcode. Blank detection is still routed, although its
    // registry row names Document as its executor.
    ASSERT_EQ(routes.size(), 20);
    for (const ToolEngineRoute& route : routes) {
        EXPECT_NE(findToolRegistration(route.type), nullptr);
        // The identifiers form a list because one type may choose between several engines; an
        // empty list would leave a routed type with nowhere to go.
        EXPECT_FALSE(route.engineIds.isEmpty());
        EXPECT_NE(route.type, ToolType::Ocr);
        EXPECT_NE(route.type, ToolType::Barcode);
    }
}
