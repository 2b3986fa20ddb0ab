#pragma once

#include "doc-domain/records/page_table.h"
#include "doc-domain/records/text_line.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace doc::domain {

// Recognition and page-structure results stored on a workspace page.
struct WorkspacePageAnalysis {
    QString text;
    QList<TextLine> textLines;
    QString barcodeText;
    // The text came from the source file's own text layer, as Page keeps it.
    bool hasTextLayer = false;
    // 0 none, 1 the source's own text layer, 2 page text recognition.
    int textOrigin = 0;
    QString textEngine;
    bool stale = false;
    QString structureSource;
    QString fullText;
    QString markdown;
    QStringList textBlocks;
    QList<PageTable> tables;
    bool hasTextBlocks = false;
    bool hasTables = false;

    // True when no result is held. The origin, the engine and the
    // structure source only describe a result; alone they are none.
    bool isEmpty() const;
    void clear();

    friend bool operator==(const WorkspacePageAnalysis&, const WorkspacePageAnalysis&) = default;
};

} // namespace doc::domain
