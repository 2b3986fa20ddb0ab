/*
 * Shows the pages of a capture session as a single column of thumbnails, with an action bar
 * floating over the hovered row. items_ is the shared state: model and delegate hold its address,
 * so it has to be changed through the model for the view to follow. With a repository bound, an
 * edit is stored first and shown afterwards; if the store refuses, the list is reloaded or left as
 * it was. finishChange() is the common end of an edit and brings selection, controls, listeners
 * and the current image into line. Image reads and rotations finish later, so their results are
 * matched by generation or page id before use.
 */
#include "doc-ui/widgets/captureresultqueue.h"

#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/capture/capture_types.h"
#include "doc-app/images/image_read_service.h"
#include "doc-domain/records/value_rules.h"
#include "doc-integration/resources/image_pixel_lease.h"
#include "doc-ui/widgets/icon_utils.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QMetaMethod>
#include <QtCore/QEvent>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>
#include <QtGui/QTransform>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// A negative number means no sequence and finds nothing, even if an item carries one. If several
// rows share a number, the first is returned.
int findSequence(const QList<CaptureItem>& items, int sequence)
{
    if (sequence < 0) {
        return -1;
    }
    for (int row = 0; row < items.size(); ++row) {
        if (items.at(row).sequence == sequence) {
            return row;
        }
    }
    return -1;
}

// Keeps the order of the list and adds unseen texts behind it: [a, b] with [b, c, c] becomes [a,
// b, c].
void appendUnique(QStringList& list, const QStringList& more)
{
    for (const QString& text : more) {
        if (!list.contains(text)) {
            list.append(text);
        }
    }
}

} // namespace

CaptureResultQueue::CaptureResultQueue(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    badgeTimer_ = new QTimer(this);
    badgeTimer_->setTimerType(Qt::PreciseTimer);
    // At 6 degrees every 16 ms a full turn takes 60 steps, or 960 ms. The timer is not started
    // here; updateControls() runs it while a page is being processed.
    badgeTimer_->setInterval(16);
    connect(badgeTimer_, &QTimer::timeout, this, [this] {
        badgePhase_ = (badgePhase_ + 6) % 360;
        repaintProcessingItems();
    });
    updateControls();
}

CaptureResultQueue::~CaptureResultQueue()
{
    // The callbacks of pending reads capture this, so they are called off while readService_ still
    // exists.
    cancelImageTickets();
}

void CaptureResultQueue::setupUi()
{
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "CaptureResultQueue { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 8px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(38);
    header->setStyleSheet(QStringLiteral("border-bottom: 1px solid #F1F5F9;"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 8, 0);
    headerLayout->setSpacing(6);
    auto* title = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "页面队列"), header);
    title->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: #334155; border: none;"));
    countLabel_ = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "%1 页").arg(0), header);
    countLabel_->setObjectName(QStringLiteral("captureQueueCountLabel"));
    countLabel_->setStyleSheet(QStringLiteral("font-size: 11px; color: #94A3B8; border: none;"));
    clearButton_ = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "清空"), header);
    clearButton_->setObjectName(QStringLiteral("captureQueueClearButton"));
    clearButton_->setFlat(true);
    clearButton_->setCursor(Qt::PointingHandCursor);
    clearButton_->setToolTip(QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "删除当前采集、相关自动保存结果和编辑器中的对应内容，并开始新文档"));
    clearButton_->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; color: #94A3B8; font-size: 11px; padding: 0 8px; border-radius: 4px; }"
        "QPushButton:hover { color: #DC2626; background: #FEE2E2; }"));
    connect(clearButton_, &QPushButton::clicked, this, [this] {
        // Clicking removes nothing by itself. The receiver of clearRequested() decides and then
        // calls clear(), since more than this list is affected, as the tooltip says.
        if (!items_.isEmpty() && clearEnabled_) {
            emit clearRequested();
        }
    });
    headerLayout->addWidget(title);
    headerLayout->addWidget(countLabel_);
    headerLayout->addStretch(1);
    headerLayout->addWidget(clearButton_);
    layout->addWidget(header, 0);

    stack_ = new QStackedWidget(this);
    stack_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    layout->addWidget(stack_, 1);
    auto* empty = new QWidget(stack_);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setAlignment(Qt::AlignCenter);
    auto* emptyLabel = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "暂无采集页面"), empty);
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: #94A3B8;"));
    emptyLayout->addWidget(emptyLabel);
    // Becomes stack page 0, and the list added below becomes page 1. updateControls() switches by
    // these numbers, so the order of the two calls counts.
    stack_->addWidget(empty);

    thumbnails_ = new CaptureThumbnailCache(this);
    // The model works on items_ through this address. Changing items_ outside the model's own
    // calls would leave the view with rows it was not told about.
    model_ = new CaptureQueueListModel(&items_, this);
    view_ = new CenteredQueueListView(stack_);
    view_->setObjectName(QStringLiteral("captureQueueList"));
    // The cache is owned by the queue, not by the view, so the pointer to the view is guarded
    // against a thumbnail that arrives after the view is gone. The whole viewport is repainted
    // because the key is not traced back to a row.
    thumbnails_->onThumbnailReady = [view = QPointer<QListView>(view_)](const QString&) {
        if (view) {
            view->viewport()->update();
        }
    };
    view_->setModel(model_);
    // The delegate gets addresses, not values: a later bindSession(), a step of the badge or a
    // started rotation is seen at the next paint without telling it.
    view_->setItemDelegate(new CaptureQueueItemDelegate(
        {&items_, thumbnails_, &repository_, &sessionId_, &badgePhase_, &rotating_}, view_));
    view_->setViewMode(QListView::IconMode);
    view_->setIconSize(captureQueueThumbnailSize());
    view_->setGridSize(captureQueueGridSize());
    view_->setResizeMode(QListView::Adjust);
    // Static movement switches off dragging and the drops of the viewport, so the calls that
    // switch them on have to come after it. Pages then can be dragged to reorder them but not
    // placed freely.
    view_->setMovement(QListView::Static);
    view_->setDragEnabled(true);
    view_->setAcceptDrops(true);
    view_->viewport()->setAcceptDrops(true);
    view_->setDropIndicatorShown(true);
    view_->setDefaultDropAction(Qt::MoveAction);
    view_->setAttribute(Qt::WA_MouseTracking, true);
    view_->viewport()->setAttribute(Qt::WA_MouseTracking, true);
    view_->setSpacing(0);
    // Icon mode on its own flows from left to right and wraps; these two calls make it a single
    // column.
    view_->setFlow(QListView::TopToBottom);
    view_->setWrapping(false);
    view_->setTextElideMode(Qt::ElideRight);
    view_->setStyleSheet(QStringLiteral(
        "QListView { background: transparent; border: none; padding: 6px 0; }"
        "QListView::item { margin: 2px 0; padding: 2px 6px; border-radius: 6px; color: #334155; font-size: 11px; }"
        "QListView::item:hover { background: #F8FAFC; }"
        "QListView::item:selected { background: #EFF6FF; color: #1D4ED8; }"));
    view_->resetViewportMargins();
    stack_->addWidget(view_);

    view_->viewport()->installEventFilter(this);
    // The selection model comes into being with setModel(), so this connection must follow it.
    // Setting another model later would bring a new selection model without the connection.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        requestCurrentImage();
        updateItemActions();
    });
    connect(view_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            setCurrentRow(index.row());
            emit pageOpenRequested(index.row());
        }
    });
    // Scrolling moves the rows without a mouse event, so the bar is placed again here; otherwise
    // it would stay behind over a different page.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateItemActions(); });
    // A page dropped in the view goes through moveItem(), which lets the session accept the new
    // order before the list shows it.
    view_->moveHandler = [this](int from, int to) { moveItem(from, to); };
    setupItemActions();
}

