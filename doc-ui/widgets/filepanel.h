#pragma once

#include "doc-app/edit/folder_browse_records.h"
#include "doc-domain/ids/page_id.h"
#include "doc-domain/ids/workspace_id.h"
#include "doc-ui/pages/edit/edit_view_state.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <atomic>
#include <memory>

class BrowseFileWidget;
class InsertPageStrip;
class PageThumbnail;
class QCheckBox;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace doc::ui {

// Where inserted pages go: before `beforePageId` (null: after the last
// page) at `insertIndex`, in one workspace generation.
struct WorkspaceInsertAnchor {
    doc::domain::WorkspaceId workspaceId;
    quint64 generation = 0;
    doc::domain::PageId beforePageId;
    int insertIndex = -1;
};

} // namespace doc::ui

Q_DECLARE_METATYPE(doc::ui::WorkspaceInsertAnchor)

// The left column of the edit page: the pages of the open document as tiles
// (with insert strips between them while pages may be inserted), or the
// files of a browsed folder, with a header and a selection footer. It never
// changes the document; it asks for thumbnails, moves, deletes and inserts.
class FilePanel : public QWidget {
    Q_OBJECT

public:
    explicit FilePanel(QWidget* parent = nullptr);
    ~FilePanel() override;

    void setViewState(const doc::ui::EditViewState& state);
    void setFolderListing(const doc::app::FolderBrowseState& listing);
    void resetWorkspace();
    void setCurrentPageIndex(int index, bool scroll);
    int currentPageIndex() const { return m_currentIndex; }
    void scheduleScrollToCurrent();
    bool insertStripsEnabled() const;
    doc::ui::WorkspaceInsertAnchor insertAnchorAt(int index) const;
    bool handlePageNavigationKey(QKeyEvent* event);
    int mode() const { return m_mode; }

    // Selection and check modes.
    void setCheckMode(bool on);
    bool isCheckMode() const { return m_checkMode; }
    void setMergeSelectionMode(bool on);
    bool isMergeSelectionMode() const { return m_mergeSelectionMode; }
    QList<doc::domain::PageId> checkedPageIds() const;
    QList<doc::app::BrowseFileId> checkedBrowseFileIds() const;
    QList<doc::domain::PageId> mergeSelectionPageIds() const;
    void setCheckedPageIds(const QList<doc::domain::PageId>& ids);
    void clearChecks();
    void setAllChecked(bool on);
    void invertChecks();
    void checkBrowseFilesByFormat(const QString& format);
    void applyCheckedBrowseFileIds(const QSet<doc::app::BrowseFileId>& ids);
    void setDoubleColumn(bool on);
    void updateSelectionFooter();

    // Folder browsing.
    void cancelThumbnailLoads();
    void rebuildBrowseTiles(int limit);
    void relayoutBrowseTiles();

