// Text-line analysis, the text-line unwarp and the remap of the curved-page
// unwarp.

#include "doc-imaging/tests/book_scenes.h"
#include "doc-imaging/tests/log_capture.h"
#include "doc-imaging/unwarp/boundary_map.h"
#include "doc-imaging/unwarp/page_unwarp.h"
#include "doc-imaging/unwarp/text_line_analysis.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace doc::imaging;
using namespace doc::imaging::detail;
using namespace doc::imaging::testing;

namespace {

// Builds a boundary that runs along the image's own edge, so flattening by it only rescales the
// page. Each side gets 17 points; top and bottom run left to right, left and right run top to
// bottom, so neighbouring sides share their corner points exactly. The far edges lie at width - 1
// and height - 1, the last pixel: an image 300 px wide ends at x = 299.
DocumentUnwarpBoundary rectangleBoundary(const QSize& image, const QSize& output)
{
    DocumentUnwarpBoundary b;
    const double w = image.width() - 1;
    const double h = image.height() - 1;
    for (int i = 0; i <= 16; ++i) {
        const double t = i / 16.0;
        b.top.append(QPointF(t * w, 0));
        b.bottom.append(QPointF(t * w, h));
        b.left.append(QPointF(0, t * h));
        b.right.append(QPointF(w, t * h));
    }
    b.outputSize = output;
    return b;
}

// How sharply the rows of ink stand apart in the middle columns: the
// variance of the mean darkness per row.
double rowProfileSharpness(const QImage& page)
{
    // One byte per pixel, so the loops below can index a scan line directly by column.
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    std::vector<double> profile;
    for (int y = grey.height() / 10; y < grey.height() * 9 / 10; ++y) {
        const uchar* line = grey.constScanLine(y);
        double sum = 0;
        for (int x = grey.width() / 8; x < grey.width() * 7 / 8; ++x) {
            sum += 255 - line[x];
        }
        // The divisor matches the columns summed: for a width of 1500 they run from 187 up to
        // 1312, which is 1125, and 1500 * 3 / 4 is also 1125.
        profile.push_back(sum / (grey.width() * 3 / 4));
    }
    double mean = 0;
    for (double v : profile) {
        mean += v;
    }
    mean /= profile.size();
    double variance = 0;
    for (double v : profile) {
        variance += (v - mean) * (v - mean);
    }
    // Level lines give rows that are either full of ink or empty, hence a large variance. Bent
    // lines spread their ink over neighbouring rows and flatten the profile.
    return variance / profile.size();
}

// Mean darkness of each row over the columns [x0, x1), one entry per row of [y0, y1). The image
// must be 8-bit grey, the rows must lie inside it and x1 must exceed x0, as nothing is clamped
// here. Dividing by the band width keeps values of bands of different widths comparable.
std::vector<double> bandProfile(const QImage& grey, int x0, int x1, int y0, int y1)
{
    std::vector<double> profile;
    for (int y = y0; y < y1; ++y) {
        const uchar* line = grey.constScanLine(y);
        double sum = 0;
        for (int x = x0; x < x1; ++x) {
            sum += 255 - line[x];
        }
        profile.push_back(sum / (x1 - x0));
    }
    return profile;
}

// The vertical shift that best lines up the rows of ink of the column band
// [x0, x1) with those of the middle band, over rows [y0, y1).
int bandOffset(const QImage& page, int x0, int x1, int y0, int y1)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    const int middle = grey.width() / 2;
    const std::vector<double> reference = bandProfile(grey, middle - (x1 - x0) / 2, middle + (x1 - x0) / 2, y0, y1);
    int best = 0;
    double bestScore = -1e300;
    // A positive shift means the band's ink lies lower than the middle's, since band[i] is read
    // from row y0 + shift + i. The caller's rows must leave 30 px free above and below; the middle
    // third of a 1900 px page starts at row 633 and does so easily.
    for (int shift = -30; shift <= 30; ++shift) {
        const std::vector<double> band = bandProfile(grey, x0, x1, y0 + shift, y1 + shift);
        double score = 0;
        for (size_t i = 0; i < band.size(); ++i) {
            score += band[i] * reference[i];
        }
        // The strict comparison keeps the first of equal scores, so a band without ink, scoring 0
        // everywhere, yields -30 and not 0.
        if (score > bestScore) {
            bestScore = score;
            best = shift;
        }
    }
    return best;
}

