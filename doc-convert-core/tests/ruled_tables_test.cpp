#include "doc-convert-core/converter/ruled_tables.h"
#include "doc-convert-core/converter/page_analysis.h"
#include "doc-convert-core/tests/drawn_invoice.h"
#include "doc-convert-core/tests/rendered_pages.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace doc::convert {
namespace {

// A page drawn in inches (A4 unless its size is given): text, rules a
// hundredth of an inch thick.
class RuledPage {
public:
    explicit RuledPage(double dpi, double width = 8.27, double height = 11.69) : m_dpi(dpi)
    {
        testing::ensureGuiApplication();
        m_image = QImage(static_cast<int>(width * dpi + 0.5), static_cast<int>(height * dpi + 0.5),
                         QImage::Format_RGB888);
        m_image.fill(QColor(250, 250, 248));
    }

    void text(const QString& line, double x, double baseline, double points = 10.0)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(static_cast<int>(points * m_dpi / 72.0 + 0.5));
        QPainter painter(&m_image);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(QPointF(x * m_dpi, baseline * m_dpi), line);
    }

    void across(double x, double y, double w) { fill(x, y, w, 0.01); }
    void down(double x, double y, double h) { fill(x, y, 0.01, h); }

    void curve(const std::vector<QPointF>& inches)
    {
        QPolygonF line;
        for (const QPointF& p : inches) {
            line << p * m_dpi;
        }
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(40, 40, 160), 0.015 * m_dpi));
        painter.drawPolyline(line);
    }

    // A table of `rows` rows `pitch` inches high (0.3 unless given) and the
    // columns' widths, its top left corner at (x, y), every cell holding a
    // word.
    void table(double x, double y, int rows, const std::vector<double>& widths, bool sides = true, double pitch = 0.3)
    {
        double width = 0.0;
        for (const double w : widths) {
            width += w;
        }
        for (int r = 0; r <= rows; ++r) {
            across(x, y + pitch * r, width);
        }
        double left = x;
        for (std::size_t c = 0; c <= widths.size(); ++c) {
            if (sides || (c > 0 && c < widths.size())) {
                down(left, y, pitch * rows);
            }
            if (c < widths.size()) {
                for (int r = 0; r < rows; ++r) {
                    text(r == 0 ? QStringLiteral("Name") : QString::number(12.5 * (r + c)), left + 0.08,
                         y + pitch * r + 0.2);
                }
                left += widths[c];
            }
        }
    }

    // A shadow over part of the page, as a photograph has: every pixel
    // there darker by `factor`.
    void shade(double x, double y, double w, double h, double factor)
    {
        const QRect area = QRect(static_cast<int>(x * m_dpi), static_cast<int>(y * m_dpi),
                                 static_cast<int>(w * m_dpi), static_cast<int>(h * m_dpi)) &
                           m_image.rect();
        for (int row = area.top(); row <= area.bottom(); ++row) {
            uchar* line = m_image.scanLine(row);
            for (int byte = 3 * area.left(); byte < 3 * (area.right() + 1); ++byte) {
                line[byte] = static_cast<uchar>(line[byte] * factor);
            }
        }
    }

    // A photograph's shadow across the page, as a hand's or a phone's: a
    // band `thickness` inches high under a line falling `degrees` to the
    // right from (0, y), every pixel there darker by `factor`.
    void shadeBand(double y, double degrees, double thickness, double factor)
    {
        const double slope = std::tan(degrees * M_PI / 180.0);
        for (int row = 0; row < m_image.height(); ++row) {
            uchar* line = m_image.scanLine(row);
            for (int column = 0; column < m_image.width(); ++column) {
                const double below = row / m_dpi - (y + slope * column / m_dpi);
                if (below >= 0.0 && below < thickness) {
                    for (int c = 0; c < 3; ++c) {
                        line[3 * column + c] = static_cast<uchar>(line[3 * column + c] * factor);
                    }
                }
            }
        }
    }

    // The page as a scan turned by `degrees` about its middle.
    PageImage page(double degrees = 0.0) const
    {
        if (degrees == 0.0) {
            return testing::pageFromImage(m_image, m_dpi);
        }
        QImage turned(m_image.size(), m_image.format());
        turned.fill(QColor(250, 250, 248));
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(m_image.width() / 2.0, m_image.height() / 2.0);
        painter.rotate(degrees);
        painter.translate(-m_image.width() / 2.0, -m_image.height() / 2.0);
        painter.drawImage(0, 0, m_image);
        painter.end();
        return testing::pageFromImage(turned, m_dpi);
    }
    double dpi() const { return m_dpi; }

private:
    void fill(double x, double y, double w, double h)
    {
        QPainter painter(&m_image);
        painter.fillRect(QRectF(x * m_dpi, y * m_dpi, w * m_dpi, h * m_dpi), QColor(20, 20, 20));
    }

    double m_dpi;
    QImage m_image;
};

// Boxes in inches against a found box in pixels, to a twentieth of an inch.
bool near(const Box& found, double dpi, double x, double y, double w, double h)
{
    return std::fabs(found.x / dpi - x) < 0.05 && std::fabs(found.y / dpi - y) < 0.05 &&
           std::fabs(found.width / dpi - w) < 0.05 && std::fabs(found.height / dpi - h) < 0.05;
}

