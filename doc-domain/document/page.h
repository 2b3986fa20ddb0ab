/*
 * Describes one page by its source, size, recognised text and structure, and hands out its pixels
 * on request from PageImageStore. Plain setters only store a value, while those defined in the
 * source file also keep resultsStale_, the text origin or the image size in step. Copies are
 * memberwise: a copied page has the same uuid and keys, and so refers to the same stored pixels.
 */
#pragma once

#include "doc-domain/records/page_table.h"
#include "doc-domain/records/text_line.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>

// One page of the legacy page-list model. Its pixels live in PageImageStore
// under the cache path, or under a per-page transient key when it was built
// from an image in memory; the page itself only carries metadata and the
// recognition and structure results.
class Page {
public:
    Page();
    // A null id is replaced by a fresh one, so a page always has a usable uuid.
    Page(const QUuid& id, const QString& cachePath);

    QUuid uuid() const { return uuid_; }
    QString transientKey() const { return transientKey_; }
    // Key of this page's pixels in PageImageStore.
    QString storeKey() const { return cachePath_.isEmpty() ? transientKey_ : cachePath_; }

    QString cachePath() const { return cachePath_; }
    // Changes the key under which the pixels are looked up and reads the image size from the
    // file's header.
    void setCachePath(const QString& path);

    QString sourcePath() const { return sourcePath_; }
    void setSourcePath(const QString& path) { sourcePath_ = path; }
    int sourcePageIndex() const { return sourcePageIndex_; }
    void setSourcePageIndex(int index) { sourcePageIndex_ = index; }

    // Not const, because a successful fetch also refreshes imageSize_. The result may be null, and
    // the known size is then kept.
    QImage currentImage();
    void setCurrentImage(const QImage& image);
    void releaseCachedImage();
    void touchCachedImage();

    QImage image() const { return image_; }
    bool hasImage() const { return !image_.isNull(); }

    QString recognizedText() const { return recognizedText_; }
    void setRecognizedText(const QString& text);
    QList<doc::domain::TextLine> textLines() const { return textLines_; }
    void setTextLines(const QList<doc::domain::TextLine>& lines);
    QString barcodeText() const { return barcodeText_; }
    // Leaves resultsStale_ alone, as barcode text is not among the results that can go stale.
    void setBarcodeText(const QString& text) { barcodeText_ = text; }
    bool hasTextLayer() const { return hasTextLayer_; }
    void setHasTextLayer(bool value) { hasTextLayer_ = value; }
    int textOrigin() const { return textOrigin_; }
    void setTextOrigin(int origin);
    QString textEngine() const { return textEngine_; }
    void setTextEngine(const QString& engine) { textEngine_ = engine; }

    QString fullText() const { return fullText_; }
    void setFullText(const QString& text);
    QString markdown() const { return markdown_; }
    void setMarkdown(const QString& text);
    QStringList textBlocks() const { return textBlocks_; }
    void setTextBlocks(const QStringList& blocks);
    QList<doc::domain::PageTable> tables() const { return tables_; }
    void setTables(const QList<doc::domain::PageTable>& tables);
    bool hasTextBlocks() const { return hasTextBlocks_; }
    void setHasTextBlocks(bool value);
    bool hasTables() const { return hasTables_; }
    void setHasTables(bool value);
    bool hasSealRegions() const { return hasSealRegions_; }
    void setHasSealRegions(bool value);
    QString structureSource() const { return structureSource_; }
    void setStructureSource(const QString& source) { structureSource_ = source; }

    bool resultsStale() const { return resultsStale_; }
    // Does nothing on a page without results.
    void markResultsStale();

    QSize imageSize() const { return imageSize_; }
    int dpi() const { return dpi_; }
    void setDpi(int dpi) { dpi_ = dpi; }
    QSizeF pageSizePoints() const { return pageSizePoints_; }
    void setPageSizePoints(const QSizeF& size) { pageSizePoints_ = size; }
    QString colorMode() const { return colorMode_; }
    void setColorMode(const QString& mode) { colorMode_ = mode; }

    // Set by whoever edits the page in this model; saving clears it.
    bool isModified() const { return modified_; }
    void markModified() { modified_ = true; }
    void markClean() { modified_ = false; }

private:
    bool holdsResults() const;

    QUuid uuid_;
    QString cachePath_;
    // Assigned at construction and kept when a cache path is set; storeKey() falls back to it if
    // the path is emptied.
    QString transientKey_;
    QString sourcePath_;
    // -1 until a source page is set; an index of 0 is therefore a real value.
    int sourcePageIndex_ = -1;
    QImage image_;
    QString recognizedText_;
    QList<doc::domain::TextLine> textLines_;
    QString barcodeText_;
    bool hasTextLayer_ = false;
    // 0 means no origin is set, and setRecognizedText relies on that before it fills in its own
    // value.
    int textOrigin_ = 0;
    QString textEngine_;
    QString fullText_;
    QString markdown_;
    QStringList textBlocks_;
    QList<doc::domain::PageTable> tables_;
    bool hasTextBlocks_ = false;
    bool hasTables_ = false;
    bool hasSealRegions_ = false;
    QString structureSource_;
    bool resultsStale_ = false;
    // Invalid until a header or an image supplies a size, in pixels.
    QSize imageSize_;
    int dpi_ = 300;
    // Negative sides mark the size as not known.
    QSizeF pageSizePoints_ = QSizeF(-1.0, -1.0);
    QString colorMode_ = QStringLiteral("RGB");
    bool modified_ = false;
};