// Needs actionBar_ and its layout in place, since the button becomes a child of the one and is
// added to the other. The order of calls gives the order from left to right.
QToolButton* CaptureResultQueue::createActionButton(const QString& icon, const QString& toolTip,
                                                    const QString& objectName)
{
    auto* button = new QToolButton(actionBar_);
    button->setObjectName(objectName);
    button->setIcon(makeStateIcon(icon, 16, QColor(QStringLiteral("#334155"))));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(26, 26);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    actionBar_->layout()->addWidget(button);
    return button;
}

void CaptureResultQueue::setupItemActions()
{
    // A child of the viewport, so it floats above the rows and shares the coordinates in which
    // visualRect() reports them.
    actionBar_ = new QWidget(view_->viewport());
    actionBar_->setObjectName(QStringLiteral("CaptureQueueItemActions"));
    actionBar_->setAttribute(Qt::WA_StyledBackground, true);
    actionBar_->setStyleSheet(QStringLiteral(
        "#CaptureQueueItemActions { background: rgba(255,255,255,240); border: 1px solid #E2E8F0; "
        "border-radius: 6px; }QToolButton { border: none; border-radius: 4px; }"
        "QToolButton:hover { background: #EFF6FF; }"));
    auto* layout = new QHBoxLayout(actionBar_);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(1);
    insertAboveButton_ = createActionButton(QStringLiteral("chevron-left"), QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "上方插入"),
                                            QStringLiteral("captureQueueInsertAbove"));
    insertBelowButton_ = createActionButton(QStringLiteral("chevron-right"), QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "下方插入"),
                                            QStringLiteral("captureQueueInsertBelow"));
    retakeButton_ = createActionButton(QStringLiteral("camera"), QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "重采当前页"),
                                       QStringLiteral("captureQueueRetake"));
    bookButton_ = createActionButton(QStringLiteral("crop"), QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "重新校正书籍曲面"),
                                     QStringLiteral("captureQueueBookCorrection"));
    rotateLeftButton_ = createActionButton(QStringLiteral("rotate-left"), QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "向左旋转"),
                                           QStringLiteral("captureQueueRotateLeft"));
    rotateRightButton_ = createActionButton(QStringLiteral("rotate-right"), QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "向右旋转"),
                                            QStringLiteral("captureQueueRotateRight"));
    removeButton_ = createActionButton(QStringLiteral("trash"), QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "删除当前页"),
                                       QStringLiteral("captureQueueRemove"));
    actionBar_->hide();

    // Every action works on the row the bar stands at, made current first.
    const auto onRow = [this](auto action) {
        return [this, action] {
            // Evaluated at the click, not when connecting. The range test covers a list that has
            // become shorter since the bar was placed.
            const int row = actionRow_ >= 0 ? actionRow_ : currentRow();
            if (row < 0 || row >= count()) {
                return;
            }
            // Selecting may run updateItemActions() and change actionRow_, which is why the action
            // is given the local row.
            setCurrentRow(row);
            action(row);
        };
    };
    // The signal carries the index the new page is to take: over row 2, "above" asks for 2 and
    // "below" for 3.
    connect(insertAboveButton_, &QToolButton::clicked, this, onRow([this](int row) { emit insertRequested(row); }));
    connect(insertBelowButton_, &QToolButton::clicked, this,
            onRow([this](int row) { emit insertRequested(row + 1); }));
    connect(retakeButton_, &QToolButton::clicked, this, onRow([this](int row) { emit retakeRequested(row); }));
    connect(bookButton_, &QToolButton::clicked, this,
            onRow([this](int row) { emit bookCorrectionRequested(row, items_.at(row)); }));
    // rotateCurrent() and removeCurrent() take no row; they rely on the selection that onRow() has
    // just made.
    connect(rotateLeftButton_, &QToolButton::clicked, this, onRow([this](int) { rotateCurrent(-90); }));
    connect(rotateRightButton_, &QToolButton::clicked, this, onRow([this](int) { rotateCurrent(90); }));
    connect(removeButton_, &QToolButton::clicked, this, onRow([this](int) { removeCurrent(); }));
}

