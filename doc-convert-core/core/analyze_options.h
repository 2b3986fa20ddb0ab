#pragma once

namespace doc::convert {

// What a DOCX holds; the Word layout planning checks its candidates with the
// defaults.
struct DocxWriteOptions {
    // Each page's kept image as a locked full-page picture behind the text.
    bool visualReferenceLayer = false;
    // Footers, visual object pictures, the body flow and column sections.
    bool editableLayer = true;
    // Word layout planning tries two-column and positioned pages as Word
    // candidates; off, every page keeps the general flowing plan.
    bool planWordCandidates = true;
};

// The options of one conversion that the office writers and reports read.
struct AnalyzeOptions {
    DocxWriteOptions docx;
    // A DOCX quality report fails its structure gate without an editable
    // text or table object.
    bool requireEditableDocxContent = false;
};

} // namespace doc::convert