// A form's frame (a VAT invoice's): the buyer's box, the items' head row
// over their column rules, six items standing unruled in one row an inch
// and a half tall, the totals row under them keeping three of their rules,
// the total in words and the seller's box across the frame.
void columnRuledItems(RuledPage& p)
{
    const std::vector<double> columns{0.5, 2.6, 3.4, 4.0, 4.7, 5.5, 6.4, 6.9, 7.5};
    for (const double y : {1.0, 2.0, 2.3, 3.8, 4.1, 4.4, 5.4}) {
        p.across(0.5, y, 7.0);
    }
    p.down(0.5, 1.0, 4.4);
    p.down(7.5, 1.0, 4.4);
    p.down(0.8, 4.4, 1.0);
    p.down(0.8, 1.0, 1.0);
    p.down(4.4, 1.0, 1.0);
    for (std::size_t c = 1; c + 1 < columns.size(); ++c) {
        p.down(columns[c], 2.0, 1.8);
    }
    for (const double x : {5.5, 6.4, 6.9}) {
        p.down(x, 3.8, 0.3);
    }
    p.down(2.6, 4.1, 0.3);
    p.text(QStringLiteral("Buyer: Example Trading Ltd"), 0.9, 1.4);
    p.text(QStringLiteral("Tax number: 91310115MA1K4XYZ7Q"), 4.5, 1.4);
    const char* heads[] = {"Item", "Type", "Unit", "Qty", "Price", "Amount", "Rate", "Tax"};
    for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
        p.text(QString::fromLatin1(heads[c]), columns[c] + 0.05, 2.2, 8.0);
        for (int r = 0; r < 6; ++r) {
            p.text(c == 0 ? QStringLiteral("Service %1").arg(r + 1) : QString::number(3 + 7 * r + c), columns[c] + 0.05,
                   2.5 + 0.2 * r, 8.0);
        }
    }
    p.text(QStringLiteral("Total"), 2.0, 4.0, 8.0);
    p.text(QStringLiteral("Total in words: one thousand"), 0.6, 4.3, 8.0);
    p.text(QStringLiteral("Seller: Sample Works, 12 Harbour Road"), 0.9, 4.7);
}

// A form's frame of one item: the buyer's box, the items' head and their
// one item over eight columns, the totals row keeping three of their rules,
// the total in words and the seller's box, the rule before the amounts
// running on down the whole frame (the buyer's code box and the seller's
// remarks stand over it and under it).
void oneItemForm(RuledPage& p)
{
    const std::vector<double> columns{0.5, 2.6, 3.4, 4.0, 4.7, 5.5, 6.4, 6.9, 7.5};
    for (const double y : {1.0, 2.0, 2.3, 2.6, 2.9, 3.2, 4.2}) {
        p.across(0.5, y, 7.0);
    }
    for (const double x : {0.5, 5.5, 7.5}) {
        p.down(x, 1.0, 3.2);
    }
    p.down(0.8, 1.0, 1.0);
    p.down(0.8, 3.2, 1.0);
    for (const double x : {2.6, 3.4, 4.0, 4.7, 6.4, 6.9}) {
        p.down(x, 2.0, 0.6);
    }
    p.down(6.4, 2.6, 0.3);
    p.down(6.9, 2.6, 0.3);
    p.text(QStringLiteral("Buyer: Example Trading Ltd"), 0.9, 1.4);
    p.text(QStringLiteral("03*<16+*8+468447-2>*8521"), 5.6, 1.4);
    const char* heads[] = {"Item", "Type", "Unit", "Qty", "Price", "Amount", "Rate", "Tax"};
    const char* item[] = {"*Building*Works", "M2", "m", "6.86", "86.43", "592.91", "9%", "53.36"};
    for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
        p.text(QString::fromLatin1(heads[c]), columns[c] + 0.05, 2.2, 8.0);
        p.text(QString::fromLatin1(item[c]), columns[c] + 0.05, 2.5, 8.0);
    }
    p.text(QStringLiteral("Total"), 2.0, 2.8, 8.0);
    p.text(QStringLiteral("592.91"), 5.6, 2.8, 8.0);
    p.text(QStringLiteral("Total in words: six hundred"), 0.6, 3.1, 8.0);
    p.text(QStringLiteral("Seller: Sample Works, 12 Harbour Road"), 0.9, 3.6);
    p.text(QStringLiteral("Remarks"), 5.6, 3.6);
}

// A page drawn for a finder and how many boxes it should find there.
struct DrawnCase {
    const char* name;
    std::function<void(RuledPage&)> draw;
    int found;
};

// Each case drawn at 100, 200 and 300 dpi: the finder's count, then `check`
// on its boxes.
void findAtEveryResolution(const std::vector<DrawnCase>& cases,
                           const std::function<std::vector<Box>(const PageImage&)>& find,
                           const std::function<void(const DrawnCase&, const std::vector<Box>&, double)>& check)
{
    for (const double dpi : {100.0, 200.0, 300.0}) {
        for (const DrawnCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(dpi)) + " dpi");
            RuledPage drawn(dpi);
            c.draw(drawn);
            const std::vector<Box> boxes = find(drawn.page());
            ASSERT_EQ(static_cast<int>(boxes.size()), c.found);
            check(c, boxes, dpi);
        }
    }
}

// An invoice's nested boxes in hairline rules of each ink, at two pixel
// sizes: its line items (head, items, totals) are the one grid, the frame's
// other boxes (the parties, the total in words, the remarks) none.
TEST(RuledTablesTest, InvoiceLineItemsInEveryInk)
{
    testing::forEachDrawnInvoice(testing::allInvoiceInks(), [](const testing::DrawnInvoice& invoice, double dpi) {
        const std::vector<Box> grids = findRuledGrids(invoice.image);
        ASSERT_EQ(grids.size(), 1u);
        EXPECT_TRUE(near(grids[0], dpi, invoice.tableX / dpi, invoice.tableY / dpi, invoice.tableWidth / dpi,
                         invoice.tableHeight / dpi));
    });
}

