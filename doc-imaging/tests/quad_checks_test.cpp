/*
 * Tests the geometric and image checks that decide whether four corners can be a document, and the
 * polygon area helper. isPlausibleDocumentQuad judges only the corners against the image size, so
 * its cases form a table without pictures. measureQuadEdgeEvidence also reads pixels, so its tests
 * draw flat scenes with a known sheet and lay quads on or off its edges. Both take a ratio that
 * sets how near the image border counts as touching it.
 */
#include "doc-imaging/detection/quad_checks.h"
#include "doc-imaging/geometry/polygon_area.h"
#include "doc-imaging/tests/synthetic_scenes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace doc::imaging;
using namespace doc::imaging::testing;

namespace {

QPolygonF quad(std::initializer_list<QPointF> corners)
{
    return QPolygonF(QList<QPointF>(corners));
}

QPolygonF quad(const Corners& corners)
{
    return QPolygonF(QList<QPointF>(corners.begin(), corners.end()));
}

struct PlausibilityCase {
    const char* name;
    QPolygonF quad;
    QSize size;
    double ratio;
    bool plausible;
};

TEST(QuadPlausibility, Table)
{
    // Comparisons with NaN are false, so a check that only rejects values outside a range would
    // let such a corner through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // On the 1000 px side a ratio of 0.015 gives 15 px, enough for a corner 10 px outside; at
    // ratio 0 the same corner is refused. Two sides on the borders pass but three do not. Widths
    // of 280 against 100 pass and 300 against 100 fail, so the limit lies above 2.8 and no higher
    // than 3.
    const PlausibilityCase cases[] = {
        {"corner 10 px left, margin 15", quad({{-10, 100}, {500, 100}, {500, 600}, {20, 600}}), QSize(1000, 800), 0.015, true},
        {"corner 10 px left, margin 6", quad({{-10, 100}, {500, 100}, {500, 600}, {20, 600}}), QSize(1000, 800), 0.0, false},
        {"left and top borders", quad({{0, 0}, {500, 0}, {500, 600}, {0, 600}}), QSize(1000, 800), 0.015, true},
        {"left, top and right borders", quad({{0, 0}, {999, 0}, {999, 600}, {0, 600}}), QSize(1000, 800), 0.015, false},
        {"top 2.8 x bottom", quad({{100, 100}, {380, 100}, {290, 300}, {190, 300}}), QSize(1000, 800), 0.015, true},
        {"top 3 x bottom", quad({{100, 100}, {400, 100}, {300, 300}, {200, 300}}), QSize(1000, 800), 0.015, false},
        {"NaN corner", quad({{100, 100}, {400, nan}, {400, 300}, {100, 300}}), QSize(1000, 800), 0.015, false},
        {"three corners", quad({{100, 100}, {400, 100}, {400, 300}}), QSize(1000, 800), 0.015, false},
        {"invalid size", quad({{100, 100}, {400, 100}, {400, 300}, {100, 300}}), QSize(-1, 800), 0.015, false},
    };
    for (const PlausibilityCase& c : cases) {
        EXPECT_EQ(isPlausibleDocumentQuad(c.quad, c.size, c.ratio), c.plausible) << c.name;
    }
}

TEST(QuadEdgeEvidence, SheetOnADarkDeskHasEvidenceInEveryFormat)
{
    const Corners sheet = rotatedRect(500, 400, 500, 600, 6.0);
    const QImage scene = makeFlatScene(QSize(1000, 800), {{sheet}});
    // The formats differ in channel order and bytes per pixel, and one has no colour, yet the
    // verdict must be the same.
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_BGR888, QImage::Format_RGB32,
                                        QImage::Format_RGBX8888, QImage::Format_ARGB32, QImage::Format_Grayscale8}) {
        EXPECT_TRUE(measureQuadEdgeEvidence(scene.convertToFormat(format), quad(sheet), 0.015)) << int(format);
    }
    // A quad drawn inside the sheet runs along no edge.
    EXPECT_FALSE(measureQuadEdgeEvidence(scene, quad(rotatedRect(500, 400, 300, 400, 6.0)), 0.015));
    EXPECT_FALSE(measureQuadEdgeEvidence(QImage(), quad(sheet), 0.015));
}

TEST(QuadEdgeEvidence, OneSideAlongTheBorderIsExcusedTwoAreNot)
{
    const QImage cutLeft = makeFlatScene(QSize(1000, 800), {{axisRect(-50, 100, 500, 600)}});
    // The sheet spans x from -50 to 450, so its left edge is outside the picture. The quad's left
    // side at x = 3 has no edge under it and is excused for lying within 15 px of the border.
    EXPECT_TRUE(measureQuadEdgeEvidence(cutLeft, quad({{3, 100}, {450, 100}, {450, 700}, {3, 700}}), 0.015));
    const QImage cutCorner = makeFlatScene(QSize(1000, 800), {{axisRect(-50, -50, 500, 500)}});
    // Here both the left and the top side lie at 3 px with no edge beneath them, one more than is
    // excused.
    EXPECT_FALSE(measureQuadEdgeEvidence(cutCorner, quad({{3, 3}, {450, 3}, {450, 450}, {3, 450}}), 0.015));
    // An unsupported side away from the borders fails at once.
    const QImage sheet = makeFlatScene(QSize(1000, 800), {{axisRect(100, 100, 500, 600)}});
    // Only the bottom left corner moves, from x = 100 to 160. The left side then slants away from
    // the paper edge, while the other three still follow theirs.
    EXPECT_FALSE(measureQuadEdgeEvidence(sheet, quad({{100, 100}, {600, 100}, {600, 700}, {160, 700}}), 0.015));
}

TEST(PolygonArea, EitherTurnAConcaveOutlineAndTooFewPoints)
{
    struct Case {
        QList<QPointF> outline;
        double area;
    };
    // The first two outlines are one rectangle in opposite turns, where a signed sum would give
    // one negative area. The L tells a true area of 3 from that of its convex hull, 3.5.
    const Case cases[] = {
        {{{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 12.0},
        {{{0, 0}, {0, 3}, {4, 3}, {4, 0}}, 12.0},
        {{{1, 1}, {5, 1}, {1, 4}}, 6.0},
        // An L of three unit squares.
        {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3.0},
        {{{0, 0}, {4, 4}}, 0.0},
        {{}, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(polygonArea(c.outline), c.area) << c.outline.size();
    }
}

} // namespace
