#include "doc-convert-core/converter/table_box_edges.h"
#include "doc-convert-core/converter/uncovered_text.h"
#include "doc-convert-core/converter/page_analysis.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {
namespace {

// The first region found that covers at least `share` of a box, or none.
const LayoutRegion* regionCovering(const std::vector<LayoutRegion>& found, const Box& box, double share = 0.9)
{
    const auto region = std::find_if(found.begin(), found.end(), [&](const LayoutRegion& r) {
        return intersectionArea(r.bbox, box) >= share * box.width * box.height;
    });
    return region != found.end() ? &*region : nullptr;
}

// A page drawn in inches at any resolution (A4 unless its size is given),
// remembering the ink box of every run of text it draws.
class InchPage {
public:
    InchPage(double dpi, int paper, int ink, double width = 8.27, double height = 11.69)
        : m_dpi(dpi), m_paper(QColor(paper, paper, paper)), m_ink(QColor(ink, ink, ink))
    {
        testing::ensureGuiApplication();
        m_image = QImage(static_cast<int>(width * dpi + 0.5), static_cast<int>(height * dpi + 0.5),
                         QImage::Format_RGB888);
        m_image.fill(QColor(paper, paper, paper));
    }

    Box text(const char* line, double x, double baseline, double points, const char* family = "DejaVu Serif",
             bool bold = false)
    {
        QFont font(QString::fromLatin1(family));
        font.setBold(bold);
        font.setPixelSize(static_cast<int>(points * m_dpi / 72.0 + 0.5));
        QPainter painter(&m_image);
        painter.setFont(font);
        painter.setPen(m_ink);
        const QString text = QString::fromUtf8(line);
        painter.drawText(QPointF(x * m_dpi, baseline * m_dpi), text);
        const QRectF ink = QFontMetricsF(font, &m_image).tightBoundingRect(text).translated(x * m_dpi, baseline * m_dpi);
        return {ink.x(), ink.y(), ink.width(), ink.height()};
    }

    // A filled rectangle in inches.
    void fill(double x, double y, double w, double h)
    {
        QPainter painter(&m_image);
        painter.fillRect(QRectF(x * m_dpi, y * m_dpi, w * m_dpi, h * m_dpi), m_ink);
    }

    // The paper darkening from `to` inches leftwards to `darkest` at `from`,
    // as a photograph's shadow lies over a page; drawn before the ink.
    void shade(double from, double to, int darkest)
    {
        QPainter painter(&m_image);
        QLinearGradient light(from * m_dpi, 0.0, to * m_dpi, 0.0);
        light.setColorAt(0.0, QColor(darkest, darkest, darkest));
        light.setColorAt(1.0, m_paper);
        painter.fillRect(QRectF(0.0, 0.0, to * m_dpi, m_image.height()), light);
    }

    // A shadow with a hard edge over the polygon of corners in inches, its
    // paper `grey`; drawn before the ink.
    void cast(const std::vector<QPointF>& corners, int grey)
    {
        QPolygonF polygon;
        for (const QPointF& corner : corners) {
            polygon << corner * m_dpi;
        }
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(grey, grey, grey));
        painter.drawPolygon(polygon);
    }

    // A camera's grain: every pixel lighter or darker by up to `amplitude`,
    // the same grain on every run.
    void grain(int amplitude)
    {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> step(-amplitude, amplitude);
        for (int y = 0; y < m_image.height(); ++y) {
            uchar* line = m_image.scanLine(y);
            for (int x = 0; x < 3 * m_image.width(); x += 3) {
                const int grey = std::clamp(line[x] + step(random), 0, 255);
                line[x] = line[x + 1] = line[x + 2] = static_cast<uchar>(grey);
            }
        }
    }

    // A rectangle's outline, strokes of a hundredth of an inch.
    void frame(double x, double y, double w, double h)
    {
        fill(x, y, w, 0.01);
        fill(x, y + h - 0.01, w, 0.01);
        fill(x, y, 0.01, h);
        fill(x + w - 0.01, y, 0.01, h);
    }

    // The page turned about its middle, as a scan lies a little askew; a
    // point in inches lands at turned(x, y) in pixels.
    void turn(double degrees)
    {
        QImage turned(m_image.size(), m_image.format());
        turned.fill(m_paper);
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(turning(degrees));
        painter.drawImage(0, 0, m_image);
        m_image = turned;
    }
    QTransform turning(double degrees) const
    {
        const double cx = m_image.width() / 2.0;
        const double cy = m_image.height() / 2.0;
        return QTransform().translate(cx, cy).rotate(degrees).translate(-cx, -cy);
    }

    // A soft scanner's spread of the ink over `sigma` pixels.
    void soften(double sigma)
    {
        cv::Mat pixels(m_image.height(), m_image.width(), CV_8UC3, m_image.bits(),
                       static_cast<std::size_t>(m_image.bytesPerLine()));
        cv::GaussianBlur(pixels, pixels, cv::Size(0, 0), sigma);
    }

    PageImage page() const { return testing::pageFromImage(m_image, m_dpi); }

    // The page in another of the program's pixel formats.
    PageImage page(int format) const
    {
        const QImage image = m_image.convertToFormat(format == Gray8 ? QImage::Format_Grayscale8
                                                                     : QImage::Format_ARGB32);
        PageImage page = testing::pageFromImage(m_image, m_dpi);
        page.pixelFormat = format;
        page.stride = static_cast<int>(image.bytesPerLine());
        page.ownedPixels.assign(image.constBits(), image.constBits() + image.sizeInBytes());
        return page;
    }
    double dpi() const { return m_dpi; }

private:
    double m_dpi;
    QColor m_paper;
    QColor m_ink;
    QImage m_image;
};

