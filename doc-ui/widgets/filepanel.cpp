/*
 * Shows the open document's pages as a scrolling column of thumbnails, under a header naming the
 * save location and above a footer for checking pages. State comes in through setViewState, which
 * compares it with what is stored and then either keeps the tiles or rebuilds the list. Tiles are
 * made in batches, so m_tiles may be shorter than m_pages, and tile i stands for page i. Scrolling
 * and thumbnail requests are posted with zero timers behind pending flags, so that bursts collapse
 * into one pass that runs after the current event. User actions leave as signals, and the
 * selection moves when the next state arrives.
 */
#include "doc-ui/widgets/filepanel.h"

#include "doc-ui/shell/revealinfilemanager.h"
#include "doc-ui/widgets/browsefilewidget.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/insertpagestrip.h"
#include "doc-ui/widgets/pagethumbnail.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const QColor kHeaderIconColor(51, 65, 85);

const char* const kHeaderButtonStyle = "QPushButton { border: 1px solid #e2e8f0; border-radius: 6px; color: #64748b;"
                                       " background: transparent; }"
                                       "QPushButton:hover { background: #f1f5f9; }";

// The button belongs to `parent`; the caller still has to place it in a layout and connect it.
QPushButton* makeHeaderButton(QWidget* parent, const QString& icon, const QString& tooltip)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(28, 28);
    button->setIcon(makeStateIcon(icon, 14, kHeaderIconColor));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(tooltip);
    button->setStyleSheet(QString::fromLatin1(kHeaderButtonStyle));
    return button;
}

} // namespace

