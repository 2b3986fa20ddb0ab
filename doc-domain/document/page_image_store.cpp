#include "doc-domain/document/page_image_store.h"

#include "doc-domain/concurrency/background_work.h"

#include <QMutexLocker>

PageImageStore& PageImageStore::instance()
{
    static PageImageStore store;
    return store;
}

QImage PageImageStore::get(const QString& key, const QString& filePath)
{
    if (key.isEmpty()) {
        return {};
    }
    {
        QMutexLocker lock(&mutex_);
        const auto it = entries_.constFind(key);
        if (it != entries_.constEnd() && !it->image.isNull()) {
            return it->image;
        }
    }
    if (filePath.isEmpty()) {
        return {};
    }
    // Decoded outside the lock so a slow file never blocks other pages;
    // two threads missing the same key both decode and the later put wins.
    QImage decoded(filePath);
    if (!decoded.isNull()) {
        put(key, decoded);
    }
    return decoded;
}

void PageImageStore::put(const QString& key, const QImage& image)
{
    if (key.isEmpty()) {
        return;
    }
    QMutexLocker lock(&mutex_);
    entries_[key].image = image;
}

bool PageImageStore::contains(const QString& key) const
{
    if (key.isEmpty()) {
        return false;
    }
    QMutexLocker lock(&mutex_);
    const auto it = entries_.constFind(key);
    return it != entries_.constEnd() && !it->image.isNull();
}

void PageImageStore::release(const QString& key)
{
    if (key.isEmpty()) {
        return;
    }
    QMutexLocker lock(&mutex_);
    const auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->image = QImage();
    }
}

void PageImageStore::touch(const QString& key)
{
    if (key.isEmpty()) {
        return;
    }
    QMutexLocker lock(&mutex_);
    if (!entries_.contains(key)) {
        entries_.insert(key, Entry{});
    }
}

void PageImageStore::prefetch(const QList<PageImageRequest>& requests)
{
    // Decoding pages ahead is background work: on Qt's global pool directly
    // it would hold threads the GUI thread's painting waits for.
    doc::domain::startInBackground([this, requests]() {
        for (const PageImageRequest& request : requests) {
            if (request.key.isEmpty() || request.filePath.isEmpty() || contains(request.key)) {
                continue;
            }
            get(request.key, request.filePath);
        }
    });
}