Box unite(const Box& a, const Box& b)
{
    const double x = std::min(a.x, b.x);
    const double y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

Box inkBox(const testing::DrawnLine& line)
{
    return {line.x, line.y, line.width, line.height};
}

bool overlaps(const Box& a, const Box& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The found box holds the drawn ink and reaches at most `slack` inches past it.
void expectHolds(const Box& found, const Box& drawn, double dpi)
{
    const double slack = 0.05 * dpi;
    EXPECT_LE(found.x, drawn.x + 1.0);
    EXPECT_LE(found.y, drawn.y + 1.0);
    EXPECT_GE(found.x + found.width, drawn.x + drawn.width - 1.0);
    EXPECT_GE(found.y + found.height, drawn.y + drawn.height - 1.0);
    EXPECT_GE(found.x, drawn.x - slack);
    EXPECT_GE(found.y, drawn.y - slack);
    EXPECT_LE(found.x + found.width, drawn.x + drawn.width + slack);
    EXPECT_LE(found.y + found.height, drawn.y + drawn.height + slack);
}

// Of a page's text, a heading, a paragraph and a side note lie outside the
// one covered paragraph: they come back as three blocks, top to bottom, and
// the marks that are not text (a speck, a rule, a blot, a framed picture, a
// scanner's dark border, a facing page's words at the edge) are left alone, at any resolution and paper.
TEST(UncoveredTextTest, TextOutsideTheCoveredBoxesComesBackInBlocks)
{
    struct Case {
        double dpi;
        int paper;
        int ink;
    };
    for (const Case& c : {Case{100, 255, 0}, Case{300, 255, 0}, Case{150, 200, 60}}) {
        SCOPED_TRACE(c.dpi);
        SCOPED_TRACE(c.paper);
        InchPage drawn(c.dpi, c.paper, c.ink);
        const Box heading = drawn.text("Results of the survey", 1.0, 1.0, 14);
        Box covered = drawn.text("The first paragraph was found by the layout", 1.0, 1.6, 10);
        covered = unite(covered, drawn.text("and its lines are read where it stands,", 1.0, 1.78, 10));
        covered = unite(covered, drawn.text("so nothing here is found again.", 1.0, 1.96, 10));
        const Box paragraph = unite(drawn.text("This paragraph was missed, and its two", 1.0, 2.6, 10),
                                    drawn.text("lines are one block of their own.", 1.0, 2.78, 10));
        const Box note = drawn.text("A side note", 5.0, 3.4, 9);
        drawn.fill(2.0, 5.0, 0.01, 0.01);
        drawn.fill(1.0, 5.5, 3.0, 0.01);
        drawn.fill(2.0, 6.0, 0.3, 0.3);
        drawn.frame(4.0, 7.0, 2.0, 2.0);
        drawn.fill(8.23, 0.0, 0.04, 11.69);
        // The facing page's words, cut by the edge of a book's scan.
        drawn.text("the facing page", -0.7, 4.2, 10);

        std::vector<Box> text{covered};
        const std::vector<LayoutRegion> found = findUncoveredTextRegions(drawn.page(), text, {});
        ASSERT_EQ(found.size(), 3u);
        expectHolds(found[0].bbox, heading, c.dpi);
        expectHolds(found[1].bbox, paragraph, c.dpi);
        expectHolds(found[2].bbox, note, c.dpi);
        for (const LayoutRegion& region : found) {
            EXPECT_EQ(region.type, "text");
            EXPECT_EQ(region.textRole, TextRole::body);
            EXPECT_EQ(region.confidence, 0.0);
        }
    }
}

// Missed words just left and right of a covered one stay two blocks: one
// box round them both would read the covered word a second time.
TEST(UncoveredTextTest, ABlockNeverGrowsOverACoveredBox)
{
    InchPage drawn(200, 255, 0);
    const Box left = drawn.text("Total", 1.0, 2.0, 11);
    const Box covered = drawn.text("7", 1.0 + (left.width / drawn.dpi()) + 0.04, 2.0, 11);
    const Box right = drawn.text("items", (covered.x + covered.width) / drawn.dpi() + 0.04, 2.0, 11);
    std::vector<Box> text;
    const std::vector<LayoutRegion> found = findUncoveredTextRegions(drawn.page(), text, {covered});
    ASSERT_EQ(found.size(), 2u);
    expectHolds(found[0].bbox, left, drawn.dpi());
    expectHolds(found[1].bbox, right, drawn.dpi());
    for (const LayoutRegion& region : found) {
        EXPECT_FALSE(overlaps(region.bbox, covered));
    }
}

// A form's box the layout left out: its labels stand a few letters from the
// box's rules, its title is printed a letter a line down a narrow column
// ruled off to the left. The labels and their values come back as one
// block, the column's letters as another, and no block reaches over a rule:
// joined to the rules, the labels would be one piece as tall as the box.
// Under a photograph's shadow, whose paper is darker than the page's ink
// cut, the same: a soft one, and one cast by a phone whose hard edge runs
// down through the values.
TEST(UncoveredTextTest, AFormsLabelsBesideItsRulesAreFound)
{
    for (const char* shadow : {"none", "soft", "hard"}) {
        SCOPED_TRACE(shadow);
        InchPage drawn(300, 255, 0);
        const double dpi = drawn.dpi();
        if (std::string_view(shadow) == "soft") {
            drawn.shade(0.5, 4.0, 140);
        } else if (std::string_view(shadow) == "hard") {
            drawn.cast({{0.0, 0.0}, {3.4, 0.0}, {2.4, 11.69}, {0.0, 11.69}}, 140);
        }
        drawn.frame(1.0, 1.0, 5.0, 1.2);
        drawn.fill(1.4, 1.0, 0.01, 1.2);
        Box fields;
        const char* labels[] = {"Name:", "Tax number:", "Address:", "Bank:"};
        for (int row = 0; row < 4; ++row) {
            const double baseline = 1.3 + 0.25 * row;
            const Box label = drawn.text(labels[row], 1.47, baseline, 11);
            const Box value = drawn.text("Harbour Trading Company", (label.x + label.width) / dpi + 0.04, baseline, 11);
            fields = row == 0 ? unite(label, value) : unite(fields, unite(label, value));
        }
        Box column;
        const char* letters[] = {"B", "U", "Y"};
        for (int row = 0; row < 3; ++row) {
            const Box letter = drawn.text(letters[row], 1.14, 1.35 + 0.35 * row, 14);
            column = row == 0 ? letter : unite(column, letter);
        }
        std::vector<Box> text;
        const std::vector<LayoutRegion> found = findUncoveredTextRegions(drawn.page(), text, {});
        ASSERT_EQ(found.size(), 2u);
        const bool columnFirst = found[0].bbox.x < found[1].bbox.x;
        expectHolds(found[columnFirst ? 0 : 1].bbox, column, dpi);
        expectHolds(found[columnFirst ? 1 : 0].bbox, fields, dpi);
        for (const LayoutRegion& region : found) {
            EXPECT_TRUE(region.bbox.x + region.bbox.width < 1.4 * dpi || region.bbox.x > 1.41 * dpi);
        }
    }
}

// A text region that stops short of its line's end, or of the feet of a
// line on a tilted scan, takes the rest of the line in: no block of its own
// reads the cut piece a second time. A whole line just below a region stays
// a line of its own; a picture's box does not grow, and the top of a line a
// table's box cuts is left to the table rather than read as a few letters.
TEST(UncoveredTextTest, ALineARegionCutShortWidensTheRegion)
{
    InchPage drawn(200, 255, 0);
    const double dpi = drawn.dpi();
    const Box line = drawn.text("A long line whose region stops halfway along it", 1.0, 2.0, 11);
    const Box next = drawn.text("Then a line the layout missed", 1.0, 2.17, 11);
    const Box cut = drawn.text("A line whose region misses its feet", 1.0, 3.0, 14);
    const Box caption = drawn.text("Figure 3: a caption", 1.0, 4.0, 11);
    const Box half{line.x, line.y - 2.0, line.width / 2.0, line.height + 4.0};
    const Box top{cut.x, cut.y, cut.width, cut.height - 0.07 * dpi};
    const Box picture{caption.x, caption.y - 2.0, caption.width / 2.0, caption.height + 4.0};
    const Box title = drawn.text("Table 6: its top cut by the table's box", 1.0, 5.0, 14);
    const Box table{title.x - 20.0, title.y + 0.085 * dpi, title.width + 40.0, 1.0 * dpi};
    std::vector<Box> text{half, top};
    const std::vector<LayoutRegion> found = findUncoveredTextRegions(drawn.page(), text, {picture, table});
    ASSERT_EQ(text.size(), 2u);
    EXPECT_DOUBLE_EQ(text[0].x, half.x);
    EXPECT_DOUBLE_EQ(text[0].y, half.y);
    EXPECT_DOUBLE_EQ(text[0].height, half.height);
    EXPECT_GE(text[0].x + text[0].width, line.x + line.width - 1.0);
    EXPECT_LE(text[0].x + text[0].width, line.x + line.width + 0.05 * dpi);
    EXPECT_GE(text[1].y + text[1].height, cut.y + cut.height - 1.0);
    EXPECT_LE(text[1].y + text[1].height, cut.y + cut.height + 0.05 * dpi);
    // The missed line, and the caption's rest beside the picture's box.
    ASSERT_EQ(found.size(), 2u);
    expectHolds(found[0].bbox, next, dpi);
    EXPECT_GT(found[1].bbox.x, picture.x + picture.width);
    EXPECT_NEAR(found[1].bbox.x + found[1].bbox.width, caption.x + caption.width, 0.05 * dpi);
}

// A region's box that stops a little short of its line's ends: a closing
// "。" it cuts in half, a cipher line's first figure it cuts, and the last
// character of a bold title it cuts further in (the strip past its side
// mostly ink), are the region's, at any resolution. A rule just past a
// region's end stays out, and so does a label, read by a region of its own,
// just before a value's box.
TEST(UncoveredTextTest, ARegionTakesInTheEndOfItsLineItCuts)
{
    for (const double dpi : {200.0, 300.0}) {
        SCOPED_TRACE(dpi);
        InchPage drawn(dpi, 255, 0);
        const char* face = "Noto Sans CJK SC";
        const Box pledge = drawn.text("本人承诺以上所填信息真实有效。", 1.0, 2.0, 10, face);
        const Box title = drawn.text("账户交易明细", 1.0, 3.0, 18, face, true);
        const Box ruled = drawn.text("开户行及账号", 1.0, 4.0, 10, face);
        drawn.fill((ruled.x + ruled.width) / dpi + 0.012, 3.7, 0.01, 0.5);
        const Box label = drawn.text("报销人：", 1.0, 5.0, 10, face);
        const Box name = drawn.text("陈杰", (label.x + label.width) / dpi + 0.015, 5.0, 10, face);
        const Box cipher = drawn.text("2527++639>27>363324<-29", 1.0, 6.0, 9, "DejaVu Sans Mono");
        const double stop = 0.025 * dpi; // into the "。" or the "2", within the search's margin
        std::vector<Box> text{{pledge.x, pledge.y, pledge.width - stop, pledge.height},
                              {title.x, title.y, title.width - 0.45 * title.height, title.height},
                              ruled,
                              label,
                              name,
                              {cipher.x + stop, cipher.y, cipher.width - stop, cipher.height}};
        findUncoveredTextRegions(drawn.page(), text, {});
        ASSERT_EQ(text.size(), 6u);
        const double fringe = 0.015 * dpi; // the type's faint edge and the search's cells
        for (const auto& [found, line] : {std::pair{text[0], pledge}, std::pair{text[1], title}}) {
            EXPECT_GE(found.x + found.width, line.x + line.width - fringe);
            EXPECT_LE(found.x + found.width, line.x + line.width + 0.05 * dpi);
        }
        EXPECT_LE(text[2].x + text[2].width, ruled.x + ruled.width + 1.0);
        EXPECT_DOUBLE_EQ(text[3].x + text[3].width, label.x + label.width);
        EXPECT_DOUBLE_EQ(text[4].x, name.x);
        EXPECT_LE(text[5].x, cipher.x + fringe);
        EXPECT_GE(text[5].x, cipher.x - 0.05 * dpi);
    }
}

// A region whose edge leaves out the first letter of its line: a letter of
// strokes thinner than any letter ("=", or "\u4E8C" in Chinese) is taken in
// stroke by stroke. A rule as long as a line beside a region is no letter.
TEST(UncoveredTextTest, ALettersStrokesBesideARegionWidenIt)
{
    InchPage drawn(200, 255, 0);
    const double dpi = drawn.dpi();
    const Box line = drawn.text("= the sum of both parts", 1.0, 2.0, 14);
    const Box equals = drawn.text("=", 1.0, 2.0, 14);
    const Box rest{equals.x + equals.width + 0.03 * dpi, line.y - 2.0,
                   line.x + line.width - (equals.x + equals.width + 0.03 * dpi), line.height + 4.0};
    const Box ruled = drawn.text("Text after a rule", 3.0, 3.0, 14);
    drawn.fill(1.0, 3.0 - 0.06, 1.98, 0.01);
    std::vector<Box> text{rest, ruled};
    findUncoveredTextRegions(drawn.page(), text, {});
    ASSERT_EQ(text.size(), 2u);
    EXPECT_LE(text[0].x, equals.x + 1.0);
    EXPECT_GE(text[0].x, equals.x - 0.05 * dpi);
    EXPECT_DOUBLE_EQ(text[0].y, rest.y);
    EXPECT_DOUBLE_EQ(text[0].height, rest.height);
    EXPECT_DOUBLE_EQ(text[1].x, ruled.x);
    EXPECT_DOUBLE_EQ(text[1].width, ruled.width);
}

// A numbered heading the layout left out, set just over a table: the
// lower strokes of its "三、" are no taller than the top of a line the
// table's box cut, but a line of their own stands beside them. The heading
// comes back whole, in other faces and sizes.
TEST(UncoveredTextTest, AHeadingsNumberJustOverATableIsItsLine)
{
    struct Case {
        double dpi;
        const char* family;
        double points;
    };
    for (const Case c : {Case{300, "Noto Serif CJK SC", 9.0}, Case{300, "Noto Serif CJK SC", 12.0},
                         Case{300, "Droid Sans Fallback", 9.0}, Case{300, "Noto Sans CJK SC", 9.0}}) {
        SCOPED_TRACE(std::string(c.family) + " at " + std::to_string(static_cast<int>(c.dpi)) + " dpi");
        InchPage drawn(c.dpi, 255, 0);
        const double dpi = drawn.dpi();
        const Box heading = drawn.text("三、考勤", 1.0, 3.0, c.points, c.family, true);
        const Box table{0.9 * dpi, heading.y + heading.height + 0.05 * dpi, 6.0 * dpi, 1.0 * dpi};
        drawn.frame(0.9, table.y / dpi, 6.0, 1.0);
        std::vector<Box> text;
        const std::vector<LayoutRegion> found = findUncoveredTextRegions(drawn.page(), text, {table});
        ASSERT_EQ(found.size(), 1u);
        expectHolds(found[0].bbox, heading, dpi);
    }
}

// A heading of two bold ideographs on a soft scan at 200 dpi fills most of
// its box with ink, as a blot does; it is read as a line all the same, and
// so is one of three, but a blot of a word's size is not.
TEST(UncoveredTextTest, ABoldWordOnASoftScanIsText)
{
    InchPage drawn(200, 255, 0);
    const double dpi = drawn.dpi();
    const Box word = drawn.text("考勤", 1.0, 2.0, 9.0, "Noto Serif CJK SC", true);
    const Box three = drawn.text("设备部", 1.0, 3.0, 9.0, "Noto Sans CJK SC", true);
    drawn.fill(1.0, 3.5, 0.25, 0.13);
    drawn.soften(1.2);
    std::vector<Box> text;
    const std::vector<LayoutRegion> found = findUncoveredTextRegions(drawn.page(), text, {});
    ASSERT_EQ(found.size(), 2u);
    // The blur's faint edges aside.
    for (const auto& [box, drawnBox] : {std::pair{found[0].bbox, word}, std::pair{found[1].bbox, three}}) {
        EXPECT_NEAR(box.x, drawnBox.x, 0.03 * dpi);
        EXPECT_NEAR(box.y, drawnBox.y, 0.03 * dpi);
        EXPECT_NEAR(box.x + box.width, drawnBox.x + drawnBox.width, 0.03 * dpi);
        EXPECT_NEAR(box.y + box.height, drawnBox.y + drawnBox.height, 0.03 * dpi);
    }
}

// A figure of small type on a slip made out to be an A4 sheet, its region
// starting after the leading "1": the stem of the "1" is as long as a rule
// at the understated resolution, yet at the one the slip was made at it is
// a letter's stroke, and the region takes the "1" in. With that resolution
// unknown the stem passes for a rule and the "1" is lost.
TEST(UncoveredTextTest, ALeadingOneOfSmallTypeOnASlipWidensItsRegion)
{
    InchPage drawn(300, 250, 20);
    const double dpi = drawn.dpi();
    for (const auto& [figure, baseline] : {std::pair{"192.64", 2.0}, std::pair{"18.68", 3.0}}) {
        const Box whole = drawn.text(figure, 1.0, baseline, 8.5, "DejaVu Sans");
        const Box one = drawn.text("1", 1.0, baseline, 8.5, "DejaVu Sans");
        const Box cut{one.x + one.width + 0.01 * dpi, whole.y - 2.0,
                      whole.x + whole.width - (one.x + one.width + 0.01 * dpi), whole.height + 4.0};
        PageImage page = drawn.page();
        // A 944 pixel wide slip called a landscape A4 sheet.
        page.dpiX = page.dpiY = 944.0 * 72.0 / 841.89;
        for (const double sourceDpi : {dpi, 0.0}) {
            SCOPED_TRACE(std::string(figure) + " made at " + std::to_string(sourceDpi));
            std::vector<Box> text{cut};
            findUncoveredTextRegions(page, text, {}, {}, sourceDpi);
            ASSERT_EQ(text.size(), 1u);
            if (sourceDpi > 0.0) {
                EXPECT_LE(text[0].x, one.x + 1.0);
                EXPECT_GE(text[0].x, one.x - 0.05 * dpi);
            } else {
                EXPECT_GT(text[0].x, one.x + one.width);
            }
            EXPECT_DOUBLE_EQ(text[0].y, cut.y);
            EXPECT_DOUBLE_EQ(text[0].height, cut.height);
        }
    }
}

// A slip's shop name in large type, on a slip made out to be an A4 sheet:
// taller than a line of text at the understated resolution, it passed for a
// picture and was lost; at the one the slip was made at it is a line, found
// as is the line under it. With that resolution unknown it stays a picture.
TEST(UncoveredTextTest, ASlipsNameInLargeTypeIsFoundAsText)
{
    InchPage drawn(300, 250, 20, 2.28, 3.1);
    const double dpi = drawn.dpi();
    const Box name = drawn.text("Granite Systems", 0.3, 0.5, 16.0, "DejaVu Sans");
    const Box number = drawn.text("No. 14900260", 0.15, 0.8, 9.0, "DejaVu Sans");
    PageImage page = drawn.page();
    // A 685 pixel wide slip called a portrait A4 sheet.
    page.dpiX = page.dpiY = page.width * 72.0 / 595.28;
    ASSERT_GT(name.height, 0.5 * page.dpiX);
    for (const double sourceDpi : {dpi, 0.0}) {
        SCOPED_TRACE("made at " + std::to_string(sourceDpi));
        std::vector<Box> text;
        const std::vector<LayoutRegion> found = findUncoveredTextRegions(page, text, {}, {}, sourceDpi);
        const auto holds = [&](const Box& line) { return regionCovering(found, line) != nullptr; };
        EXPECT_EQ(holds(name), sourceDpi > 0.0);
        if (sourceDpi > 0.0) {
            EXPECT_TRUE(holds(number));
        }
    }
}

// A line under a table's last rule that the table's box reaches over (on
// a tilted scan, the rule's low corner) is read whole, the letters the box
// took included and the rule left out: when the box takes the tops of its
// letters, and when it takes most of the line and no cell of the table
// holds it. A cell holding the line keeps it, and it is not read twice.
TEST(UncoveredTextTest, ALineUnderATablesBoxIsReadWhole)
{
    InchPage drawn(150, 245, 20);
    const double dpi = drawn.dpi();
    const Box line = drawn.text("Payment is due within thirty days of the invoice", 1.0, 3.0, 12);
    drawn.fill(1.0, line.y / dpi - 0.05, 5.0, 0.01);
    const Box lastRow{0.95 * dpi, 2.6 * dpi, 5.1 * dpi, line.y - 0.05 * dpi - 2.6 * dpi};
    struct Case {
        const char* name;
        double taken;
        bool held;
    };
    const Case cases[] = {
        {"the tops of its letters taken", 0.1, false},
        {"most of it taken", 0.45, false},
        {"most of it taken, a cell holding it", 0.45, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Box table{0.9 * dpi, 1.0 * dpi, 5.2 * dpi, line.y + c.taken * line.height - 1.0 * dpi};
        const Box cell = c.held ? Box{lastRow.x, lastRow.y, lastRow.width, line.y + line.height - lastRow.y} : lastRow;
        std::vector<Box> text;
        const std::vector<LayoutRegion> found = findUncoveredTextRegions(drawn.page(), text, {table}, {cell});
        ASSERT_EQ(found.size(), c.held ? 0u : 1u);
        if (!c.held) {
            expectHolds(found[0].bbox, line, dpi);
            EXPECT_GT(found[0].bbox.y, line.y - 0.05 * dpi);
        }
    }
}

// A statement's table whose box the layout drew a little short: its right
// edge runs through the last digits of the figures, its top through the
// head row's letters. The box takes them whole; the paragraph over the
// table, a rule running on from the table's side across the page and a
// caption over a framed table stay out, and a text region is not touched.
TEST(UncoveredTextTest, ATablesBoxTakesTheFiguresItCutsWhole)
{
    for (const double dpi : {150.0, 200.0}) {
        SCOPED_TRACE(dpi);
        InchPage drawn(dpi, 245, 20);
        const Box paragraph = drawn.text("The figures below are in thousands of pounds.", 1.0, 1.5, 11);
        Box head = drawn.text("Note", 4.2, 2.0, 10);
        head = unite(head, drawn.text("2025", 6.35, 2.0, 10));
        Box figures = drawn.text("Revenue", 1.0, 2.3, 10);
        const char* const amounts[] = {"1,284,365", "(902,117)", "382,248", "46,905"};
        for (int row = 0; row < 4; ++row) {
            figures = unite(figures, drawn.text(amounts[row], 6.0, 2.3 + 0.25 * row, 10));
        }
        // A rule from the table's left side out across the page's margin.
        drawn.fill(0.2, 2.9, 1.3, 0.01);
        const double right = figures.x + figures.width;
        const Box cut{0.95 * dpi, head.y + 0.4 * head.height, right - 0.06 * dpi - 0.95 * dpi,
                      figures.y + figures.height + 0.05 * dpi - (head.y + 0.4 * head.height)};
        std::vector<LayoutRegion> regions(2);
        regions[0].type = "table";
        regions[0].bbox = cut;
        regions[1].type = "text";
        regions[1].bbox = {paragraph.x + 10.0, paragraph.y + 2.0, paragraph.width - 20.0, paragraph.height - 4.0};
        widenTablesOverCutInk(drawn.page(), regions);
        const Box& table = regions[0].bbox;
        EXPECT_GE(table.x + table.width, right - 1.0);
        EXPECT_LE(table.x + table.width, right + 0.05 * dpi);
        EXPECT_LE(table.y, head.y + 1.0);
        EXPECT_GE(table.y, head.y - 0.05 * dpi);
        EXPECT_GT(table.y, paragraph.y + paragraph.height);
        EXPECT_GE(table.x, cut.x - 1.0);
        EXPECT_NEAR(regions[1].bbox.x, paragraph.x + 10.0, 1e-9);

        // A caption right over a framed table, whose foot the box took: it
        // lies wholly over the frame, and is read as text, not as a row.
        const Box caption = drawn.text("Table 6: Throughput by input size", 2.0, 4.0, 11);
        drawn.frame(1.0, 4.05, 5.5, 1.0);
        drawn.text("Input size", 1.1, 4.3, 10);
        std::vector<LayoutRegion> framed(1);
        framed[0].type = "table";
        framed[0].bbox = {1.0 * dpi, caption.y + 0.6 * caption.height, 5.5 * dpi, 5.05 * dpi - caption.y};
        const Box given = framed[0].bbox;
        widenTablesOverCutInk(drawn.page(), framed);
        EXPECT_NEAR(framed[0].bbox.y, given.y, 1.0);
    }
}

// A scan turned 0.6 degrees: the line set just over an invoice's items box
// (the buyer's bank account) dips under the box's top rule's highest end at
// the rule's other end. The table's box, the turned frame's bounds, leaves
// that line out as it does unturned; a head row its edge cuts it still
// takes whole.
TEST(UncoveredTextTest, ATurnedTablesBoxLeavesTheLineOverItsFrameOut)
{
    for (const double dpi : {200.0, 300.0}) {
        SCOPED_TRACE(dpi);
        InchPage drawn(dpi, 245, 20);
        drawn.text("ACCOUNT 4417 0093 2286 BANK OF SHANGHAI BRANCH", 1.05, 2.975, 11);
        drawn.frame(1.0, 3.0, 6.0, 1.0);
        drawn.text("ITEM 12.00", 1.1, 3.3, 10);
        drawn.text("TOTAL IN WORDS TWELVE YUAN EXACTLY AND NO FEN", 1.05, 4.135, 11);
        drawn.turn(0.6);
        const QTransform turning = drawn.turning(0.6);
        const QRectF bounds = turning.mapRect(QRectF(1.0 * dpi, 3.0 * dpi, 6.0 * dpi, 1.0 * dpi));
        std::vector<LayoutRegion> regions(1);
        regions[0].type = "table";
        regions[0].bbox = {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
        widenTablesOverCutInk(drawn.page(), regions);
        EXPECT_NEAR(regions[0].bbox.y, bounds.y(), 1.0);
        EXPECT_NEAR(regions[0].bbox.y + regions[0].bbox.height, bounds.bottom(), 1.0);
    }
}

// A form's items grid on a faint scan, its rules broken into pieces none
// of which runs across the table, the foot of the label printed down the
// box above reaching to just under the grid's top edge and the total in
// words set right under its foot: on its own ink the box would widen over
// both (a row of the label's last characters, the words split into the
// columns), but a side lying on a frame found from the rules stays there.
TEST(UncoveredTextTest, ATablesBoxOnARuledFrameStaysWithinIt)
{
    for (const double dpi : {200.0, 300.0}) {
        SCOPED_TRACE(dpi);
        InchPage drawn(dpi, 245, 20);
        for (double x = 1.0; x < 7.0; x += 0.5) {
            drawn.fill(x, 3.0, 0.47, 0.01);
            drawn.fill(x, 4.0, 0.47, 0.01);
        }
        for (double y = 3.0; y < 4.0; y += 0.5) {
            drawn.fill(1.0, y, 0.01, 0.47);
            drawn.fill(7.0, y, 0.01, 0.47);
        }
        drawn.text("ITEM 12.00", 1.1, 3.3, 10);
        const Box label = drawn.text("XY", 1.05, 3.0 + 2.0 / dpi, 11);
        drawn.text("TWELVE YUAN EXACTLY", 2.5, 4.0 + 0.14, 11);
        const Box frame{1.0 * dpi, 3.0 * dpi, 6.01 * dpi, 1.01 * dpi};
        ASSERT_LT(label.y, frame.y);
        for (const bool framed : {false, true}) {
            SCOPED_TRACE(framed ? "with the frame" : "without");
            std::vector<LayoutRegion> regions(1);
            regions[0].type = "table";
            regions[0].bbox = frame;
            widenTablesOverCutInk(drawn.page(), regions, framed ? std::vector<Box>{frame} : std::vector<Box>{});
            const Box& box = regions[0].bbox;
            if (framed) {
                EXPECT_NEAR(box.y, frame.y, 1.0);
                EXPECT_NEAR(box.y + box.height, frame.y + frame.height, 1.0);
            } else {
                EXPECT_LT(box.y, frame.y - 2.0);
                EXPECT_GT(box.y + box.height, frame.y + frame.height + 2.0);
            }
        }
    }
}

// A table's box the layout drew over part of the line next to it: the
// paragraph set right under the table (or over it), its edge through the
// line's upper third (lower third), the line running on past the box's
// sides. The box ends before that line, which is then read whole as text.
// A line mostly inside the box, and the table's own last row (which stops
// within the box's sides), stay the table's.
TEST(UncoveredTextTest, ATablesBoxEndsBeforeTheLineItsEdgeCuts)
{
    struct Case {
        const char* name;
        bool over;        // the line over the table, not under it
        bool wide;        // the line runs on past the box's sides
        double cutShare;  // of the line's height inside the box
        bool cut;
    };
    const Case cases[] = {
        {"a paragraph under, a third inside", false, true, 0.35, true},
        {"a paragraph over, a third inside", true, true, 0.35, true},
        {"a paragraph under, mostly inside", false, true, 0.7, false},
        {"the table's last row", false, false, 0.35, false},
    };
    for (const double dpi : {150.0, 200.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi));
            InchPage drawn(dpi, 245, 20);
            const double first = c.over ? 2.4 : 2.0;
            Box rows = drawn.text("Quarter", 1.6, first, 10);
            for (int row = 0; row < 4; ++row) {
                rows = unite(rows, drawn.text("4,677", 5.8, first + 0.25 * row, 10));
            }
            const double next = c.over ? first - 0.22 : first + 0.75 + 0.22;
            const Box line = c.wide ? drawn.text("Revenue grew in every quarter of the year under review.", 1.0, next, 11)
                                    : drawn.text("Total 18,204", 2.0, next, 10);
            const double inside = c.cutShare * line.height;
            const double top = c.over ? line.y + line.height - inside : rows.y - 0.05 * dpi;
            const double bottom = c.over ? rows.y + rows.height + 0.05 * dpi : line.y + inside;
            std::vector<LayoutRegion> regions(1);
            regions[0].type = "table";
            regions[0].bbox = {1.5 * dpi, top, 5.0 * dpi, bottom - top};
            const Box given = regions[0].bbox;
            keepTablesOffCutLines(drawn.page(), regions);
            const Box& table = regions[0].bbox;
            if (!c.cut) {
                EXPECT_NEAR(table.y, given.y, 1e-9);
                EXPECT_NEAR(table.height, given.height, 1e-9);
            } else if (c.over) {
                EXPECT_GE(table.y, line.y + line.height - 1.0);
                EXPECT_LE(table.y, rows.y);
                EXPECT_NEAR(table.y + table.height, given.y + given.height, 1e-9);
            } else {
                EXPECT_LE(table.y + table.height, line.y + 1.0);
                EXPECT_GE(table.y + table.height, rows.y + rows.height);
                EXPECT_NEAR(table.y, given.y, 1e-9);
            }
        }
    }
}

// A till slip's items drawn at 300 dpi, on an A4 sheet and on a slip of
// their own that the analysis makes out to be an A4 sheet, its resolution
// understated nearly three times: with the resolution the slip was made at,
// its table's box grows over the figures a letter's gap beyond it, and ends
// before the line under the items its foot cuts, as on the sheet; measured
// at the understated one, the gap is wider than a letter's and the line
// runs out of the band the foot is looked at in.
TEST(UncoveredTextTest, ASlipsTableBoxIsFittedAsOnAnA4Sheet)
{
    const double dpi = 300.0;
    const auto sides = [](const Box& b) { return std::vector<double>{b.x, b.y, b.width, b.height}; };
    for (const bool underLine : {false, true}) {
        SCOPED_TRACE(underLine ? "a line under the items" : "figures a letter's gap beyond the box");
        std::vector<std::vector<double>> found;
        // Where the box should end: the figures' right end, the line's top.
        double end = 0.0;
        for (const auto& [width, height] : {std::pair{8.27, 11.69}, std::pair{3.15, 3.6}}) {
            InchPage drawn(dpi, 245, 20, width, height);
            const char* const names[] = {"Coffee beans 1 kg", "Office chair", "Desk lamp LED"};
            const char* const amounts[] = {"101.92", "53.36", "265.10"};
            Box items = drawn.text(names[0], 0.5, 2.0, 9, "DejaVu Sans");
            Box figures = drawn.text(amounts[0], 2.1, 2.0, 9, "DejaVu Sans");
            for (int row = 1; row < 3; ++row) {
                items = unite(items, drawn.text(names[row], 0.5, 2.0 + 0.2 * row, 9, "DejaVu Sans"));
                figures = unite(figures, drawn.text(amounts[row], 2.1, 2.0 + 0.2 * row, 9, "DejaVu Sans"));
            }
            items = unite(items, figures);
            std::vector<LayoutRegion> regions(1);
            regions[0].type = "table";
            if (underLine) {
                const Box line = drawn.text("Thank you for shopping with us!", 0.05, 2.75, 12, "DejaVu Sans");
                const double foot = line.y + 0.35 * line.height;
                regions[0].bbox = {items.x - 0.05 * dpi, items.y - 0.05 * dpi, items.width + 0.1 * dpi,
                                   foot - items.y + 0.05 * dpi};
                end = line.y;
            } else {
                const double right = figures.x - 0.02 * dpi;
                regions[0].bbox = {items.x - 0.05 * dpi, items.y - 0.05 * dpi, right - items.x + 0.05 * dpi,
                                   items.height + 0.1 * dpi};
                end = figures.x + figures.width;
            }
            PageImage page = drawn.page();
            resolveA4Page(page);
            for (const double sourceDpi : {dpi, 0.0}) {
                std::vector<LayoutRegion> fitted = regions;
                if (underLine) {
                    keepTablesOffCutLines(page, fitted, sourceDpi);
                } else {
                    widenTablesOverCutInk(page, fitted, {}, sourceDpi);
                }
                found.push_back(sides(fitted[0].bbox));
            }
        }
        ASSERT_EQ(found.size(), 4u);
        const std::vector<double>& sheet = found[0];
        if (underLine) {
            EXPECT_LE(sheet[1] + sheet[3], end + 1.0);
        } else {
            EXPECT_GE(sheet[0] + sheet[2], end - 1.0);
        }
        // On the sheet the page's own resolution is the one it was made at.
        EXPECT_EQ(found[1], sheet);
        EXPECT_EQ(found[2], sheet);
        // Unknown, the slip's is understated.
        EXPECT_NE(found[3], sheet);
    }
}

// A photographed slip whose paper darkens towards its left edge, grainy:
// cut against the paper of the band round the table's box, the shadow is
// specks a letter's gap apart, and the box its top edge laid on the foot
// of the line over the items walked over them into the slip's heading.
// Against the paper near each stroke the shadow is paper; the box takes
// the line it cuts and stops there.
TEST(UncoveredTextTest, ATablesBoxWalksOverNoShadowIntoTheLinesAboveIt)
{
    const double dpi = 300.0;
    InchPage drawn(dpi, 235, 30, 3.15, 3.6);
    drawn.shade(0.0, 0.9, 150);
    const Box heading = drawn.text("No. 29136365", 0.1, 0.45, 9, "DejaVu Sans");
    drawn.text("Date: 12/08/2026", 0.1, 0.62, 9, "DejaVu Sans");
    const Box till = drawn.text("Till: 17", 0.1, 0.79, 9, "DejaVu Sans");
    Box items = drawn.text("Desk lamp LED", 0.1, 1.05, 9, "DejaVu Sans");
    items = unite(items, drawn.text("265.10", 2.4, 1.05, 9, "DejaVu Sans"));
    items = unite(items, drawn.text("Wireless mouse", 0.1, 1.22, 9, "DejaVu Sans"));
    drawn.grain(12);
    std::vector<LayoutRegion> regions(1);
    regions[0].type = "table";
    const double top = till.y + till.height - 2.0;
    regions[0].bbox = {0.0, top, items.x + items.width + 0.05 * dpi, items.y + items.height + 0.05 * dpi - top};
    PageImage page = drawn.page();
    resolveA4Page(page);
    widenTablesOverCutInk(page, regions, {}, dpi);
    EXPECT_LE(regions[0].bbox.y, till.y + 1.0);
    EXPECT_GT(regions[0].bbox.y, till.y - 0.05 * dpi);
    EXPECT_GT(regions[0].bbox.y, heading.y + heading.height);
}

// A paragraph's indented first line that the layout left out over the
// region of its second line, or its second line left out under the region
// of its first, joins that region: the paragraph is read whole, not as two.
// So does a line under a region of a block's lines that run to its edge;
// a line under a one-line region, starting alike, stays apart (see above).
TEST(UncoveredTextTest, AParagraphsLineLeftOutNextToItsRegionJoinsIt)
{
    InchPage drawn(150, 250, 10);
    const double dpi = drawn.dpi();
    const Box first = drawn.text("The first line of the paragraph, set in by a few letters as usual,", 1.3, 2.0, 11);
    const Box rest = drawn.text("and ends on a second line that starts at the margin.", 1.0, 2.18, 11);
    for (const bool firstLeftOut : {true, false}) {
        SCOPED_TRACE(firstLeftOut ? "the first line left out" : "the other lines left out");
        const Box held = firstLeftOut ? rest : first;
        const Box missed = firstLeftOut ? first : rest;
        std::vector<Box> text{{held.x - 2.0, held.y - 2.0, held.width + 4.0, held.height + 4.0}};
        const std::vector<LayoutRegion> found = findUncoveredTextRegions(drawn.page(), text, {});
        EXPECT_TRUE(found.empty());
        ASSERT_EQ(text.size(), 1u);
        expectHolds(text[0], unite(first, rest), dpi);
        EXPECT_FALSE(std::any_of(found.begin(), found.end(),
                                 [&](const LayoutRegion& r) { return overlaps(r.bbox, missed); }));
    }
    // A block set flush, its region of two lines running to their right
    // edge: the line left out under it, at its left edge, goes on with it.
    const Box b1 = drawn.text("A block paragraph is set flush left with no indent at all", 1.0, 4.0, 11);
    const Box b2 = drawn.text("and its lines run on to the right edge of the column here", 1.0, 4.18, 11);
    const Box b3 = drawn.text("until the last one.", 1.0, 4.36, 11);
    const Box block = unite(b1, b2);
    std::vector<Box> text{{block.x - 2.0, block.y - 2.0, block.width + 4.0, block.height + 4.0}};
    const Box above = unite(first, rest);
    const std::vector<Box> covered{{above.x - 2.0, above.y - 2.0, above.width + 4.0, above.height + 4.0}};
    EXPECT_TRUE(findUncoveredTextRegions(drawn.page(), text, covered).empty());
    expectHolds(text[0], unite(block, b3), dpi);
}

// A page reads alike whatever pixel format it comes in.
TEST(UncoveredTextTest, EveryPixelFormatReadsAlike)
{
    InchPage drawn(150, 240, 20);
    drawn.text("Read in every pixel format", 1.0, 2.0, 12);
    drawn.text("and found in the same place", 3.0, 4.0, 12);
    std::vector<Box> none;
    const std::vector<LayoutRegion> rgb = findUncoveredTextRegions(drawn.page(), none, {});
    ASSERT_EQ(rgb.size(), 2u);
    for (const int format : {Gray8, Bgra32}) {
        SCOPED_TRACE(format);
        const std::vector<LayoutRegion> found = findUncoveredTextRegions(drawn.page(format), none, {});
        ASSERT_EQ(found.size(), rgb.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].bbox.x, rgb[i].bbox.x, 2.0);
            EXPECT_NEAR(found[i].bbox.y, rgb[i].bbox.y, 2.0);
            EXPECT_NEAR(found[i].bbox.width, rgb[i].bbox.width, 4.0);
            EXPECT_NEAR(found[i].bbox.height, rgb[i].bbox.height, 4.0);
        }
    }
}

