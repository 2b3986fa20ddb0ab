#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace doc::structure {
struct ExportOutputFormat;
}

namespace doc::app {

enum class BatchOutputKind { Pdf, Ofd, Tiff, Image, Unsupported };

struct BatchOutputFormat {
    BatchOutputKind kind = BatchOutputKind::Unsupported;
    QByteArray imageFormat;
    QString extension;
};

// The format a tool batch writes a source back in: its own.
BatchOutputFormat batchFormatForSourceSuffix(const QString& suffix);
BatchOutputFormat batchFormatForExport(const doc::structure::ExportOutputFormat& row);

// One page ready for a writer; a null image marks a page that failed.
struct BatchRenderedPage {
    QImage image;
    int dpi = 300;
    QSizeF physicalSize{-1, -1};
};

using BatchPageProvider = std::function<BatchRenderedPage(int index)>;

// Writes `count` pages into one file at `path`, asking `provide` for each
// page when the writer needs it so only one page image is alive at a time.
// TIFF outputs read "compression" and "colorMode" from `options`. An image
// format takes exactly one page: writing the first of several would
// silently drop the rest.
bool writeBatchPages(const BatchOutputFormat& format, int count, const BatchPageProvider& provide,
                     const QString& path, const QVariantMap& options, const std::function<bool()>& isCancelled,
                     QString* error);

} // namespace doc::app