FilePanel::FilePanel(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setFixedHeight(40);
    m_header->setStyleSheet(QStringLiteral("background: #ffffff; border-bottom: 1px solid #e2e8f0;"));
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(8, 0, 8, 0);
    headerLayout->setSpacing(6);
    m_returnButton = makeHeaderButton(
        m_header, QStringLiteral("chevron-left"),
        QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "返回文件夹文件列表"));
    m_returnButton->setObjectName(QStringLiteral("returnToFolderBrowseButton"));
    m_returnButton->hide();
    connect(m_returnButton, &QPushButton::clicked, this, &FilePanel::returnToFolderBrowseRequested);
    headerLayout->addWidget(m_returnButton);
    m_locationLabel =
        new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "页面预览"), m_header);
    m_locationLabel->setObjectName(QStringLiteral("filePanelLocationLabel"));
    // File and folder names end up here, so text that looks like markup must be shown literally.
    m_locationLabel->setTextFormat(Qt::PlainText);
    m_locationLabel->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 600; color: #3b82f6; text-decoration: none;"));
    m_locationLabel->setMinimumWidth(60);
    m_locationLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // QLabel has no clicked signal; eventFilter turns a mouse release on it into opening the
    // folder.
    m_locationLabel->installEventFilter(this);
    headerLayout->addWidget(m_locationLabel, 1);
    m_addButton = makeHeaderButton(m_header, QStringLiteral("plus"),
                                   QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "添加文件"));
    headerLayout->addWidget(m_addButton);
    m_addMenu = new QMenu(this);
    connect(m_addButton, &QPushButton::clicked, this, &FilePanel::showAddMenu);
    layout->addWidget(m_header);
    // Needs m_locationLabel, and gives it the tooltip for "no location" until the first state
    // arrives.
    updateLocationTooltip();

    m_stack = new QStackedWidget(this);
    m_browseScroll = new QScrollArea(m_stack);
    m_browseScroll->setWidgetResizable(true);
    m_browseScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_browseScroll->setFrameShape(QFrame::NoFrame);
    m_browseScroll->setStyleSheet(QStringLiteral("background: #f8fafc;"));
    m_browseHost = new QWidget();
    m_browseHost->setStyleSheet(QStringLiteral("background: #f8fafc;"));
    m_browseGrid = new QGridLayout(m_browseHost);
    m_browseGrid->setContentsMargins(8, 8, 8, 8);
    m_browseGrid->setSpacing(8);
    m_browseGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_browseScroll->setWidget(m_browseHost);
    connect(m_browseScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &FilePanel::onBrowseScrolled);
    m_stack->addWidget(m_browseScroll);

    m_listScroll = new QScrollArea(m_stack);
    m_listScroll->setFocusPolicy(Qt::StrongFocus);
    m_listScroll->setWidgetResizable(true);
    m_listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listScroll->setFrameShape(QFrame::NoFrame);
    m_listScroll->setStyleSheet(QStringLiteral("background: #f8fafc;"));
    // Focus given to the panel lands on the scroll area, whose filter sees the arrow keys before
    // the area can use them to scroll.
    setFocusProxy(m_listScroll);
    m_listScroll->installEventFilter(this);
    // The viewport is a separate object with its own resize and show events, so the filter on the
    // scroll area alone would miss them.
    m_listScroll->viewport()->installEventFilter(this);
    m_listHost = new QWidget();
    m_listHost->installEventFilter(this);
    m_listLayout = new QVBoxLayout(m_listHost);
    m_listLayout->setAlignment(Qt::AlignTop);
    m_listLayout->setSpacing(12);
    m_listLayout->setContentsMargins(8, 12, 8, 12);
    m_listScroll->setWidget(m_listHost);
    connect(m_listScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &FilePanel::queueThumbnailRequest);
    m_stack->addWidget(m_listScroll);

    // A child of the viewport, not an item of m_listLayout, so it does not scroll with the tiles
    // and takes no row among them.
    m_emptyLabel = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "暂无页面"),
                              m_listScroll->viewport());
    m_emptyLabel->setObjectName(QStringLiteral("FilePanelEmptyPages"));
    m_emptyLabel->setAlignment(Qt::AlignHCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("color:#94A3B8;font-size:12px;background:transparent;"));
    m_emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto* emptyLayout = new QVBoxLayout(m_listScroll->viewport());
    emptyLayout->setContentsMargins(12, 28, 12, 12);
    emptyLayout->addWidget(m_emptyLabel, 0, Qt::AlignTop);
    emptyLayout->addStretch(1);
    m_emptyLabel->hide();

    connect(m_stack, &QStackedWidget::currentChanged, this, &FilePanel::updateSelectionFooter);
    layout->addWidget(m_stack, 1);

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("SelectionFooter"));
    m_footer->setAttribute(Qt::WA_StyledBackground, true);
    m_footer->setFixedHeight(34);
    m_footer->setStyleSheet(QStringLiteral(
        "QWidget#SelectionFooter { background: #f8fafc; border-top: 1px solid #e2e8f0; }"
        "QCheckBox { font-size: 11px; color: #334155; spacing: 3px; }"
        "QCheckBox::indicator { width: 13px; height: 13px; }"));
    auto* footerLayout = new QHBoxLayout(m_footer);
    footerLayout->setContentsMargins(6, 0, 6, 0);
    footerLayout->setSpacing(2);
    m_selectAllBox = new QCheckBox(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "全选"), m_footer);
    // toggled also fires when code changes the box, so a setChecked meant just to mirror the
    // selection runs setAllChecked too unless signals are blocked.
    connect(m_selectAllBox, &QCheckBox::toggled, this, &FilePanel::setAllChecked);
    footerLayout->addWidget(m_selectAllBox);
    footerLayout->addSpacing(10);
    m_invertButton = createFooterButton(QStringLiteral("select-invert"),
                                        QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "反选"));
    connect(m_invertButton, &QPushButton::clicked, this, &FilePanel::invertChecks);
    footerLayout->addWidget(m_invertButton);
    m_deleteSelectedButton = createFooterButton(
        QStringLiteral("trash"), QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "删除选中页面"));
    m_deleteSelectedButton->setObjectName(QStringLiteral("deleteSelectedPagesButton"));
    connect(m_deleteSelectedButton, &QPushButton::clicked, this, [this]() {
        // Read at click time. The tiles are not touched here: the pages leave the list once a
        // later state comes without them.
        const QList<doc::domain::PageId> ids = checkedPageIds();
        if (!ids.isEmpty()) {
            emit pagesDeleteRequested(ids);
        }
    });
    footerLayout->addWidget(m_deleteSelectedButton);
    m_formatButton = createFooterButton(QStringLiteral("filter-format"),
                                        QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "按格式全选"));
    footerLayout->addWidget(m_formatButton);
    footerLayout->addStretch(1);
    m_countLabel = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "已选 0/0"), m_footer);
    m_countLabel->setStyleSheet(QStringLiteral("font-size: 10px; color: #64748b;"));
    footerLayout->addWidget(m_countLabel);
    m_columnButton = createFooterButton(QStringLiteral("view-list"),
                                        QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "切换单列/双列"));
    connect(m_columnButton, &QPushButton::clicked, this, &FilePanel::toggleColumns);
    footerLayout->addWidget(m_columnButton);
    layout->addWidget(m_footer);

    m_formatMenu = new QMenu(this);
    m_formatMenu->setStyleSheet(QStringLiteral(
        "QMenu { background: #fff; border: 1px solid #e2e8f0; border-radius: 6px; padding: 4px; }"
        "QMenu::item { padding: 4px 16px; font-size: 12px; color: #334155; border-radius: 4px; }"
        "QMenu::item:selected { background: #EFF6FF; color: #3B82F6; }"));
    connect(m_formatMenu->addAction(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "全部图片")),
            &QAction::triggered, this, [this]() { checkBrowseFilesByFormat(QStringLiteral("image")); });
    connect(m_formatMenu->addAction(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "全部 PDF")),
            &QAction::triggered, this, [this]() { checkBrowseFilesByFormat(QStringLiteral("pdf")); });
    connect(m_formatMenu->addAction(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "全部 OFD")),
            &QAction::triggered, this, [this]() { checkBrowseFilesByFormat(QStringLiteral("ofd")); });
    connect(m_formatButton, &QPushButton::clicked, this, [this]() {
        // Opens upwards, since the footer is at the panel's bottom edge: a menu 90 pixels high
        // starts 90 pixels above the button, so that its lower edge meets the button's top.
        m_formatMenu->popup(m_formatButton->mapToGlobal(QPoint(0, -m_formatMenu->sizeHint().height())));
    });

    // Index 1 is the page list, index 0 the browse grid, in the order they were added. The change
    // emits currentChanged and so runs updateSelectionFooter, which is why it comes after the
    // footer's widgets are made.
    m_stack->setCurrentIndex(1);
    setStyleSheet(QStringLiteral("FilePanel { background: #ffffff; border-right: 1px solid #e2e8f0; }"));
    updateSelectionFooter();
}

