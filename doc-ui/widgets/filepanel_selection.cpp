/*
 * Keeps track of which pages or files are ticked and shows it in the footer. The id sets
 * m_checkedPageIds and m_checkedBrowseFileIds hold the truth and the tiles mirror them, so a
 * choice also covers entries that have no tile yet. Operations change a set first, then bring
 * existing tiles in line, and end in updateSelectionFooter, which also reports the counts by
 * signal. Check mode and merge picking exclude each other, and each switches the other off. Column
 * layout and the loading of more tiles on scroll are handled here too.
 */
#include "doc-ui/widgets/filepanel.h"

#include "doc-ui/widgets/browsefilewidget.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/pagethumbnail.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace {

const QColor kFooterIconColor(100, 116, 139);

} // namespace

// The button belongs to m_footer, which must exist by then. The caller places it in a layout and
// connects it.
QPushButton* FilePanel::createFooterButton(const QString& icon, const QString& tooltip)
{
    auto* button = new QPushButton(m_footer);
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(14, 14));
    button->setIcon(makeStateIcon(icon, 14, kFooterIconColor));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tooltip);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; border-radius: 4px; }"
                                         "QPushButton:hover { background: #e2e8f0; }"));
    return button;
}

// Index 0 of the stack is the folder view and index 1 the page list, as set by setFolderListing
// and showListPage. Before the stack exists the answer is false.
bool FilePanel::browsePageShown() const
{
    return m_stack && m_stack->currentIndex() == 0;
}

// Call this after any change to the ticks, the mode or the list. With 3 of 5 pages ticked it shows
// "已选 3/5"; while picking a merge with one page chosen, "待合并 1/2".
void FilePanel::updateSelectionFooter()
{
    if (!m_countLabel || !m_selectAllBox) {
        return;
    }
    const bool browse = browsePageShown();
    int total = 0;
    int checked = 0;
    if (browse) {
        total = static_cast<int>(m_browseFileIds.size());
        checked = static_cast<int>(m_checkedBrowseFileIds.size());
    } else {
        // Counted over the pages: the later pages' tiles may not be made yet.
        total = m_mode == 1 ? static_cast<int>(m_pages.size()) : 0;
        checked = m_mode == 1 ? static_cast<int>(m_checkedPageIds.size()) : 0;
    }
    const bool merge = m_mergeSelectionMode && !browse && total > 0;
    if (merge) {
        m_countLabel->setText(
            QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel_selection", "待合并 %1/2").arg(checked));
    } else {
        m_countLabel->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel_selection", "已选 %1/%2")
                                  .arg(checked)
                                  .arg(total));
    }
    const bool check = m_checkMode && total > 0;
    // The folder view keeps the footer even outside check mode, with the column button but no
    // count.
    m_footer->setVisible(merge || check || browse);
    m_selectAllBox->setVisible(check);
    m_invertButton->setVisible(check);
    m_deleteSelectedButton->setVisible(check && !browse);
    m_deleteSelectedButton->setEnabled(checked > 0);
    m_formatButton->setVisible(check && browse);
    m_countLabel->setVisible(merge || check);
    m_columnButton->setVisible(browse);
    {
        // The box follows the ticks here; without the blocker it would signal as if the user had
        // clicked it.
        const QSignalBlocker block(m_selectAllBox);
        m_selectAllBox->setTristate(false);
        m_selectAllBox->setEnabled(total > 0);
        // The test on total keeps an empty list, where 0 equals 0, from looking fully ticked.
        m_selectAllBox->setChecked(total > 0 && checked == total);
    }
    emit checkSelectionChanged(checked, total);
}

// Leaving check mode forgets the ticks of both views. The call to setMergeSelectionMode passes
// false, which never calls back here, so the two methods cannot loop.
void FilePanel::setCheckMode(bool on)
{
    if (on == m_checkMode) {
        return;
    }
    if (on) {
        setMergeSelectionMode(false);
    }
    m_checkMode = on;
    if (!on) {
        m_checkedPageIds.clear();
        m_checkedBrowseFileIds.clear();
    }
    for (BrowseFileWidget* tile : std::as_const(m_browseTiles)) {
        const QSignalBlocker block(tile);
        tile->setCheckable(on);
        if (!on) {
            tile->setChecked(false);
        }
    }
    // Page tiles are not blocked, so a tile may report its change to onTileCheckedChanged; the set
    // is already empty then and the removal does nothing.
    for (PageThumbnail* tile : std::as_const(m_tiles)) {
        tile->setCheckable(on);
        if (!on) {
            tile->setChecked(false);
        }
    }
    updateSelectionFooter();
}

