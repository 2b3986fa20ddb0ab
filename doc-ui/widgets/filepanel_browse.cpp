/*
 * Shows a folder listing as a grid of file tiles and fills in their previews from a background
 * task. setFolderListing is the entry: it keeps the present tiles when the listing has not
 * changed, otherwise it cancels loads, clears the old state, makes the first tiles and starts the
 * task. Scrolling calls rebuildBrowseTiles again, which adds tiles and lets the task read further
 * ahead. Results return to the GUI thread by index and are dropped when m_thumbnailLoadGeneration
 * has moved on. m_browseFileIds, m_browseFilePaths and m_browseTiles run parallel by index, the
 * tiles covering just the first part of the list.
 */
#include "doc-ui/widgets/filepanel.h"

#include "doc-domain/concurrency/background_work.h"
#include "doc-fileio/document/source_classifier.h"
#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-ui/widgets/browsefilewidget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <cmath>
#include <mutex>

namespace {

// How far the preview task may load ahead of the last tile: two blocks of
// tiles. Previews of files the user has not scrolled near are not decoded,
// so a folder of any size holds at most this many previews besides those
// its tiles show.
constexpr int kPreviewLookahead = 160;

} // namespace

// Shared by the GUI thread and the one preview task of a listing: the task
// takes the next index under the lock and stops at the limit; the GUI raises
// the limit as tiles are created and restarts the task when it has stopped.
struct FilePanel::BrowsePreviewProgress {
    std::mutex mutex;
    // Indexes below this have been handed out already; it only rises, so no file is decoded twice
    // for one listing.
    int next = 0;
    int limit = 0;
    // True from the moment a task is about to be started until it decides to stop. Read and
    // written under the mutex, which keeps a listing to one task at a time.
    bool running = false;
};

// Also used by checkBrowseFilesByFormat, so the files ticked as images are the same ones decoded
// as images here.
bool classifyBrowseFile(const QString& suffix)
{
    return doc::fileio::isSupportedImageSuffix(suffix);
}

// Runs on the background task. The suffix must already be lower case, because the comparisons
// below are case sensitive. A null image means no preview, whether the file failed to load or its
// kind is not handled.
QImage loadBrowseThumbnail(const QString& path, const QString& suffix, int size)
{
    if (classifyBrowseFile(suffix)) {
        const QImage image(path);
        // The result fits a square of the given size and keeps its proportions: at size 80, a
        // 400x200 picture becomes 80x40.
        return image.isNull() ? QImage() : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (suffix == QLatin1String("pdf")) {
        PdfiumWrapper pdf;
        if (!pdf.open(path) || pdf.pageCount() < 1) {
            return {};
        }
        const double widthPoints = pdf.pageSize(0).width();
        int dpi = 96;
        // Picks the resolution at which the page comes out about as wide as the preview, within 36
        // to 300 dpi. For size 80 and a page 595 points wide, 80 * 72 / 595 rounds to 10 and is
        // raised to 36; the page is then scaled down below. A width near zero would blow up the
        // division, so 96 stays.
        if (widthPoints > 0.1) {
            dpi = std::clamp(static_cast<int>(std::lround(size * 72.0 / widthPoints)), 36, 300);
        }
        const QImage page = pdf.renderPage(0, dpi);
        return page.isNull() ? QImage() : page.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (suffix == QLatin1String("ofd")) {
        return OfdService::renderThumbnail(path, size, 96);
    }
    return {};
}

void FilePanel::setFolderListing(const doc::app::FolderBrowseState& listing)
{
    if (m_mode == 1 || m_scrollRestorePending) {
        ++m_listSerial;
        m_scrollRestorePending = false;
    }
    m_returnButton->hide();

    // Compared before m_mode is overwritten below. Coming from mode 1 therefore takes the full
    // rebuild, even for the same listing.
    bool unchanged = m_mode == 2 && listing.listingId == m_listingId && listing.listingSequence == m_listingSequence
                     && listing.files.size() == m_browseFilePaths.size();
    for (int i = 0; unchanged && i < listing.files.size(); ++i) {
        unchanged = listing.files.at(i).id == m_browseFileIds.value(i)
                    && listing.files.at(i).path == m_browseFilePaths.at(i);
    }
    // Same files in the same order: tiles, their previews and the ticked files stay, and running
    // loads go on. Page ticks and merge picking are still dropped.
    if (unchanged) {
        resetWorkspace();
        m_mode = 2;
        m_checkedPageIds.clear();
        m_mergeSelectionMode = false;
        m_stack->setCurrentIndex(0);
        updateBrowseHeader();
        updateSelectionFooter();
        return;
    }

    resetWorkspace();
    m_mode = 2;
    m_checkedPageIds.clear();
    m_mergeSelectionMode = false;
    m_stack->setCurrentIndex(0);
    // Must come before the new tiles are made: it raises the generation that each tile captures,
    // and a later raise would leave their clicks unanswered.
    cancelThumbnailLoads();
    clearPageThumbnails();
    clearBrowseTiles();
    m_checkedBrowseFileIds.clear();
    m_previewCache.clear();

    m_listingId = listing.listingId;
    m_listingSequence = listing.listingSequence;
    m_folderPath = listing.folderPath;
    m_browseFileIds.clear();
    m_browseFilePaths.clear();
    for (const doc::app::FolderBrowseFile& file : listing.files) {
        m_browseFileIds.append(file.id);
        m_browseFilePaths.append(file.path);
    }
    if (!m_browseFilePaths.isEmpty()) {
        // The resumeThumbnailLoads call inside does nothing yet, since the progress was reset
        // above. startThumbnailLoads then counts these tiles: with 1000 files the first limit is
        // 80 + 160 = 240.
        rebuildBrowseTiles(80);
        startThumbnailLoads();
    } else {
        m_emptyFolderLabel = new QLabel(
            QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "（未找到支持的文件，深度≤%1）").arg(10),
            m_browseHost);
        m_emptyFolderLabel->setAlignment(Qt::AlignCenter);
        m_emptyFolderLabel->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 12px; padding: 20px;"));
        m_browseGrid->addWidget(m_emptyFolderLabel, 0, 0);
    }
    updateBrowseHeader();
    updateSelectionFooter();
}

// The count covers the whole listing, not just the tiles made so far: a folder "Scans" with 300
// files reads "Scans · 300 项" while 80 tiles exist.
void FilePanel::updateBrowseHeader()
{
    updateLocationTooltip();
    if (m_folderPath.isEmpty()) {
        m_locationLabel->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "文件列表"));
        return;
    }
    m_locationLabel->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/filepanel", "%1 · %2 项")
                                 .arg(QFileInfo(m_folderPath).fileName())
                                 .arg(m_browseFilePaths.size()));
}