bool CaptureResultQueue::eventFilter(QObject* watched, QEvent* event)
{
    if (view_ && watched == view_->viewport()) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove) {
            const QPoint pos = view_->viewport()->mapFromGlobal(QCursor::pos());
            const QModelIndex index = view_->indexAt(pos);
            const int row = index.isValid() ? index.row() : -1;
            // A position outside the rows gives -1 and is passed over, so the bar stays at the
            // last row while the pointer crosses a gap.
            if (row != hoverRow_ && row >= 0) {
                hoverRow_ = row;
                updateItemActions();
            }
        } else if (event->type() == QEvent::Leave) {
            // A leave with the pointer on the bar does not count, so its buttons stay within
            // reach.
            if (!actionBar_->underMouse()) {
                hoverRow_ = -1;
                updateItemActions();
            }
        } else if (event->type() == QEvent::Resize) {
            view_->resetViewportMargins();
            updateItemActions();
        }
    }
    // Events are watched, not consumed; the view still handles selection, dragging and resizing
    // itself.
    return QWidget::eventFilter(watched, event);
}

// Derives the place and state of the bar from hoverRow_ alone, so it can be called after a change
// of rows, scroll position or processing state. When the bar is hidden, actionRow_ goes to -1 with
// it and no longer names a row.
void CaptureResultQueue::updateItemActions()
{
    if (!actionBar_ || !view_) {
        return;
    }
    // hoverRow_ is not adjusted when pages are removed, so it may point past the end; such a value
    // counts as no hovered row.
    const int row = hoverRow_ >= 0 && hoverRow_ < count() ? hoverRow_ : -1;
    const QRect rect = row >= 0 ? view_->visualRect(model_->index(row)) : QRect();
    if (row < 0 || !rect.isValid() || !view_->viewport()->rect().intersects(rect)) {
        actionRow_ = -1;
        actionBar_->hide();
        return;
    }
    const CaptureItem& item = items_.at(row);
    const bool usable = !isProcessing(item);
    insertAboveButton_->setEnabled(usable);
    insertBelowButton_->setEnabled(usable);
    retakeButton_->setEnabled(usable);
    rotateLeftButton_->setEnabled(usable);
    rotateRightButton_->setEnabled(usable);
    removeButton_->setEnabled(usable);
    // Hidden rather than disabled where a page has no book geometry. This changes the width of the
    // bar, so adjustSize() must come after it and before the centring: a bar of 160 px over a row
    // centred at x = 100 starts at 20.
    bookButton_->setVisible(usable && item.hasBookGeometry);
    actionBar_->adjustSize();
    actionRow_ = row;
    actionBar_->move(rect.center().x() - actionBar_->width() / 2, rect.top() + 8);
    actionBar_->show();
    actionBar_->raise();
}

