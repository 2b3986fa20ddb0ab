#pragma once

#include "doc-convert-core/table/recognized_table.h"

#include <vector>

// Mends of a table's cells read, by what the cells round them hold.
namespace doc::convert {

// Tax rates whose "%" the recogniser read as figures or a slash down a
// column of rates ("13%" read "1396", "6%" "69" or "606", "9%" "90/n" or
// "90%"): where two cells of a column or more read as rates, or its head is
// "税率", a cell that reads as a rate an invoice prints followed by one of
// those misreadings is that rate. Its line is mended with it.
void mendRatesDownTheirColumns(std::vector<TableCell>& cells);

// A row's number the recogniser read as letters in a column of row numbers
// ("A" for "4" between "3" and "5"): a cell whose row lies between rows
// numbered one less and one more, its text as long as the number it stands
// for and each of its characters that figure or a letter read for it ("A"
// for 4, "l" or "I" for 1, "O" for 0, "S" for 5, "B" for 8, "Z" for 2), is
// that number. Its line is mended with it.
void mendRowNumbersDownTheirColumns(std::vector<TableCell>& cells);

// A mark of a checklist or an attendance sheet drawn as a ring ("○", a
// rest day beside the ticks of days worked) the recogniser reads as the
// letter "o" or "O": a cell reading that alone, in a row where two other
// cells or more hold a tick or a cross ("√", "×"), is the ring. A count's
// "0" stands, and so does a letter in a row without such marks (a blood
// type "O" beside its label). Its line is mended with it.
void mendRingsAmongMarks(std::vector<TableCell>& cells);

} // namespace doc::convert