// Mean position of the strongly red pixels, or (-1, -1) when there are none, which callers must
// check before using the point. The thresholds accept the marker colour (230, 20, 20) and reject
// dark ink and pale paper; rim pixels blended mostly with paper drop out on all sides of the dot
// alike.
QPointF redCentroid(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* p = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x, p += 3) {
            if (p[0] > 150 && p[1] < 100 && p[2] < 100) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    return n > 0 ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

// Where the grid mapping says a result pixel came from.
QPointF sourceOf(const GeometryMapping& mapping, const QPointF& result)
{
    const int gw = mapping.gridSize.width();
    const int gh = mapping.gridSize.height();
    const double u = result.x() * (gw - 1) / (mapping.resultSize.width() - 1);
    const double v = result.y() * (gh - 1) / (mapping.resultSize.height() - 1);
    // The cell index stops one short of the last node so that node j + 1 exists. For the last
    // result column u equals gw - 1, j becomes gw - 2 and fx becomes 1, which picks the last node
    // exactly. This needs a grid of at least 2 x 2 nodes.
    const int j = std::clamp(int(u), 0, gw - 2);
    const int i = std::clamp(int(v), 0, gh - 2);
    const double fx = u - j;
    const double fy = v - i;
    // Grid points are stored row by row, gw to a row.
    const auto node = [&](int r, int c) { return mapping.gridPoints[r * gw + c]; };
    return (1 - fy) * ((1 - fx) * node(i, j) + fx * node(i, j + 1))
        + fy * ((1 - fx) * node(i + 1, j) + fx * node(i + 1, j + 1));
}

// A bent page together with the position of its red dot in the bent image, the known answer for
// checking the recorded mapping.
struct GlyphPage {
    QImage image;
    QPointF marker;
};

// Lines of glyph boxes laid along sine curves over a whole page (the page is
// the image, so its boundary is the image rectangle), with a red marker dot
// between two lines.
GlyphPage glyphsAlongSines(int shape, double amplitude)
{
    const QSize size(1500, 1900);
    PageTexture texture = makePageTexture(size, 56, true, 5, false);
    // For this page the dot sits at (450, 616) on the flat texture, before bending.
    const QPointF dot(0.3 * size.width(), 11 * 56.0);
    {
        // The inner scope ends the painter before the texture is handed to the renderer.
        QPainter painter(&texture.image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(230, 20, 20));
        painter.drawEllipse(dot, 5, 5);
    }
    CurvedSurface surface;
    surface.flat = QSizeF(size);
    surface.bendMiddle = amplitude;
    surface.shape = shape;
    GlyphPage page;
    page.image = renderBookScene(size, {surface}, {texture}).photo;
    // The dot is sent through the same surface that bends the page, so its true place is computed
    // and need not be searched for in the image.
    page.marker = surface.map(dot.x(), dot.y());
    return page;
}

TEST(TextLineUnwarp, GlyphLinesAlongSinesAreStraightened)
{
    // The slope field is a low-order polynomial: a bow comes out straight, a
    // whole sine wave nearly so.
    struct Case {
        const char* name;
        int shape;
        double amplitude;
        int leftOver;
    };
    for (const Case& c : {Case{"bow", 0, 22.0, 1}, Case{"whole wave", 3, 10.0, 2}}) {
        SCOPED_TRACE(c.name);
        const GlyphPage page = glyphsAlongSines(c.shape, c.amplitude);
        const DocumentUnwarpBoundary boundary = rectangleBoundary(page.image.size(), page.image.size());
        LogCapture log;
        GeometryMapping mapping;
        QString error;
        const QImage straightened = unwarpPageWithBoundary(page.image, boundary, &error, &mapping);
        ASSERT_FALSE(straightened.isNull());
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(straightened.size(), page.image.size());
        EXPECT_TRUE(log.contains(QStringLiteral("accepted=yes grid_safety=ok")))
            << log.lines().join('\n').toStdString();

        // The same page flattened by its boundary alone is the baseline: any gain over it comes
        // from the text lines.
        const QImage boundaryOnly = flattenPageWithBoundary(page.image, boundary);
        const double before = rowProfileSharpness(boundaryOnly);
        const double after = rowProfileSharpness(straightened);
        EXPECT_GT(after, 1.2 * before) << "before " << before << " after " << after;
        // The lines near the sides now sit at the height of the middle.
        const int w = straightened.width();
        const int h = straightened.height();
        // One band near each side; for a width of 1500 these are columns 150 to 300 and 1200 to
        // 1350.
        for (const auto& [from, to] : {std::pair{w / 10, w / 5}, std::pair{w * 4 / 5, w * 9 / 10}}) {
            const int bent = bandOffset(boundaryOnly, from, to, h / 3, h * 2 / 3);
            const int straight = bandOffset(straightened, from, to, h / 3, h * 2 / 3);
            // Proves that the input really is bent in this band; without it, an already level page
            // would pass the checks below.
            EXPECT_GE(std::abs(bent), 4) << "band " << from;
            EXPECT_LE(std::abs(straight), c.leftOver) << "band " << from;
            // The correction must also remove at least two thirds of the offset. With a bent
            // offset of 4 only 1 may remain, even where leftOver allows 2.
            EXPECT_LE(3 * std::abs(straight), std::abs(bent)) << "band " << from;
        }

        ASSERT_TRUE(mapping.isValid());
        const QPointF found = redCentroid(straightened);
        ASSERT_GE(found.x(), 0.0);
        // The dot found in the result is followed back through the mapping and must land within a
        // pixel of its computed place. This fails if the mapping records only the boundary step
        // and omits the text-line correction.
        const QPointF back = sourceOf(mapping, found);
        EXPECT_LT(QLineF(back, page.marker).length(), 1.0) << "marker at " << page.marker.x() << "," << page.marker.y()
                                                           << " mapped back to " << back.x() << "," << back.y();
    }
}

TEST(TextLineUnwarp, WeakEvidenceFallsBackToTheBoundary)
{
    QImage blank(900, 1200, QImage::Format_RGB32);
    blank.fill(QColor(240, 238, 230));
    // The output size differs from the source, so the size check below shows that it is taken from
    // the boundary.
    const DocumentUnwarpBoundary boundary = rectangleBoundary(blank.size(), QSize(700, 1000));
    LogCapture log;
    GeometryMapping mapping;
    const QImage result = unwarpPageWithBoundary(blank, boundary, nullptr, &mapping);
    ASSERT_EQ(result.size(), QSize(700, 1000));
    EXPECT_EQ(result.format(), QImage::Format_RGB888);
    EXPECT_TRUE(mapping.isValid());
    EXPECT_EQ(log.count(QStringLiteral("[PERF][textline-unwarp]")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[PERF][textline-unwarp] source=900x1200 fragments=0 inliers=0 preview=")));
    EXPECT_TRUE(log.contains(QStringLiteral("fallback=boundary")));
    // The fallback must equal plain boundary flattening pixel for pixel, not merely resemble it.
    EXPECT_EQ(result, flattenPageWithBoundary(blank, boundary));
}

TEST(TextLineUnwarp, StraightLinesAreAcceptedWithoutMovingThem)
{
    const QSize size(1200, 1600);
    const QImage page = makePageTexture(size, 48, true, 3, false).image;
    const DocumentUnwarpBoundary boundary = rectangleBoundary(size, size);
    LogCapture log;
    const QImage result = unwarpPageWithBoundary(page, boundary, nullptr, nullptr);
    // The trailing dot makes this match a printed disparity that starts with zero, so one of 1 px
    // or more does not pass.
    EXPECT_TRUE(log.contains(QStringLiteral("raw_disparity=0.")));
    EXPECT_TRUE(log.contains(QStringLiteral("accepted=yes")));
    // The matrix borrows the image's pixels without copying, so the image must outlive it. The row
    // stride is passed because QImage pads its scan lines to multiples of four bytes.
    cv::Mat a(size.height(), size.width(), CV_8UC3, const_cast<uchar*>(result.constBits()),
              size_t(result.bytesPerLine()));
    const QImage flat = flattenPageWithBoundary(page, boundary);
    cv::Mat b(size.height(), size.width(), CV_8UC3, const_cast<uchar*>(flat.constBits()), size_t(flat.bytesPerLine()));
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    // A mean is used because a shift of a fraction of a pixel changes glyph edges noticeably but
    // hardly moves the average over the page.
    EXPECT_LT(cv::mean(difference)[0], 2.0);
}

TEST(TextLineUnwarp, BoundariesThatDoNotFitTheSourceAreRefused)
{
    QImage source(300, 300, QImage::Format_RGB888);
    source.fill(Qt::white);
    DocumentUnwarpBoundary boundary = rectangleBoundary(QSize(300, 300), QSize(63, 200));
    // Starts out as a filled mapping, so the check below shows that a refusal resets it and leaves
    // no stale grid behind.
    GeometryMapping mapping = GeometryMapping::identity(QSizeF(5, 5));
    QString error;
    EXPECT_TRUE(unwarpPageWithBoundary(source, boundary, &error, &mapping).isNull());
    EXPECT_EQ(error, QStringLiteral("书页四边界无法建立曲面展平网格"));
    EXPECT_FALSE(mapping.isValid());
    EXPECT_TRUE(flattenPageWithBoundary(source, boundary).isNull());

    // The right side lies at x = 399 while the source ends at 299.
    boundary = rectangleBoundary(QSize(400, 300), QSize(200, 200)); // beyond the source
    EXPECT_TRUE(flattenPageWithBoundary(source, boundary).isNull());
    EXPECT_TRUE(flattenPageWithBoundary(QImage(), boundary).isNull());
}

// Without usable lines the analysis reports an empty grid and zero counts, which is how a caller
// tells "no correction" from a correction of zero.
TEST(TextLineAnalysis, NoGridWithoutTextLines)
{
    struct Case {
        const char* name;
        QImage preview;
    };
    QImage blank(800, 1000, QImage::Format_RGB888);
    blank.fill(Qt::white);
    const Case cases[] = {
        {"null", QImage()},
        {"not RGB888", blank.convertToFormat(QImage::Format_RGB32)},
        {"too small for the region of interest", makePageTexture(QSize(75, 500), 20, true).image},
        {"blank page", blank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLineGridAnalysis analysis = analyzeTextLineGrid(c.preview);
        EXPECT_TRUE(analysis.residualGrid.empty());
        EXPECT_EQ(analysis.fragmentCount, 0);
        EXPECT_EQ(analysis.inlierCount, 0);
        EXPECT_EQ(analysis.rawDisparityPx, 0.0f);
    }
}

TEST(TextLineAnalysis, LevelLinesGiveANearIdentityGridAndBentOnesACorrection)
{
    const QImage level = makePageTexture(QSize(900, 1200), 40, true, 4, false).image;
    const TextLineGridAnalysis flat = analyzeTextLineGrid(level);
    ASSERT_FALSE(flat.residualGrid.empty());
    EXPECT_GE(flat.fragmentCount, 10);
    EXPECT_GE(flat.inlierCount, 400);
    EXPECT_LT(flat.rawDisparityPx, 1.0f);
    // cv::Size is width first: 65 columns by 97 rows. The accesses below are row first, so (48, 0)
    // is the left node of the middle row and (96, 64) the bottom right one; their x values show
    // that the grid spans -1 to 1 across the page.
    EXPECT_EQ(flat.residualGrid.size(), cv::Size(65, 97));
    EXPECT_EQ(flat.residualGrid.at<cv::Point2f>(48, 0).x, -1.0f);
    EXPECT_EQ(flat.residualGrid.at<cv::Point2f>(96, 64).x, 1.0f);

    CurvedSurface bow;
    bow.flat = QSizeF(900, 1200);
    bow.bendMiddle = 14;
    const QImage bent
        = renderBookScene(QSize(900, 1200), {bow}, {makePageTexture(QSize(900, 1200), 40, true, 4, false)}).photo;
    const TextLineGridAnalysis curved = analyzeTextLineGrid(bent);
    ASSERT_FALSE(curved.residualGrid.empty());
    // Bowed down by up to 14 px in the middle: the correction reaches about
    // that far from the centre column's height.
    EXPECT_GT(curved.rawDisparityPx, 8.0f);
    EXPECT_LT(curved.rawDisparityPx, 20.0f);
}

TEST(RemapWithSourceMap, RecordsALatticeOfTheMap)
{
    QImage source(200, 100, QImage::Format_RGB888);
    source.fill(QColor(10, 20, 30));
    // Different values for the two axes reveal a swap as well as a loss of resolution.
    source.setDotsPerMeterX(11811);
    source.setDotsPerMeterY(5905);

    // A map whose last column reaches 6 px outside the source on the right:
    // white there, and the lattice clamped onto the source edge.
    cv::Mat map(70, 40, CV_32FC2);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            // Apart from the last column the map stays inside the 200 x 100 source: x reaches 38 *
            // 5.1 = 193.8 and y reaches 69 * 1.4 = 96.6.
            map.at<cv::Point2f>(r, c) = cv::Point2f(c == 39 ? 206.0f : c * 5.1f, r * 1.4f);
        }
    }
    GeometryMapping mapping;
    const QImage result = remapWithSourceMap(source, map, &mapping);
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.size(), QSize(40, 70));
    EXPECT_EQ(result.dotsPerMeterX(), 11811);
    EXPECT_EQ(result.dotsPerMeterY(), 5905);
    EXPECT_EQ(result.pixelColor(39, 35), QColor(Qt::white));
    EXPECT_EQ(result.pixelColor(2, 2), QColor(10, 20, 30));
    ASSERT_TRUE(mapping.isValid());
    // The 40 columns keep a node each, while the 70 rows are thinned to 65 nodes.
    EXPECT_EQ(mapping.gridSize, QSize(40, 65));
    EXPECT_EQ(mapping.resultSize, QSizeF(40, 70));
    // The map says 206 here; the lattice holds 200, the source width and not the last pixel index
    // 199.
    EXPECT_EQ(mapping.gridPoints.last().x(), 200.0);

    // A single row can be remapped but spans no lattice cell, so the same call fails as soon as a
    // mapping is asked for, and the mapping is left invalid.
    const cv::Mat oneRow = map.rowRange(0, 1).clone();
    EXPECT_FALSE(remapWithSourceMap(source, oneRow, nullptr).isNull());
    EXPECT_TRUE(remapWithSourceMap(source, oneRow, &mapping).isNull());
    EXPECT_FALSE(mapping.isValid());
    EXPECT_TRUE(remapWithSourceMap(source.convertToFormat(QImage::Format_RGB32), map, nullptr).isNull());
    EXPECT_TRUE(remapWithSourceMap(source, cv::Mat(), nullptr).isNull());

    // A map that folds back on itself cannot be recorded.
    cv::Mat folded = map.clone();
    for (int r = 0; r < folded.rows; ++r) {
        // Column 20 jumps back to x = 10 between neighbours at 96.9 and 107.1, so the x order
        // reverses in every row.
        folded.at<cv::Point2f>(r, 20).x = 10.0f;
    }
    EXPECT_TRUE(remapWithSourceMap(source, folded, &mapping).isNull());
}

TEST(RemapWithSourceMap, StripsGiveTheSamePixelsAsOneRemap)
{
    const BookScene scene = makeCurvedPageScene(QSize(800, 600));
    DocumentUnwarpBoundary boundary = rectangleBoundary(scene.photo.size(), QSize(700, 530));
    // Pushes the middle one of the 17 top points down by 40 px, so the map is truly curved and
    // strips with wrong row offsets would show.
    boundary.top[8].ry() += 40;
    const cv::Mat map = makeBoundaryMap(boundary);
    const QImage strips = remapWithSourceMap(scene.photo, map, nullptr);
    cv::Mat expected;
    const cv::Mat source(scene.photo.height(), scene.photo.width(), CV_8UC3,
                         const_cast<uchar*>(scene.photo.constBits()), size_t(scene.photo.bytesPerLine()));
    // Interpolation, border mode and white fill must match those of remapWithSourceMap, or the
    // exact comparison below fails.
    cv::remap(source, expected, map, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
    const cv::Mat actual(strips.height(), strips.width(), CV_8UC3, const_cast<uchar*>(strips.constBits()),
                         size_t(strips.bytesPerLine()));
    // The infinity norm is the largest single difference, so one channel off by one level is
    // enough to fail.
    EXPECT_EQ(cv::norm(actual, expected, cv::NORM_INF), 0.0);
}

} // namespace