    // The tiles made so far: those of the first pages, in page order.
    QList<PageThumbnail*> pageTiles() const { return m_tiles; }
    QList<InsertPageStrip*> insertStrips() const { return m_strips; }
    QList<BrowseFileWidget*> browseTiles() const { return m_browseTiles; }
    // Previews loaded ahead of their tiles; bounded by the loading window.
    int cachedPreviewCount() const { return static_cast<int>(m_previewCache.size()); }

signals:
    void openFileRequested();
    void openFolderRequested();
    void workspacePageSelected(doc::domain::PageId pageId);
    void workspaceThumbnailsRequested(doc::domain::WorkspaceId workspaceId, qulonglong generation,
                                      QList<doc::domain::PageId> pageIds);
    void pageMoveRequested(doc::domain::PageId pageId, doc::domain::PageId beforePageId);
    void pageDeleteRequested(doc::domain::PageId pageId);
    void pagesDeleteRequested(QList<doc::domain::PageId> pageIds);
    void insertFilesRequested(doc::ui::WorkspaceInsertAnchor anchor);
    void insertScanRequested(doc::ui::WorkspaceInsertAnchor anchor);
    void insertCameraRequested(doc::ui::WorkspaceInsertAnchor anchor);
    void returnToFolderBrowseRequested();
    void folderBrowseFileActivated(doc::app::BrowseFileId fileId);
    void folderBrowsePreviewRequested(doc::app::BrowseFileId fileId);
    void checkSelectionChanged(int checkedCount, int totalCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Page list.
    void rebuildPageList(bool scroll);
    void scrollCurrentIntoView();
    void queueThumbnailRequest();
    void requestVisibleThumbnails();
    void createPageThumbnail(int index);
    void clearPageThumbnails();
    void showListPage();
    void updateListMinimumHeight();
    void createPageTileBatch();
    void scheduleTileBatch();
    void applyPageChecks(QSet<doc::domain::PageId> wanted);
    int pageRowTop(int index) const;
    int pageIndexOf(const doc::domain::PageId& pageId) const;
    void onTileClicked(const doc::domain::PageId& pageId);
    void onTileCheckedChanged(const doc::domain::PageId& pageId, bool checked);
    void onTileMoveRequested(const doc::domain::PageId& pageId, PageThumbnail* tile, int from, int to);
    void emitInsert(int insertIndex, void (FilePanel::*signal)(doc::ui::WorkspaceInsertAnchor));

    // Header.
    QString locationLabelText(int count) const;
    QString saveLocationPath() const;
    void updateLocationTooltip();
    void openLocationFolder();
    void showAddMenu();
    void updateBrowseHeader();

    // Footer.
    QPushButton* createFooterButton(const QString& icon, const QString& tooltip);
    bool browsePageShown() const;
    void toggleColumns();

    // Folder browsing.
    void clearBrowseTiles();
    void dropFolderBrowseState();
    struct BrowsePreviewProgress;
    void startThumbnailLoads();
    void resumeThumbnailLoads();
    void applyBrowseThumbnail(int index, const QImage& image);
    void onBrowseScrolled(int value);

    int m_mode = 0;
    doc::domain::WorkspaceId m_workspaceId;
    quint64 m_generation = 0;
    QString m_locationPath;
    bool m_captureSessionAttached = false;
    QList<doc::ui::EditViewPageEntry> m_pages;
    doc::domain::PageId m_currentPageId;
    bool m_structureEditable = false;
    bool m_insertEnabled = false;
    bool m_pagesEditable = false;
    QList<PageThumbnail*> m_tiles;
    QList<InsertPageStrip*> m_strips;
    int m_currentIndex = -1;
    int m_pendingScrollIndex = -1;
    int m_scrollRetries = 0;
    bool m_scrollPending = false;
    bool m_thumbnailRequestPending = false;
    quint64 m_listSerial = 0;
    bool m_scrollRestorePending = false;
    // Tiles are made a batch per event-loop pass; m_tiles holds the first
    // pages' tiles, in order, until every page has one.
    quint64 m_tileBatchSerial = 0;
    bool m_tileBatchPending = false;
    bool m_doubleColumn = true;

    QSet<doc::domain::PageId> m_checkedPageIds;
    QSet<doc::app::BrowseFileId> m_checkedBrowseFileIds;
    bool m_checkMode = false;
    bool m_mergeSelectionMode = false;

    QString m_folderPath;
    QUuid m_listingId;
    quint64 m_listingSequence = 0;
    QList<doc::app::BrowseFileId> m_browseFileIds;
    QStringList m_browseFilePaths;
    QList<BrowseFileWidget*> m_browseTiles;
    int m_visibleTileLimit = 0;
    QLabel* m_emptyFolderLabel = nullptr;
    QHash<QString, QImage> m_previewCache;
    int m_thumbnailLoadGeneration = 0;
    std::shared_ptr<std::atomic_bool> m_thumbnailCancel;
    std::shared_ptr<BrowsePreviewProgress> m_thumbnailProgress;

    QWidget* m_header = nullptr;
    QPushButton* m_returnButton = nullptr;
    QLabel* m_locationLabel = nullptr;
    QPushButton* m_addButton = nullptr;
    QMenu* m_addMenu = nullptr;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_browseScroll = nullptr;
    QWidget* m_browseHost = nullptr;
    QGridLayout* m_browseGrid = nullptr;
    QScrollArea* m_listScroll = nullptr;
    QWidget* m_listHost = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_emptyLabel = nullptr;

    QWidget* m_footer = nullptr;
    QCheckBox* m_selectAllBox = nullptr;
    QPushButton* m_invertButton = nullptr;
    QPushButton* m_deleteSelectedButton = nullptr;
    QPushButton* m_formatButton = nullptr;
    QLabel* m_countLabel = nullptr;
    QPushButton* m_columnButton = nullptr;
    QMenu* m_formatMenu = nullptr;
};

// Decodes a small preview of one browsed file (image, PDF first page or OFD
// first page) fitting a size x size square; null when nothing can be read.
QImage loadBrowseThumbnail(const QString& path, const QString& suffix, int size);
// True for the suffixes of supported image files.
bool classifyBrowseFile(const QString& suffix);
