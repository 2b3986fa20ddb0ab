#pragma once

#include "doc-convert-core/core/document_analysis.h"

#include <string>
#include <string_view>

namespace doc::convert {

// WordprocessingML fragments of one planned element each, with direct
// formatting only. Horizontal lengths are converted with dpiX, vertical ones
// with dpiY; only run text and font names are escaped.

// A run; empty for an empty text. The style is a word's or a paragraph's.
std::string buildDocxRunXml(std::string_view text, const TextStyle& font);

// The paragraph with its properties and the runs (words) of its lines.
std::string buildDocxParagraphXml(const Paragraph& paragraph, double dpiX, double dpiY);

// An empty paragraph of exactly the given height; nothing below one twip.
std::string buildDocxSpacerParagraphXml(double heightPx, double dpiY);

// The spacer for the space before, the table, the spacer for the space after.
std::string buildDocxTableBlockXml(const RecognizedTable& table, double dpiX, double dpiY);

// The table alone; empty for a table without rows or columns.
std::string buildDocxTableXml(const RecognizedTable& table, double dpiX, double dpiY);

// The cell properties; a null cell is a filler cell.
std::string buildDocxCellPropertiesXml(const RecognizedTable& table, const TableCell* cell, bool continuation,
                                       double dpiX, double dpiY);

// The cell's paragraphs; a null cell gives one empty left-aligned paragraph.
std::string buildDocxCellContentXml(const TableCell* cell, double dpiY);

std::string buildDocxBorderXml(std::string_view side, const CellBorder& border);

std::string buildDocxCellMarginsXml(const MarginsPx& margins, double dpiX, double dpiY);

// The section properties closing a page. With zeroMargins the page image
// behind the text covers the whole page.
std::string buildDocxSectionPropertiesXml(const PageAnalysis& page, bool zeroMargins,
                                          std::string_view footerRelationshipId, bool nextPage);

// The section properties of one column section; without a section, or with
// one column, a single column.
std::string buildDocxColumnSectionXml(const PageAnalysis& page, std::string_view footerRelationshipId,
                                      const WordSection* section, bool continuous);

} // namespace doc::convert
