#pragma once

#include "doc-app/capture/capture_session_repository.h"
#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-domain/records/tool_invocation.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <variant>

namespace doc::app {

using doc::domain::PageId;
using doc::domain::ToolInvocation;
using doc::domain::WorkspaceId;

// The synchronous answer of the facade's editing, page, history and output
// operations: accepted (and, for synchronous edits, applied), or refused
// with the reason to show.
struct EditActionResult {
    bool ok = false;
    QString message;

    static EditActionResult accepted() { return {true, QString()}; }
    static EditActionResult refused(const QString& message) { return {false, message}; }
};

// A tool preview or apply on one page, made for the page image the user saw.
struct WorkspaceImageEditRequest {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    PageId pageId;
    // 0 never matches a page.
    quint64 imageRevision = 0;
    ToolInvocation invocation;
    // Names the history step of an apply and titles its outcome.
    QString label;
};

// A finished region-selection result that becomes the page's new image.
struct WorkspaceSelectionCommitRequest {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    PageId pageId;
    quint64 imageRevision = 0;
    // The complete new page image, of the page's pixel size.
    QImage image;
    QString historyName;
};

enum class WorkspaceRecognitionKind : int {
    PageText = 0,
    // Text of a selected region, for the clipboard.
    SelectionText = 1,
    PageBarcodes = 2,
};

struct WorkspaceRecognitionRequest {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    PageId pageId;
    quint64 imageRevision = 0;
    int kind = static_cast<int>(WorkspaceRecognitionKind::PageText);
    // The whole page, or the selected region for selection text.
    QImage image;
};

struct WorkspaceBlankPageDetectionRequest {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    // The blank-page tool in document-batch scope with its deletion strength.
    ToolInvocation invocation;
    QList<PageId> pages;
};

// Document files whose pages are inserted, rendered at dpi.
struct InsertPageFiles {
    QStringList paths;
    int dpi = 300;
};

// Index 0 images in memory, 1 document files, 2 a capture session.
using WorkspaceInsertPagesSource = std::variant<QList<QImage>, InsertPageFiles, CaptureSessionHandoff>;

struct WorkspaceInsertPagesRequest {
    WorkspaceId workspaceId;
    quint64 generation = 0;
    // The new pages go before this page; null appends them.
    PageId beforePage;
    WorkspaceInsertPagesSource source;
    // Blank gives "插入页面".
    QString historyName;
};

// One decoded page waiting to be stored as a new page.
struct InsertPageImage {
    QImage image;
    // Empty: the page has no source to re-read it from.
    QString sourcePath;
    int sourcePageIndex = -1;
    int dpi = 300;
    // Points; (-1, -1) when unknown.
    QSizeF physicalSize = QSizeF(-1.0, -1.0);
};

enum class WorkspacePageRectificationDisposition : int {
    // The original stays and the flattened pages follow it.
    KeepOriginal = 0,
    // The flattened pages take the original's place.
    ReplaceOriginal = 1,
};

// What the page rectifier made of one page image.
struct WorkspacePageRectificationResult {
    QList<QImage> pages;
    bool cancelled = false;
    QString message;
};

// Flattens one page image on a pool thread, watching the cancel flag.
using WorkspacePageRectifier =
    std::function<WorkspacePageRectificationResult(const QImage& page, const std::atomic<bool>* cancelRequested)>;

enum class PageStructureEditKind : int {
    Split = 0,
    Merge = 1,
};

enum class PageStructureDirection : unsigned int {
    LeftRight = 0,
    TopBottom = 1,
};

// Where the user is going when the edit page asks whether leaving is safe.
enum class EditLeaveAction : int {
    BackToWelcome = 0,
    BackToFileList = 1,
    OpenFile = 2,
    OpenFolder = 3,
    ClearCaptureSession = 4,
    ExitApplication = 5,
};

} // namespace doc::app
