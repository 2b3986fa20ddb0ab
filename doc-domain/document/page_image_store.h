#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>

struct PageImageRequest {
    QString key;
    QString filePath;
};

// Process-wide pixels of the legacy page model, keyed by a page's cache file
// path or its transient key. Entries are emptied, never erased, and nothing
// is evicted: memory is bounded only by release calls.
class PageImageStore {
public:
    static PageImageStore& instance();

    // The stored image, else the decoded file (stored for next time).
    QImage get(const QString& key, const QString& filePath);
    void put(const QString& key, const QImage& image);
    bool contains(const QString& key) const;
    void release(const QString& key);
    void touch(const QString& key);
    // Decodes the listed files on the global thread pool so later gets hit.
    void prefetch(const QList<PageImageRequest>& requests);

private:
    PageImageStore() = default;

    struct Entry {
        QImage image;
    };

    mutable QMutex mutex_;
    QHash<QString, Entry> entries_;
};
