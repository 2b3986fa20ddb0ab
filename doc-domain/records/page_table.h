/*
 * Holds a recognised table both as HTML and as a list of cells.
 */
#pragma once

#include <QList>
#include <QString>

namespace doc::domain {

struct PageTableCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QString text;

    friend bool operator==(const PageTableCell&, const PageTableCell&) = default;
};

// A recognised table of a page.
struct PageTable {
    int rows = 0;
    int columns = 0;
    QString html;
    QList<PageTableCell> cells;

    // Compares the HTML too, so equal cells with different markup are unequal.
    friend bool operator==(const PageTable&, const PageTable&) = default;
};

} // namespace doc::domain
