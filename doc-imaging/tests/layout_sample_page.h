/*
 * Draws the page with QPainter and returns it together with the rectangles its blocks occupy, for
 * comparison with a detected layout. Text rectangles are measured with the font in use, so they
 * follow its metrics, while the table has a fixed place. Each paragraph starts where the one above
 * it really ended.
 */
#pragma once

#include "doc-recognition/tests/ocr_sample_pages.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <vector>

namespace quillo::testing {

// A two-column page at 150 dpi in the test font (a typeface the training
// never drew): a title, three paragraphs a column and a ruled table of four
// rows and three columns across the foot. Remembers where each block went.
struct DrawnLayoutPage {
    QImage image;
    QRectF title;
    // Left column from top to bottom, then the right column.
    std::vector<QRectF> paragraphs;
    QRectF table;
    // The drawing loops use 4 and 3 as literals, so a change to the cells array has to be made
    // here and in the loops too.
    int tableRows = 4;
    int tableColumns = 3;
};

inline DrawnLayoutPage drawnLayoutPage()
{
    // Stored column by column: column * 3 + k picks entries 0 to 2 for the left column and 3 to 5
    // for the right.
    static const char* const paragraphs[] = {
        "The regional archive received 18,400 boxes of records this year. Most came from the district courts and "
        "the land registry, and nearly a third were scanned on arrival.",
        "区档案馆今年共接收档案一万八千四百盒，大部分来自区法院和土地登记处，其中近三分之一在入库时完成扫描。",
        "Scanning moved to two shifts in May. Pages that the reader could not straighten were sent back to the "
        "operators with a note, and the share of rescans fell below two percent.",
        "Reading rooms opened on Saturdays from March. Visitors asked most often for maps, parish books and the "
        "photographs of the harbour before the war.",
        "阅览室自三月起周六开放。读者最常查阅的是地图、教区簿册以及战前港口的照片，预约量比去年增加了四成。",
        "The budget for next year keeps the staff as it is and adds a second book scanner for bound volumes.",
    };
    static const char* const cells[4][3] = {
        {"Collection", "Boxes", "Scanned"},
        {"District courts", "9,120", "3,400"},
        {"Land registry", "6,050", "1,980"},
        {"Private donations", "3,230", "760"},
    };
    DrawnLayoutPage drawn;
    drawn.image = QImage(1240, 1754, QImage::Format_RGB888);
    drawn.image.fill(Qt::white);
    QPainter painter(&drawn.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    QFont title(sampleFontFamily());
    title.setPixelSize(44);
    title.setBold(true);
    painter.setFont(title);
    // Measured after the font is set and then drawn into the measured rectangle with the same
    // flags, so the recorded box is where the title lands.
    drawn.title = painter.boundingRect(QRectF(110, 100, 1020, 80), Qt::AlignHCenter | Qt::AlignTop,
                                       QStringLiteral("Annual Review of the Regional Archive"));
    painter.drawText(drawn.title, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Annual Review of the Regional Archive"));
    QFont body(sampleFontFamily());
    body.setPixelSize(24);
    painter.setFont(body);
    for (int column = 0; column < 2; ++column) {
        double y = 230;
        for (int k = 0; k < 3; ++k) {
            const QString text = QString::fromUtf8(paragraphs[column * 3 + k]);
            // The columns cover x = 110 to 600 and 640 to 1130, leaving a gutter of 40. The height
            // of 400 is only room to wrap in; the height really taken comes back in used.
            const QRectF area(110 + column * 530, y, 490, 400);
            QRectF used;
            painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text, &used);
            drawn.paragraphs.push_back(used);
            y = used.bottom() + 40;
        }
    }
    const double left = 110;
    // Fixed, unlike the paragraphs: longer texts or a larger body font must still end above this
    // line, or they run into the table.
    const double top = 1100;
    const double rowHeight = 64;
    const double widths[3] = {460, 280, 280};
    painter.setPen(QPen(Qt::black, 2));
    double x = left;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 4; ++r) {
            const QRectF cell(x, top + r * rowHeight, widths[c], rowHeight);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             QString::fromUtf8(cells[r][c]));
        }
        x += widths[c];
    }
    // The pen is 2 wide and centred on the cell edges, so the ruling reaches 1 pixel beyond them
    // on each side. After the loop x is the right edge, 110 + 1020 = 1130, which gives a box of
    // 1022 by 258 at (109, 1099).
    drawn.table = QRectF(left - 1, top - 1, x - left + 2, 4 * rowHeight + 2);
    return drawn;
}

} // namespace quillo::testing
