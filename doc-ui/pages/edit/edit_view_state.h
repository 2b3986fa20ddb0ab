#pragma once

#include "doc-app/edit/folder_browse_records.h"
#include "doc-domain/ids/annotation_id.h"
#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/records/annotation_layer.h"
#include "doc-domain/records/page_record.h"
#include "doc-domain/records/workspace_page_analysis.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>

namespace doc::ui {

// What the canvas area shows.
enum class EditViewMode : int {
    NoDocument = 0,
    FolderBrowse = 1,
    Opening = 2,
    Busy = 3,
    Editable = 4,
    ReadOnlyView = 5,
    PageNotReady = 6,
};

// The identity a result, a canvas state or a dialog is checked against
// before it is trusted.
struct EditPageIdentity {
    doc::domain::WorkspaceId workspaceId;
    qint64 generation = 0;
    doc::domain::PageId pageId;
    qint64 revision = 0;

    bool isComplete() const
    {
        return !workspaceId.isNull() && !pageId.isNull() && generation != 0 && revision != 0;
    }

    friend bool operator==(const EditPageIdentity&, const EditPageIdentity&) = default;
};

// One page of the document as the page list shows it.
struct EditViewPageEntry {
    doc::domain::PageId pageId;
    qint64 revision = 0;
    int number = 0;
    QSize pixelSize;
    int dpi = 0;
    QString colorMode;
    int materialization = 0;
    QImage thumbnail;
    QString label;
};

// The complete picture of the edit workspace that every edit widget draws
// from. Availability of commands is decided here once; widgets read the
// flags and never derive them.
struct EditViewState {
    EditViewMode mode = EditViewMode::NoDocument;
    bool folderBrowseActive = false;
    doc::app::FolderBrowseState folderBrowse;
    bool activeBrowseFileListed = false;
    bool canReturnToFolderBrowse = false;

    bool documentOpen = false;
    bool opening = false;
    doc::domain::WorkspaceId workspaceId;
    qint64 generation = 0;
    int sourceType = 0;
    QString sourcePath;
    QString locationPath;
    bool captureSessionAttached = false;
    QString captureOutputPath;
    bool captureAutoSaving = false;
    bool captureSaveTracked = false;
    bool captureSaveAllowed = false;
    QString captureSaveBlockedReason;

    bool capabilityA = true;
    bool capabilityB = true;
    bool capabilityC = true;
    bool editable = true;
    quint8 capabilityExtraA = 0;
    quint8 capabilityExtraB = 0;

    QList<EditViewPageEntry> pages;
    bool capturePagesPending = false;
    doc::domain::PageId currentPageId;
    int currentPageIndex = -1;
    QImage currentPageImage;
    EditPageIdentity currentTarget;

    int previewStatus = 0;
    quint64 previewRequestId = 0;
    EditPageIdentity previewTarget;
    bool previewFlag = false;
    QImage previewImage;
    QString previewMessage;

    bool previewRunning = false;
    bool applyRunning = false;
    bool annotationSaving = false;
    bool batchRunning = false;
    bool recognitionRunning = false;
    bool pageStructureRunning = false;
    bool imageToolsEnabled = false;
    bool batchEnabled = false;
    bool saving = false;
    bool exporting = false;
    bool saveEnabled = false;

    EditPageIdentity annotationTarget;
    doc::domain::AnnotationLayer annotationLayer{QSizeF(-1, -1), {}};
    QHash<doc::domain::AnnotationId, QImage> stickerImages;
    doc::domain::WorkspacePageAnalysis analysis;
    qint64 analysisRevision = 0;

    bool dirty = false;
    bool canUndo = false;
    bool canRedo = false;
    bool canReset = false;
    QString undoText;
    QString redoText;
};

// The page's own thumbnail for the page list: the current page image or the
// cached thumbnail, bounded to 200 x 320; null until the page is ready.
QImage buildPageThumbnail(const doc::domain::PageRecord& page, const QImage& currentImage,
                          const QImage& cachedThumbnail);

// The source path's suffix in lower case, as the save rules compare it.
QString lowerCaseSuffix(const QString& source);

} // namespace doc::ui

Q_DECLARE_METATYPE(doc::ui::EditViewState)
