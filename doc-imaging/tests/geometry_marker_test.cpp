// Every geometry-changing tool is run on a page carrying coloured marker
// dots; the mapping it reports must carry each dot's centre onto the dot in
// its result within one pixel.

#include "doc-imaging/tools/auto_orient_tool.h"
#include "doc-imaging/tools/deskewer.h"
#include "doc-imaging/tools/image_transform.h"
#include "doc-imaging/tools/page_split_merge.h"
#include "doc-imaging/tools/scan_cleanup_tool.h"
#include "doc-imaging/tools/transform_tool.h"

#include "doc-imaging/tests/synthetic_scenes.h"
#include "doc-imaging/tests/tool_fixtures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTransform>

#include <functional>
#include <optional>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

// A dot takes its colour by index without a bounds check, so a page, or a pair of merged pages,
// can carry four dots at most.
const QColor kMarkerColours[] = {QColor(255, 0, 0), QColor(0, 200, 0), QColor(0, 0, 255), QColor(255, 0, 255)};
// Being odd, it puts the centre of a dot, 3.5 from its corner, in the middle of a pixel.
constexpr int kMarkerSide = 7;

// A split yields several images and other tools one, while a single mapping describes them all.
struct ToolRun {
    QList<QImage> results;
    GeometryMapping mapping;
};

struct MarkerCase {
    const char* name;
    // A function, so that the page is painted when the test runs and not during static
    // initialisation.
    std::function<QImage()> background;
    QList<QPoint> markers; // top-left pixels of the 7 x 7 dots, one colour each
    std::function<ToolRun(const QImage&)> run;
};

// GoogleTest finds this overload by the argument's type when it prints a parameter; without it the
// struct would be shown as raw bytes.
void PrintTo(const MarkerCase& c, std::ostream* os)
{
    *os << c.name;
}

// Draws dot i of markers in colour firstColour + i.
QImage withMarkers(const QImage& background, const QList<QPoint>& markers, int firstColour = 0)
{
    // QPainter cannot paint on an indexed image, and a grey one would lose the dot colours.
    QImage image = background.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < markers.size(); ++i) {
        painter.fillRect(QRect(markers[i], QSize(kMarkerSide, kMarkerSide)), kMarkerColours[firstColour + i]);
    }
    return image;
}

// Where a source point lands: result image index and position.
std::optional<std::pair<int, QPointF>> mapPoint(const GeometryMapping& m, const QPointF& p, int sourceIndex)
{
    // There is one source and one result here, so the transform alone gives the position;
    // sourceIndex and any grid nodes play no part.
    if (m.kind != GeometryKind::Structure) {
        return std::make_pair(0, m.transform.map(p));
    }
    for (int i = 0; i < m.pieces.size(); ++i) {
        const GeometryPiece& piece = m.pieces[i];
        // QRectF::contains includes the edges, so a point exactly on a cut would belong to two
        // pieces and the first would win. The dots are placed so that their centres stay off the
        // cuts.
        if (piece.sourceIndex == sourceIndex && piece.sourceRect.contains(p)) {
            // Pieces are moved without scaling. For a piece that starts at x = 310 and has no
            // offset, a point at 523.5 lands at 213.5.
            const QPointF landed = p - piece.sourceRect.topLeft() + piece.resultOffset;
            // Piece i of a split is result image i, while merged pieces all lie in image 0.
            return std::make_pair(m.structureMode == GeometryStructureMode::Split ? i : 0, landed);
        }
    }
    return std::nullopt;
}

// The centre of the pixels close to a marker colour, in pixel-edge
// coordinates (a pixel's centre at +0.5).
std::optional<QPointF> findMarker(const QImage& image, const QColor& colour)
{
    // Makes the scan lines readable as QRgb values whatever format the tool returned.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sumX = 0.0;
    double sumY = 0.0;
    double weight = 0.0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int dr = qRed(line[x]) - colour.red();
            const int dg = qGreen(line[x]) - colour.green();
            const int db = qBlue(line[x]) - colour.blue();
            const double distance = std::sqrt(double(dr * dr + dg * dg + db * db));
            // Shades of grey stay outside this radius: the closest approach is green (0, 200, 0)
            // to a grey of about 67, some 163 away. Black text and white paper therefore add
            // nothing to the sum.
            if (distance < 90.0) {
                // The weight fades to zero at the radius, so a pixel blended at the rim of a dot
                // counts less than a pure one. For red, a pure pixel weighs 90 and (255, 40, 40),
                // about 56.6 away, weighs about 33.4.
                const double w = 90.0 - distance;
                sumX += w * (x + 0.5);
                sumY += w * (y + 0.5);
                weight += w;
            }
        }
    }
    // No pixel came close to the colour; returning here also avoids dividing by zero.
    if (weight <= 0.0) {
        return std::nullopt;
    }
    return QPointF(sumX / weight, sumY / weight);
}

ToolRun single(QImage result, GeometryMapping mapping)
{
    return ToolRun{{std::move(result)}, std::move(mapping)};
}

