/*
 * Exercises the file panel in its two roles, page tiles for an open document and file tiles for a
 * folder listing. A test feeds it a view state or a listing, acts through tile signals, events or
 * panel calls, and reads the panel's own signals with spies. Page ids live in the fixture and are
 * reused between states, which lets the panel recognise pages it already shows. Long page lists,
 * thumbnail requests and previews are completed over later event loop turns, so those checks wait
 * for a condition first.
 */
#include "doc-ui/widgets/filepanel.h"

#include "doc-ui/tests/widget_test_support.h"
#include "doc-ui/widgets/browsefilewidget.h"
#include "doc-ui/widgets/insertpagestrip.h"
#include "doc-ui/widgets/pagethumbnail.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using doc::domain::PageId;
using doc::domain::WorkspaceId;
using doc::ui::EditViewMode;
using doc::ui::EditViewState;

class FilePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget_test::ensureResources();
        // Size and exposure matter: which thumbnails are requested depends on the pages in view.
        panel.resize(240, 700);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    // Builds an editable document state. The index current must be below pages, unless pages is 0,
    // which gives a null current id and index -1.
    EditViewState state(int pages, int current = 0, int sourceType = 2)
    {
        // The list grows but does not shrink, so state(3) and state(5) share their first three ids
        // and look like one document that gained two pages.
        while (ids.size() < pages) {
            ids.append(PageId::create());
        }
        EditViewState s;
        s.mode = EditViewMode::Editable;
        s.documentOpen = true;
        s.workspaceId = workspace;
        s.generation = 3;
        s.sourceType = sourceType;
        s.locationPath = QStringLiteral("/tmp/scans/doc.pdf");
        for (int i = 0; i < pages; ++i) {
            doc::ui::EditViewPageEntry entry;
            entry.pageId = ids.at(i);
            entry.number = i + 1;
            entry.revision = 1;
            entry.materialization = 2;
            s.pages.append(entry);
        }
        s.currentPageId = pages > 0 ? ids.at(current) : PageId();
        s.currentPageIndex = pages > 0 ? current : -1;
        return s;
    }

    // Plays a drop of the tile at source onto the tile at target, with the payload the source tile
    // itself produces.
    void dropOnto(int target, int source)
    {
        // Named so that it lives until the drop has been handled; an unnamed temporary would be
        // gone before the event is sent.
        const PageThumbnail::DragInProgress dragging(panel.pageTiles().at(source));
        QMimeData mime;
        mime.setData(QString::fromLatin1(PageThumbnail::kMimeType), panel.pageTiles().at(source)->dragPayload());
        // The call below goes through QObject, where event() is public; QWidget declares it
        // protected.
        QDropEvent event(QPointF(40, 40), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Straight to the tile: a synthetic drop has no drag session for the
        // application to route it through.
        static_cast<QObject*>(panel.pageTiles().at(target))->event(&event);
    }

    // Returns whether the panel took the key, so that a test can tell a handled key without effect
    // from one left to others.
    bool key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        return panel.handlePageNavigationKey(&event);
    }

    QLabel* locationLabel() { return panel.findChild<QLabel*>(QStringLiteral("filePanelLocationLabel")); }

    // Makes new listing and file ids on each call, so equal paths still give a different listing.
    // To show the same listing twice, pass the same object again.
    doc::app::FolderBrowseState listing(const QStringList& paths)
    {
        doc::app::FolderBrowseState s;
        s.listingId = QUuid::createUuid();
        s.listingSequence = 1;
        s.folderPath = QStringLiteral("/data/inbox");
        for (const QString& path : paths) {
            s.files.append({doc::app::BrowseFileId{QUuid::createUuid()}, path, 10, 0});
        }
        return s;
    }

    WorkspaceId workspace = WorkspaceId::create();
    QList<PageId> ids;
    FilePanel panel;
};

