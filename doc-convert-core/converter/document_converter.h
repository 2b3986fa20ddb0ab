#pragma once

#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/core/document_analysis.h"
#include "doc-convert-core/core/positioned_text.h"
#include "doc-convert-core/core/status.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace doc::convert {

class IOcrEngine;
class ILayoutDetector;
class ITableRecognizer;

// Fills page i (0-based) of a document on demand.
using PageProvider = std::function<Status(std::size_t, PageImage*)>;

struct AnalyzeResult {
    Status status;
    // Empty unless the status is success: a failed run keeps no partial pages.
    DocumentAnalysis analysis;
};

struct StructuredAnalysisResult {
    Status status;
    DocumentAnalysis analysis;
    std::vector<std::filesystem::path> reportFiles;
};

struct OfficeConversionResult {
    Status status;
    // Also on failure, so the caller can show what was recognised.
    DocumentAnalysis analysis;
    std::filesystem::path outputPath;
    std::vector<std::filesystem::path> reportFiles;
};

struct TextConversionResult {
    Status status;
    DocumentAnalysis analysis;
    std::string text;
};

struct PositionedTextLayerResult {
    Status status;
    PositionedTextDocument document;
};

// Turns page images into analysed documents, Word, Excel and text files and
// the positioned text layer of dual-layer documents. Engines not injected
// are loaded from the options' models root once per runtime key (models
// root, OCR model size, thread count, the two memory switches) and reused by
// later runs; the table models load only when a page first reaches tables.
// Runs that use the converter's own engines follow one another.
class DocumentConverter {
public:
    DocumentConverter(IOcrEngine* ocr = nullptr, ILayoutDetector* layout = nullptr, ITableRecognizer* table = nullptr);
    ~DocumentConverter();
    DocumentConverter(const DocumentConverter&) = delete;
    DocumentConverter& operator=(const DocumentConverter&) = delete;

    AnalyzeResult analyze(const std::vector<PageImage>& pages, const AnalyzeOptions& options) const;
    AnalyzeResult analyzeStreaming(std::size_t pageCount, const PageProvider& provider,
                                   const AnalyzeOptions& options) const;

    StructuredAnalysisResult analyzeStructured(const std::vector<PageImage>& pages, const ConversionOptions& options,
                                               const std::filesystem::path& outputPath, bool wordPlanning) const;
    StructuredAnalysisResult analyzeStructuredStreaming(std::size_t pageCount, const PageProvider& provider,
                                                        const ConversionOptions& options,
                                                        const std::filesystem::path& outputPath,
                                                        bool wordPlanning) const;

    OfficeConversionResult convertDocx(const std::vector<PageImage>& pages, const std::filesystem::path& outputPath,
                                       const ConversionOptions& options) const;
    OfficeConversionResult convertDocxStreaming(std::size_t pageCount, const PageProvider& provider,
                                                const std::filesystem::path& outputPath,
                                                const ConversionOptions& options) const;
    OfficeConversionResult convertXlsx(const std::vector<PageImage>& pages, const std::filesystem::path& outputPath,
                                       const ConversionOptions& options) const;
    OfficeConversionResult convertXlsxStreaming(std::size_t pageCount, const PageProvider& provider,
                                                const std::filesystem::path& outputPath,
                                                const ConversionOptions& options) const;
    TextConversionResult convertText(const std::vector<PageImage>& pages, const ConversionOptions& options) const;
    TextConversionResult convertTextStreaming(std::size_t pageCount, const PageProvider& provider,
                                              const ConversionOptions& options) const;

    PositionedTextLayerResult positionedTextLayer(const std::vector<PageImage>& pages,
                                                  const ConversionOptions& options) const;
    PositionedTextLayerResult positionedTextLayerStreaming(std::size_t pageCount, const PageProvider& provider,
                                                           const ConversionOptions& options) const;

private:
    struct Runtime;
    AnalyzeResult runAnalysis(std::size_t pageCount, const PageProvider& provider, const AnalyzeOptions& options) const;
    StructuredAnalysisResult planLayoutAndReport(AnalyzeResult analyzed, const ConversionOptions& options,
                                                 const std::filesystem::path& outputPath, bool wordPlanning) const;

    IOcrEngine* m_ocr = nullptr;
    ILayoutDetector* m_layout = nullptr;
    ITableRecognizer* m_table = nullptr;
    mutable std::mutex m_runtimeMutex;
    mutable std::unique_ptr<Runtime> m_runtime;
};

// Posts one progress update when the options have a callback; a total below
// 1 makes it indeterminate.
void reportProgress(const AnalyzeOptions& options, const std::string& message, const std::string& detail, int current,
                    int total, bool indeterminate = false);

// The positioned lines of every analysed page: paragraph lines first, then
// table cell lines (or the cell's own text when it has no lines); lines with
// no text or no area are left out.
PositionedTextDocument buildPositionedTextDocument(const DocumentAnalysis& analysis);

// Where report files of an output go: the diagnostics folder when given,
// else the output's folder, else the working folder.
std::filesystem::path reportDirectory(const AnalyzeOptions& options, const std::filesystem::path& outputPath);
// The output's file name without its last extension; "document" without one.
std::string outputStem(const std::filesystem::path& outputPath);

} // namespace doc::convert
