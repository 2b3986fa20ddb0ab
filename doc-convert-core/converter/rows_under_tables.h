#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/table/recognized_table.h"

#include <vector>

namespace doc::convert {

// The row a table's region stopped short of, read among the page's lines
// under it, taken into the table: the words of one printed row just under
// the table's last row (within one and a half of its rows' pitch; a turned
// table's rows and the lines measured with the table straightened),
// each standing within one of its columns, filling at least three columns
// and at least one fewer than its rows commonly fill. So a statement's
// last entry is a row of its table and not a line of text under it; a
// total under the items (a label and its figure), the signers' labels
// ("制表：… 审核： 出纳："; two words ending in a colon or more) or a note
// across the columns stays the page's text, and so do lines another table holds
// (the items under a slip's head read as a table of their own). Under a
// table whose last row is a total (a label and a figure alone), the totals
// that follow in the same columns are its rows too ("VAT 20%" and "Total"
// under the subtotal the region took in). Under any table, so is a label
// with the sums of two of its columns of figures or more, each in its
// column ("本期合计" under the dates, then the debits' and the credits' sums,
// read as one line). Rows are taken one under the other, four at most. The
// lines taken leave `lines`.
void takeInRowsUnderTables(std::vector<RecognizedTable>& tables, std::vector<OcrLine>& lines);

} // namespace doc::convert