TEST_F(FilePanelTest, AppendedPagesKeepTheirTilesAndAReorderRebuildsThem)
{
    panel.setViewState(state(3));
    ASSERT_EQ(panel.pageTiles().size(), 3);
    EXPECT_EQ(panel.insertStrips().size(), 3);
    EXPECT_EQ(panel.currentPageIndex(), 0);
    EXPECT_TRUE(panel.pageTiles().at(0)->isSelected());
    // The path is shortened to the last folder and the file name, followed by the page count.
    EXPECT_EQ(locationLabel()->text(), QStringLiteral("…/scans/doc.pdf (3)"));
    // Kept to compare tiles by address: the same pointer means that the tile was reused.
    const QList<PageThumbnail*> before = panel.pageTiles();

    panel.setViewState(state(5));
    ASSERT_EQ(panel.pageTiles().size(), 5);
    EXPECT_EQ(panel.pageTiles().mid(0, 3), before);

    EditViewState moved = state(5);
    // The ids are the same but in another order, so the tiles can't simply be extended.
    std::swap(moved.pages[0], moved.pages[1]);
    panel.setViewState(moved);
    EXPECT_NE(panel.pageTiles().first(), before.first());

    // Images of a single-image document cannot take inserted pages; a busy
    // page structure disables the strips.
    EditViewState busy = state(5);
    busy.pageStructureRunning = true;
    panel.setViewState(busy);
    ASSERT_EQ(panel.insertStrips().size(), 5);
    EXPECT_FALSE(panel.insertStrips().first()->isEnabled());
    // Source type 0 stands for the single-image document, which offers no strips at all.
    panel.setViewState(state(2, 0, 0));
    EXPECT_TRUE(panel.insertStrips().isEmpty());
}