// A ruled table is found at every resolution and on a tilted scan's page;
// a chart's grid, a framed page with a column rule, a boxed note and a
// table without a rule between three columns are not tables to find.
TEST(RuledTablesTest, GridsOnThePage)
{
    const std::vector<DrawnCase> cases = {
        {"a ruled table", [](RuledPage& p) { p.table(1.0, 2.0, 5, {1.2, 0.9, 0.9, 1.5}); }, 1},
        {"a table without side rules", [](RuledPage& p) { p.table(1.0, 2.0, 5, {1.2, 0.9, 0.9, 1.5}, false); }, 1},
        {"two tables", [](RuledPage& p) {
             p.table(1.0, 2.0, 4, {1.2, 0.9, 0.9});
             p.table(1.0, 5.0, 3, {2.0, 2.0});
         },
         2},
        {"a chart's grid", [](RuledPage& p) {
             for (int r = 0; r <= 8; ++r) {
                 p.across(1.0, 2.0 + 0.25 * r, 4.0);
             }
             p.down(1.0, 2.0, 2.0);
             p.down(5.0, 2.0, 2.0);
             p.down(3.0, 2.0, 2.0);
             p.curve({{1.0, 3.9}, {2.0, 3.1}, {3.0, 2.6}, {4.0, 2.3}, {5.0, 2.1}});
             p.curve({{1.0, 3.6}, {2.0, 3.5}, {3.0, 2.9}, {4.0, 2.8}, {5.0, 2.2}});
         },
         0},
        {"a framed page with a column rule", [](RuledPage& p) {
             p.across(0.5, 0.5, 7.27);
             p.across(0.5, 1.0, 7.27);
             p.across(0.5, 10.7, 7.27);
             p.across(0.5, 11.19, 7.27);
             p.down(0.5, 0.5, 10.7);
             p.down(4.1, 1.0, 9.7);
             p.down(7.77, 0.5, 10.7);
             p.text(QStringLiteral("Body text in the first column"), 0.7, 2.0);
         },
         0},
        {"a form's items unruled between their head and totals", [](RuledPage& p) { columnRuledItems(p); }, 1},
        // Its frame, of few low rows and split down all of it by three
        // rules, passes for a grid of its own.
        {"a form's one item", [](RuledPage& p) { oneItemForm(p); }, 1},
        // Its paper darker than the page's by under the least ink's depth,
        // its core darker still: the shadow passes for the page's ink.
        {"a ruled table under a photograph's shadow", [](RuledPage& p) {
             p.table(1.0, 2.0, 5, {1.2, 0.9, 0.9, 1.5});
             p.shade(0.0, 0.0, 8.27, 4.7, 0.82);
             p.shade(0.0, 0.0, 4.0, 4.7, 0.95);
         },
         1},
        // A deep shadow over half of it: its paper, nearly as dark against
        // the page's as a fill, is paper against its own light.
        {"a ruled table half under a photograph's deep shadow", [](RuledPage& p) {
             p.table(1.0, 2.0, 5, {1.2, 0.9, 0.9, 1.5});
             p.shade(3.0, 0.0, 5.27, 4.7, 0.3);
         },
         1},
        // An office suite's boxes set one under another, each its own
        // table: their sides break for a pixel or two where their rules
        // across meet, each piece shorter than half the frame.
        {"a remittance's boxes set one under another", [](RuledPage& p) {
             p.table(1.0, 2.0, 2, {1.5, 3.0});
             p.table(1.0, 2.617, 2, {1.5, 3.0});
             p.table(1.0, 3.234, 2, {1.0, 3.5});
         },
         1},
        {"a boxed note with a title rule", [](RuledPage& p) {
             p.across(1.0, 2.0, 5.0);
             p.across(1.0, 2.3, 5.0);
             p.across(1.0, 3.2, 5.0);
             p.down(1.0, 2.0, 1.2);
             p.down(6.0, 2.0, 1.2);
             p.text(QStringLiteral("Note"), 1.1, 2.2);
             p.text(QStringLiteral("Keep the original."), 1.1, 2.6);
         },
         0},
    };
    findAtEveryResolution(cases, findRuledGrids, [](const DrawnCase& c, const std::vector<Box>& grids, double dpi) {
        if (std::string(c.name) == "a ruled table" || std::string(c.name).starts_with("a ruled table under") ||
            std::string(c.name).starts_with("a ruled table half under")) {
            EXPECT_TRUE(near(grids[0], dpi, 1.0, 2.0, 4.5, 1.5));
        }
        if (std::string(c.name) == "a form's items unruled between their head and totals") {
            EXPECT_TRUE(near(grids[0], dpi, 0.5, 2.0, 7.0, 2.1));
        }
        if (std::string(c.name) == "a form's one item") {
            EXPECT_TRUE(near(grids[0], dpi, 0.5, 2.0, 7.0, 0.9))
                << grids[0].x / dpi << " " << grids[0].y / dpi << " " << grids[0].width / dpi << " "
                << grids[0].height / dpi;
        }
        if (std::string(c.name) == "a remittance's boxes set one under another") {
            EXPECT_TRUE(near(grids[0], dpi, 1.0, 2.0, 4.5, 1.834));
        }
        if (std::string(c.name) == "two tables") {
            EXPECT_TRUE(near(grids[0], dpi, 1.0, 2.0, 3.0, 1.2));
            EXPECT_TRUE(near(grids[1], dpi, 1.0, 5.0, 4.0, 0.9));
        }
    });
}

