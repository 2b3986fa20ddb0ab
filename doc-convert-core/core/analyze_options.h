#pragma once

#include "doc-convert-core/core/status.h"

#include <filesystem>
#include <functional>
#include <string>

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

// One progress report to the caller of an analysis or conversion.
struct ProgressUpdate {
    std::string message;
    std::string detail;
    int current = 0;
    // Below 1: the total is not given.
    int total = 0;
    bool indeterminate = false;
};

// An optional model that could not be loaded, so its stage was left out.
struct SkippedModel {
    // The model kind's stage name ("layout_detection", "table_structure"...).
    std::string stage;
    // The file looked for (the first one missing when there are several).
    std::filesystem::path path;
    Status status;
};

// The options of one analysis run, and what the office writers and reports
// read of a conversion.
struct AnalyzeOptions {
    std::filesystem::path modelsRoot;
    // 0 the tiny OCR models, any other value the small ones.
    int ocrModelSize = 1;
    // 0 keeps the inference runtime's default.
    int inferenceThreads = 0;
    bool enableCpuArena = true;
    bool enableMemoryPattern = true;
    // Off, an engine that fails to load or a failed preprocessing skips its
    // stage instead of ending the run.
    bool failOnEngineError = true;
    bool enablePreprocess = true;
    bool enableLayout = true;
    bool enableOcr = true;
    bool enableTables = true;
    bool extractSeals = true;
    bool extractVisuals = true;
    bool keepPageImage = true;
    // Pixels each side (left, top, right, bottom) of every table box the
    // layout finds is moved out by before its table is read: a measuring
    // aid, to see whether a table reads the same from a box a little off.
    struct BoxMargins {
        double left = 0.0;
        double top = 0.0;
        double right = 0.0;
        double bottom = 0.0;
    } tableBoxMargins;
    // Off, paragraph text keeps the default colour instead of its measured
    // ink: for outputs that never show it (a text layer under the scan).
    bool measureInkColors = true;
    bool writeDiagnostics = false;
    bool forcePerfLog = false;
    // 0 or less keeps the process setting.
    double perfLogMinMs = 0.0;
    std::filesystem::path diagnosticsDirectory;
    std::function<void(const ProgressUpdate&)> progress;
    std::function<bool()> isCancelled;

    bool cancelled() const { return isCancelled && isCancelled(); }
    // With failOnEngineError off: told on every run that leaves a stage out
    // because its model could not be loaded, so the caller can say so.
    std::function<void(const SkippedModel&)> modelSkipped;

    DocxWriteOptions docx;
    // A DOCX quality report fails its structure gate without an editable
    // text or table object.
    bool requireEditableDocxContent = false;
};

// The options of a conversion entry point: the analysis options followed by
// the output settings (the Word ones are `docx` above).
struct ConversionOptions : AnalyzeOptions {
    bool xlsxOutput = true;
    // The plain text writes its page separator lines only when set.
    bool textPageSeparators = true;
};

} // namespace doc::convert
