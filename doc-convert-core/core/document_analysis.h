#pragma once

#include "doc-convert-core/core/ocr_types.h"
#include "doc-convert-core/core/page_image.h"
#include "doc-convert-core/layout/box.h"
#include "doc-convert-core/planning/layout_plan.h"
#include "doc-convert-core/table/recognized_table.h"
#include "doc-convert-core/typography/text_style.h"

#include <string>
#include <vector>

namespace doc::convert {

enum VisualObjectKind : int {
    VisualFigure = 0,
    VisualSeal = 1,
    VisualSignature = 2,
    VisualFormulaImage = 3,
};

// A picture cut out of a page: a figure, seal, signature or formula.
struct VisualObject {
    int kind = VisualFigure;
    Box bbox;
    // The crop; for a seal, the stamp ink on a transparent background.
    PageImage image;
    int zOrder = 0;
    double confidence = 0.0;
};

// One reconstructed paragraph with its plan. The words of its lines are the
// text runs the office writers emit.
struct Paragraph : ParagraphLayoutPlan {
    // A TextRole value: 6 footer and 7 page number are footer content.
    int role = 0;
    double roleConfidence = 0.0;
    std::string roleEvidence;
    Box bbox;
    std::vector<OcrLine> lines;
    // The paragraph's own run style, used for lines without words.
    TextStyle style;
    // The source line breaks stay line breaks in the output.
    bool preserveLineBreaks = false;
    double confidence = 0.0;
};

// One analysed page with its plan (lengths in pixels of its raster).
struct PageAnalysis : PageLayoutPlan {
    int pageIndex = 0;
    int width = 0;
    int height = 0;
    double widthPt = 0.0;
    double heightPt = 0.0;
    double dpiX = 0.0;
    double dpiY = 0.0;
    bool hasFullPageReferenceImage = false;
    PageImage fullPageReferenceImage;
    std::vector<Paragraph> paragraphs;
    std::vector<RecognizedTable> tables;
    std::vector<VisualObject> visualObjects;
};

struct DocumentAnalysis {
    std::string id;
    std::vector<PageAnalysis> pages;
};

} // namespace doc::convert