// Switches to a session, or loads the same one again. Tickets are cancelled first, while
// readService_ is still the service that issued them. An unbound queue ends up empty.
void CaptureResultQueue::bindSession(std::shared_ptr<doc::app::CaptureSessionRepository> repository,
                                     const QUuid& sessionId)
{
    cancelImageTickets();
    requestedPageId_ = QUuid();
    requestedHash_.clear();
    currentPixels_.reset();
    repository_ = std::move(repository);
    sessionId_ = sessionId;
    // Makes callbacks of reads started for the former contents fall through, in case one arrives
    // despite the cancelling.
    ++generation_;
    readService_ = repository_ ? doc::app::ImageReadService::forStore(repository_->assetStore()) : nullptr;
    thumbnails_->clear();
    thumbnails_->setService(readService_);
    model_->reset([this] {
        items_.clear();
        if (isBound()) {
            for (const doc::app::CaptureSessionPage& page : repository_->sessionSnapshot(sessionId_).pages) {
                items_.append(doc::app::makeCaptureItem(page.summary));
            }
        }
    });
    if (!items_.isEmpty()) {
        setCurrentRow(0);
    }
    updateControls();
    // -1 keeps the selection made above and still updates controls, listeners and the current
    // image.
    finishChange(-1);
}

// Loads the list again from the store and keeps the place where possible: row 4 of a list that now
// has 3 pages becomes 2, and no selection becomes 0. The row is read first because the reload
// resets it. repository_ is copied into the parameter, so moving it inside bindSession() does not
// lose it.
void CaptureResultQueue::rebindFromSession()
{
    const int row = currentRow();
    bindSession(repository_, sessionId_);
    if (!items_.isEmpty()) {
        setCurrentRow(qBound(0, row, count() - 1));
    }
}

void CaptureResultQueue::setClearEnabled(bool enabled)
{
    if (clearEnabled_ != enabled) {
        clearEnabled_ = enabled;
        updateControls();
    }
}

// Brings an item into the form the list may hold. Without a session it only has to be pending or
// have an image. With one, a known page passes as it is, a pending page is appended as a
// placeholder, and a captured image is committed under its sequence. On success the last two are
// rebuilt from the stored summary.
bool CaptureResultQueue::persistItem(CaptureItem& item, QString* error)
{
    if (!isBound()) {
        return item.pending || !item.image.isNull();
    }
    if (!item.pageId.isNull()) {
        // The page is in the store already, so the copies in memory are dropped;
        // requestCurrentImage() reads from the store when an item holds no image.
        item.image = QImage();
        item.thumbnailImage = QImage();
        item.originalImage = QImage();
        return true;
    }
    if (item.pending) {
        QUuid pageId;
        if (!repository_->appendPage(sessionId_, item, &pageId, error)) {
            return false;
        }
        // Read back to show what was really stored. If the new page cannot be found, the item
        // counts as not stored.
        const doc::app::CaptureSessionPage page = repository_->page(sessionId_, pageId, error);
        if (page.summary.pageId.isNull()) {
            return false;
        }
        item = doc::app::makeCaptureItem(page.summary);
        return true;
    }
    if (item.image.isNull()) {
        return false;
    }
    const doc::app::CaptureSessionCommitResult stored =
        repository_->commitCapturedPages(sessionId_, item.sequence, {item}, 2);
    if (!stored.succeeded()) {
        if (error) {
            *error = stored.error;
        }
        return false;
    }
    item = doc::app::makeCaptureItem(stored.pages.first().summary);
    return true;
}

// Returns the row the page really took, which may differ from the asked one, or -1 on failure. The
// asked row is limited to 0 up to count(), and count() means the end.
int CaptureResultQueue::insertItem(int row, const CaptureItem& item, QString* error)
{
    CaptureItem copy = item;
    QString ignored;
    if (!persistItem(copy, error ? error : &ignored)) {
        return -1;
    }
    const int r = qBound(0, row, count());
    if (isBound() && !copy.pageId.isNull()) {
        // Storing puts the page where the session chooses, so its place p is looked up and moved
        // to r if they differ. If the page is not found, p stays -1 and the list is reloaded
        // without trying to move anything.
        const QList<doc::app::CaptureSessionPage> pages = repository_->sessionSnapshot(sessionId_).pages;
        int p = -1;
        for (int i = 0; i < pages.size(); ++i) {
            if (pages.at(i).summary.pageId == copy.pageId) {
                p = i;
                break;
            }
        }
        // The session keeps the page where it could put it; the list shows
        // that place rather than the asked one.
        if (p != r && (p < 0 || !repository_->movePage(sessionId_, p, r))) {
            rebindFromSession();
            const int stored = rowOfPage(copy.pageId);
            if (stored >= 0) {
                setCurrentRow(stored);
            }
            return stored;
        }
    }
    model_->insertItemAt(r, copy);
    // Starts at the new row and includes the ones behind it, as each of them has moved down by
    // one.
    model_->refreshFrom(r);
    finishChange(r);
    return r;
}

bool CaptureResultQueue::replaceItem(int row, const CaptureItem& item)
{
    if (row < 0 || row >= count()) {
        return false;
    }
    CaptureItem copy = item;
    // Storing comes before the change of the model, so a refused item leaves the row as it was.
    if (!persistItem(copy, nullptr)) {
        return false;
    }
    model_->setItemAt(row, copy);
    refreshRow(row);
    finishChange(row);
    return true;
}

// A row out of range gives a default item instead of an invalid access.
CaptureItem CaptureResultQueue::itemAt(int row) const
{
    return row >= 0 && row < count() ? items_.at(row) : CaptureItem();
}

