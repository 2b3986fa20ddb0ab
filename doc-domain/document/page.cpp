/*
 * Gives a page its identity, finds its pixels in PageImageStore through storeKey(), and tracks
 * whether its results still match those pixels. Replacing the image marks existing results stale,
 * and storing new results clears the mark. The image size is remembered separately, so it stays
 * known after the pixels are released.
 */
#include "doc-domain/document/page.h"

#include "doc-domain/document/page_image_store.h"

#include <QDebug>
#include <QImageReader>

#include <atomic>

namespace {

QString nextTransientKey()
{
    static std::atomic<quint64> counter{0};
    // The atomic step gives pages built on different threads different numbers, starting at 1.
    const quint64 number = counter.fetch_add(1) + 1;
    return QStringLiteral("transient:%1").arg(number);
}

} // namespace

Page::Page()
    : uuid_(QUuid::createUuid())
    , transientKey_(nextTransientKey())
{
}

Page::Page(const QUuid& id, const QString& cachePath)
    : uuid_(id.isNull() ? QUuid::createUuid() : id)
    , transientKey_(nextTransientKey())
{
    setCachePath(cachePath);
}

void Page::setCachePath(const QString& path)
{
    qDebug() << "[Page] setCachePath:" << path;
    // Must precede touch(): from here storeKey() returns the path instead of the transient key.
    cachePath_ = path;
    PageImageStore::instance().touch(storeKey());
    // Only the header: the size is needed long before the pixels are.
    QImageReader reader(path);
    if (reader.canRead()) {
        const QSize size = reader.size();
        if (size.isValid()) {
            // An unreadable file leaves the earlier size in place.
            imageSize_ = size;
        }
    }
}

QImage Page::currentImage()
{
    const QImage image = PageImageStore::instance().get(storeKey(), cachePath_);
    if (!image.isNull()) {
        imageSize_ = image.size();
    }
    return image;
}

void Page::setCurrentImage(const QImage& image)
{
    qDebug() << "[Page] setCurrentImage: size=" << image.size() << "null=" << image.isNull();
    // A null image does not make results stale, and a page without results has none to go stale.
    if (!image.isNull() && holdsResults()) {
        resultsStale_ = true;
    }
    PageImageStore::instance().put(storeKey(), image);
    if (!image.isNull()) {
        imageSize_ = image.size();
    }
    PageImageStore::instance().touch(storeKey());
}

void Page::releaseCachedImage()
{
    PageImageStore::instance().release(storeKey());
}

void Page::touchCachedImage()
{
    PageImageStore::instance().touch(storeKey());
}

void Page::setRecognizedText(const QString& text)
{
    recognizedText_ = text;
    resultsStale_ = false;
    // Fills in an origin only when none was set; clearing the text leaves the origin as it was.
    if (textOrigin_ == 0 && !text.isEmpty()) {
        textOrigin_ = 2;
    }
}

void Page::setTextLines(const QList<doc::domain::TextLine>& lines)
{
    textLines_ = lines;
    resultsStale_ = false;
}

void Page::setTextOrigin(int origin)
{
    textOrigin_ = origin;
    // Resetting the origin to 0 brings no new result, so the stale mark stays.
    if (origin != 0) {
        resultsStale_ = false;
    }
}

void Page::setFullText(const QString& text)
{
    fullText_ = text;
    resultsStale_ = false;
}

void Page::setMarkdown(const QString& text)
{
    markdown_ = text;
    resultsStale_ = false;
}

void Page::setTextBlocks(const QStringList& blocks)
{
    textBlocks_ = blocks;
    resultsStale_ = false;
}

void Page::setTables(const QList<doc::domain::PageTable>& tables)
{
    tables_ = tables;
    resultsStale_ = false;
}

void Page::setHasTextBlocks(bool value)
{
    hasTextBlocks_ = value;
    resultsStale_ = false;
}

void Page::setHasTables(bool value)
{
    hasTables_ = value;
    resultsStale_ = false;
}

void Page::setHasSealRegions(bool value)
{
    hasSealRegions_ = value;
    resultsStale_ = false;
}

bool Page::holdsResults() const
{
    // The flags count even when the matching lists are empty. Barcode text is left out, so a page
    // with only that never turns stale.
    return !recognizedText_.isEmpty() || !fullText_.isEmpty() || !markdown_.isEmpty() || !textBlocks_.isEmpty()
        || !tables_.isEmpty() || !textLines_.isEmpty() || hasTextLayer_ || hasTextBlocks_ || hasTables_
        || hasSealRegions_;
}

void Page::markResultsStale()
{
    if (holdsResults()) {
        resultsStale_ = true;
    }
}