FilePanel::~FilePanel()
{
    // Done here while the members and child widgets still exist; the base class destructor deletes
    // the children later.
    cancelThumbnailLoads();
}

// Clears the fields that describe the open document, so that leaving it keeps no stale ids or
// permissions. Tiles, checks, m_mode and m_currentIndex are not touched, and a caller that needs
// the old values must copy them first.
void FilePanel::resetWorkspace()
{
    m_workspaceId = {};
    m_generation = 0;
    m_locationPath.clear();
    m_captureSessionAttached = false;
    m_pages.clear();
    m_currentPageId = {};
    m_structureEditable = false;
    m_insertEnabled = false;
    m_pagesEditable = false;
}

// Linear search; -1 for a null or unlisted id. Callers may pass the -1 straight to
// setCurrentPageIndex, which takes it as "no current page".
int FilePanel::pageIndexOf(const doc::domain::PageId& pageId) const
{
    if (pageId.isNull()) {
        return -1;
    }
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i).pageId == pageId) {
            return i;
        }
    }
    return -1;
}

// The order matters: the new state is compared with the members first, then the scroll anchor, the
// pages and the checks are saved, and only then are the members reset and refilled. Moving
// resetWorkspace up would make any state look like a new workspace.
void FilePanel::setViewState(const doc::ui::EditViewState& state)
{
    using doc::ui::EditViewMode;
    // An open document without pages does not show the label, nor does one that is still opening.
    m_emptyLabel->setVisible(state.pages.isEmpty() && !state.opening && state.mode == EditViewMode::NoDocument);
    m_emptyLabel->raise();
    m_returnButton->setVisible(state.activeBrowseFileListed && state.documentOpen);
    m_returnButton->setEnabled(state.canReturnToFolderBrowse);

    // Decides whether insert strips belong in the list at all. A change here alters the rows
    // themselves, so it forces a rebuild, while the two flags below are applied to existing strips
    // and tiles.
    const bool structureEditable = state.documentOpen && state.editable
                                   && (state.sourceType == 2 || state.sourceType == 3);
    const bool insertEnabled = structureEditable && state.mode == EditViewMode::Editable && !state.opening
                               && !state.pageStructureRunning;
    // Does not depend on the source type, but also waits for apply and batch runs, which
    // insertEnabled does not.
    const bool pagesEditable = state.documentOpen && state.editable && state.mode == EditViewMode::Editable
                               && !state.opening && !state.pageStructureRunning && !state.applyRunning
                               && !state.batchRunning;

    // A new generation of the same workspace counts as a different one, and so does coming back
    // from another mode: checks and scroll position are not carried over.
    const bool sameWorkspace = m_mode == 1 && state.documentOpen && state.workspaceId == m_workspaceId
                               && quint64(state.generation) == m_generation;
    // Tiles are kept only if the old pages are an unchanged prefix of the new ones. Pages A, B, C
    // followed by A, B, C, D keep their tiles; A, C or B, A, C rebuild. The size test also keeps
    // the loop below within state.pages.
    bool reuse = sameWorkspace && state.pages.size() >= m_pages.size() && m_tiles.size() <= m_pages.size()
                 && structureEditable == m_structureEditable;
    if (reuse) {
        for (int i = 0; i < m_pages.size(); ++i) {
            if (m_pages.at(i).pageId != state.pages.at(i).pageId) {
                reuse = false;
                break;
            }
        }
    }
    const bool currentChanged = state.currentPageId != m_currentPageId;
    // Raising m_listSerial disarms a scroll restore that is still waiting, so it cannot pull the
    // view back after the user has moved to another document or page.
    if (!sameWorkspace) {
        m_mergeSelectionMode = false;
        ++m_listSerial;
        m_scrollRestorePending = false;
    } else if (currentChanged) {
        ++m_listSerial;
        m_scrollRestorePending = false;
    }

    // While a capture session still appends pages, a rebuild keeps the page
    // the user was looking at in the same place.
    const bool keepAnchor = sameWorkspace && state.capturePagesPending && !currentChanged && !reuse;
    int oldScrollValue = 0;
    doc::domain::PageId anchorPage;
    int anchorOffset = 0;
    if (keepAnchor) {
        oldScrollValue = m_listScroll->verticalScrollBar()->value();
        const int viewportHeight = m_listScroll->viewport()->height();
        // The anchor is the topmost tile that is at least partly in view and whose page is still
        // listed. In a viewport 600 high, a tile reaching from -40 to 160 qualifies, with an
        // offset of -40.
        for (int i = 0; i < m_tiles.size() && i < m_pages.size(); ++i) {
            const doc::domain::PageId id = m_pages.at(i).pageId;
            bool stillListed = false;
            for (const auto& entry : state.pages) {
                if (entry.pageId == id) {
                    stillListed = true;
                    break;
                }
            }
            // Tiles are shown in order, so from the first hidden one on there is no usable
            // position.
            if (m_tiles.at(i)->isHidden()) {
                break;
            }
            const QPoint top = m_tiles.at(i)->mapTo(m_listScroll->viewport(), QPoint(0, 0));
            const int bottom = top.y() + m_tiles.at(i)->height();
            if (stillListed && top.y() < viewportHeight && bottom > 0) {
                anchorPage = id;
                anchorOffset = top.y();
                break;
            }
        }
    }

    // Copied before resetWorkspace empties m_pages; the thumbnail comparison further down needs
    // the old entries.
    const QList<doc::ui::EditViewPageEntry> oldPages = m_pages;
    const QSet<doc::domain::PageId> oldChecked = sameWorkspace ? m_checkedPageIds : QSet<doc::domain::PageId>();
    // m_mode still holds the previous mode here. Loads started for the page list are left running
    // when the panel was already showing it.
    if (m_mode != 1) {
        cancelThumbnailLoads();
    }

    resetWorkspace();
    m_mode = state.documentOpen ? 1 : 0;
    if (m_mode == 1) {
        m_workspaceId = state.workspaceId;
        m_generation = quint64(state.generation);
        m_locationPath = state.locationPath;
        m_captureSessionAttached = state.captureSessionAttached;
        m_pages = state.pages;
        m_currentPageId = state.currentPageId;
        m_structureEditable = structureEditable;
        m_insertEnabled = insertEnabled;
        m_pagesEditable = pagesEditable;
    }
    updateLocationTooltip();

    m_checkedPageIds.clear();
    // Checks survive for pages that are still listed, so a delete cannot name a page that has
    // gone. This needs m_pages to be filled already.
    for (const doc::domain::PageId& id : oldChecked) {
        if (pageIndexOf(id) >= 0) {
            m_checkedPageIds.insert(id);
        }
    }
    dropFolderBrowseState();

    if (reuse) {
        const int oldCount = static_cast<int>(oldPages.size());
        if (m_pages.size() > oldCount) {
            // Matters when the list grows from empty: rebuildPageList gives an empty list a
            // spacing of 12, while an editable one with pages, which has strips, uses 4.
            m_listLayout->setSpacing(m_mode == 1 && m_structureEditable ? 4 : 12);
            updateListMinimumHeight();
            // With a batch already pending, no second one is started beside it.
            if (!m_tileBatchPending) {
                createPageTileBatch();
            }
        }
        m_locationLabel->setText(locationLabelText(static_cast<int>(m_pages.size())));
        for (InsertPageStrip* strip : std::as_const(m_strips)) {
            strip->setEnabled(m_insertEnabled);
        }
        for (PageThumbnail* tile : std::as_const(m_tiles)) {
            tile->setEditable(m_pagesEditable);
        }
        // Scrolls just for a real change of page; a mere refresh must not drag the user back to
        // the current one.
        if (currentChanged) {
            setCurrentPageIndex(pageIndexOf(m_currentPageId), true);
        }
        // Tiles made later take their thumbnails from the page list then.
        for (int i = 0; i < oldCount && i < m_tiles.size(); ++i) {
            // Reuse has established that both lists hold the same page at i, so the entries can be
            // compared by position.
            const auto& before = oldPages.at(i);
            const auto& now = m_pages.at(i);
            // Comparing cacheKey detects a replaced image without looking at its pixels. A new
            // revision or materialization passes the thumbnail on even if the image is the same.
            if (before.revision != now.revision || before.materialization != now.materialization
                || before.thumbnail.cacheKey() != now.thumbnail.cacheKey()) {
                m_tiles.at(i)->setThumbnail(now.thumbnail);
            }
        }
        updateSelectionFooter();
    } else {
        // With an anchor to keep, the rebuild must not scroll to the current page, or it would
        // compete with the restore below.
        rebuildPageList(!keepAnchor);
        // If several rebuilds happen before the timer fires, the first anchor stands, as it was
        // taken from the view the user actually saw.
        if (keepAnchor && !m_scrollRestorePending) {
            m_scrollRestorePending = true;
            const quint64 serial = m_listSerial;
            QTimer::singleShot(0, this, [this, serial, anchorPage, anchorOffset, oldScrollValue]() {
                // The list may have changed between posting and running; a different serial means
                // that the saved position belongs to an older view.
                if (serial != m_listSerial || m_mode != 1 || !m_listScroll) {
                    return;
                }
                m_scrollRestorePending = false;
                // Forces the pending layout, so that the tile positions read below are those of
                // the rebuilt list.
                m_listLayout->activate();
                m_listHost->updateGeometry();
                int target = oldScrollValue;
                const int index = pageIndexOf(anchorPage);
                if (index >= 0) {
                    const PageThumbnail* tile = m_tiles.value(index);
                    // Puts the page back at its old height in the viewport: with a top of 900 and
                    // an offset of -40 the target is 940, which leaves the tile at -40 again.
                    // pageRowTop stands in while the tile is missing or hidden. Without an anchor
                    // page the old scroll value is used.
                    target = (tile && !tile->isHidden() ? tile->geometry().top() : pageRowTop(index)) - anchorOffset;
                }
                QScrollBar* bar = m_listScroll->verticalScrollBar();
                bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
            });
        }
    }
    queueThumbnailRequest();
}