int CaptureResultQueue::rowOfPage(const QUuid& pageId) const
{
    // Items that were not stored share the null id, so searching for it would return the first of
    // them by chance.
    if (pageId.isNull()) {
        return -1;
    }
    for (int row = 0; row < items_.size(); ++row) {
        if (items_.at(row).pageId == pageId) {
            return row;
        }
    }
    return -1;
}

int CaptureResultQueue::rowOfSequence(int sequence) const
{
    return findSequence(items_, sequence);
}

// Meant for results that arrive by themselves: unlike replaceItem(), it keeps the user's row
// selected instead of jumping to the replaced one. With no selection before, row 0 is selected.
bool CaptureResultQueue::replaceBySequence(int sequence, const CaptureItem& item)
{
    const int row = findSequence(items_, sequence);
    if (row < 0) {
        return false;
    }
    const int c = currentRow();
    CaptureItem copy = item;
    if (!persistItem(copy, nullptr)) {
        return false;
    }
    model_->setItemAt(row, copy);
    refreshRow(row);
    finishChange(qMax(0, qMin(count() - 1, c)));
    return true;
}

// Turns one row into one or more pages. All of them are stored before the model changes; a failure
// in a bound queue reloads the list, because some pages may have reached the store by then.
bool CaptureResultQueue::replaceSequenceWithItems(int sequence, const QList<CaptureItem>& newItems, QString* error)
{
    if (sequence < 0 || newItems.isEmpty()) {
        return false;
    }
    QList<CaptureItem> stored;
    // The new in-memory pages of a spread go to the session in one store
    // call: each call replaces whatever the sequence holds, so storing them
    // one by one would let the second page overwrite the first.
    QList<CaptureItem> fresh;
    QList<qsizetype> freshRows;
    for (const CaptureItem& item : newItems) {
        CaptureItem copy = item;
        if (isBound() && copy.pageId.isNull() && !copy.pending) {
            if (copy.image.isNull()) {
                rebindFromSession();
                return false;
            }
            // The unsaved item goes into stored as well to hold its place, and its index is noted
            // so the committed version can take over: a saved page followed by two new ones gives
            // [1, 2].
            freshRows.append(stored.size());
            fresh.append(copy);
        } else if (!persistItem(copy, error)) {
            if (isBound()) {
                rebindFromSession();
            }
            return false;
        }
        stored.append(copy);
    }
    if (!fresh.isEmpty()) {
        const doc::app::CaptureSessionCommitResult committed =
            repository_->commitCapturedPages(sessionId_, sequence, fresh, 2);
        // The loop below pairs fresh items and committed pages by position, so a differing count
        // has to stop here; with fewer pages it would read past the end.
        if (!committed.succeeded() || committed.pages.size() != fresh.size()) {
            if (error) {
                *error = committed.error;
            }
            rebindFromSession();
            return false;
        }
        for (qsizetype i = 0; i < freshRows.size(); ++i) {
            stored[freshRows.at(i)] = doc::app::makeCaptureItem(committed.pages.at(i).summary);
        }
    }
    const int r = findSequence(items_, sequence);
    // No row is left to replace. The pages may be in the session by now, so the reload brings them
    // into view even though the call reports failure.
    if (r < 0) {
        if (isBound()) {
            rebindFromSession();
        }
        return false;
    }
    const int c = currentRow();
    const int n = int(stored.size());
    model_->replaceItemsAt(r, 1, stored);
    model_->refreshFrom(r);
    // n - 1 rows are added behind r. With r = 2 and n = 2, a current row of 5 becomes 6, row 1
    // stays, and row 2 stays on the first of the new pages.
    int next = c == r ? r : (c < r ? c : c + n - 1);
    finishChange(qBound(0, next, count() - 1));
    return true;
}

// Ends the waiting for a page that will get no further result: it is no longer pending, is
// excluded, and keeps the reason as status and warnings. For a stored page the record is updated
// first, and the row changes only if that succeeds.
bool CaptureResultQueue::markSequenceTerminal(int sequence, const QString& statusText, const QString& taskId,
                                              const QStringList& warnings, QString* error)
{
    if (error && !error->isNull()) {
        *error = QString();
    }
    const int row = findSequence(items_, sequence);
    if (row < 0) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "目标采集页已不存在");
        }
        return false;
    }
    CaptureItem copy = items_.at(row);
    copy.pending = false;
    copy.excluded = true;
    copy.status = statusText;
    if (!taskId.isEmpty()) {
        copy.taskId = taskId;
    }
    appendUnique(copy.warnings, warnings);
    if (isBound() && !copy.pageId.isNull()) {
        doc::app::CaptureSessionPage record = repository_->page(sessionId_, copy.pageId, error);
        if (record.summary.pageId.isNull()) {
            return false;
        }
        // Without a new task id the stored one is kept, even over the one the row held.
        if (taskId.isEmpty()) {
            copy.taskId = record.summary.taskId;
        }
        appendUnique(copy.warnings, record.summary.warnings);
        // The image decides the state: a page with a stored picture is still Ready and can be
        // shown, one without is Failed. It is excluded in both cases.
        record.summary.state = static_cast<int>(doc::domain::isNonBlank(record.imageAsset.hash)
                                                    ? doc::app::CapturePageState::Ready
                                                    : doc::app::CapturePageState::Failed);
        record.summary.excluded = true;
        record.summary.status = copy.status;
        record.summary.taskId = copy.taskId;
        record.summary.warnings = copy.warnings;
        if (!repository_->updatePage(sessionId_, record, error)) {
            return false;
        }
        copy = doc::app::makeCaptureItem(record.summary);
    }
    // The selection is left alone here; the current image is asked for again at the end, in case
    // the current row is the one that changed.
    model_->setItemAt(row, copy);
    refreshRow(row);
    updateControls();
    updateControls();
    emit itemsChanged(items_);
    requestCurrentImage();
    return true;
}