// Nothing to add: every line covered, a blank page, and a page too dark to
// tell ink from paper.
TEST(UncoveredTextTest, FindsNothingWhereNothingIsUncovered)
{
    InchPage written(150, 255, 0);
    const Box line = written.text("Every line of this page is covered", 1.0, 2.0, 11);
    std::vector<Box> text{line};
    EXPECT_TRUE(findUncoveredTextRegions(written.page(), text, {}).empty());

    const InchPage blank(150, 255, 0);
    text.clear();
    EXPECT_TRUE(findUncoveredTextRegions(blank.page(), text, {}).empty());

    InchPage dark(150, 80, 0);
    dark.text("Too dark to read apart from its paper", 1.0, 2.0, 11);
    EXPECT_TRUE(findUncoveredTextRegions(dark.page(), text, {}).empty());
}

// A label of two characters spread down the tall box beside an invoice's
// remarks ("备注", two and a half characters apart) is one block, to be read
// as one column, at any resolution; small marks about as far apart down a
// column, by their size, stay two.
TEST(UncoveredTextTest, ALabelSpreadDownATallBoxIsOneBlock)
{
    for (const double dpi : {200.0, 300.0}) {
        SCOPED_TRACE(dpi);
        InchPage drawn(dpi, 255, 0);
        const auto stack = [&](const char* upper, const char* lower, double x, double points, const char* family,
                               double apart) {
            const Box top = drawn.text(upper, x, 2.0, points, family);
            const Box bottom = drawn.text(lower, x, 2.0 + (apart * top.width + top.height) / dpi, points, family);
            return std::pair{top, bottom};
        };
        const auto [bei, zhu] = stack("备", "注", 1.0, 12, "Noto Sans CJK SC", 2.5);
        const auto [upper, lower] = stack("o", "o", 3.0, 7, "DejaVu Sans", 2.8);
        std::vector<Box> text;
        const std::vector<LayoutRegion> found = findUncoveredTextRegions(drawn.page(), text, {});
        ASSERT_EQ(found.size(), 3u);
        expectHolds(found[0].bbox, unite(bei, zhu), dpi);
        for (const Box& mark : {upper, lower}) {
            EXPECT_EQ(std::count_if(found.begin(), found.end(), [&](const LayoutRegion& r) {
                          return overlaps(r.bbox, mark) && r.bbox.height < 2.0 * mark.height;
                      }),
                      1);
        }
    }
}