// Discards the tiles and starts again from m_pages. `scroll` tells whether the current page is
// brought into view; it is false when the caller restores a position itself.
void FilePanel::rebuildPageList(bool scroll)
{
    clearPageThumbnails();
    showListPage();
    m_listLayout->setSpacing(m_mode == 1 && m_structureEditable && !m_pages.isEmpty() ? 4 : 12);
    if (m_mode == 1) {
        updateListMinimumHeight();
        m_locationLabel->setText(locationLabelText(static_cast<int>(m_pages.size())));
        // Comes before the first batch on purpose: the index is recorded while there are no tiles,
        // and the selection is applied when the tile is made.
        setCurrentPageIndex(pageIndexOf(m_currentPageId), scroll);
        createPageTileBatch();
    } else {
        // A count of -1 leaves the page number out of the label.
        m_locationLabel->setText(locationLabelText(-1));
    }
    updateSelectionFooter();
}

// Moves the highlight and replaces any scroll still waiting for an earlier page. Both lookups use
// value(), which yields null for -1 and for tiles not yet made, so any index may be passed.
void FilePanel::setCurrentPageIndex(int index, bool scroll)
{
    if (PageThumbnail* previous = m_tiles.value(m_currentIndex)) {
        previous->setSelected(false);
    }
    m_currentIndex = index;
    m_pendingScrollIndex = -1;
    m_scrollRetries = 0;
    // A page whose tile is not made yet is selected and scrolled to once it is.
    PageThumbnail* tile = m_tiles.value(index);
    if (tile) {
        tile->setSelected(true);
    }
    if (scroll && index >= 0 && index < m_pages.size()) {
        // Scrolls at once as far as the present geometry allows; the queued pass corrects the
        // position after layout.
        if (tile) {
            m_listScroll->ensureWidgetVisible(tile, 50, 50);
        }
        m_pendingScrollIndex = index;
        scheduleScrollToCurrent();
    }
}