bool CaptureResultQueue::removeBySequence(int sequence, QString* error)
{
    if (error && !error->isNull()) {
        *error = QString();
    }
    const int r = findSequence(items_, sequence);
    if (r < 0) {
        return false;
    }
    const int c = currentRow();
    // A reference into items_, valid until removeItemAt() below; anything needed from it has to be
    // read before that.
    const CaptureItem& item = items_.at(r);
    if (isBound() && !item.pageId.isNull() && !repository_->removePage(sessionId_, item.pageId, error)) {
        return false;
    }
    model_->removeItemAt(r);
    // With r = 3, a current row of 1 stays, 3 becomes 2 and 5 becomes 4, so removing the current
    // page selects the one before it. qMax() keeps row 0 from turning into -1.
    finishChange(items_.isEmpty() ? -1 : qBound(0, c < r ? c : qMax(c, 1) - 1, count() - 1));
    return true;
}

bool CaptureResultQueue::removeRow(int row, QString* error)
{
    if (row < 0 || row >= count()) {
        return false;
    }
    const int c = currentRow();
    // A copy, so it does not depend on items_, which a reload refills.
    const CaptureItem item = items_.at(row);
    if (isBound() && !item.pageId.isNull()) {
        QString reason;
        if (!repository_->removePage(sessionId_, item.pageId, &reason)) {
            // The page is still stored: show the session as it is.
            qWarning().noquote() << QStringLiteral("[CaptureResultQueue] remove refused: %1").arg(reason);
            if (error) {
                *error = reason;
            }
            rebindFromSession();
            return false;
        }
    }
    model_->removeItemAt(row);
    // With row 2 removed from five pages, a current row of 4 becomes 3, while 2 stays 2 and so
    // shows the page that followed. Without a selection the freed place is selected; qMin() steps
    // back when the last page was removed.
    finishChange(items_.isEmpty() ? -1 : qMin(count() - 1, c > row ? c - 1 : (c < 0 ? row : c)));
    return true;
}

void CaptureResultQueue::removeCurrent()
{
    // Without a selection this passes -1, which removeRow() turns down.
    removeRow(currentRow());
}

// The stored pages go first; if the session refuses, the list is loaded again and nothing is
// announced beyond that reload. At the end requestCurrentImage() finds no row and cancels the
// reads still under way.
void CaptureResultQueue::clear()
{
    if (isBound()) {
        QString error;
        if (!repository_->clearPages(sessionId_, &error)) {
            qWarning().noquote() << QStringLiteral("[CaptureResultQueue] clear refused: %1").arg(error);
            rebindFromSession();
            return;
        }
    }
    model_->reset([this] { items_.clear(); });
    ++generation_;
    thumbnails_->clear();
    updateControls();
    updateControls();
    emit itemsChanged(items_);
    requestCurrentImage();
}

// Both numbers are rows of the present list, and to is where the page stands afterwards. If the
// session refuses the move, the list keeps its order, and so the two stay in step.
void CaptureResultQueue::moveItem(int from, int to)
{
    if (from < 0 || to < 0 || from >= count() || to >= count() || from == to) {
        return;
    }
    if (isBound() && !repository_->movePage(sessionId_, from, to)) {
        return;
    }
    model_->moveItem(from, to);
    setCurrentRow(to);
    updateControls();
    emit itemsChanged(items_);
    requestCurrentImage();
}

// A negative row leaves the selection as it is. The signal follows the selection and controls, so
// a receiver can rely on currentRow(); the image is asked for last, as that may emit
// currentImageChanged() right away.
void CaptureResultQueue::finishChange(int row)
{
    if (row >= 0) {
        setCurrentRow(row);
    }
    updateControls();
    view_->resetViewportMargins();
    updateItemActions();
    updateControls();
    emit itemsChanged(items_);
    requestCurrentImage();
}

void CaptureResultQueue::refreshRow(int row)
{
    model_->refreshRow(row);
    updateItemActions();
}

// Besides a missing selection, this turns down an index that lies beyond items_, so callers may
// use the result on items_ once they have tested for -1.
int CaptureResultQueue::currentRow() const
{
    if (!view_) {
        return -1;
    }
    const QModelIndex index = view_->currentIndex();
    return index.isValid() && index.row() < count() ? index.row() : -1;
}