// A signature row with a seal stamped over the name: the label's colon comes
// within a word's gap of the ring, which took the label with it as a piece
// too tall for a line. The label and the name signed under the seal are
// text; the seal's own words, star and number are not.
TEST(UncoveredTextTest, ALabelBesideASealsRingIsFoundAndTheSealsWordsAreNot)
{
    testing::StampSheet sheet;
    const double dpi = sheet.dpi;
    const QColor stamp(205, 55, 50);
    const QPointF centre(3.3 * dpi, 2.0 * dpi);
    const double radius = 0.62 * dpi;
    sheet.ring(centre, radius, radius, stamp);
    const auto write = [&](const char* text, QColor ink, double points, double left, double baseline) {
        return inkBox(sheet.write(text, ink, points, left, baseline));
    };
    const double baseline = centre.y() + 0.12 * dpi;
    const Box label = write("申请人签字：", QColor(30, 60, 150), 12, -(centre.x() - radius - 0.03 * dpi), baseline);
    const Box name = write("林平", Qt::black, 12, centre.x() - 0.38 * dpi, baseline);
    const Box words = write("中科有限公司", stamp, 9, centre.x() - 0.37 * dpi, centre.y() - 0.3 * dpi);
    const Box number = write("3193108996253", stamp, 7, centre.x() - 0.3 * dpi, baseline + 0.17 * dpi);
    QPolygonF star;
    for (int k = 0; k < 10; ++k) {
        const double r = (k % 2 == 0 ? 0.09 : 0.036) * dpi;
        const double a = -3.14159265 / 2.0 + k * 3.14159265 / 5.0;
        star << QPointF(centre.x() + r * std::cos(a), centre.y() - 0.1 * dpi + r * std::sin(a));
    }
    sheet.painter.setPen(Qt::NoPen);
    sheet.painter.setBrush(stamp);
    sheet.painter.drawPolygon(star);
    const Box starBox{centre.x() - 0.09 * dpi, centre.y() - 0.19 * dpi, 0.18 * dpi, 0.17 * dpi};

    std::vector<Box> text;
    const std::vector<LayoutRegion> found = findUncoveredTextRegions(sheet.page(), text, {});
    EXPECT_NE(regionCovering(found, label), nullptr);
    EXPECT_NE(regionCovering(found, name), nullptr);
    for (const Box& seal : {words, number, starBox}) {
        EXPECT_FALSE(std::any_of(found.begin(), found.end(), [&](const LayoutRegion& r) {
            return intersectionArea(r.bbox, seal) > 0.2 * seal.width * seal.height;
        })) << seal.x << "," << seal.y;
    }
}

