#pragma once

#include "doc-convert-core/core/document_analysis.h"

namespace doc::convert {

// A form (an invoice, an application) sets its fields side by side around
// its tables; flowed one under another they run over the page and out of
// their order. On a page with a table and at least two rows of text set
// side by side, every body line becomes an item of the row it stands on (a
// label printed a character a line stands where its first character is):
// each row one paragraph, its items left to right at tab stops where they
// stand, each set no wider than the room before the next, rows and tables
// top to bottom with the source's gaps. Footers keep their rows. Returns
// false, leaving the page as it was, for any other page, and for one whose
// lines mostly run on in paragraphs of three and more (an article's columns).
bool planFormRows(PageAnalysis& page);

} // namespace doc::convert