// Switching in either direction starts with no page ticked. Check mode is ended first, so that the
// tiles below read m_checkMode as false.
void FilePanel::setMergeSelectionMode(bool on)
{
    if (on == m_mergeSelectionMode) {
        return;
    }
    if (on && m_checkMode) {
        setCheckMode(false);
    }
    m_mergeSelectionMode = on;
    m_checkedPageIds.clear();
    for (PageThumbnail* tile : std::as_const(m_tiles)) {
        tile->setCheckable(m_checkMode);
        tile->setChecked(false);
    }
    if (on) {
        // No page stays highlighted while two are being picked.
        setCurrentPageIndex(-1, false);
    } else if (!m_currentPageId.isNull()) {
        // Looked up again by id, because the page may stand at another index than before.
        setCurrentPageIndex(pageIndexOf(m_currentPageId), true);
    }
    updateSelectionFooter();
}

// Follows page order, not the order of clicking: picking page 4 and then page 2 returns 2, 4. The
// set itself has no order, hence the walk over m_pages, which also leaves out ids without a page.
QList<doc::domain::PageId> FilePanel::checkedPageIds() const
{
    QList<doc::domain::PageId> ids;
    if (m_mode != 1) {
        return ids;
    }
    for (const doc::ui::EditViewPageEntry& entry : m_pages) {
        if (m_checkedPageIds.contains(entry.pageId)) {
            ids.append(entry.pageId);
        }
    }
    return ids;
}

