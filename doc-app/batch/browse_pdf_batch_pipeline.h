#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>

namespace doc::structure {
struct ExportOutputFormat;
}

namespace doc::app {

// One PDF source of a batch over files. Filled by the caller, read-only here.
struct BrowsePdfBatchRequest {
    QString sourcePath;
    // Target of a single-file output; may equal sourcePath.
    QString outputPath;
    // Folder of page-numbered outputs.
    QString outputDirectory;
    // Empty leaves pages as rendered.
    QString toolId;
    QVariantMap toolParameters;
    // "compression" and "colorMode" are read.
    QVariantMap options;
    // Null selects the processed PDF.
    const doc::structure::ExportOutputFormat* format = nullptr;
    // 1 asks for one output per page where the format allows a choice.
    int split = 0;
    int firstPage = 0;
    // Negative: up to the last page.
    int pageCount = -1;
    int dpi = 300;
    int fileIndex = 0;
    int fileCount = 0;
    const std::atomic<bool>* cancelFlag = nullptr;
    std::function<void(int current, int total, const QString& stage, const QString& detail)> progress;
};

// Renders the request's window of pages one at a time, passes each through
// the tool and writes the chosen form: the processed PDF (also in place over
// the source), one PDF, image or OFD per page, one multi-page TIFF or one
// OFD. Every output is staged and published only when all of them are
// complete, so a failure or cancel leaves no new file and the source as it
// was. On success *outputs (when given) lists the published files.
bool runBrowsePdfBatch(const BrowsePdfBatchRequest& request, QStringList* outputs = nullptr);

// The resolution a page of `pointSize` is rendered at: at least 72 dpi and
// no long side above about 4800 pixels, whatever was asked.
int pdfBatchRenderDpi(double widthPt, double heightPt, int requestedDpi);

} // namespace doc::app
