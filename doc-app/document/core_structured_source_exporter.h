#pragma once

#include "doc-convert-core/core/analyze_options.h"
#include "doc-convert-core/core/positioned_text.h"
#include "doc-structure/export/registry/export_format_registry.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class PdfiumWrapper;

namespace doc::convert {
class DocumentConverter;
}

namespace doc::app {

// Recognises pages supplied one at a time and writes them as Word, Excel,
// plain text, dual-layer PDF or dual-layer OFD. Outputs are staged beside
// their targets and published together once everything is written, so a
// failure or cancel leaves existing files as they were. One exporter serves
// one job on one thread; its converter keeps the recognition models loaded
// between calls.
class CoreStructuredSourceExporter {
public:
    struct ProvidedPage {
        // Null marks a page the provider failed to produce.
        QImage image;
        int dpi = 300;
        QSizeF pageSizePt = QSizeF(-1.0, -1.0);
        QString sourcePath;
        int pageIndex = -1;
        // The source's JPEG whose decode `image` is, for a dual-layer PDF
        // to keep as it is; empty otherwise.
        QByteArray keptJpeg;
        // A page with text of its own (a born-digital PDF page): a
        // dual-layer output takes that text, in pixels of `image`, instead
        // of recognising the page, and a dual-layer PDF copies page
        // `pageIndex` of `sourcePath` as it is.
        bool ownText = false;
        std::vector<doc::convert::PositionedTextLine> ownLines;
    };

    using PageProvider = std::function<ProvidedPage(int index, QString* error)>;
    using Progress = std::function<void(int percent, const QString& stage, const QString& detail)>;

    struct PagesRequest {
        int pageCount = 0;
        PageProvider pageProvider;
        // The target (merged), or the path the per-page names derive from.
        QString outputPath;
        doc::structure::ExportOutputFormat format;
        // 1 one file per page; anything else one merged file.
        int outputMode = 0;
        QString textEncoding = QStringLiteral("utf8");
        Progress progress;
        std::function<bool()> cancel;
        // Told once, when the export ends, which steps it left out because
        // their models are missing; the export itself goes on without them.
        std::function<void(const QString& message)> notice;
        // The exporter's own hook for those reports; callers leave it empty.
        std::function<void(const doc::convert::SkippedModel&)> modelSkipped;
    };

    struct Request {
        QString sourcePath;
        QString outputPath;
        doc::structure::ExportOutputFormat format;
        int outputMode = 0;
        int firstPage = 0;
        // Negative: to the end of the file.
        int pageCount = -1;
        QString textEncoding = QStringLiteral("utf8");
        int renderDpi = 300;
        Progress progress;
        std::function<bool()> cancel;
        std::function<void(const QString& message)> notice;
    };

    CoreStructuredSourceExporter();
    ~CoreStructuredSourceExporter();
    CoreStructuredSourceExporter(const CoreStructuredSourceExporter&) = delete;
    CoreStructuredSourceExporter& operator=(const CoreStructuredSourceExporter&) = delete;

    static bool supportsFormat(const QString& format);

    // On success *outputs holds every published file, in page order.
    bool exportProvidedPages(const PagesRequest& request, QString* error, QList<QString>* outputs);
    // Exports a PDF, OFD or image file (every frame of a multi-page TIFF)
    // without opening it in the workspace.
    bool exportFile(const Request& request, QString* error);

    // A scanned PDF page that is one plain JPEG filling it, as that JPEG's
    // own pixels with its bytes kept for a dual-layer PDF; false for any
    // other page.
    static bool readScannedPdfPage(PdfiumWrapper& pdf, const QString& path, int pageIndex, ProvidedPage* page);
    // A PDF page with a text layer of its own, rendered at `dpi` with that
    // text as its own lines; false for a page without text.
    static bool readTextPdfPage(PdfiumWrapper& pdf, const QString& path, int pageIndex, int dpi, ProvidedPage* page);

    // Pages of a dual-layer output recognised at once; 0 (the default)
    // derives it from the cores and the inference settings. The output is
    // the same whatever the number.
    void setRecognitionWorkers(int workers);

private:
    std::vector<doc::convert::DocumentConverter*> convertersFor(const PagesRequest& request);

    std::unique_ptr<doc::convert::DocumentConverter> converter_;
    // Converters of the further pages recognised at once; created when
    // first needed.
    std::vector<std::unique_ptr<doc::convert::DocumentConverter>> helpers_;
    int recognitionWorkers_ = 0;
};

} // namespace doc::app