ToolRun quick(const QImage& source, QStringList commands)
{
    // The tool fills this through the pointer. Turns and flips do not commute, so the order of
    // commands matters: on the 600 x 800 page a clockwise quarter turn followed by a horizontal
    // flip takes (43.5, 43.5) to (43.5, 43.5), while the reverse order takes it to (756.5, 556.5).
    GeometryMapping mapping;
    QImage result = applyQuickTransform(QStringLiteral("quick-transform"), source, {{"commands", commands}}, &mapping);
    return single(std::move(result), mapping);
}

ToolRun customAngle(const QImage& source, double angle)
{
    GeometryMapping mapping;
    QImage result = applyQuickTransform(QStringLiteral("rotate-custom"), source, {{"angle", angle}}, &mapping);
    return single(std::move(result), mapping);
}

ToolRun resized(const QImage& source, const char* mode, int width, int height)
{
    GeometryMapping mapping;
    QImage result =
        applyResizeTool(source, {{"width", width}, {"height", height}, {"scaleMode", QString::fromLatin1(mode)}}, &mapping);
    return single(std::move(result), mapping);
}

QImage plainPage()
{
    return textPage(600, 800);
}

// These dots suit tools that keep the whole page, and clear the cuts at x = 310 and y = 333: the
// third one covers x 300 to 306. Moving a dot or a cut must not bring the two together.
const QList<QPoint> kPageMarkers{{40, 40}, {520, 60}, {300, 700}, {80, 640}};

// Dots have to survive the tool, so the rows that discard part of the page bring their own.
// Filling 500 x 300 from 600 x 800 scales by 5/6 and keeps just 360 of the 800 rows, hence dots
// near the middle.
const MarkerCase kCases[] = {
    {"right90", plainPage, kPageMarkers, [](const QImage& s) { return quick(s, {"right90"}); }},
    {"left90", plainPage, kPageMarkers, [](const QImage& s) { return quick(s, {"left90"}); }},
    {"rotate180", plainPage, kPageMarkers, [](const QImage& s) { return quick(s, {"rotate180"}); }},
    {"flip_h", plainPage, kPageMarkers, [](const QImage& s) { return quick(s, {"flip-h"}); }},
    {"right90_flip_h", plainPage, kPageMarkers, [](const QImage& s) { return quick(s, {"right90", "flip-h"}); }},
    {"left90_flip_v_rotate180", plainPage, kPageMarkers,
     [](const QImage& s) { return quick(s, {"left90", "flip-v", "rotate180"}); }},
    {"rotate_times_3", plainPage, kPageMarkers,
     [](const QImage& s) {
         GeometryMapping mapping;
         QImage result = applyQuickTransform(QStringLiteral("rotate"), s, {{"times", 3}}, &mapping);
         return single(std::move(result), mapping);
     }},
    {"custom_30", plainPage, kPageMarkers, [](const QImage& s) { return customAngle(s, 30.0); }},
    {"custom_minus_12_5", plainPage, kPageMarkers, [](const QImage& s) { return customAngle(s, -12.5); }},
    {"crop", plainPage, {{200, 250}, {380, 300}, {250, 480}},
     [](const QImage& s) {
         GeometryMapping mapping;
         // The selection is in fractions of the page: x 180 to 420 and y 240 to 560. The dots span
         // (200, 250) to (386, 486) and stay inside.
         QImage result = applyCropTool(s, {{"selection", QRectF(0.3, 0.3, 0.4, 0.4)}}, &mapping);
         return single(std::move(result), mapping);
     }},
    {"resize_fit", plainPage, kPageMarkers, [](const QImage& s) { return resized(s, "fit", 500, 500); }},
    {"resize_fill", plainPage, {{200, 250}, {380, 300}, {250, 480}},
     [](const QImage& s) { return resized(s, "fill", 500, 300); }},
    {"resize_stretch", plainPage, kPageMarkers, [](const QImage& s) { return resized(s, "stretch", 900, 700); }},
    {"remove_border",
     [] {
         // A scan with a dark scanner margin along the left side.
         QImage page = textPage(800, 1100);
         // The temporary painter ends with this statement, before the page is returned. The dots
         // start at x = 100, well clear of the 25 pixel margin.
         QPainter(&page).fillRect(0, 0, 25, 1100, QColor(22, 22, 24));
         return page;
     },
     {{100, 300}, {700, 500}, {400, 1000}},
     [](const QImage& s) {
         GeometryMapping mapping;
         QImage result = applyRemoveBorderTool(s, {}, &mapping);
         return single(std::move(result), mapping);
     }},
    {"deskew", [] { return turnedPage(textPage(1000, 1400), 3.0); }, {{150, 200}, {850, 250}, {500, 1250}},
     [](const QImage& s) {
         GeometryMapping mapping;
         QImage result = applyDeskewTool(s, {}, &mapping);
         // An unchanged page with an identity mapping would also pass the dot check, so this makes
         // sure the tool really did its work.
         EXPECT_FALSE(mapping.transform.isIdentity()) << "the page should have been straightened";
         return single(std::move(result), mapping);
     }},
    {"auto_orient",
     [] { return CvEngine::matToQImage(renderTextPage(cv::Size(400, 300), 5, true, 0.6)).transformed(QTransform().rotate(90)); },
     {{20, 20}, {250, 60}, {100, 360}},
     [](const QImage& s) {
         // The page is rendered 400 x 300 and then turned to 300 x 400; the dots are in the
         // coordinates of the turned page, where y = 360 fits.
         GeometryMapping mapping;
         QImage result = autoOrientImage(QStringLiteral("auto-orient-text"), s, {}, &mapping);
         EXPECT_FALSE(mapping.transform.isIdentity()) << "the page should have been turned";
         return single(std::move(result), mapping);
     }},
    {"quad_warp", plainPage, {{150, 150}, {420, 180}, {300, 600}},
     [](const QImage& s) {
         GeometryMapping mapping;
         // The corners run clockwise from the top left, and the three dots lie inside them.
         QImage result =
             ImageTransform().warpQuadrilateral(s, QPolygonF({{60, 80}, {560, 40}, {590, 760}, {30, 720}}), &mapping);
         return single(std::move(result), mapping);
     }},
    {"split_vertical_line", plainPage, kPageMarkers,
     [](const QImage& s) {
         GeometryMapping mapping;
         // Braces evaluate their elements from left to right, so the split has filled the mapping
         // before it is copied. Passing both as ordinary function arguments would not guarantee
         // that order.
         return ToolRun{splitPageImage(s, Qt::Horizontal, 310, &mapping), mapping};
     }},
    {"split_horizontal_line", plainPage, kPageMarkers,
     [](const QImage& s) {
         GeometryMapping mapping;
         return ToolRun{splitPageImage(s, Qt::Vertical, 333, &mapping), mapping};
     }},
};