// At most one timer is outstanding. Calling this with nothing to scroll to costs nothing, so
// eventFilter can do so on any layout event.
void FilePanel::scheduleScrollToCurrent()
{
    if (m_pendingScrollIndex < 0 || m_scrollPending) {
        return;
    }
    m_scrollPending = true;
    QTimer::singleShot(0, this, &FilePanel::scrollCurrentIntoView);
}

// Brings the pending page into view once its geometry can be relied on, and otherwise tries again.
// m_pendingScrollIndex stays set until that succeeds or the request is out of date.
void FilePanel::scrollCurrentIntoView()
{
    m_scrollPending = false;
    const int index = m_pendingScrollIndex;
    // The request is dropped if the current page has changed since or the list has become shorter.
    if (!m_listScroll || !m_listHost || index < 0 || index != m_currentIndex || index >= m_pages.size()) {
        m_pendingScrollIndex = -1;
        return;
    }
    if (index >= m_tiles.size()) {
        return; // tried again when its batch of tiles is made
    }
    PageThumbnail* tile = m_tiles.at(index);
    m_listLayout->activate();
    m_listHost->updateGeometry();
    const int top = tile->mapTo(m_listHost, QPoint(0, 0)).y();
    const int bottom = top + tile->height();
    // The scroll value at which the tile's lower edge is just in view: a bottom of 1500 in a
    // viewport of 600 needs 900. While the bar's maximum is smaller, scrolling would stop short.
    const int needed = std::max(0, bottom - m_listScroll->viewport()->height());
    // Settled once the tile has its final place and the scroll range has
    // grown to reach it.
    const bool settled = isVisible() && tile->isVisible() && bottom > 0 && (top > 0 || index == 0)
                         && m_listHost->height() >= bottom && m_listScroll->verticalScrollBar()->maximum() >= needed;
    if (settled) {
        m_listScroll->ensureWidgetVisible(tile, 50, 50);
        m_pendingScrollIndex = -1;
        return;
    }
    // The counter allows three further timers, four attempts in a row. After that the index stays
    // pending, and the next resize, show or layout request in the list tries again.
    const int before = m_scrollRetries++;
    if (before <= 2) {
        scheduleScrollToCurrent();
    }
}

