#pragma once

#include "doc-fileio/document/source_classifier.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace doc::fileio {

// One page loaded for insertion into an open document: a plain image page.
struct InsertablePage {
    QImage image;
    QString sourcePath;       // the image file it came from, when hasSourcePath
    qint32 sourcePageIndex = -1;
    qint32 dpi = 300;
    QSizeF physicalSize{-1, -1};
    bool hasSourcePath = false;
    bool traitFlag = true;
    bool hasText = false;
};

struct InsertablePagesResult {
    QList<InsertablePage> pages; // file order, then page order
    QStringList messages;        // in the order they arose
};

struct SourcePreviewResult {
    QImage image;
    QString caption;
    qint32 pageCount = 0;
};

// Materialises every page of every file; a failing page or file never stops
// the others. Text layers are dropped and the user is told so.
InsertablePagesResult loadInsertablePages(const QStringList& paths, int dpi);

// First page of one file with a caption for folder browsing.
SourcePreviewResult loadSourcePreview(const QString& path, int maxEdge);

QString describeUnloadableSource(const DocumentSourceInfo& info);

} // namespace doc::fileio
