#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace doc::domain {

// The registered image tools, 1 to 22 in registry order; any other value is
// not registered.
enum class ToolType : std::int32_t {
    Rotate = 1,
    Resize = 2,
    Crop = 3,
    SelectionClear = 4,
    CropInvertFill = 5,
    DocHead = 6,
    ColorAdjust = 7,
    TextWeight = 8,
    ColorMode = 9,
    DocumentEnhance = 10,
    Ocr = 11,
    DocumentUnwarp = 12,
    Barcode = 13,
    RoundCorner = 14,
    Watermark = 15,
    BatchUnifiedSize = 16,
    BatchBlankDetect = 17,
    HoleFill = 18,
    RemoveWatermark = 19,
    BatchWatermark = 20,
    RemoveBorder = 21,
    Deskew = 22,
};

// An invocation carries exactly one bit; a registration a mask of them.
enum class ToolScope : std::uint8_t {
    SinglePage = 1,
    DocumentBatch = 2,
    FileBatch = 4,
};

enum class ToolSelectionPolicy : std::int32_t {
    Forbidden = 0,
    Optional = 1,
    Required = 2,
};

enum class ToolExecutorKind : std::int32_t {
    ImageEngine = 0,
    Recognition = 1,
    Document = 2,
};

enum class RotateMode : std::int32_t {
    QuickTransform = 0,
    CustomAngle = 1,
    AutoOrientText = 2,
};

enum class QuickTransformCommand : std::int32_t {
    Left90 = 0,
    Right90 = 1,
    Rotate180 = 2,
    FlipHorizontal = 3,
    FlipVertical = 4,
};

enum class ResizeScaleMode : std::int32_t {
    Fit = 0,
    Fill = 1,
    Stretch = 2,
};

enum class DocHeadKind : std::int32_t {
    RedHead = 0,
    GreenHead = 1,
    BlackHead = 2,
};

enum class DocumentEnhanceMode : std::int32_t {
    Color = 0,
    SealOnWhite = 1,
    Gray = 2,
    BlackWhite = 3,
};

enum class WatermarkLayout : std::int32_t {
    Tile = 0,
    Center = 1,
    Diagonal = 2,
    Header = 3,
    Footer = 4,
    TopLeft = 5,
    TopRight = 6,
    BottomLeft = 7,
    BottomRight = 8,
    SparseDiagonalRepeat = 9,
};

struct RotateToolParameters {
    RotateMode mode = RotateMode::QuickTransform;
    QList<QuickTransformCommand> commands;
    double angle = 0.0; // degrees, CustomAngle only
};

struct ResizeToolParameters {
    QSize targetSize;
    ResizeScaleMode scaleMode = ResizeScaleMode::Fit;
    int quality = 72;
};

struct DocHeadToolParameters {
    DocHeadKind kind = DocHeadKind::RedHead;
    QColor target;
};

struct ColorAdjustToolParameters {
    int contrast = 0;
    int sharpness = 0;
    int clarity = 0;
    int saturation = 0;
};

struct TextWeightToolParameters {
    int factor = 0;
};

// mode: a ColorOptimizer::ColorMode value.
struct ColorModeToolParameters {
    int mode = 0;
};

struct DocumentEnhanceToolParameters {
    DocumentEnhanceMode mode = DocumentEnhanceMode::Color;
    int strength = 72;
    int despeckle = 1;
    bool preserveColor = false;
    bool removeBorder = false;
};

// A text watermark.
struct WatermarkToolParameters {
    QString text;
    QString fontFamily;
    int fontSize = 32;
    int opacity = 30;
    double angle = -30.0;
    QColor color = QColor(128, 128, 128);
    WatermarkLayout layout = WatermarkLayout::Tile;
};

struct BlankDetectToolParameters {
    int strength = 0;
};

struct HoleFillRadiusRange {
    double minMm = 0.0;
    double maxMm = 0.0;
};

// Punch holes near the page edges. A radius range, when present, replaces
// the margins and diameters.
struct HoleFillToolParameters {
    bool left = true;
    bool right = true;
    bool top = false;
    bool bottom = false;
    int minDiameter = 8;
    int maxDiameter = 60;
    std::optional<HoleFillRadiusRange> radiusRangeMm;
};

struct RemoveWatermarkToolParameters {
    int strength = 55;
};

struct RemoveBorderToolParameters {
    double sensitivity = 5.0;
};

struct DeskewToolParameters {
    double maxAngle = 10.0;
    double minConfidence = 0.03;
};

struct RoundCornerToolParameters {
    int radius = 30;
};

// The index of the alternative held is the tool's parameter kind.
using ToolParameters = std::variant<std::monostate,
                                    RotateToolParameters,
                                    ResizeToolParameters,
                                    DocHeadToolParameters,
                                    ColorAdjustToolParameters,
                                    TextWeightToolParameters,
                                    ColorModeToolParameters,
                                    DocumentEnhanceToolParameters,
                                    WatermarkToolParameters,
                                    BlankDetectToolParameters,
                                    HoleFillToolParameters,
                                    RemoveWatermarkToolParameters,
                                    RemoveBorderToolParameters,
                                    DeskewToolParameters,
                                    RoundCornerToolParameters>;

// One typed request to run an image tool. The selection is normalised: x and
// width are fractions of the page width, y and height of its height.
struct ToolInvocation {
    ToolType type = ToolType::Rotate;
    ToolScope scope = ToolScope::SinglePage;
    ToolParameters parameters;
    std::optional<QRectF> selection;
    bool preview = false;
    double previewScale = 1.0;
};

// The index (0 to 14) of the alternative held; throws
// std::bad_variant_access for a variant left valueless by a failed
// assignment.
int toolParameterKind(const ToolParameters& parameters);

} // namespace doc::domain