// Scrolling, layout events and new states all end up here; however many arrive before the timer
// fires, one request goes out.
void FilePanel::queueThumbnailRequest()
{
    if (m_thumbnailRequestPending) {
        return;
    }
    m_thumbnailRequestPending = true;
    QTimer::singleShot(0, this, &FilePanel::requestVisibleThumbnails);
}

// Asks for the thumbnails in view first, then for those within one viewport height above or below,
// so what the user sees leads the list.
void FilePanel::requestVisibleThumbnails()
{
    m_thumbnailRequestPending = false;
    // Nothing is requested while the list is hidden; the show event seen by eventFilter queues a
    // new pass.
    if (m_mode != 1 || !m_listScroll->isVisible()) {
        return;
    }
    const int v = m_listScroll->verticalScrollBar()->value();
    const int h = m_listScroll->viewport()->height();
    QList<doc::domain::PageId> visible;
    QList<doc::domain::PageId> nearby;
    for (int i = 0; i < m_tiles.size() && i < m_pages.size(); ++i) {
        if (m_tiles.at(i)->isHidden()) {
            break; // shown in order; the rest have no place yet
        }
        // Compared directly with the scroll value, so the tiles must be placed directly in
        // m_listHost.
        const QRect geometry = m_tiles.at(i)->geometry();
        const int top = geometry.top();
        const int bottom = geometry.top() + geometry.height();
        // With a scroll value of 1000 and a height of 600, tiles touching 1000 to 1600 are
        // visible, others touching 400 to 2200 are nearby, and the rest are skipped.
        if (bottom < v - h || top > v + 2 * h) {
            continue;
        }
        if (bottom >= v && top <= v + h) {
            visible.append(m_pages.at(i).pageId);
        } else {
            nearby.append(m_pages.at(i).pageId);
        }
    }
    // Workspace and generation go along so that the receiver can tell which list the ids belong
    // to. The id list may be empty.
    emit workspaceThumbnailsRequested(m_workspaceId, m_generation, visible + nearby);
}