TEST_F(FilePanelTest, ALongListMakesItsTilesInBatchesWithItsFullHeightAtOnce)
{
    // A long document must not make, polish and place every tile in one pass,
    // yet the list is scrollable to its end at once, the chosen last page is
    // brought into view once its tile exists, and a check over all pages
    // holds for tiles not made yet.
    constexpr int kPages = 300;
    QSignalSpy requested(&panel, &FilePanel::workspaceThumbnailsRequested);
    QSignalSpy counts(&panel, &FilePanel::checkSelectionChanged);
    panel.setCheckMode(true);
    // The current page is the last one, far beyond the first batch, so bringing it into view has
    // to wait for its tile.
    panel.setViewState(state(kPages, kPages - 1));
    const int madeAtFirst = static_cast<int>(panel.pageTiles().size());
    EXPECT_GT(madeAtFirst, 0);
    // Fewer than 75 of the 300 tiles may be made in the first pass.
    EXPECT_LT(madeAtFirst, kPages / 4);
    EXPECT_EQ(panel.insertStrips().size(), madeAtFirst);
    // From the tile up: the list widget, the viewport, then the scroll area.
    QScrollArea* list = qobject_cast<QScrollArea*>(panel.pageTiles().first()->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(list, nullptr);
    // Read while most tiles are missing, to be compared with the finished layout below.
    const int fullHeight = list->widget()->minimumHeight();

    panel.setAllChecked(true);
    // Checked and total are both 300 here, so they count pages and not the tiles made so far.
    EXPECT_EQ(counts.last().at(0).toInt(), kPages);
    EXPECT_EQ(counts.last().at(1).toInt(), kPages);
    panel.invertChecks();
    // The inversion has cleared all the checks. Of the two set now, index 298 has no tile yet and
    // must receive its check when the tile is made.
    panel.setCheckedPageIds({ids.at(1), ids.at(kPages - 2)});

    // The tile count alone is not enough: the last tile must also be placed and the list scrolled.
    ASSERT_TRUE(widget_test::waitUntil([&] {
        return panel.pageTiles().size() == kPages && panel.pageTiles().last()->isVisible()
               && list->verticalScrollBar()->value() > 0;
    }));
    EXPECT_EQ(panel.insertStrips().size(), kPages);
    PageThumbnail* last = panel.pageTiles().last();
    // The height set up front is the one the laid-out list needs.
    EXPECT_EQ(fullHeight, list->widget()->layout()->sizeHint().height());
    EXPECT_EQ(list->widget()->minimumHeight(), fullHeight);
    EXPECT_TRUE(last->isSelected());
    // The scroll value is the top of the visible part in the list widget's coordinates, the same
    // ones the tile's geometry uses.
    const QRect seen(QPoint(0, list->verticalScrollBar()->value()), list->viewport()->size());
    EXPECT_TRUE(seen.intersects(last->geometry()));
    ASSERT_TRUE(widget_test::waitUntil([&] {
        return !requested.isEmpty()
               && requested.last().at(2).value<QList<PageId>>().contains(ids.at(kPages - 1));
    }));
    // Counts over the tiles as well as the ids, to catch a tile whose check differs from the
    // panel's record.
    int checkedTiles = 0;
    for (const PageThumbnail* tile : panel.pageTiles()) {
        checkedTiles += tile->isChecked() ? 1 : 0;
    }
    EXPECT_EQ(checkedTiles, 2);
    EXPECT_TRUE(panel.pageTiles().at(kPages - 2)->isChecked());
    EXPECT_EQ(panel.checkedPageIds(), QList<PageId>({ids.at(1), ids.at(kPages - 2)}));

    // Appending to the list keeps its tiles and makes the new ones too.
    const QList<PageThumbnail*> before = panel.pageTiles();
    panel.setViewState(state(kPages + 30, kPages - 1));
    // The first 300 tiles must be the same objects right after the call, before the 30 new ones
    // are complete.
    EXPECT_EQ(panel.pageTiles().mid(0, kPages), before);
    ASSERT_TRUE(widget_test::waitUntil([&] { return panel.pageTiles().size() == kPages + 30; }));
    ASSERT_TRUE(widget_test::waitUntil([&] { return panel.pageTiles().last()->isVisible(); }));
    EXPECT_EQ(list->widget()->minimumHeight(), list->widget()->layout()->sizeHint().height());
}

TEST_F(FilePanelTest, DroppingATileOnAnotherRequestsTheMoveBeforeTheRightPage)
{
    panel.setViewState(state(5));
    QSignalSpy move(&panel, &FilePanel::pageMoveRequested);
    // A page dragged down lands after its target and one dragged up lands before it. Page 1 onto 3
    // goes before page 4, page 1 onto 4 goes to the end, given as a null id, and page 3 onto 1
    // goes before page 1. The panel only asks for the move, so the indexes stay the same between
    // the drops.
    dropOnto(3, 1);
    dropOnto(4, 1);
    dropOnto(1, 3);
    ASSERT_EQ(move.count(), 3);
    EXPECT_EQ(move.at(0).at(0).value<PageId>(), ids.at(1));
    EXPECT_EQ(move.at(0).at(1).value<PageId>(), ids.at(4));
    EXPECT_TRUE(move.at(1).at(1).value<PageId>().isNull());
    EXPECT_EQ(move.at(2).at(0).value<PageId>(), ids.at(3));
    EXPECT_EQ(move.at(2).at(1).value<PageId>(), ids.at(1));

    // A tile kept from before the page list changed reports nothing wrong.
    QSignalSpy removed(&panel, &FilePanel::pageDeleteRequested);
    // The tile reports an index and the panel turns it into a page id.
    emit panel.pageTiles().at(2)->deleteRequested(2);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<PageId>(), ids.at(2));
}

TEST_F(FilePanelTest, KeysMoveOnePageAndInsertAnchorsNameThePageAfter)
{
    panel.setViewState(state(3, 0));
    QSignalSpy selected(&panel, &FilePanel::workspacePageSelected);
    // At the first page the key is still taken, but nothing is selected.
    EXPECT_TRUE(key(Qt::Key_Up));
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(key(Qt::Key_PageDown));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<PageId>(), ids.at(1));
    // With Shift held the key is not taken.
    EXPECT_FALSE(key(Qt::Key_Down, Qt::ShiftModifier));

    // With three pages, index 3 is the end and has no page after it, so the id is null. Index 4 is
    // out of range and gives insertIndex -1. The generation is copied from the view state.
    const doc::ui::WorkspaceInsertAnchor end = panel.insertAnchorAt(3);
    EXPECT_EQ(end.insertIndex, 3);
    EXPECT_TRUE(end.beforePageId.isNull());
    EXPECT_EQ(end.generation, 3u);
    EXPECT_EQ(panel.insertAnchorAt(1).beforePageId, ids.at(1));
    EXPECT_EQ(panel.insertAnchorAt(4).insertIndex, -1);

    QSignalSpy insert(&panel, &FilePanel::insertScanRequested);
    // Index 1 is the gap between the first and second pages, so the anchor names the second.
    emit panel.insertStrips().first()->insertScanRequested(1);
    ASSERT_EQ(insert.count(), 1);
    EXPECT_EQ(insert.at(0).at(0).value<doc::ui::WorkspaceInsertAnchor>().beforePageId, ids.at(1));
}

