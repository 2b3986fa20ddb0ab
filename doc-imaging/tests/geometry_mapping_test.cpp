/*
 * Checks which GeometryMapping values isValid() accepts and what the split and merge constructors
 * fill in. The rules sit in a table of named lambdas: a row builds a mapping through one of the
 * factories, often spoils a single field, and states the expected answer, which one parameterised
 * test compares. The helpers above the table supply evenly spaced grids and perspective matrices,
 * so a row holds little more than the detail it tests. Two plain tests then look at the pieces
 * that split and merge produce and at the pairing of a mapping with an image asset.
 */
#include "doc-imaging/geometry_mapping.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <functional>
#include <limits>

using doc::imaging::GeometryKind;
using doc::imaging::GeometryMapping;
using doc::imaging::GeometryPiece;
using doc::imaging::GeometryStructureMode;

namespace {

// Points are stored row by row, so the node at column c of row r has index r * columns + c; the
// rows that edit single nodes rely on this. Finite points need at least two columns and two rows,
// because the spacing divides by the count minus one.
QList<QPointF> regularGrid(int columns, int rows, double width, double height)
{
    QList<QPointF> points;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            points << QPointF(width * c / (columns - 1), height * r / (rows - 1));
        }
    }
    return points;
}

GeometryMapping gridMapping(int columns, int rows)
{
    // The nodes span the whole 100 x 80 source, edges included. A 3 x 3 grid has nodes 50 apart
    // across and 40 apart down, a 4 x 3 grid about 33.3 and 40.
    return GeometryMapping::fromGrid(QSizeF(100, 80), QSizeF(50, 40), QSize(columns, rows),
                                     regularGrid(columns, rows, 100, 80), QRectF());
}

QTransform projective(double m13, double m23)
{
    // With these terms the divisor of a mapped point is 1 + m13 * x + m23 * y, and the horizon
    // lies where it reaches zero. On a region 100 wide, m13 = 0.001 keeps it between 1 and 1.1,
    // -0.01 makes it zero exactly at x = 100, and -0.02 makes it zero at x = 50, in the middle.
    return QTransform(1, 0, m13, 0, 1, m23, 0, 0, 1);
}

struct ValidityCase {
    // Also the source of the generated test name, so two rows must still differ once punctuation
    // and spaces have become underscores.
    const char* name;
    // A function rather than a finished mapping, so the mapping is built while the test runs and
    // not during static initialisation.
    std::function<GeometryMapping()> make;
    bool valid;
};

class GeometryMappingValidity : public ::testing::TestWithParam<ValidityCase> {
};

TEST_P(GeometryMappingValidity, MatchesRule)
{
    EXPECT_EQ(GetParam().make().isValid(), GetParam().valid) << GetParam().name;
}

