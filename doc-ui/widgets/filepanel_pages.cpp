#include "doc-ui/widgets/filepanel.h"

#include "doc-ui/widgets/insertpagestrip.h"
#include "doc-ui/widgets/pagethumbnail.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

void FilePanel::createPageThumbnail(int index)
{
    if (m_mode != 1 || index < 0 || index >= m_pages.size()) {
        return;
    }
    const doc::ui::EditViewPageEntry& entry = m_pages.at(index);
    const doc::domain::PageId pageId = entry.pageId;
    auto* tile = new PageThumbnail(index, m_listHost);
    tile->setFocusPolicy(Qt::ClickFocus);
    tile->setFocusProxy(m_listScroll);
    tile->setDragIdentity(m_workspaceId, m_generation, pageId);
    if (!entry.thumbnail.isNull()) {
        tile->setThumbnail(entry.thumbnail);
    }
    tile->setEditable(m_pagesEditable);
    tile->setCheckable(m_checkMode);
    if ((m_checkMode || m_mergeSelectionMode) && m_checkedPageIds.contains(pageId)) {
        tile->setChecked(true);
    }
    connect(tile, &PageThumbnail::clicked, this, [this, pageId](int) { onTileClicked(pageId); });
    connect(tile, &PageThumbnail::checkedChanged, this,
            [this, pageId](int, bool checked) { onTileCheckedChanged(pageId, checked); });
    connect(tile, &PageThumbnail::moveRequested, this,
            [this, pageId, tile](int from, int to) { onTileMoveRequested(pageId, tile, from, to); });
    connect(tile, &PageThumbnail::deleteRequested, this, [this, pageId](int) {
        if (m_mode == 1 && !pageId.isNull() && pageIndexOf(pageId) >= 0) {
            emit pageDeleteRequested(pageId);
        }
    });
    tile->setSelected(index == m_currentIndex);
    m_listLayout->addWidget(tile, 0, Qt::AlignHCenter);
    m_tiles.append(tile);
    tile->show();

    if (insertStripsEnabled()) {
        auto* strip = new InsertPageStrip(index + 1, m_listHost);
        strip->setEnabled(m_insertEnabled);
        connect(strip, &InsertPageStrip::insertFilesRequested, this,
                [this](int at) { emitInsert(at, &FilePanel::insertFilesRequested); });
        connect(strip, &InsertPageStrip::insertScanRequested, this,
                [this](int at) { emitInsert(at, &FilePanel::insertScanRequested); });
        connect(strip, &InsertPageStrip::insertCameraRequested, this,
                [this](int at) { emitInsert(at, &FilePanel::insertCameraRequested); });
        m_listLayout->addWidget(strip);
        m_strips.append(strip);
        strip->show();
    }
}

void FilePanel::emitInsert(int insertIndex, void (FilePanel::*signal)(doc::ui::WorkspaceInsertAnchor))
{
    const doc::ui::WorkspaceInsertAnchor anchor = insertAnchorAt(insertIndex);
    if (!anchor.workspaceId.isNull() && anchor.generation != 0 && anchor.insertIndex >= 0) {
        emit(this->*signal)(anchor);
    }
}

void FilePanel::onTileClicked(const doc::domain::PageId& pageId)
{
    const int index = pageIndexOf(pageId);
    if (m_mode != 1 || index < 0) {
        return;
    }
    m_listScroll->setFocus(Qt::MouseFocusReason);
    if (!m_mergeSelectionMode) {
        setCurrentPageIndex(index, true);
        emit workspacePageSelected(pageId);
        return;
    }
    PageThumbnail* tile = m_tiles.value(index);
    if (!tile) {
        return;
    }
    // A third page cannot join a merge of two.
    if (!tile->isChecked() && m_checkedPageIds.size() >= 2) {
        updateSelectionFooter();
        return;
    }
    tile->setChecked(!tile->isChecked());
    updateSelectionFooter();
}

void FilePanel::onTileCheckedChanged(const doc::domain::PageId& pageId, bool checked)
{
    const int index = pageIndexOf(pageId);
    if (m_mode != 1 || index < 0) {
        return;
    }
    if (checked) {
        if (m_mergeSelectionMode && m_checkedPageIds.size() >= 2 && !m_checkedPageIds.contains(pageId)) {
            if (PageThumbnail* tile = m_tiles.value(index)) {
                const QSignalBlocker block(tile);
                tile->setChecked(false);
            }
            return;
        }
        m_checkedPageIds.insert(pageId);
    } else {
        m_checkedPageIds.remove(pageId);
    }
    updateSelectionFooter();
}