TEST_F(FilePanelTest, ThumbnailRequestsListVisiblePagesFirstAndSkipFarOnes)
{
    QSignalSpy wanted(&panel, &FilePanel::workspaceThumbnailsRequested);
    panel.setViewState(state(30, 0));
    ASSERT_TRUE(widget_test::waitUntil([&] { return !wanted.isEmpty(); }));
    // Leaves time for further requests, so that the last one reflects the settled list.
    QTest::qWait(50);
    const QList<PageId> requested = wanted.last().at(2).value<QList<PageId>>();
    ASSERT_FALSE(requested.isEmpty());
    EXPECT_EQ(requested.first(), ids.at(0));
    EXPECT_FALSE(requested.contains(ids.at(29)));
    // The request carries the generation of the view state it was made for.
    EXPECT_EQ(wanted.last().at(1).toULongLong(), 3u);
    // Visible ones in page order, then the nearby ones below.
    for (int i = 1; i < requested.size(); ++i) {
        // The list is at its top, so visible and nearby pages together form one run from page 0.
        EXPECT_EQ(requested.at(i), ids.at(i));
    }
}

TEST_F(FilePanelTest, MergePickingTakesTwoPagesAndCheckModeDrivesTheFooter)
{
    panel.setViewState(state(4));
    QSignalSpy counts(&panel, &FilePanel::checkSelectionChanged);
    panel.setMergeSelectionMode(true);
    // Picking pages to merge suspends the current page.
    EXPECT_EQ(panel.currentPageIndex(), -1);
    // The third click must be ignored, as two pages are the limit.
    for (int i = 0; i < 3; ++i) {
        emit panel.pageTiles().at(i)->clicked(i);
    }
    EXPECT_EQ(panel.mergeSelectionPageIds(), QList<PageId>({ids.at(0), ids.at(1)}));
    EXPECT_FALSE(panel.pageTiles().at(2)->isChecked());
    const QList<QLabel*> labels = panel.findChildren<QLabel*>();
    bool sawMergeCount = false;
    for (QLabel* label : labels) {
        sawMergeCount = sawMergeCount || label->text() == QStringLiteral("待合并 2/2");
    }
    EXPECT_TRUE(sawMergeCount);

    // The two modes exclude each other: turning on check mode ends merge picking.
    panel.setCheckMode(true);
    EXPECT_FALSE(panel.isMergeSelectionMode());
    // Found by type alone, so the select-all box has to be the first check box in the search.
    auto* all = panel.findChild<QCheckBox*>();
    all->setChecked(true);
    EXPECT_EQ(panel.checkedPageIds(), ids.mid(0, 4));
    EXPECT_EQ(counts.last().at(0).toInt(), 4);
    QSignalSpy removed(&panel, &FilePanel::pagesDeleteRequested);
    panel.findChild<QPushButton*>(QStringLiteral("deleteSelectedPagesButton"))->click();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<QList<PageId>>().size(), 4);

    // Checked pages that survive a new view state stay checked.
    panel.setViewState(state(3));
    EXPECT_EQ(panel.checkedPageIds(), ids.mid(0, 3));
    QSignalSpy unchecked(panel.pageTiles().at(0), &PageThumbnail::checkedChanged);
    // Leaving check mode clears the tiles too, and a tile that was checked reports the change
    // once.
    panel.setCheckMode(false);
    EXPECT_EQ(unchecked.count(), 1);
    EXPECT_TRUE(panel.checkedPageIds().isEmpty());
}