// Loads are not cancelled here. A preview that still arrives finds the path list empty and is
// dropped by the range check in applyBrowseThumbnail.
void FilePanel::dropFolderBrowseState()
{
    m_checkedBrowseFileIds.clear();
    m_folderPath.clear();
    clearBrowseTiles();
    m_listingId = QUuid();
    m_listingSequence = 0;
    m_browseFileIds.clear();
    m_browseFilePaths.clear();
}

// Removes the tiles but not the ids, paths or ticks, which callers reset themselves. deleteLater
// lets a tile whose own signal led here finish its handler first.
void FilePanel::clearBrowseTiles()
{
    if (m_emptyFolderLabel) {
        m_browseGrid->removeWidget(m_emptyFolderLabel);
        m_emptyFolderLabel->deleteLater();
        m_emptyFolderLabel = nullptr;
    }
    for (BrowseFileWidget* tile : std::as_const(m_browseTiles)) {
        m_browseGrid->removeWidget(tile);
        tile->deleteLater();
    }
    m_browseTiles.clear();
    m_visibleTileLimit = 0;
}

// The limit is a total, not a number to add, and tiles are only ever appended: with 200 files and
// 80 tiles, a limit of 160 makes tiles 80 to 159.
void FilePanel::rebuildBrowseTiles(int limit)
{
    if (m_browseTiles.size() >= limit) {
        return;
    }
    const int end = std::min(limit, static_cast<int>(m_browseFilePaths.size()));
    for (int i = static_cast<int>(m_browseTiles.size()); i < end; ++i) {
        const QString path = m_browseFilePaths.at(i);
        auto* tile = new BrowseFileWidget(path, m_doubleColumn ? 80 : 160, m_browseHost);
        if (!m_doubleColumn) {
            tile->setSingleColumn(true);
        }
        const int generation = m_thumbnailLoadGeneration;
        const QUuid listingId = m_listingId;
        const quint64 sequence = m_listingSequence;
        const doc::app::BrowseFileId fileId = m_browseFileIds.value(i);
        // A tile of an earlier listing, or one whose loads were restarted,
        // speaks no more.
        const auto current = [this, generation, listingId, sequence, fileId]() {
            return m_mode == 2 && generation == m_thumbnailLoadGeneration && listingId == m_listingId
                   && sequence == m_listingSequence && !fileId.isNull();
        };
        connect(tile, &BrowseFileWidget::clicked, this, [this, current, fileId](const QString&) {
            if (current()) {
                emit folderBrowsePreviewRequested(fileId);
            }
        });
        connect(tile, &BrowseFileWidget::doubleClicked, this, [this, current, fileId](const QString&) {
            if (current()) {
                emit folderBrowseFileActivated(fileId);
            }
        });
        connect(tile, &BrowseFileWidget::checkedChanged, this, [this, current, fileId](const QString&, bool checked) {
            if (!current()) {
                return;
            }
            if (checked) {
                m_checkedBrowseFileIds.insert(fileId);
            } else {
                m_checkedBrowseFileIds.remove(fileId);
            }
            updateSelectionFooter();
        });
        tile->setCheckable(m_checkMode);
        // Files can be ticked before they have a tile, for example by setAllChecked, so a new tile
        // picks up its tick here. The blocker keeps that from coming back through checkedChanged
        // as a user's choice.
        if (m_checkMode && m_checkedBrowseFileIds.contains(fileId)) {
            const QSignalBlocker block(tile);
            tile->setChecked(true);
        }
        // The tile keeps the preview from now on; the cache only holds
        // previews loaded ahead of their tiles.
        const QImage cached = m_previewCache.take(path);
        if (!cached.isNull()) {
            tile->setThumbnail(cached);
        }
        m_browseTiles.append(tile);
    }
    // Holds the real number of tiles, which may be below the requested limit; onBrowseScrolled
    // adds its next step to it.
    m_visibleTileLimit = static_cast<int>(m_browseTiles.size());
    relayoutBrowseTiles();
    resumeThumbnailLoads();
}