// An invoice's seller line printed at the foot of the form, the seller's
// seal stamped over it: "（章）" lies inside the ring with the ring's foot
// through it. The line is printed, solid where the stamp's ink is thin, and
// is text; the seal's words are not. Where the form's last rule crosses the
// ring, the ring's foot and the line are a piece of their own; without it,
// ring and line are one piece.
TEST(UncoveredTextTest, ALabelASealsRingRunsThroughIsFound)
{
    struct Case {
        const char* name;
        QColor form;
        bool rule;
    };
    for (const Case& c : {Case{"red, over the rule", QColor(150, 15, 20), true},
                          Case{"brown, the ring whole", QColor(140, 80, 40), false}}) {
        SCOPED_TRACE(c.name);
        testing::StampSheet sheet;
        const double dpi = sheet.dpi;
        const QColor stamp(230, 100, 85);
        const QPointF centre(3.0 * dpi, 1.9 * dpi);
        const double radius = 0.55 * dpi;
        if (c.rule) {
            sheet.painter.fillRect(QRectF(0.3 * dpi, centre.y() + 0.2 * dpi, 4.4 * dpi, 0.012 * dpi), c.form);
        }
        const double baseline = centre.y() + 0.45 * dpi;
        const Box seller = inkBox(sheet.write("销售方：", c.form, 12, centre.x() - 1.0 * dpi, baseline));
        const Box mark = inkBox(sheet.write("（章）", c.form, 12, seller.x + seller.width + 0.2 * dpi, baseline));
        sheet.ring(centre, radius, 0.7 * radius, stamp);
        const Box words =
            inkBox(sheet.write("发票专用章", stamp, 10, centre.x() - 0.35 * dpi, centre.y() + 0.05 * dpi));

        std::vector<Box> text;
        const std::vector<LayoutRegion> found = findUncoveredTextRegions(sheet.page(), text, {});
        for (const Box& part : {seller, mark}) {
            EXPECT_NE(regionCovering(found, part), nullptr) << part.x;
        }
        EXPECT_FALSE(std::any_of(found.begin(), found.end(), [&](const LayoutRegion& r) {
            return intersectionArea(r.bbox, words) > 0.2 * words.width * words.height;
        }));
    }
}