// A formal table: a rule over its head, one under it (`head` under the
// first) and one at its foot, all as long as the table is wide and set
// close to its rows; three columns of words and figures, `rows` rows of
// body.
void formalTable(RuledPage& p, double x, double y, int rows, double head = 0.24)
{
    p.across(x, y, 4.0);
    p.text(QStringLiteral("Animal"), x, y + 0.17);
    p.text(QStringLiteral("Description"), x + 1.3, y + 0.17);
    p.text(QStringLiteral("Price"), x + 3.4, y + 0.17);
    p.across(x, y + head, 4.0);
    for (int r = 0; r < rows; ++r) {
        const double baseline = y + head + 0.17 + 0.18 * r;
        p.text(r % 2 == 0 ? QStringLiteral("Gnu") : QStringLiteral("Armadillo"), x, baseline);
        p.text(r % 2 == 0 ? QStringLiteral("stuffed") : QStringLiteral("frozen"), x + 1.3, baseline);
        p.text(QString::number(10.5 + 7.25 * r, 'f', 2), x + 3.4, baseline);
    }
    p.across(x, y + head + 0.06 + 0.18 * rows, 4.0);
}

// A formal table is found at every resolution, its head with it where the
// head's row is drawn deeper than its words, and two with their rules in
// line stay two; a paragraph set between two
// rules, body text between a running head's rule and a float's, a row of
// leader dots and a stack of boxed links are not formal tables.
TEST(RuledTablesTest, FormalTablesOnThePage)
{
    const std::vector<DrawnCase> cases = {
        {"a formal table", [](RuledPage& p) { formalTable(p, 1.5, 3.0, 5); }, 1},
        {"a formal table whose head row is drawn deep", [](RuledPage& p) { formalTable(p, 1.5, 3.0, 5, 0.5); }, 1},
        // Justified lines whose stretched spaces meet under one another.
        // Rules in line from one table to the next: a paragraph and a
        // caption between them belong to neither.
        {"two tables in line", [](RuledPage& p) {
             formalTable(p, 1.5, 3.0, 5);
             p.text(QStringLiteral("From the table the first region leads in every quarter,"), 1.5, 4.38);
             p.text(QStringLiteral("and the third quarter grew the most of all of them."), 1.5, 4.56);
             p.text(QStringLiteral("Table 2 Test results of the four samples"), 2.2, 4.8);
             formalTable(p, 1.5, 4.9, 4);
         },
         2},
        {"a paragraph between rules", [](RuledPage& p) {
             p.across(1.0, 3.0, 6.0);
             p.text(QStringLiteral("Note"), 1.0, 3.17);
             p.text(QStringLiteral("Alternatively, you may add"), 1.0, 3.35);
             p.text(QStringLiteral("users to groups"), 4.6, 3.35);
             p.text(QStringLiteral("by adding the line"), 1.0, 3.53);
             p.text(QStringLiteral("to the file and setting"), 4.4, 3.53);
             p.text(QStringLiteral("the group file."), 1.0, 3.71);
             p.across(1.0, 3.8, 6.0);
         },
         0},
        {"body text between a running head's rule and a float's", [](RuledPage& p) {
             p.across(1.0, 1.0, 6.0);
             for (int r = 0; r < 6; ++r) {
                 p.text(QStringLiteral("Body text of the first column"), 1.0, 1.5 + 0.18 * r);
                 p.text(QStringLiteral("and of the second one"), 4.3, 1.5 + 0.18 * r);
             }
             p.across(1.0, 2.8, 6.0);
         },
         0},
        {"boxed links stacked", [](RuledPage& p) {
             // Boxes as long as their entries: the first and last in line.
             const double widths[] = {4.0, 3.6, 3.8, 4.0};
             for (int r = 0; r < 4; ++r) {
                 const double top = 2.0 + 0.2 * r;
                 p.across(1.0, top, widths[r]);
                 p.across(1.0, top + 0.18, widths[r]);
                 p.down(1.0, top, 0.19);
                 p.down(0.99 + widths[r], top, 0.19);
                 p.text(QStringLiteral("1.%1 Console Configuration").arg(r), 1.05, top + 0.14);
                 p.text(QString::number(3 + r), 0.6 + widths[r], top + 0.14);
             }
         },
         0},
    };
    findAtEveryResolution(cases, findRuledBands, [](const DrawnCase& c, const std::vector<Box>& bands, double dpi) {
        if (std::string(c.name) == "a formal table whose head row is drawn deep") {
            EXPECT_TRUE(near(bands[0], dpi, 1.5, 3.0, 4.0, 1.46));
        } else if (c.found >= 1) {
            EXPECT_TRUE(near(bands[0], dpi, 1.5, 3.0, 4.0, 1.2));
        }
        if (c.found == 2) {
            EXPECT_TRUE(near(bands[1], dpi, 1.5, 4.9, 4.0, 1.02));
        }
    });
}

LayoutRegion region(const char* type, double x, double y, double w, double h, int order, double dpi)
{
    LayoutRegion r;
    r.type = type;
    r.bbox = {x * dpi, y * dpi, w * dpi, h * dpi};
    r.readingOrder = order;
    r.confidence = 0.8;
    return r;
}