// With two columns, tile 5 goes to row 2, column 1; with one column, to row 5.
void FilePanel::relayoutBrowseTiles()
{
    for (BrowseFileWidget* tile : std::as_const(m_browseTiles)) {
        m_browseGrid->removeWidget(tile);
    }
    for (int i = 0; i < m_browseTiles.size(); ++i) {
        if (m_doubleColumn) {
            m_browseGrid->addWidget(m_browseTiles.at(i), i / 2, i % 2, Qt::AlignTop);
        } else {
            m_browseGrid->addWidget(m_browseTiles.at(i), i, 0, Qt::AlignTop);
        }
    }
}

// The task looks at the flag between files, so a decode under way still finishes, but its result
// carries the old generation and is ignored. Raising the generation also silences the tiles
// already made, so a caller has to replace them.
void FilePanel::cancelThumbnailLoads()
{
    if (m_thumbnailCancel) {
        m_thumbnailCancel->exchange(true);
        m_thumbnailCancel.reset();
    }
    m_thumbnailProgress.reset();
    ++m_thumbnailLoadGeneration;
}

// Call cancelThumbnailLoads first: this replaces the flag without raising the old one. A task of
// an earlier listing holds its own flag and counter and cannot disturb the new pair.
void FilePanel::startThumbnailLoads()
{
    m_thumbnailCancel = std::make_shared<std::atomic_bool>(false);
    m_thumbnailProgress = std::make_shared<BrowsePreviewProgress>();
    resumeThumbnailLoads();
}

void FilePanel::resumeThumbnailLoads()
{
    const std::shared_ptr<BrowsePreviewProgress> progress = m_thumbnailProgress;
    const std::shared_ptr<std::atomic_bool> cancel = m_thumbnailCancel;
    if (!progress || !cancel || cancel->load()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(progress->mutex);
        progress->limit = std::min(static_cast<int>(m_browseFilePaths.size()),
                                   static_cast<int>(m_browseTiles.size()) + kPreviewLookahead);
        if (progress->running || progress->next >= progress->limit) {
            return;
        }
        // Set before the task starts, so a second call in between does not start another one.
        progress->running = true;
    }
    // The task works on its own copy, so the GUI thread may replace the list meanwhile.
    const QStringList paths = m_browseFilePaths;
    const int generation = m_thumbnailLoadGeneration;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Previews are made in device pixels: at a ratio of 1.5 the size is 120.
    const int size = static_cast<int>(std::lround(80 * ratio));
    QPointer<FilePanel> panel(this);
    doc::domain::startInBackground([paths, generation, cancel, progress, panel, size]() {
        for (;;) {
            int i = 0;
            {
                const std::lock_guard<std::mutex> lock(progress->mutex);
                // The decision to stop and the clearing of running share one lock. Otherwise the
                // GUI could raise the limit in between, see a task still running, and the new
                // files would wait with nobody to load them.
                if (cancel->load() || progress->next >= progress->limit) {
                    progress->running = false;
                    return;
                }
                i = progress->next++;
            }
            // Decoded outside the lock, so the GUI thread never waits for a file when it raises
            // the limit.
            const QImage image = loadBrowseThumbnail(paths.at(i), QFileInfo(paths.at(i)).suffix().toLower(), size);
            // The panel may be gone by the time this runs, so the call is posted to qApp and the
            // panel is checked there, on the GUI thread.
            QMetaObject::invokeMethod(
                qApp,
                [panel, i, image, generation]() {
                    if (panel && panel->m_thumbnailLoadGeneration == generation) {
                        panel->applyBrowseThumbnail(i, image);
                    }
                },
                Qt::QueuedConnection);
        }
    });
}

void FilePanel::applyBrowseThumbnail(int index, const QImage& image)
{
    if (index < 0 || index >= m_browseFilePaths.size()) {
        return;
    }
    const QString& path = m_browseFilePaths.at(index);
    if (image.isNull()) {
        return;
    }
    // A file whose tile exists gets its preview at once; one further down waits in the cache. With
    // 80 tiles, index 100 is cached until rebuildBrowseTiles makes its tile and takes it out.
    if (index < m_browseTiles.size() && m_browseTiles.at(index)->filePath() == path) {
        m_browseTiles.at(index)->setThumbnail(image);
        return;
    }
    m_previewCache.insert(path, image);
}
