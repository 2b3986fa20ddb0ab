#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class Document;
class Page;

namespace doc::fileio {

// Saves page images of a legacy document as image files, choosing the
// encoder by the file suffix. Stateless and synchronous; failures are
// result records with user-facing messages.
class ImageSaveService
{
public:
    struct SaveResult {
        bool ok = false;
        QString path;
        QString error;
        QString warning;
        qint32 sourcePathMissing = 0;
    };

    struct BatchSaveResult {
        int total = 0;
        int saved = 0;
        int failed = 0;
        int withWarnings = 0;
        bool cancelled = false;
        QString firstError;
        QString firstWarning;
    };

    using ProgressCallback = std::function<void(int done, int total, const QString& label)>;
    using CancelCheck = std::function<bool()>;

    // Save as: one page to path; the page keeps its state.
    static SaveResult saveCurrentPageImage(Document* document, int pageIndex, const QString& path);

    // Writes the page over its own source file, which must be a writable
    // single-image file, and brings the page up to date.
    static SaveResult overwriteSourcePage(Document* document, int pageIndex);

    static BatchSaveResult overwriteSourcePages(Document* document, const QList<int>& pageIndexes,
                                                const ProgressCallback& progress, const CancelCheck& isCancelled,
                                                bool releaseCachedImages);

    // Names each file after the page's source file, never replacing a file
    // already in the folder.
    static BatchSaveResult savePagesToFolder(Document* document, const QList<int>& pageIndexes, const QString& folder,
                                             const ProgressCallback& progress, const CancelCheck& isCancelled,
                                             bool releaseCachedImages);

    static bool writeImageFile(const QImage& image, const QString& path, int dpi, QString* error);

private:
    static SaveResult savePageImage(Page* page, const QString& path, bool overwrite);
};

} // namespace doc::fileio