void CaptureResultQueue::setCurrentRow(int row)
{
    if (!view_ || row < 0 || row >= count()) {
        return;
    }
    // currentChanged is sent only when the index changes, and its handler is what asks for the
    // image. Selecting the same row again would ask for nothing, though its contents may be new,
    // so the request is made here.
    const bool same = currentRow() == row;
    view_->selectionModel()->setCurrentIndex(model_->index(row),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (same) {
        requestCurrentImage();
    }
}

void CaptureResultQueue::updateControls()
{
    const bool anyProcessing =
        std::any_of(items_.cbegin(), items_.cend(), [this](const CaptureItem& item) { return isProcessing(item); });
    stack_->setCurrentIndex(items_.isEmpty() ? 0 : 1);
    countLabel_->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "%1 页").arg(count()));
    // Clearing waits until no page is pending or being rotated, so a result on its way still finds
    // its page.
    clearButton_->setEnabled(!items_.isEmpty() && clearEnabled_ && !anyProcessing);
    // Calling start() on a running timer begins its interval anew, and this method is called
    // often; the isActive() test keeps the badge turning evenly.
    if (anyProcessing && !badgeTimer_->isActive()) {
        badgeTimer_->start();
    } else if (!anyProcessing && badgeTimer_->isActive()) {
        badgeTimer_->stop();
    }
    updateItemActions();
}

// Runs at every tick of the badge timer, so just the rectangles of pages in progress are marked
// for painting, not the whole view.
void CaptureResultQueue::repaintProcessingItems()
{
    for (int row = 0; row < items_.size(); ++row) {
        if (isProcessing(items_.at(row))) {
            const QRect rect = view_->visualRect(model_->index(row));
            if (rect.isValid()) {
                view_->viewport()->update(rect);
            }
        }
    }
}

// Tickets are valid for the service that issued them, so this has to run before readService_ is
// replaced. Without a service the list is simply emptied.
void CaptureResultQueue::cancelImageTickets()
{
    if (readService_) {
        for (quint64 ticket : std::as_const(imageTickets_)) {
            readService_->cancel(ticket);
        }
    }
    imageTickets_.clear();
}

// Looks for the picture of the current row: an image in memory is sent at once, otherwise the
// stored one is read, with a thumbnail to bridge the wait. It may be called as often as needed,
// since a request already made for the same picture is not repeated.
void CaptureResultQueue::requestCurrentImage()
{
    const int row = currentRow();
    if (row < 0) {
        cancelImageTickets();
        // Forgetting the last request lets the same page be read again when it is selected later.
        requestedPageId_ = QUuid();
        requestedHash_.clear();
        return;
    }
    // Nobody shows the current image: nothing is read.
    if (!isSignalConnected(QMetaMethod::fromSignal(&CaptureResultQueue::currentImageChanged))) {
        return;
    }
    const CaptureItem& item = items_.at(row);
    if (!item.image.isNull() || !item.thumbnailImage.isNull()) {
        cancelImageTickets();
        requestedPageId_ = QUuid();
        requestedHash_.clear();
        emit currentImageChanged(!item.image.isNull() ? item.image : item.thumbnailImage);
        return;
    }
    // A page being rotated is about to get a new image, so nothing is read until the rotation has
    // ended and finishChange() asks again.
    if (!isBound() || item.pageId.isNull() || !readService_ || isProcessing(item)) {
        return;
    }
    const doc::app::CaptureSessionPage page = repository_->page(sessionId_, item.pageId);
    if (!doc::domain::isNonBlank(page.imageAsset.hash)) {
        return;
    }
    // Page and hash together identify the picture: a rotated page keeps its id but gets other
    // contents. With signals blocked the shortcut is not taken.
    if (!signalsBlocked() && requestedPageId_ == item.pageId && requestedHash_ == page.imageAsset.hash) {
        return;
    }
    cancelImageTickets();
    // Each load gets its own number. deliver keeps a copy and compares it with the member, so a
    // result from before a page change is dropped.
    ++generation_;
    requestedPageId_ = item.pageId;
    requestedHash_ = page.imageAsset.hash;
    const qint64 generation = generation_;
    const QUuid pageId = item.pageId;
    // A late thumbnail must not replace the full image of the same load.
    const auto fullShown = std::make_shared<bool>(false);
    // Copied into both callbacks, which is why fullShown is a shared pointer: a plain bool would
    // be separate in each, and neither would learn of the other.
    const auto deliver = [this, generation, pageId, fullShown](const doc::app::ImageReadResult& result, bool full) {
        if (generation != generation_) {
            return;
        }
        if (!result.pixels) {
            // Only a failed original clears the hash, so that a later call tries again. A missing
            // thumbnail is no loss, as the original is requested anyway.
            if (full) {
                requestedHash_.clear();
            }
            return;
        }
        const int current = currentRow();
        // Compared by page id, because rows may have moved or gone since the request.
        if (current < 0 || items_.at(current).pageId != pageId || (!full && *fullShown)) {
            return;
        }
        *fullShown = *fullShown || full;
        currentPixels_ = result.pixels;
        if (signalsBlocked()) {
            // Nobody received the image, so the hash is cleared and the next request does not take
            // it for delivered.
            requestedHash_.clear();
        }
        // A deep copy, so receivers can keep the image after currentPixels_ has been replaced or
        // released.
        emit currentImageChanged(result.image().copy());
    };
    const doc::app::ThumbnailSpec shape;
    const doc::app::ImageReadResult cached = readService_->cachedThumbnail(page.imageAsset, shape);
    // A cached thumbnail appears without delay and saves the separate thumbnail request below; the
    // original follows in either case.
    if (cached.pixels && !cached.image().isNull()) {
        deliver(cached, false);
    }
    imageTickets_.append(readService_->requestOriginal(
        page.imageAsset, this, [deliver](doc::app::ImageReadResult result) { deliver(result, true); }));
    if (!cached.pixels || cached.image().isNull()) {
        imageTickets_.append(readService_->requestThumbnail(
            page.imageAsset, shape, this, [deliver](doc::app::ImageReadResult result) { deliver(result, false); }));
    }
}