// A label printed in the seal's own red, running into the ring: inside it
// the label's ink is as the stamp's and went with it, and only its first
// character, outside, was found. The line is taken on along its rows into
// the ring as far as its ink runs on, and no further.
TEST(UncoveredTextTest, ALabelAsRedAsTheSealRunsOnIntoItsRing)
{
    testing::StampSheet sheet;
    const double dpi = sheet.dpi;
    const QColor red(200, 40, 40);
    const QPointF centre(3.2 * dpi, 1.8 * dpi);
    const double radius = 0.6 * dpi;
    const Box label =
        inkBox(sheet.write("销售方：", red, 12, centre.x() - radius - 0.2 * dpi, centre.y() + 0.1 * dpi));
    sheet.ring(centre, radius, 0.7 * radius, red);
    sheet.write("发票专用章", red, 10, centre.x() - 0.35 * dpi, centre.y() - 0.15 * dpi);

    std::vector<Box> text;
    const std::vector<LayoutRegion> found = findUncoveredTextRegions(sheet.page(), text, {});
    const LayoutRegion* line = regionCovering(found, label);
    ASSERT_NE(line, nullptr);
    EXPECT_LE(line->bbox.x + line->bbox.width, label.x + label.width + 0.05 * dpi);
}

// The signature row of a generated invoice with the seller's seal stamped
// over "销售方：（章）" (models/business/fixtures.py): the seal's number
// lies on the label's line, and the ring runs through "（章）". The piece of
// the ring, the number and the label was the seal's, and the label went
// with it; the label is found (at 200 dpi its brackets, as light as the
// stamp, still go).
TEST(UncoveredTextTest, TheSellersLabelUnderAnInvoicesSealIsFound)
{
    struct Case {
        const char* fixture;
        double dpi;
        Box label; // found whole
    };
    const Case cases[] = {
        {"invoice_seal_brown_300.png", 300.0, {2079, 261, 301, 42}}, // "销售方：（章）"
        {"invoice_seal_red_200.png", 200.0, {1386, 175, 80, 24}},    // "销售方："
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const cv::Mat bgr = cv::imread(testing::testDataPath(c.fixture).string(), cv::IMREAD_COLOR);
        ASSERT_FALSE(bgr.empty());
        cv::Mat rgb;
        cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
        std::vector<Box> text;
        const std::vector<LayoutRegion> found = findUncoveredTextRegions(testing::rasterPage(rgb, c.dpi), text, {});
        double held = 0.0;
        for (const LayoutRegion& r : found) {
            held += intersectionArea(r.bbox, c.label);
        }
        EXPECT_GE(held, 0.9 * c.label.width * c.label.height);
    }
}