// Several rows come in pairs on either side of a limit: 257 grid nodes along a side pass and 258
// fail, and a crop may overshoot by 1e-11 but not by 1e-9. Keep both halves of a pair when a limit
// moves.
const ValidityCase kValidityCases[] = {
    {"default", [] { return GeometryMapping(); }, false},
    {"identity", [] { return GeometryMapping::identity(QSizeF(100, 50)); }, true},
    {"identity within relative tolerance",
     [] {
         GeometryMapping m = GeometryMapping::identity(QSizeF(100, 50));
         // Off by 1e-9 on a length of 100, a relative difference of 1e-11, which must still count
         // as equal sizes.
         m.resultSize = QSizeF(100.000000001, 50);
         return m;
     },
     true},
    {"identity with translation",
     [] {
         GeometryMapping m = GeometryMapping::identity(QSizeF(100, 50));
         // The sizes still agree here, so it is the shift alone that makes the mapping invalid.
         m.transform.translate(1, 0);
         return m;
     },
     false},
    {"identity of unequal sizes",
     [] {
         GeometryMapping m = GeometryMapping::identity(QSizeF(100, 50));
         m.resultSize = QSizeF(100, 51);
         return m;
     },
     false},
    {"transform rotation",
     [] { return GeometryMapping::fromTransform(QSizeF(100, 50), QSizeF(50, 100), QTransform().rotate(90), QRectF()); },
     true},
    {"transform with perspective",
     [] { return GeometryMapping::fromTransform(QSizeF(100, 50), QSizeF(100, 50), projective(0.001, 0), QRectF()); },
     false},
    {"perspective clear of the horizon",
     [] { return GeometryMapping::fromPerspective(QSizeF(100, 50), QSizeF(100, 50), projective(0.001, 0), QRectF()); },
     true},
    {"perspective horizon zero at a corner",
     [] { return GeometryMapping::fromPerspective(QSizeF(100, 50), QSizeF(100, 50), projective(-0.01, 0), QRectF()); },
     false},
    {"perspective horizon crossing the region",
     [] { return GeometryMapping::fromPerspective(QSizeF(100, 50), QSizeF(100, 50), projective(-0.02, 0), QRectF()); },
     false},
    {"singular transform",
     [] { return GeometryMapping::fromTransform(QSizeF(100, 50), QSizeF(100, 50), QTransform(0, 0, 0, 0, 0, 0), QRectF()); },
     false},
    {"non-finite transform",
     [] {
         // The NaN is the horizontal translation. The 2 x 2 part is still the identity, so testing
         // that part for invertibility would not reveal it.
         return GeometryMapping::fromTransform(QSizeF(100, 50), QSizeF(100, 50),
                                               QTransform(1, 0, 0, 1, std::numeric_limits<double>::quiet_NaN(), 0),
                                               QRectF());
     },
     false},
    {"crop poking out by 1e-11",
     [] { return GeometryMapping::fromTransform(QSizeF(100, 50), QSizeF(10, 10), QTransform(), QRectF(90, 0, 10 + 1e-11, 10)); },
     true},
    {"crop poking out by 1e-9",
     [] { return GeometryMapping::fromTransform(QSizeF(100, 50), QSizeF(10, 10), QTransform(), QRectF(90, 0, 10 + 1e-9, 10)); },
     false},
    {"crop of zero width counts as unset",
     [] { return GeometryMapping::fromTransform(QSizeF(100, 50), QSizeF(10, 10), QTransform(), QRectF(500, 0, 0, 10)); },
     true},
    {"transform carrying grid points",
     [] {
         GeometryMapping m = GeometryMapping::fromTransform(QSizeF(100, 80), QSizeF(50, 40), QTransform(), QRectF());
         // The points form a proper 2 x 2 grid; their mere presence on a mapping of another kind
         // is what is refused.
         m.gridPoints = regularGrid(2, 2, 100, 80);
         return m;
     },
     false},
    {"grid 2 x 2", [] { return gridMapping(2, 2); }, true},
    {"grid 257 x 257", [] { return gridMapping(257, 257); }, true},
    {"grid 1 x 5", [] { return gridMapping(1, 5); }, false},
    {"grid 258 x 3", [] { return gridMapping(258, 3); }, false},
    {"grid point count mismatch",
     [] {
         GeometryMapping m = gridMapping(3, 3);
         // Leaves eight points for a 3 x 3 grid that needs nine.
         m.gridPoints.removeLast();
         return m;
     },
     false},
    {"grid node at -1e-9",
     [] {
         GeometryMapping m = gridMapping(3, 3);
         // Node 0 is the corner at x = 0, so it has no room to the left: even this tiny step puts
         // it outside the source.
         m.gridPoints[0].setX(-1e-9);
         return m;
     },
     false},
    {"grid mirrored left to right",
     [] {
         GeometryMapping m = gridMapping(4, 3);
         for (QPointF& p : m.gridPoints) {
             // Columns at 0, 33.3, 66.7 and 100 become 100, 66.7, 33.3 and 0. The cells all turn
             // over together, so they still agree with one another; the rule asks for agreement,
             // not for one particular direction.
             p.setX(100 - p.x());
         }
         return m;
     },
     true},
    {"grid with one folded cell",
     [] {
         GeometryMapping m = gridMapping(4, 3);
         // In a grid four wide, 5 and 6 are the inner nodes of the middle row. That row now runs
         // 0, 66.7, 33.3, 100, so the cells sharing the edge between the two cross over while the
         // outer edges keep their direction.
         std::swap(m.gridPoints[5], m.gridPoints[6]);
         return m;
     },
     false},
    {"grid with a collapsed cell",
     [] {
         GeometryMapping m = gridMapping(3, 3);
         // Moves the centre node onto its left neighbour. The two cells that share this edge
         // shrink to triangles; they keep some area, yet a cell with a zero-length edge is
         // refused.
         m.gridPoints[4] = m.gridPoints[3];
         return m;
     },
     false},
    {"grid with a non-identity transform",
     [] {
         GeometryMapping m = gridMapping(3, 3);
         // A grid mapping is described by its nodes, so its transform has to stay the identity.
         m.transform.translate(1, 1);
         return m;
     },
     false},
    {"split of two halves",
     [] { return GeometryMapping::split(QSizeF(100, 50), {QRectF(0, 0, 50, 50), QRectF(100, 0, -50, 50)}); }, true},
    {"split with result size",
     [] {
         GeometryMapping m = GeometryMapping::split(QSizeF(100, 50), {QRectF(0, 0, 50, 50)});
         // The pieces of a split carry their own result sizes, so the size of the mapping as a
         // whole must stay unset, even when it equals that of the single piece.
         m.resultSize = QSizeF(50, 50);
         return m;
     },
     false},
    {"split piece placed beyond its result",
     [] {
         GeometryMapping m = GeometryMapping::split(QSizeF(100, 50), {QRectF(0, 0, 50, 50)});
         // The 50 x 50 piece fills its 50 x 50 result completely, so any positive offset pushes it
         // over the edge.
         m.pieces[0].resultOffset = QPointF(1e-9, 0);
         return m;
     },
     false},
    {"structure without pieces", [] { return GeometryMapping::split(QSizeF(100, 50), {}); }, false},
    {"merge of two",
     [] { return GeometryMapping::merge({QSizeF(50, 50), QSizeF(50, 50)}, {QPointF(0, 0), QPointF(50, 0)}, QSizeF(100, 50)); },
     true},
    {"merge with mismatched lists",
     [] {
         // Three sizes but two offsets. The 30 x 10 canvas has room for three pieces, so the
         // missing offset is what makes this invalid.
         return GeometryMapping::merge({QSizeF(10, 10), QSizeF(10, 10), QSizeF(10, 10)}, {QPointF(0, 0), QPointF(10, 0)},
                                       QSizeF(30, 10));
     },
     false},
    {"merge with source size",
     [] {
         GeometryMapping m = GeometryMapping::merge({QSizeF(50, 50)}, {QPointF(0, 0)}, QSizeF(50, 50));
         // The counterpart of the split rule: the sources of a merge are described by its pieces,
         // so the common source size must stay unset.
         m.sourceSize = QSizeF(50, 50);
         return m;
     },
     false},
    {"merge indices 0, 0",
     [] {
         GeometryMapping m =
             GeometryMapping::merge({QSizeF(50, 50), QSizeF(50, 50)}, {QPointF(0, 0), QPointF(50, 0)}, QSizeF(100, 50));
         // Two pieces may not claim the same source.
         m.pieces[1].sourceIndex = 0;
         return m;
     },
     false},
    {"merge indices 1, 2",
     [] {
         GeometryMapping m =
             GeometryMapping::merge({QSizeF(50, 50), QSizeF(50, 50)}, {QPointF(0, 0), QPointF(50, 0)}, QSizeF(100, 50));
         // The indices are distinct but skip 0. For n pieces they have to be the numbers 0 to n -
         // 1.
         m.pieces[0].sourceIndex = 1;
         m.pieces[1].sourceIndex = 2;
         return m;
     },
     false},
    {"merge indices 1, 0",
     [] {
         GeometryMapping m =
             GeometryMapping::merge({QSizeF(50, 50), QSizeF(50, 50)}, {QPointF(0, 0), QPointF(50, 0)}, QSizeF(100, 50));
         // The same two indices in reverse: the list order need not follow the source order.
         m.pieces[0].sourceIndex = 1;
         m.pieces[1].sourceIndex = 0;
         return m;
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, GeometryMappingValidity, ::testing::ValuesIn(kValidityCases),
                         [](const ::testing::TestParamInfo<ValidityCase>& info) {
                             // GoogleTest takes letters, digits and underscores in a test name, so
                             // "grid 2 x 2" becomes "grid_2_x_2".
                             QString name = QString::fromLatin1(info.param.name);
                             for (QChar& c : name) {
                                 if (!c.isLetterOrNumber()) {
                                     c = QLatin1Char('_');
                                 }
                             }
                             return name.toStdString();
                         });

TEST(GeometryMappingConstructors, SplitNormalisesRectsAndMergePlacesPieces)
{
    // A rect given from its bottom right corner: 100 - 40 and 50 - 20 put the normalised corner at
    // (60, 30), with the size turned positive.
    const GeometryMapping split = GeometryMapping::split(QSizeF(100, 50), {QRectF(100, 50, -40, -20)});
    ASSERT_EQ(split.pieces.size(), 1);
    EXPECT_EQ(split.pieces[0].sourceRect, QRectF(60, 30, 40, 20));
    EXPECT_EQ(split.pieces[0].resultSize, QSizeF(40, 20));
    EXPECT_EQ(split.kind, GeometryKind::Structure);
    EXPECT_EQ(split.structureMode, GeometryStructureMode::Split);

    const GeometryMapping merge = GeometryMapping::merge({QSizeF(10, 20)}, {QPointF(5, 0)}, QSizeF(30, 20));
    ASSERT_EQ(merge.pieces.size(), 1);
    EXPECT_EQ(merge.pieces[0].sourceRect, QRectF(0, 0, 10, 20));
    EXPECT_EQ(merge.pieces[0].resultOffset, QPointF(5, 0));
    // A merged piece records the size of the whole canvas, not its own 10 x 20, because the pieces
    // share one result image.
    EXPECT_EQ(merge.pieces[0].resultSize, QSizeF(30, 20));
}

TEST(GeometryMappingConstructors, MappedAssetNeedsAHashAndAValidMapping)
{
    doc::imaging::MappedImageAsset mapped;
    mapped.mapping = GeometryMapping::identity(QSizeF(10, 10));
    // A hash of blanks counts as missing, so the asset is refused although its mapping is valid.
    // The last step below is the reverse: a good hash with a default mapping.
    mapped.asset.hash = QStringLiteral("   ");
    EXPECT_FALSE(doc::imaging::isValidMappedImageAsset(mapped));
    mapped.asset.hash = QStringLiteral("ab12");
    EXPECT_TRUE(doc::imaging::isValidMappedImageAsset(mapped));
    mapped.mapping = GeometryMapping();
    EXPECT_FALSE(doc::imaging::isValidMappedImageAsset(mapped));
}

} // namespace