// The layout's regions take the page's grids in: a missed table comes in
// its place in reading order and the text read inside it goes; a table
// region short of a column is widened; a chart's grid stays the picture's,
// but a picture region that is the grid and little more (a photographed
// form's table, which the layout took for a picture) is the table.
TEST(RuledTablesTest, RegionsTakeTheGridsIn)
{
    const double dpi = 150.0;
    RuledPage drawn(dpi);
    drawn.table(1.0, 2.0, 5, {1.2, 0.9, 0.9, 1.5});
    const PageImage page = drawn.page();

    struct Case {
        const char* name;
        std::vector<LayoutRegion> regions;
        std::vector<std::string> types;
    };
    const std::vector<Case> cases = {
        {"missed",
         {region("paragraph_title", 1.0, 1.2, 3.0, 0.3, 0, dpi), region("text", 1.1, 2.3, 1.0, 0.2, 1, dpi),
          region("text", 1.0, 4.0, 5.0, 1.0, 2, dpi)},
         {"paragraph_title", "table", "text"}},
        {"short of a column",
         {region("table", 1.0, 2.0, 3.1, 1.5, 0, dpi), region("text", 4.6, 2.1, 0.8, 1.3, 1, dpi)}, {"table"}},
        {"in a picture", {region("image", 0.8, 1.8, 5.0, 2.0, 0, dpi)}, {"image"}},
        {"taken for a picture", {region("image", 0.97, 1.97, 4.56, 1.56, 0, dpi)}, {"table"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LayoutRegion> regions = c.regions;
        takeInRuledTables(page, regions);
        std::vector<std::string> types;
        for (std::size_t i = 0; i < regions.size(); ++i) {
            types.push_back(regions[i].type);
            EXPECT_EQ(regions[i].readingOrder, static_cast<int>(i));
            if (regions[i].type == "table") {
                EXPECT_TRUE(near(regions[i].bbox, dpi, 1.0, 2.0, 4.5, 1.5));
            }
        }
        EXPECT_EQ(types, c.types);
    }
}

// A small form of boxes a finger's width tall (rows 0.45 inch apart) drawn
// at 300 dpi, on an A4 sheet and on a slip of its own that the analysis
// makes out to be an A4 sheet: with the resolution the slip was made at its
// grid comes in as a table region as on the sheet; at the understated one
// (nearly three times less) its rows would stand over an inch apart, too
// far for a table's.
TEST(RuledTablesTest, ASlipsGridIsFoundAsOnAnA4Sheet)
{
    const double dpi = 300.0;
    std::vector<std::vector<LayoutRegion>> found;
    for (const auto& [width, height] : {std::pair{8.27, 11.69}, std::pair{3.15, 3.6}}) {
        RuledPage drawn(dpi, width, height);
        drawn.table(0.2, 1.0, 4, {1.6, 1.1}, true, 0.45);
        PageImage page = drawn.page();
        resolveA4Page(page);
        for (const double sourceDpi : {dpi, 0.0}) {
            std::vector<LayoutRegion> regions;
            takeInRuledTables(page, regions, sourceDpi);
            found.push_back(regions);
        }
    }
    ASSERT_EQ(found.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i == 0 ? "the sheet" : i == 1 ? "the sheet, its resolution unknown" : "the slip");
        ASSERT_EQ(found[i].size(), 1u);
        EXPECT_EQ(found[i][0].type, "table");
        EXPECT_TRUE(near(found[i][0].bbox, dpi, 0.2, 1.0, 2.7, 1.8));
    }
    EXPECT_TRUE(found[3].empty()) << "the slip, its resolution unknown";
}

// The invoice's hairlines turned with a scan past two degrees break into
// pieces where the page is looked at square, and what pieces stay make a
// box wider than the items and short of their turned corners. The items
// are the one grid, the box round their corners turned, and a table region
// comes in for them where the layout found none.
TEST(RuledTablesTest, InvoiceLineItemsOnATurnedScan)
{
    const double dpi = 300.0;
    for (const double degrees : {2.5, -2.5}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        const testing::DrawnInvoice invoice =
            testing::drawInvoice(dpi, testing::kInvoiceInks[1].colour, false, degrees);
        const PageImage& page = invoice.image;
        const double middleX = page.width / 2.0;
        const double middleY = page.height / 2.0;

        // The box round the table's corners as the turn left them.
        const double turn = degrees * M_PI / 180.0;
        double x0 = 1e9;
        double y0 = 1e9;
        double x1 = -1e9;
        double y1 = -1e9;
        for (int corner = 0; corner < 4; ++corner) {
            const double dx = invoice.tableX + (corner % 2) * invoice.tableWidth - middleX;
            const double dy = invoice.tableY + (corner / 2) * invoice.tableHeight - middleY;
            const double x = middleX + std::cos(turn) * dx - std::sin(turn) * dy;
            const double y = middleY + std::sin(turn) * dx + std::cos(turn) * dy;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
        const std::vector<Box> grids = findRuledGrids(page);
        ASSERT_EQ(grids.size(), 1u);
        EXPECT_TRUE(near(grids[0], dpi, x0 / dpi, y0 / dpi, (x1 - x0) / dpi, (y1 - y0) / dpi));

        std::vector<LayoutRegion> regions = {region("text", 0.3, 1.2, 8.4, 3.7, 0, dpi)};
        takeInRuledTables(page, regions);
        ASSERT_EQ(std::count_if(regions.begin(), regions.end(),
                                [](const LayoutRegion& r) { return r.type == "table"; }),
                  1);
    }
}

// A page photographed straight under a shadow whose long edge slants: the
// shadow is no ink, so its edge gives the page no turn, and the grid is the
// box of its own rules, not the box round it turned by the edge's slant.
TEST(RuledTablesTest, AGridUnderASlantedShadowIsItsOwnBox)
{
    const double dpi = 200.0;
    for (const double degrees : {25.0, -30.0}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        RuledPage p(dpi);
        for (int line = 0; line < 4; ++line) {
            p.text(QStringLiteral("Customer name and address, line %1").arg(line), 1.0, 1.0 + 0.25 * line);
        }
        p.table(1.0, 2.5, 6, {1.2, 0.9, 0.9, 1.5});
        p.shadeBand(degrees > 0 ? 0.5 : 6.5, degrees, 2.0, 0.5);
        const std::vector<Box> grids = findRuledGrids(p.page());
        ASSERT_EQ(grids.size(), 1u);
        EXPECT_TRUE(near(grids[0], dpi, 1.0, 2.5, 4.5, 1.8));
    }
}

// A payslip's pay and its deductions: two formal tables a gutter apart,
// their rules in line. A table region the layout drew over both is one
// table of both, straight or scanned turned (the rules beside then stand
// lower), though it stops short of the deductions' right end. One over the
// pay alone is its rules, and the deductions a table of their own; so are
// two tables side by side whose rules are not in line.
TEST(RuledTablesTest, ATableRegionOverTwoFormalTablesInLineIsBoth)
{
    const double dpi = 200.0;
    const auto payslip = [](RuledPage& p, double besideTop) {
        const auto table = [&](double x, double width, double top, const char* item, const char* sum) {
            p.across(x, top, width);
            p.text(QStringLiteral("Item"), x, top + 0.17);
            p.text(QStringLiteral("Amount"), x + width - 0.7, top + 0.17);
            p.across(x, top + 0.24, width);
            for (int r = 0; r < 5; ++r) {
                p.text(QString::fromLatin1(item) + QString::number(r + 1), x, top + 0.41 + 0.18 * r);
                p.text(QString::fromLatin1(sum), x + width - 0.7, top + 0.41 + 0.18 * r);
            }
            p.across(x, top + 1.2, width);
        };
        table(0.5, 3.6, 3.0, "Basic pay ", "2,460.00");
        table(4.4, 3.3, besideTop, "Income tax ", "318.60");
    };
    struct Case {
        const char* name;
        double besideTop;
        double degrees;
        double regionWidth;
        long tables;
        double right; // where the first table region ends, inches
    };
    const Case cases[] = {
        {"a region over both", 3.0, 0.0, 7.0, 1, 7.7},
        {"a region over both on a turned scan", 3.0, 0.6, 7.0, 1, 7.7},
        {"a region over the pay alone", 3.0, 0.0, 3.7, 2, 4.1},
        {"a table beside, not in line", 3.4, 0.0, 7.0, 2, 4.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuledPage drawn(dpi);
        payslip(drawn, c.besideTop);
        std::vector<LayoutRegion> regions = {region("table", 0.45, 2.9, c.regionWidth, 1.9, 0, dpi)};
        takeInRuledTables(drawn.page(c.degrees), regions);
        ASSERT_EQ(std::count_if(regions.begin(), regions.end(), [](const LayoutRegion& r) { return r.type == "table"; }),
                  c.tables);
        const Box& box = regions[0].bbox;
        EXPECT_NEAR(box.x / dpi, 0.5, 0.1);
        EXPECT_NEAR((box.x + box.width) / dpi, c.right, 0.1);
    }
}

// A statement's entries between a rule under their head and one under the
// last, no rule over the head: the head right over the first rule is the
// table's, and the region the layout drew over it keeps it. A caption set
// there, its words a space apart, is the page's text.
TEST(RuledTablesTest, AFormalTablesHeadOverItsFirstRuleIsItsOwn)
{
    const double dpi = 200.0;
    for (const bool caption : {false, true}) {
        SCOPED_TRACE(caption ? "a caption over the rule" : "a head over the rule");
        RuledPage drawn(dpi);
        if (caption) {
            drawn.text(QStringLiteral("Statement of the account for November"), 1.0, 2.95);
        } else {
            drawn.text(QStringLiteral("Date"), 1.0, 2.95);
            drawn.text(QStringLiteral("Transaction"), 2.0, 2.95);
            drawn.text(QStringLiteral("Debit"), 4.3, 2.95);
            drawn.text(QStringLiteral("Credit"), 5.3, 2.95);
        }
        drawn.across(1.0, 3.0, 5.0);
        for (int r = 0; r < 5; ++r) {
            const double baseline = 3.17 + 0.18 * r;
            drawn.text(QStringLiteral("1%1/11/2026").arg(r), 1.0, baseline);
            drawn.text(QStringLiteral("Card purchase %1").arg(r + 1), 2.0, baseline);
            drawn.text(QString::number(12.5 + 7.25 * r, 'f', 2), 4.3 + (r % 2), baseline);
        }
        drawn.across(1.0, 3.96, 5.0);
        std::vector<LayoutRegion> regions = {region("table", 0.9, 2.7, 5.2, 1.4, 0, dpi)};
        takeInRuledTables(drawn.page(), regions);
        ASSERT_EQ(regions.size(), 1u);
        const Box& box = regions[0].bbox;
        EXPECT_NEAR(box.y / dpi, caption ? 3.0 : 2.83, 0.03);
        EXPECT_NEAR((box.y + box.height) / dpi, 3.97, 0.03);
    }
}

// A table region the layout drew on past a grid's frame ends at the frame
// where a line is set apart beyond it (a title over a payroll, the signers
// under it), and keeps what lies right against the frame (a filled band).
TEST(RuledTablesTest, TableRegionsEndAtTheirGridsFrame)
{
    const double dpi = 150.0;
    for (const bool band : {false, true}) {
        SCOPED_TRACE(band ? "a filled band over the frame" : "a title over the frame");
        RuledPage drawn(dpi);
        drawn.table(1.0, 2.0, 5, {1.2, 0.9, 0.9, 1.5});
        drawn.text(QStringLiteral("Prepared by: J. Okafor    Checked by:"), 1.1, 3.75);
        if (band) {
            for (int k = 0; k < 10; ++k) {
                drawn.across(1.0, 1.9 + 0.01 * k, 4.5);
            }
        } else {
            drawn.text(QStringLiteral("Payroll for May"), 1.1, 1.85);
        }
        std::vector<LayoutRegion> regions = {region("table", 1.0, 1.6, 4.5, 2.2, 0, dpi)};
        takeInRuledTables(drawn.page(), regions);
        ASSERT_EQ(regions.size(), 1u);
        const double top = band ? 1.6 : 2.0;
        EXPECT_TRUE(near(regions[0].bbox, dpi, 1.0, top, 4.5, 3.5 - top))
            << regions[0].bbox.y / dpi << " " << (regions[0].bbox.y + regions[0].bbox.height) / dpi;
    }
}

// A report's fields boxed over its results, the two grids a blank line
// apart, the layout's one region over both: each grid is a table of its
// own, in reading order. Boxes of one form's frame stay one region.
TEST(RuledTablesTest, ATableRegionOverTwoStackedGridsIsEach)
{
    const double dpi = 150.0;
    for (const bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "boxes of one frame" : "two grids");
        RuledPage drawn(dpi);
        drawn.table(1.0, 2.0, 4, {1.0, 1.6, 1.0, 1.6});
        drawn.table(1.0, 3.45, 5, {0.6, 1.4, 1.2, 1.2, 0.8});
        if (joined) {
            drawn.down(1.0, 3.2, 0.25);
            drawn.down(6.19, 3.2, 0.25);
        }
        std::vector<LayoutRegion> regions = {region("text", 1.0, 1.5, 3.0, 0.3, 0, dpi),
                                             region("table", 0.95, 1.95, 5.3, 3.05, 1, dpi),
                                             region("text", 1.0, 5.3, 3.0, 0.3, 2, dpi)};
        takeInRuledTables(drawn.page(), regions);
        std::vector<std::string> types;
        for (std::size_t i = 0; i < regions.size(); ++i) {
            types.push_back(regions[i].type);
            EXPECT_EQ(regions[i].readingOrder, static_cast<int>(i));
        }
        if (joined) {
            EXPECT_EQ(types, (std::vector<std::string>{"text", "table", "text"}));
            continue;
        }
        ASSERT_EQ(types, (std::vector<std::string>{"text", "table", "table", "text"}));
        // Cut in the paper between the grids, each holding its own whole.
        const Box& upper = regions[1].bbox;
        const Box& lower = regions[2].bbox;
        EXPECT_LE(upper.y, 2.0 * dpi);
        EXPECT_GT(upper.y + upper.height, 3.2 * dpi);
        EXPECT_LT(upper.y + upper.height, 3.45 * dpi);
        EXPECT_GT(lower.y, 3.2 * dpi);
        EXPECT_LT(lower.y, 3.45 * dpi);
        EXPECT_GE(lower.y + lower.height, 4.95 * dpi);
    }
}

// So does one over a frame turned a third of a degree with a note set close
// under it, as a bank slip's scan has: the frame's foot drops across the
// page by more than the paper between it and the note, whose left end then
// stands higher than the rule's right.
TEST(RuledTablesTest, TableRegionsEndAtATurnedFrameOverANoteCloseUnderIt)
{
    const double dpi = 200.0;
    RuledPage drawn(dpi);
    drawn.table(1.0, 2.0, 5, {1.2, 0.9, 0.9, 1.5});
    drawn.text(QStringLiteral("Note: valid without a signature when verified online."), 1.1, 3.645);
    const PageImage page = drawn.page(0.35);
    const std::vector<Box> grids = findRuledGrids(page);
    ASSERT_EQ(grids.size(), 1u);
    std::vector<LayoutRegion> regions = {region("table", 0.95, 1.95, 4.6, 1.95, 0, dpi)};
    takeInRuledTables(page, regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_NEAR(regions[0].bbox.y + regions[0].bbox.height, grids[0].y + grids[0].height, 2.0);
}

// A table region the layout drew over a form's frame down through the total
// in words and the seller's box ends at the items' box, the frame's grid:
// the boxes under it hold fields, not rows. So does one drawn from the
// totals row alone, over little of the grid and past the frame's side,
// which read as a second table ran the seller's labels into their values.
// A seal set over the frame's rules leaves no paper under the items to tell
// it by.
TEST(RuledTablesTest, TableRegionsEndAtTheBoxOfTheFormThatIsTheirGrid)
{
    const double dpi = 150.0;
    RuledPage drawn(dpi);
    columnRuledItems(drawn);
    std::vector<QPointF> seal;
    for (int k = 0; k <= 48; ++k) {
        const double a = 2.0 * M_PI * k / 48.0;
        seal.emplace_back(1.6 + 0.45 * std::cos(a), 4.4 + 0.35 * std::sin(a));
    }
    drawn.curve(seal);
    const PageImage page = drawn.page();
    struct Case {
        const char* name;
        double x, y, w, h;
    };
    const Case cases[] = {
        {"from the items down", 0.5, 2.0, 7.0, 3.4},
        {"from the totals row down, past the frame's side", 0.3, 3.9, 7.1, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LayoutRegion> regions = {region("table", c.x, c.y, c.w, c.h, 0, dpi)};
        takeInRuledTables(page, regions);
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_TRUE(near(regions[0].bbox, dpi, 0.5, 2.0, 7.0, 2.1))
            << regions[0].bbox.x / dpi << " " << regions[0].bbox.y / dpi << " "
            << (regions[0].bbox.y + regions[0].bbox.height) / dpi;
    }
}

// A table region the layout drew a hair past a form's grid at its sides is
// the grid, to the pixel: the cells are read from the crop of the region,
// and a few pixels of margin more read the unruled line items as one row.
// One drawn well past a side is left as drawn.
TEST(RuledTablesTest, TableRegionsAHairPastTheirGridAreTheGrid)
{
    const double dpi = 150.0;
    RuledPage drawn(dpi);
    columnRuledItems(drawn);
    const PageImage page = drawn.page();
    const std::vector<Box> grids = findRuledGrids(page);
    const auto items =
        std::find_if(grids.begin(), grids.end(), [&](const Box& g) { return near(g, dpi, 0.5, 2.0, 7.0, 2.1); });
    ASSERT_NE(items, grids.end());
    struct Case {
        const char* name;
        double left;
        double right;
        double expectedLeft;
        double expectedRight;
    };
    const double gridLeft = items->x;
    const double gridRight = items->x + items->width;
    const std::vector<Case> cases = {
        {"a hair past both sides", 0.47, 7.55, gridLeft, gridRight},
        {"a hair past one side", 0.5, 7.54, gridLeft, gridRight},
        {"well past one side", 0.3, 7.5, 0.3 * dpi, gridRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LayoutRegion> regions = {region("table", c.left, 2.0, c.right - c.left, 2.1, 0, dpi)};
        takeInRuledTables(page, regions);
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_NEAR(regions[0].bbox.x, c.expectedLeft, 1.0);
        EXPECT_NEAR(regions[0].bbox.x + regions[0].bbox.width, c.expectedRight, 1.0);
        EXPECT_NEAR(regions[0].bbox.y, items->y, 1.0);
    }
}

// A table region over a formal table is the table's rules, to the pixel,
// however far past them the layout drew it: over its caption, under its
// note, or over blank paper at its sides. The cells are read from the
// region's crop, and a few pixels of paper more split a row's words into
// two columns.
TEST(RuledTablesTest, TableRegionsOverAFormalTableAreItsRules)
{
    const double dpi = 200.0;
    RuledPage drawn(dpi);
    drawn.text(QStringLiteral("Table 2: Prices of the stuffed animals"), 2.2, 2.82);
    formalTable(drawn, 1.5, 3.0, 5);
    drawn.text(QStringLiteral("Prices without tax."), 1.5, 4.36, 8.0);
    const PageImage page = drawn.page();
    const std::vector<Box> bands = findRuledBands(page);
    ASSERT_EQ(bands.size(), 1u);
    const Box& rules = bands[0];
    struct Case {
        const char* name;
        double left;
        double top;
        double right;
        double bottom;
    };
    const std::vector<Case> cases = {
        {"on the rules", 1.5, 3.0, 5.5, 4.2},
        {"over blank paper at the sides", 1.35, 3.0, 5.65, 4.2},
        {"over the caption and the note", 1.5, 2.7, 5.5, 4.4},
        {"past every side", 1.3, 2.65, 5.7, 4.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LayoutRegion> regions = {
            region("table", c.left, c.top, c.right - c.left, c.bottom - c.top, 0, dpi)};
        takeInRuledTables(page, regions);
        ASSERT_EQ(regions.size(), 1u);
        const Box& table = regions[0].bbox;
        EXPECT_NEAR(table.x, rules.x, 1.0);
        EXPECT_NEAR(table.y, rules.y, 1.0);
        EXPECT_NEAR(table.x + table.width, rules.x + rules.width, 1.0);
        EXPECT_NEAR(table.y + table.height, rules.y + rules.height, 1.0);
    }
}

// A table ruled across every row, as a bank's statement sets it, from
// x 1.5 to 5.5 inches, its top rule at y 3.0 and its bottom rule at 4.8.
void statement(RuledPage& p)
{
    const char* head[] = {"Date", "Details", "Amount", "Balance"};
    for (int r = 0; r <= 6; ++r) {
        p.across(1.5, 3.0 + 0.3 * r, 4.0);
        for (int c = 0; c < 4; ++c) {
            p.text(r == 0 ? QString::fromLatin1(head[c]) : QString::number(120.25 * (r + c), 'f', 2), 1.6 + c,
                   3.2 + 0.3 * r);
        }
    }
}

// A table region the layout drew over the lines next to the table ends at
// the table's outer rules where those lines run on past the rules' ends;
// a head set over the table's first rule, within its ends, stays the
// table's. On straight and turned scans.
TEST(RuledTablesTest, TableRegionsEndAtTheirOuterRules)
{
    struct Case {
        const char* name;
        std::function<void(RuledPage&)> draw;
        double top;
        double bottom;
    };
    const std::vector<Case> cases = {
        {"lines over and under running past the rules",
         [](RuledPage& p) {
             statement(p);
             p.text(QStringLiteral("Account name: Zhang San    Account: 6222 0212 3456    Currency: CNY"), 1.1, 2.95);
             p.text(QStringLiteral("This statement is for reference only; call us with any question."), 1.1, 5.0);
         },
         3.0, 4.8},
        {"a head over the first rule",
         [](RuledPage& p) {
             statement(p);
             p.text(QStringLiteral("Opening"), 1.6, 2.93);
             p.text(QStringLiteral("Closing"), 4.6, 2.93);
         },
         2.75, 5.1},
    };
    for (const double dpi : {150.0, 300.0}) {
        for (const double degrees : {0.0, 0.8, -0.8}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(dpi)) + " dpi, " +
                             std::to_string(degrees) + " degrees");
                RuledPage drawn(dpi);
                c.draw(drawn);
                std::vector<LayoutRegion> regions = {region("table", 1.0, 2.75, 4.6, 2.35, 0, dpi)};
                takeInRuledTables(drawn.page(degrees), regions);
                ASSERT_EQ(regions.size(), 1u);
                const Box& table = regions[0].bbox;
                EXPECT_NEAR(table.y / dpi, c.top, 0.06);
                EXPECT_NEAR((table.y + table.height) / dpi, c.bottom, 0.12);
            }
        }
    }
}

} // namespace
} // namespace doc::convert