// Moves one page for the arrow and the page keys alike and returns whether the key was used. It
// just emits the choice; m_currentPageId changes when the owner sends a new state.
bool FilePanel::handlePageNavigationKey(QKeyEvent* event)
{
    // Arrow keys can carry the keypad modifier, on macOS for instance, and must still count as
    // unmodified.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    const int key = event->key();
    const bool up = key == Qt::Key_Up || key == Qt::Key_PageUp;
    const bool down = key == Qt::Key_Down || key == Qt::Key_PageDown;
    if ((!up && !down) || m_mode != 1 || m_mergeSelectionMode || m_pages.isEmpty()) {
        return false;
    }
    const int current = pageIndexOf(m_currentPageId);
    if (current < 0) {
        return false;
    }
    // The key is used up even at either end: Up on the first page gives target -1 and no signal,
    // but returning true keeps the scroll area from scrolling instead.
    event->accept();
    const int target = current + (up ? -1 : 1);
    if (target >= 0 && target < m_pages.size()) {
        emit workspacePageSelected(m_pages.at(target).pageId);
    }
    return true;
}

void FilePanel::keyPressEvent(QKeyEvent* event)
{
    if (!handlePageNavigationKey(event)) {
        QWidget::keyPressEvent(event);
    }
}

// Serves three purposes: clicks on the location label, page keys in the list, and layout changes,
// which may bring new tiles into view or let a pending scroll succeed.
bool FilePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_locationLabel) {
        if (event->type() == QEvent::MouseButtonRelease) {
            openLocationFolder();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    const bool listArea = watched == m_listScroll || (m_listScroll && watched == m_listScroll->viewport());
    if (listArea && event->type() == QEvent::KeyPress) {
        if (handlePageNavigationKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    if ((watched == m_listHost || (m_listScroll && watched == m_listScroll->viewport()))
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::LayoutRequest)) {
        queueThumbnailRequest();
        scheduleScrollToCurrent();
    }
    return QWidget::eventFilter(watched, event);
}

bool FilePanel::insertStripsEnabled() const
{
    return m_mode == 1 && m_structureEditable && !m_pages.isEmpty();
}

// Index i means "before page i", and an index equal to the page count means the end. With three
// pages, 1 names the second page in beforePageId, 3 leaves that id unset, and -1 or 4 return a
// default anchor, as does a list that takes no inserts now.
doc::ui::WorkspaceInsertAnchor FilePanel::insertAnchorAt(int index) const
{
    doc::ui::WorkspaceInsertAnchor anchor;
    if (m_mode != 1 || !m_insertEnabled || m_workspaceId.isNull() || index < 0 || index > m_pages.size()) {
        return anchor;
    }
    anchor.workspaceId = m_workspaceId;
    anchor.generation = m_generation;
    anchor.insertIndex = index;
    if (index < m_pages.size()) {
        anchor.beforePageId = m_pages.at(index).pageId;
    }
    return anchor;
}

// Document mode (1) uses the document's path and folder mode (2) the folder's. The result is empty
// for a missing or relative path, which callers read as "nothing to open".
QString FilePanel::saveLocationPath() const
{
    QString path;
    if (m_mode == 1) {
        path = m_locationPath;
    } else if (m_mode == 2) {
        path = m_folderPath;
    }
    return QDir::isRelativePath(path) ? QString() : path;
}

QString FilePanel::locationLabelText(int count) const
{
    const QString path = saveLocationPath();
    if (path.isEmpty()) {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "页面预览");
    }
    const QFileInfo info(path);
    const QString parentName = info.dir().dirName();
    QString name = info.fileName();
    // Adds the parent folder unless it is the root: "/docs/scan/a.pdf" with 12 pages becomes
    // "…/scan/a.pdf (12)", while "/a.pdf" stays "a.pdf". Counts below 1 add no number.
    if (!parentName.isEmpty() && parentName != QLatin1String(".") && !info.dir().isRoot()) {
        name = QStringLiteral("…/%1/%2").arg(parentName, info.fileName());
    }
    return count >= 1 ? QStringLiteral("%1 (%2)").arg(name).arg(count) : name;
}

// Uses the same path as openLocationFolder, so the hand cursor appears when a click has something
// to open. Has to run again after m_mode or either path changes.
void FilePanel::updateLocationTooltip()
{
    const QString path = saveLocationPath();
    if (path.isEmpty()) {
        m_locationLabel->setCursor(Qt::ArrowCursor);
        m_locationLabel->setToolTip(
            QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "暂无可打开的保存位置"));
        return;
    }
    m_locationLabel->setCursor(Qt::PointingHandCursor);
    m_locationLabel->setToolTip(
        QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "点击打开文件所在文件夹")
        + QLatin1Char('\n') + QDir::toNativeSeparators(path));
}

