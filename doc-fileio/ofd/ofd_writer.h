#pragma once

#include "doc-fileio/ofd/ofd_service.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

class Document;

namespace doc::convert {
struct Status;
struct PositionedTextPage;
struct PositionedTextDocument;
} // namespace doc::convert

// Image-only and dual-layer OFD export. Every function returns false with a
// message in *error (when given) on failure; the output path is written
// directly, so callers pass a staging path and discard it on failure.
namespace OfdWriter {

struct RasterPage {
    QImage image;
    int dpi = 200;
    double widthPt = -1.0;
    double heightPt = -1.0;
    // The page's picture as its source OFD stores it (OfdService::
    // sourcePictures): written as it is, on the page and at the place it
    // had there, instead of `image`.
    std::optional<OfdSourcePicture> source = std::nullopt;
};

struct WriteOptions {
    std::function<bool()> isCancelled;
    std::function<void(int current, int total)> progress;
};

// What exportImages keeps of a page between its two passes.
struct EncodedPage {
    std::filesystem::path jpegPath;
    QSize pixelSize;
    double widthPt = -1.0;
    double heightPt = -1.0;
    int dpi = 0;
    // A picture copied from a source OFD: its page and its place on it, in
    // millimetres. A page without one is filled by its picture.
    std::optional<OfdSourcePicture> placement = std::nullopt;
};

bool exportImages(const QList<RasterPage>& pages, const QString& filePath, int quality,
                  QString* error = nullptr, const WriteOptions& options = {});
bool exportImages(int pageCount, const std::function<RasterPage(int)>& pageProvider,
                  const QString& filePath, int quality, QString* error = nullptr,
                  const WriteOptions& options = {});
bool exportDocument(const Document* document, const QString& filePath, int quality,
                    QString* error = nullptr, const WriteOptions& options = {});
bool exportDualDocument(const doc::convert::PositionedTextDocument& document, const QString& filePath,
                        int quality, QString* error = nullptr);
bool exportDualDocument(std::size_t pageCount,
                        const std::function<doc::convert::Status(std::size_t, doc::convert::PositionedTextPage*)>& pageProvider,
                        const QString& filePath, int quality, QString* error = nullptr);

} // namespace OfdWriter