// The buyer's box of a photographed invoice at 200 dpi, its label "购买方"
// down the box's column: blurred, "购" of many strokes fills two thirds of
// its square and was taken for a filled block, and the label came out
// "买方". Each of its three characters is found.
TEST(UncoveredTextTest, ACharacterABlurFilledIsStillFound)
{
    const cv::Mat bgr = cv::imread(testing::testDataPath("invoice_buyer_photo_200.jpg").string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(bgr.empty());
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    std::vector<Box> text;
    const std::vector<LayoutRegion> found = findUncoveredTextRegions(testing::rasterPage(rgb, 200.0), text, {});
    for (const Box& character : {Box{50, 74, 24, 26}, Box{50, 128, 24, 26}, Box{50, 180, 24, 26}}) {
        EXPECT_NE(regionCovering(found, character, 0.8), nullptr) << character.y;
    }
}

// A picture region is text only when all its ink is lines of letters: a
// line of large type is, a chart with its labels, a framed label, a filled
// block and blank paper are not.
TEST(UncoveredTextTest, OnlyLinesOfLettersAreTextInsideAPicture)
{
    InchPage drawn(150, 255, 0);
    const Box large = drawn.text("Invoice 2024 paid", 1.0, 1.5, 28);
    drawn.text("Quarterly totals", 1.0, 3.0, 10);
    drawn.fill(1.0, 3.2, 0.01, 1.5);
    drawn.fill(1.0, 4.7, 3.0, 0.01);
    drawn.text("Q1", 1.3, 4.9, 9);
    drawn.text("Q2", 2.3, 4.9, 9);
    drawn.frame(5.0, 3.0, 2.0, 0.6);
    drawn.text("Approved", 5.3, 3.4, 12);
    drawn.fill(1.0, 7.0, 1.0, 1.0);
    drawn.text("Caption", 1.0, 8.3, 10);
    const double dpi = drawn.dpi();
    const PageImage page = drawn.page();
    struct Case {
        const char* name;
        Box box;
        bool text;
    };
    const Case cases[] = {
        {"large type", {large.x - 10, large.y - 10, large.width + 20, large.height + 20}, true},
        {"chart", {0.9 * dpi, 2.8 * dpi, 3.3 * dpi, 2.3 * dpi}, false},
        {"framed label", {4.95 * dpi, 2.95 * dpi, 2.1 * dpi, 0.7 * dpi}, false},
        {"filled block", {0.9 * dpi, 6.9 * dpi, 1.5 * dpi, 1.5 * dpi}, false},
        {"blank paper", {4.0 * dpi, 6.0 * dpi, 2.0 * dpi, 2.0 * dpi}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holdsOnlyLinesOfText(page, c.box), c.text);
    }
}

} // namespace
} // namespace doc::convert