void FilePanel::openLocationFolder()
{
    const QString path = saveLocationPath();
    if (path.isEmpty()) {
        return;
    }
    bool opened = false;
    // In folder mode and with a capture session attached, the location has to be an existing
    // folder; if it is not, the file manager is not called and the message below appears.
    if (m_mode == 2 || m_captureSessionAttached) {
        opened = QFileInfo(path).isDir() && revealInFileManager(path);
    } else {
        opened = revealInFileManager(path);
    }
    if (!opened) {
        QToolTip::showText(
            m_locationLabel->mapToGlobal(QPoint(0, m_locationLabel->height())),
            QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "无法打开此位置：%1")
                .arg(QDir::toNativeSeparators(path)),
            m_locationLabel);
    }
}

void FilePanel::showAddMenu()
{
    // clear() deletes the actions the menu owns along with their connections, so opening it
    // repeatedly neither repeats entries nor emits a signal twice.
    m_addMenu->clear();
    m_addButton->setToolTip(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "添加文件"));
    connect(m_addMenu->addAction(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "打开文件")),
            &QAction::triggered, this, &FilePanel::openFileRequested);
    connect(m_addMenu->addAction(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "打开文件夹")),
            &QAction::triggered, this, &FilePanel::openFolderRequested);
    // popup returns at once; the choice arrives later through the actions' signals.
    m_addMenu->popup(m_addButton->mapToGlobal(QPoint(0, m_addButton->height())));
}
