#pragma once

#include "doc-domain/document/page.h"

#include <QList>
#include <QObject>
#include <QString>

// The legacy page-list model the output side works on. Pages are only ever
// appended; their pixels stay in PageImageStore after the document is gone.
class Document : public QObject {
    Q_OBJECT

public:
    enum SourceType {
        SingleImage = 0,
        MultiImage = 1,
        PdfFile = 2,
        OfdFile = 3,
    };
    Q_ENUM(SourceType)

    explicit Document(QObject* parent = nullptr);

    QString filePath() const { return filePath_; }
    void setFilePath(const QString& path) { filePath_ = path; }
    int sourceType() const { return sourceType_; }
    void setSourceType(int type);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Callers keep i within 0 .. pageCount() - 1.
    const Page* pageAt(int i) const { return &pages_.at(i); }
    Page* page(int i) { return &pages_[i]; }

    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);

    void addPageSilent(const Page& page);

    bool isModified() const { return modified_; }
    void markModified() { modified_ = true; }
    void markAllClean();

signals:
    void pageAdded(int index);
    void pageRemoved(int index);
    void pageMoved(int from, int to);
    void pageReplaced(int index);
    void currentPageChanged(int index);
    void documentCleared();
    void documentReplaced();

private:
    QString filePath_;
    int sourceType_ = SingleImage;
    QList<Page> pages_;
    int currentIndex_ = -1;
    bool modified_ = false;
};