// In listing order, and including ticked files that have no tile yet.
QList<doc::app::BrowseFileId> FilePanel::checkedBrowseFileIds() const
{
    QList<doc::app::BrowseFileId> ids;
    if (m_mode != 2) {
        return ids;
    }
    for (const doc::app::BrowseFileId& id : m_browseFileIds) {
        if (m_checkedBrowseFileIds.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

QList<doc::domain::PageId> FilePanel::mergeSelectionPageIds() const
{
    return m_mergeSelectionMode && m_mode == 1 ? checkedPageIds() : QList<doc::domain::PageId>();
}

// Outside check mode the given ids are ignored and any page ticks are cleared, those of a merge
// included.
void FilePanel::setCheckedPageIds(const QList<doc::domain::PageId>& ids)
{
    applyPageChecks(m_checkMode ? QSet<doc::domain::PageId>(ids.begin(), ids.end()) : QSet<doc::domain::PageId>());
}

void FilePanel::applyPageChecks(QSet<doc::domain::PageId> wanted)
{
    // The page ids are what is checked; tiles made later read them, so a
    // choice over all pages holds for tiles not made yet. Two pages at most
    // while picking a merge.
    m_checkedPageIds.clear();
    for (const doc::ui::EditViewPageEntry& entry : std::as_const(m_pages)) {
        if (m_mode == 1 && wanted.contains(entry.pageId)
            && (!m_mergeSelectionMode || m_checkedPageIds.size() < 2)) {
            m_checkedPageIds.insert(entry.pageId);
        }
    }
    // Tile i shows page i, but there may be fewer tiles than pages while batches are still being
    // made.
    for (int i = 0; i < m_tiles.size() && i < m_pages.size(); ++i) {
        const QSignalBlocker block(m_tiles.at(i));
        m_tiles.at(i)->setChecked(m_checkedPageIds.contains(m_pages.at(i).pageId));
    }
    updateSelectionFooter();
}

// Drops the ticks but leaves check mode or merge picking switched on.
void FilePanel::clearChecks()
{
    m_checkedPageIds.clear();
    m_checkedBrowseFileIds.clear();
    for (BrowseFileWidget* tile : std::as_const(m_browseTiles)) {
        const QSignalBlocker block(tile);
        tile->setChecked(false);
    }
    for (PageThumbnail* tile : std::as_const(m_tiles)) {
        tile->setChecked(false);
    }
    updateSelectionFooter();
}

// In the folder view every listed file is ticked, not just those with tiles: with 300 files and 80
// tiles the set gets 300 ids, and rebuildBrowseTiles ticks the rest as it makes them.
void FilePanel::setAllChecked(bool on)
{
    if (!browsePageShown()) {
        QSet<doc::domain::PageId> wanted;
        for (const doc::ui::EditViewPageEntry& entry : std::as_const(m_pages)) {
            wanted.insert(entry.pageId);
        }
        applyPageChecks(on ? wanted : QSet<doc::domain::PageId>());
        return;
    }
    m_checkedBrowseFileIds.clear();
    if (on) {
        for (const doc::app::BrowseFileId& id : std::as_const(m_browseFileIds)) {
            m_checkedBrowseFileIds.insert(id);
        }
    }
    for (BrowseFileWidget* tile : std::as_const(m_browseTiles)) {
        const QSignalBlocker block(tile);
        tile->setChecked(on);
    }
    updateSelectionFooter();
}

// Works on ids, so entries without tiles are inverted too: of files 1 to 5 with 1 and 3 ticked, 2,
// 4 and 5 remain.
void FilePanel::invertChecks()
{
    if (!browsePageShown()) {
        QSet<doc::domain::PageId> inverted;
        for (const doc::ui::EditViewPageEntry& entry : std::as_const(m_pages)) {
            if (!m_checkedPageIds.contains(entry.pageId)) {
                inverted.insert(entry.pageId);
            }
        }
        applyPageChecks(inverted);
        return;
    }
    QSet<doc::app::BrowseFileId> inverted;
    for (const doc::app::BrowseFileId& id : std::as_const(m_browseFileIds)) {
        if (!m_checkedBrowseFileIds.contains(id)) {
            inverted.insert(id);
        }
    }
    applyCheckedBrowseFileIds(inverted);
    updateSelectionFooter();
}

// Leaves the footer alone, unlike applyPageChecks, so callers update it afterwards.
void FilePanel::applyCheckedBrowseFileIds(const QSet<doc::app::BrowseFileId>& ids)
{
    m_checkedBrowseFileIds = ids;
    for (int i = 0; i < m_browseTiles.size() && i < m_browseFileIds.size(); ++i) {
        const QSignalBlocker block(m_browseTiles.at(i));
        m_browseTiles.at(i)->setChecked(ids.contains(m_browseFileIds.at(i)));
    }
}

// Adds to the present ticks and removes none, so choosing "pdf" and then "image" leaves both kinds
// ticked. An unknown format matches nothing.
void FilePanel::checkBrowseFilesByFormat(const QString& format)
{
    if (!browsePageShown()) {
        return;
    }
    QSet<doc::app::BrowseFileId> checked = m_checkedBrowseFileIds;
    for (int i = 0; i < m_browseFilePaths.size(); ++i) {
        const QString& path = m_browseFilePaths.at(i);
        if (path.isEmpty()) {
            continue;
        }
        // Lower case makes "SCAN.PDF" count as a pdf.
        const QString suffix = QFileInfo(path).suffix().toLower();
        const bool matches = (format == QLatin1String("pdf") && suffix == QLatin1String("pdf"))
                             || (format == QLatin1String("ofd") && suffix == QLatin1String("ofd"))
                             || (format == QLatin1String("image") && classifyBrowseFile(suffix));
        if (matches && i < m_browseFileIds.size()) {
            checked.insert(m_browseFileIds.at(i));
        }
    }
    applyCheckedBrowseFileIds(checked);
    updateSelectionFooter();
}

// The icon and tooltip offer the layout that the next click gives, not the present one.
// setDoubleColumn called directly leaves the button as it was.
void FilePanel::toggleColumns()
{
    m_doubleColumn = !m_doubleColumn;
    m_columnButton->setIcon(makeStateIcon(m_doubleColumn ? QStringLiteral("view-list") : QStringLiteral("view-grid"),
                                          14, kFooterIconColor));
    m_columnButton->setToolTip(m_doubleColumn
                                   ? QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "切换单列")
                                   : QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "切换双列"));
    setDoubleColumn(m_doubleColumn);
}

void FilePanel::setDoubleColumn(bool on)
{
    m_doubleColumn = on;
    for (BrowseFileWidget* tile : std::as_const(m_browseTiles)) {
        tile->setSingleColumn(!on);
    }
    relayoutBrowseTiles();
}

// Adds tiles before the end is reached, once less than one viewport height remains below. With a
// maximum of 5000, a value of 4500 and a viewport 600 high, 500 is left, so 80 more tiles are
// asked for; rebuildBrowseTiles caps that at the file count.
void FilePanel::onBrowseScrolled(int value)
{
    QScrollBar* bar = m_browseScroll->verticalScrollBar();
    if (!m_browseFilePaths.isEmpty() && bar->maximum() - value < m_browseScroll->viewport()->height()) {
        rebuildBrowseTiles(m_visibleTileLimit + 80);
    }
}