TEST_F(FilePanelTest, TheLocationLabelNamesTheDocumentOrSaysThereIsNone)
{
    EditViewState relative = state(1);
    // A relative path does not count as a location to open: the label falls back to its general
    // text, with a plain arrow cursor.
    relative.locationPath = QStringLiteral("scans/doc.pdf");
    panel.setViewState(relative);
    EXPECT_EQ(locationLabel()->text(), QStringLiteral("页面预览"));
    EXPECT_EQ(locationLabel()->toolTip(), QStringLiteral("暂无可打开的保存位置"));
    EXPECT_EQ(locationLabel()->cursor().shape(), Qt::ArrowCursor);

    EditViewState root = state(2);
    // A file in the root folder has no folder name to show, so the label starts with the file
    // name.
    root.locationPath = QStringLiteral("/doc.pdf");
    panel.setViewState(root);
    EXPECT_EQ(locationLabel()->text(), QStringLiteral("doc.pdf (2)"));
    EXPECT_TRUE(locationLabel()->toolTip().endsWith(QStringLiteral("/doc.pdf")));
}

TEST_F(FilePanelTest, FolderListingsShowTilesInBlocksAndKeepChecksForTheSameListing)
{
    QStringList paths;
    for (int i = 0; i < 200; ++i) {
        // Odd numbers become pdf and even ones png, 100 of each.
        paths.append(QStringLiteral("/data/inbox/file%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(i % 2 ? "pdf" : "png"));
    }
    const doc::app::FolderBrowseState folder = listing(paths);
    panel.setFolderListing(folder);
    EXPECT_EQ(panel.mode(), 2);
    // Tiles come in blocks of 80.
    EXPECT_EQ(panel.browseTiles().size(), 80);
    EXPECT_EQ(locationLabel()->text(), QStringLiteral("inbox · 200 项"));

    panel.setCheckMode(true);
    panel.checkBrowseFilesByFormat(QStringLiteral("pdf"));
    // All 100 pdf files are checked, including those without a tile yet.
    EXPECT_EQ(panel.checkedBrowseFileIds().size(), 100);
    EXPECT_TRUE(panel.browseTiles().at(1)->isChecked());
    EXPECT_FALSE(panel.browseTiles().at(0)->isChecked());

    // Scrolling to the end brings the next block.
    QScrollArea* browse = nullptr;
    // Recognised by its content, because the panel can hold other scroll areas.
    for (QScrollArea* area : panel.findChildren<QScrollArea*>()) {
        if (area->widget() && area->widget()->findChild<BrowseFileWidget*>()) {
            browse = area;
        }
    }
    ASSERT_NE(browse, nullptr);
    // The scroll range stays 0 until the layout has run, and scrolling would then have no effect.
    ASSERT_TRUE(widget_test::waitUntil([&] { return browse->verticalScrollBar()->maximum() > 0; }));
    // The scroll bar signals the change at once, so the second block exists by the next line.
    browse->verticalScrollBar()->setValue(browse->verticalScrollBar()->maximum());
    EXPECT_EQ(panel.browseTiles().size(), 160);
    // This tile was made after the format check and takes its state from the record.
    EXPECT_TRUE(panel.browseTiles().at(81)->isChecked());

    const QList<BrowseFileWidget*> kept = panel.browseTiles();
    // The same listing object, hence the same ids: tiles and checks are kept.
    panel.setFolderListing(folder);
    EXPECT_EQ(panel.browseTiles(), kept);
    EXPECT_EQ(panel.checkedBrowseFileIds().size(), 100);

    // The paths are known but the ids are new, so this is another listing and the checks are
    // dropped.
    panel.setFolderListing(listing(paths.mid(0, 3)));
    EXPECT_TRUE(panel.checkedBrowseFileIds().isEmpty());
    EXPECT_EQ(panel.browseTiles().size(), 3);

    panel.setFolderListing(listing({}));
    EXPECT_EQ(locationLabel()->text(), QStringLiteral("inbox · 0 项"));
    bool sawEmptyText = false;
    for (QLabel* label : panel.findChildren<QLabel*>()) {
        sawEmptyText = sawEmptyText || label->text() == QStringLiteral("（未找到支持的文件，深度≤10）");
    }
    EXPECT_TRUE(sawEmptyText);
}

TEST_F(FilePanelTest, FolderPreviewsLoadInTheBackgroundAndTilesReportTheirFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        const QString path = folder.filePath(QStringLiteral("page%1.png").arg(i));
        widget_test::makePage(300, 200).save(path);
        paths.append(path);
    }
    // No such file is written, so its preview cannot load.
    paths.append(folder.filePath(QStringLiteral("broken.png")));
    const doc::app::FolderBrowseState state = listing(paths);
    panel.setFolderListing(state);
    ASSERT_TRUE(widget_test::waitUntil([&] {
        return !panel.browseTiles().at(0)->thumbnail().isNull() && !panel.browseTiles().at(2)->thumbnail().isNull();
    }));
    // At most 80 logical pixels wide, scaled by the device pixel ratio.
    EXPECT_LE(panel.browseTiles().at(0)->thumbnail().width(), qRound(80 * qApp->devicePixelRatio()));
    // Gives the missing file time to be tried, so that an empty thumbnail means a failed load and
    // not one still waiting.
    QTest::qWait(50);
    EXPECT_TRUE(panel.browseTiles().at(3)->thumbnail().isNull());

    QSignalSpy preview(&panel, &FilePanel::folderBrowsePreviewRequested);
    QSignalSpy activated(&panel, &FilePanel::folderBrowseFileActivated);
    // Tiles report a path, and the panel answers with the id of that file: a single click asks for
    // a preview, a double click activates.
    emit panel.browseTiles().at(1)->clicked(paths.at(1));
    emit panel.browseTiles().at(2)->doubleClicked(paths.at(2));
    ASSERT_EQ(preview.count(), 1);
    EXPECT_EQ(preview.at(0).at(0).value<doc::app::BrowseFileId>(), state.files.at(1).id);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).value<doc::app::BrowseFileId>(), state.files.at(2).id);

    // Back to a document: the listing is dropped and its tiles fall silent.
    BrowseFileWidget* stale = panel.browseTiles().at(0);
    // this-> is needed because the local listing named state hides the fixture's function.
    panel.setViewState(this->state(2));
    EXPECT_EQ(panel.mode(), 1);
    EXPECT_TRUE(panel.browseTiles().isEmpty());
    // Uses a tile the panel has already let go, so the test relies on its deletion being deferred;
    // the panel must no longer react to it.
    emit stale->clicked(paths.at(0));
    EXPECT_EQ(preview.count(), 1);
}