class GeometryMarkers : public ::testing::TestWithParam<MarkerCase> {
};

TEST_P(GeometryMarkers, MappingCarriesEveryDot)
{
    const MarkerCase& c = GetParam();
    const QImage source = withMarkers(c.background(), c.markers);
    const ToolRun run = c.run(source);
    ASSERT_FALSE(run.results.isEmpty());
    ASSERT_TRUE(run.mapping.isValid());
    for (int i = 0; i < c.markers.size(); ++i) {
        // The same pixel-edge coordinates that findMarker uses: a dot at pixel 40 covers 40 to 47
        // and has its centre at 43.5.
        const QPointF centre = QPointF(c.markers[i]) + QPointF(kMarkerSide / 2.0, kMarkerSide / 2.0);
        const auto landed = mapPoint(run.mapping, centre, 0);
        ASSERT_TRUE(landed.has_value()) << "marker " << i;
        // Guards the subscript below against a piece that has no image.
        ASSERT_LT(landed->first, run.results.size());
        const auto found = findMarker(run.results[landed->first], kMarkerColours[i]);
        ASSERT_TRUE(found.has_value()) << "marker " << i;
        // One pixel leaves room for interpolation and for result sizes rounded to whole pixels.
        EXPECT_NEAR(found->x(), landed->second.x(), 1.0) << "marker " << i;
        EXPECT_NEAR(found->y(), landed->second.y(), 1.0) << "marker " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, GeometryMarkers, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Merging takes two sources, which a MarkerCase with its single page cannot express.
TEST(GeometryMarkersMerge, BothPagesLandWhereTheMappingSays)
{
    const QImage first = withMarkers(textPage(300, 400), {{40, 50}, {200, 300}});
    // Colours start at 2, so the four dots stay distinct in the merged image. The pages differ in
    // width and height, so whichever way they are joined, they do not match across the joint.
    const QImage second = withMarkers(textPage(260, 460), {{100, 200}, {240, 440}}, 2);
    for (int orientation : {int(Qt::Horizontal), int(Qt::Vertical)}) {
        GeometryMapping mapping;
        const QImage merged = mergePageImages(first, second, orientation, &mapping);
        ASSERT_TRUE(mapping.isValid());
        // Repeats the positions and colours painted above; the two have to be changed together.
        const struct {
            int source;
            QPoint marker;
            int colour;
        } dots[] = {{0, {40, 50}, 0}, {0, {200, 300}, 1}, {1, {100, 200}, 2}, {1, {240, 440}, 3}};
        for (const auto& d : dots) {
            const auto landed = mapPoint(mapping, QPointF(d.marker) + QPointF(3.5, 3.5), d.source);
            ASSERT_TRUE(landed.has_value());
            const auto found = findMarker(merged, kMarkerColours[d.colour]);
            ASSERT_TRUE(found.has_value());
            EXPECT_NEAR(found->x(), landed->second.x(), 1.0) << orientation << " " << d.colour;
            EXPECT_NEAR(found->y(), landed->second.y(), 1.0) << orientation << " " << d.colour;
        }
    }
}