// A page is busy while it waits for its capture or while a worker rotates it. Rotations are noted
// by page id and not by row, so the mark stays with the page when it moves.
bool CaptureResultQueue::isProcessing(const CaptureItem& item) const
{
    return item.pending || (!item.pageId.isNull() && rotating_.contains(item.pageId));
}

// Positive degrees turn clockwise, as the y axis of Qt points down. A page that is not stored is
// turned right here; a stored one is read, turned and written back on a worker thread, and the row
// is updated when that ends.
void CaptureResultQueue::rotateCurrent(int degrees)
{
    const int row = currentRow();
    if (row < 0 || isProcessing(items_.at(row))) {
        return;
    }
    CaptureItem item = items_.at(row);
    const QString updated = QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "已更新");
    if (!isBound() || item.pageId.isNull()) {
        // An unsaved page turns in memory.
        QTransform turn;
        turn.rotate(degrees);
        item.image = item.image.transformed(turn, Qt::SmoothTransformation);
        // With the full image at hand a new thumbnail is made from the turned image; otherwise the
        // thumbnail itself is turned.
        item.thumbnailImage = item.image.isNull() ? item.thumbnailImage.transformed(turn)
                                                  : scaledCaptureThumbnail(item.image, captureThumbnailSize());
        // A quarter turn swaps the sides: 3000 x 2000 becomes 2000 x 3000.
        item.size = item.image.size();
        item.status = updated;
        model_->setItemAt(row, item);
        finishChange(row);
        return;
    }
    // The worker gets copies and does not touch this. The shared pointer keeps the repository
    // alive even if the queue is bound to another session or destroyed before the work is done.
    const auto repository = repository_;
    const QUuid sessionId = sessionId_;
    const QUuid pageId = item.pageId;
    const QString oldThumbnail = item.thumbnailPath;
    // The row shows the badge, and its actions and clearing wait, until
    // the new image is stored.
    rotating_.insert(pageId);
    refreshRow(row);
    updateControls();
    auto* watcher = new QFutureWatcher<doc::app::CaptureSessionPage>(this);
    connect(watcher, &QFutureWatcher<doc::app::CaptureSessionPage>::finished, this,
            [this, watcher, pageId, oldThumbnail] {
                watcher->deleteLater();
                // Taken out before anything else, so the refreshes below, also on the path where
                // the row is gone, see the page as no longer busy.
                rotating_.remove(pageId);
                const doc::app::CaptureSessionPage page = watcher->result();
                // The row may have moved meanwhile, or gone.
                const int at = rowOfPage(pageId);
                if (at < 0) {
                    updateControls();
                    return;
                }
                // A null page id stands for failure, for instance an image that could not be read.
                // The row keeps its picture and only the status changes.
                if (page.summary.pageId.isNull()) {
                    CaptureItem failed = items_.at(at);
                    failed.status = QCoreApplication::translate("Quillo::doc-ui/widgets/captureresultqueue", "旋转失败");
                    model_->setItemAt(at, failed);
                } else {
                    // The picture from before the turn may be cached under the old path, the new
                    // path or the page id, so all three keys are dropped.
                    thumbnails_->invalidate(oldThumbnail);
                    thumbnails_->invalidate(page.summary.thumbnail);
                    thumbnails_->invalidate(pageId.toString(QUuid::WithoutBraces));
                    // Makes the same-picture test in requestCurrentImage() fail, so finishChange()
                    // has the turned image read.
                    requestedPageId_ = QUuid();
                    model_->setItemAt(at, doc::app::makeCaptureItem(page.summary));
                }
                refreshRow(at);
                finishChange(at);
            });
    // Set after the connection to finished, so that a quick end is not missed. The image is read
    // from the store in full, not taken from the list, which may hold a thumbnail or nothing for a
    // stored page.
    watcher->setFuture(QtConcurrent::run([repository, sessionId, pageId, degrees, updated] {
        QString error;
        const QImage image = repository->pageImage(sessionId, pageId, &error);
        if (image.isNull()) {
            return doc::app::CaptureSessionPage();
        }
        QTransform turn;
        turn.rotate(degrees);
        return repository->replacePageImage(sessionId, pageId, image.transformed(turn, Qt::SmoothTransformation),
                                            updated, &error);
    }));
}
