#pragma once

#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/records/page_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace doc::domain {

// One immutable state of an open edit workspace.
struct WorkspaceSnapshot {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    // 0 single image, 1 multi-image source, 2 PDF, 3 OFD.
    int sourceKind = 0;
    QString sourcePath;
    bool capabilityA = true;
    bool capabilityB = true;
    bool capabilityC = true;
    bool editable = true;
    bool needsMaterialization = false;
    bool textLayer = false;
    QList<PageRecord> pages;
    PageId currentPageId;
    QByteArray originalFingerprint;
    QByteArray savedFingerprint;
    QByteArray workspaceFingerprint;

    int indexOfPage(const PageId& id) const;
    const PageRecord* findPage(const PageId& id) const;
    // Detaches a shared page list before handing out a writable page, so
    // other copies of the snapshot never see the change.
    PageRecord* findPageForEdit(const PageId& id);
};

int indexOfPageId(const WorkspaceSnapshot& snapshot, const PageId& id);

} // namespace doc::domain