TEST_F(FilePanelTest, FolderPreviewsLoadOnlyAWindowAheadOfTheTiles)
{
    // A folder far larger than the tiles shown: previews must not pile up
    // for files the user never scrolled near.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList paths;
    // Tiny images keep writing and loading 300 files quick.
    QImage tiny(4, 4, QImage::Format_RGB32);
    tiny.fill(Qt::darkCyan);
    for (int i = 0; i < 300; ++i) {
        const QString path = folder.filePath(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(tiny.save(path));
        paths.append(path);
    }
    panel.setFolderListing(listing(paths));
    ASSERT_EQ(panel.browseTiles().size(), 80);
    // The cache holds previews for files that have no tile yet. With 80 tiles it stops at 160,
    // which covers files 80 to 239.
    ASSERT_TRUE(widget_test::waitUntil([&] { return panel.cachedPreviewCount() == 160; }, 10000));
    QTest::qWait(100);
    // Still the same after a pause, so the window is a limit and not just a stage of loading.
    EXPECT_EQ(panel.cachedPreviewCount(), 160);
    EXPECT_FALSE(panel.browseTiles().at(79)->thumbnail().isNull());

    // New tiles take their previews from the cache at once, and the loading
    // moves on behind them.
    panel.rebuildBrowseTiles(160);
    ASSERT_EQ(panel.browseTiles().size(), 160);
    // Checked without waiting: the preview was already in the cache.
    EXPECT_FALSE(panel.browseTiles().at(159)->thumbnail().isNull());
    // The new tiles took 80 of the 160 previews, and the remaining 60 files were loaded: 300 - 160
    // = 140.
    ASSERT_TRUE(widget_test::waitUntil([&] { return panel.cachedPreviewCount() == 140; }, 10000));
    panel.rebuildBrowseTiles(300);
    // With a tile for every file nothing lies ahead, so the cache is empty.
    EXPECT_EQ(panel.cachedPreviewCount(), 0);
    EXPECT_FALSE(panel.browseTiles().at(299)->thumbnail().isNull());
}

} // namespace