void FilePanel::onTileMoveRequested(const doc::domain::PageId& pageId, PageThumbnail* tile, int from, int to)
{
    const int count = static_cast<int>(m_pages.size());
    if (m_mode != 1 || pageId.isNull() || pageIndexOf(pageId) < 0) {
        return;
    }
    if (from < 0 || to < 0 || from >= count || to >= count || from == to || m_tiles.value(to) != tile
        || m_pages.at(to).pageId != pageId) {
        return;
    }
    const doc::domain::PageId moved = m_pages.at(from).pageId;
    const int beforeIndex = from < to ? to + 1 : to;
    const doc::domain::PageId before = beforeIndex < count ? m_pages.at(beforeIndex).pageId : doc::domain::PageId();
    if (!moved.isNull()) {
        emit pageMoveRequested(moved, before);
    }
}

void FilePanel::clearPageThumbnails()
{
    m_pendingScrollIndex = -1;
    for (PageThumbnail* tile : std::as_const(m_tiles)) {
        m_listLayout->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    for (InsertPageStrip* strip : std::as_const(m_strips)) {
        m_listLayout->removeWidget(strip);
        strip->hide();
        strip->deleteLater();
    }
    m_tiles.clear();
    m_strips.clear();
    ++m_tileBatchSerial;
    m_tileBatchPending = false;
    m_currentIndex = -1;
    m_listHost->setMinimumHeight(0);
    m_listHost->updateGeometry();
}

void FilePanel::showListPage()
{
    if (m_stack) {
        m_stack->setCurrentIndex(1);
    }
}

int FilePanel::pageRowTop(int index) const
{
    // Tiles and strips have fixed heights, so a row's place follows from its
    // index without creating or laying out the rows above it.
    const int spacing = m_listLayout->spacing();
    int row = PageThumbnail::kTileHeight + spacing;
    if (insertStripsEnabled()) {
        row += InsertPageStrip::kStripHeight + spacing;
    }
    return m_listLayout->contentsMargins().top() + index * row;
}

void FilePanel::updateListMinimumHeight()
{
    if (!m_listHost || !m_listLayout) {
        return;
    }
    // The list is as tall as all its pages from the start, so the scroll bar
    // covers the whole document while tiles are still being made.
    const int count = m_mode == 1 ? static_cast<int>(m_pages.size()) : 0;
    const QMargins margins = m_listLayout->contentsMargins();
    const int height = count > 0 ? pageRowTop(count) - m_listLayout->spacing() + margins.bottom()
                                 : margins.top() + margins.bottom();
    m_listHost->setMinimumHeight(height);
    m_listHost->updateGeometry();
}

void FilePanel::createPageTileBatch()
{
    // Every new widget is polished and placed in the next pass of the event
    // loop; a long document gets its tiles a batch per pass, in page order, so
    // the window stays responsive while they are made. Such a batch also
    // ends after a few milliseconds: on a machine busy opening the document
    // the same tiles take several times longer, and the pass with them. A
    // list of one batch or less is made whole at once.
    constexpr int kTilesPerPass = 24;
    constexpr qint64 kBatchNanoseconds = 4'000'000;
    const int count = m_mode == 1 ? static_cast<int>(m_pages.size()) : 0;
    const int start = static_cast<int>(m_tiles.size());
    int end = std::min(count, start + kTilesPerPass);
    QElapsedTimer batch;
    batch.start();
    // Showing a widget lays out its parent again; the batch is placed once.
    m_listLayout->setEnabled(false);
    for (int i = start; i < end; ++i) {
        createPageThumbnail(i);
        if (count > kTilesPerPass && batch.nsecsElapsed() >= kBatchNanoseconds) {
            end = i + 1;
        }
    }
    m_listLayout->setEnabled(true);
    if (start < end) {
        m_listLayout->activate();
    }
    if (m_pendingScrollIndex >= start && m_pendingScrollIndex < end) {
        m_scrollRetries = 0;
        scheduleScrollToCurrent();
    }
    if (end < count) {
        scheduleTileBatch();
        return;
    }
    if (start < end) {
        // With every tile made, a scroll that stopped waiting gets another go.
        m_scrollRetries = 0;
        scheduleScrollToCurrent();
        queueThumbnailRequest();
    }
}

void FilePanel::scheduleTileBatch()
{
    if (m_tileBatchPending) {
        return;
    }
    m_tileBatchPending = true;
    const quint64 serial = m_tileBatchSerial;
    QTimer::singleShot(0, this, [this, serial]() {
        if (serial == m_tileBatchSerial) {
            m_tileBatchPending = false;
            createPageTileBatch();
        }
    });
}
