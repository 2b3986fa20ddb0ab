/*
 * Builds a window whose sixteen cells are created once and then only hidden, shown and rearranged.
 * Image paths from the file dialogs or the public slots end in replaceImageFile, which starts a
 * read on a one-thread pool; a future watcher brings the result back to the GUI thread. A
 * generation number and a cancel flag on each cell tell a wanted result from one that was
 * overtaken. Layout, active cell and focus are shared through Private, and the methods that change
 * the layout or the focus rebuild the grid from it.
 */
#include "doc-ui/widgets/imagecomparewindow.h"

#include "doc-integration/resources/image_resource_governor.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/shell/windowchrome.h"
#include "doc-ui/widgets/comparisoncell.h"
#include "doc-ui/widgets/comparisonviewer.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/responsive.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <array>

namespace {

using doc::integration::ImageResourceGovernor;
using doc::integration::ImageResourceKind;

constexpr int kCellCount = 16;
// Longest edge of a preview in pixels: a 4000 x 3000 photo is kept as 1600 x 1200.
constexpr int kPreviewEdge = 1600;
// Limit on width times height, tested before the pixels are decoded: 8000 x 8000 just passes, 8001
// x 8000 is refused.
constexpr qint64 kMaxImagePixels = 64'000'000;
// Each count doubles as the id of its picker button, so a click hands setLayoutCount the count
// itself.
const int kLayoutCounts[] = {1, 2, 3, 4, 16};


// Comes back in one of three shapes: an image with the lease taken for it, a null image with an
// error text, or nothing at all. The last stands for a cancelled read or a refused reservation and
// is not reported to the user.
struct LoadedImage {
    QImage image;
    std::shared_ptr<ImageResourceGovernor::Lease> lease;
    QString error;
};

// Rows follow from the columns: 4 cells make 2 x 2, 16 make 4 x 4, and 1, 2 or 3 stay in a single
// row.
int columnsFor(int count)
{
    return count == 4 ? 2 : count == 16 ? 4 : count;
}

bool offeredLayout(int count)
{
    return std::find(std::begin(kLayoutCounts), std::end(kLayoutCounts), count) != std::end(kLayoutCounts);
}

// One thread, so several large images are never decoded at once.
QThreadPool* loadPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    // Deletes the pool at static destruction. The destructor of a QThreadPool waits for its tasks,
    // so a read still running at that point is completed first.
    static const struct Reaper {
        ~Reaper() { delete pool; }
    } reaper;
    return pool;
}

// Runs on the pool thread. The checks go from cheap to costly: cancel flag, format, size, memory
// reservation, and only then the decode. The flag is read again after the steps that may take
// long.
LoadedImage readPreview(const QString& path, const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    // A read can wait behind others in the queue and be cancelled before it starts.
    if (cancelled->load()) {
        return {};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    static const QList<QByteArray> accepted = {"jpeg", "jpg", "png", "bmp", "tiff", "tif", "webp"};
    // The format is the one the reader detected, and it is empty when none was. The list also
    // refuses files that Qt could read through some other image plugin.
    const QByteArray format = reader.format().toLower();
    if (!QFileInfo(path).isFile() || !accepted.contains(format) || !reader.canRead()) {
        return {QImage(), nullptr, QCoreApplication::translate("ImageCompareWindow", "无法读取这张图片，请选择 JPG、PNG、BMP、TIFF 或 WebP 图片。")};
    }
    const QSize size = reader.size();
    // Multiplied in 64 bits, because 50000 x 50000 would overflow an int. A reader that cannot
    // tell the size without decoding gives an invalid one and is refused here too.
    if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > kMaxImagePixels) {
        return {QImage(), nullptr, QCoreApplication::translate("ImageCompareWindow", "图片尺寸过大或无效，请选择不超过 6400 万像素的图片。")};
    }
    const auto governor = ImageResourceGovernor::instance();
    // Reserved for the full size, not the preview's, and held until this function returns, so it
    // spans both the decode and any scaling. The callback lets the governor see the cancel flag.
    const auto reservation =
        governor->acquire(ImageResourceKind::decodeReservation, ImageResourceGovernor::estimateImageBytes(size, 4),
                          [cancelled] { return cancelled->load(); });
    if (!reservation || cancelled->load()) {
        return {};
    }
    if (size.width() > kPreviewEdge || size.height() > kPreviewEdge) {
        // The size does not yet include the orientation that setAutoTransform applies, but the box
        // is square, so a quarter turn afterwards still fits into it.
        reader.setScaledSize(size.scaled(kPreviewEdge, kPreviewEdge, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    // The decode itself does not look at the flag, so a cancel that came during it is noticed
    // here.
    if (cancelled->load()) {
        return {};
    }
    if (image.isNull()) {
        return {QImage(), nullptr, reader.errorString()};
    }
    // Keeps the edge limit whatever size the reader delivered.
    if (image.width() > kPreviewEdge || image.height() > kPreviewEdge) {
        image = image.scaled(kPreviewEdge, kPreviewEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The lease is taken for the finished preview and travels with it to the cell, while the
    // decode reservation ends with this function.
    auto lease = governor->leaseImage(image, ImageResourceKind::thumbnailPixels);
    return {image, lease, QString()};
}

// Draws an 18 x 18 frame inside a 24 x 24 square and divides it like the layout, in blue for a
// checked or hovered button and in grey otherwise.
QIcon layoutIcon(int count)
{
    const int columns = columnsFor(count);
    // Division rounded up: 3 cells in 3 columns give 5 / 3 = 1 row, 16 cells in 4 columns give 19
    // / 4 = 4 rows.
    const int rows = (count + columns - 1) / columns;
    const qreal dpr = std::max<qreal>(qApp->devicePixelRatio(), 1.0);
    const auto draw = [&](const QColor& colour) {
        QPixmap pixmap(qRound(24 * dpr), qRound(24 * dpr));
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRoundedRect(QRectF(3, 3, 18, 18), 1.5, 1.5);
        // Draws the inner lines only: two columns get one line at 3 + 18 * 1 / 2 = 12, a single
        // column gets none.
        for (int i = 1; i < columns; ++i) {
            const qreal x = 3 + 18.0 * i / columns;
            painter.drawLine(QPointF(x, 3), QPointF(x, 21));
        }
        for (int i = 1; i < rows; ++i) {
            const qreal y = 3 + 18.0 * i / rows;
            painter.drawLine(QPointF(3, y), QPointF(21, y));
        }
        return pixmap;
    };
    const QPixmap blue = draw(QColor(QStringLiteral("#3B82F6")));
    QIcon icon;
    icon.addPixmap(blue, QIcon::Normal, QIcon::On);
    icon.addPixmap(blue, QIcon::Active, QIcon::On);
    icon.addPixmap(blue, QIcon::Active, QIcon::Off);
    icon.addPixmap(draw(QColor(QStringLiteral("#64748B"))), QIcon::Normal, QIcon::Off);
    return icon;
}

} // namespace

// The active cell stays below layoutCount, and code that changes either must keep it so. While
// `focused` is set the active cell fills the grid alone, but layoutCount is left as it was, so
// leaving the focus brings the earlier layout back.
struct ImageCompareWindow::Private {
    std::array<ComparisonCell*, kCellCount> cells{};
    QGridLayout* grid = nullptr;
    QButtonGroup* layoutButtons = nullptr;
    int layoutCount = 4;
    int activeCell = 0;
    bool focused = false;
    // Folder of the last path given to replaceImageFile, even when its read failed; both file
    // dialogs start there.
    QString lastDirectory;
};

ImageCompareWindow::ImageCompareWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("ImageCompareWindow"));
    setWindowTitle(QCoreApplication::translate("ImageCompareWindow", "同屏对比"));
    setWindowModality(Qt::NonModal);
    setAcceptDrops(false);
    resize(1120, 760);
    setMinimumSize(760, 460);
    // The size and the minimum size are set before this, because the fit starts from both.
    const QRect screen = doc::ui::responsive::availableScreenGeometry(geometry());
    if (screen.isValid()) {
        setGeometry(doc::ui::responsive::fitRectIntoArea(geometry(), screen, minimumSize()));
    }

    auto* root = new QWidget(this);
    root->setObjectName(QStringLiteral("ComparisonRoot"));
    root->setAttribute(Qt::WA_StyledBackground);
    root->setStyleSheet(QStringLiteral("#ComparisonRoot { background:#F1F5F9; }"));
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);

    const QString border = QColor(QStringLiteral("#e2e8f0")).name();
    auto* topBar = new QWidget(root);
    topBar->setObjectName(QStringLiteral("ComparisonTopBar"));
    topBar->setFixedHeight(56);
    topBar->setAttribute(Qt::WA_StyledBackground);
    topBar->setStyleSheet(QStringLiteral("#ComparisonTopBar { background:%1; border-bottom:1px solid %2; }")
                              .arg(QColor(Qt::white).name(), border));
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(10, 0, 10, 0);
    topLayout->setSpacing(10);
    auto* addButton = new QPushButton(QCoreApplication::translate("ImageCompareWindow", "添加图片…"), topBar);
    addButton->setObjectName(QStringLiteral("compareAddImages"));
    addButton->setProperty("cssClass", QStringLiteral("primary"));
    addButton->setIcon(makeStateIcon(QStringLiteral("plus"), 16, Qt::white));
    addButton->setFixedHeight(44);
    topLayout->addWidget(addButton);
    topLayout->addSpacing(12);
    topLayout->addWidget(new QLabel(QCoreApplication::translate("ImageCompareWindow", "分格"), topBar));
    auto* picker = new QFrame(topBar);
    picker->setObjectName(QStringLiteral("ComparisonLayoutPicker"));
    picker->setStyleSheet(
        QStringLiteral("#ComparisonLayoutPicker { background:#F8FAFC; border:1px solid %1; border-radius:8px; }")
            .arg(border));
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(2, 2, 2, 2);
    pickerLayout->setSpacing(2);
    topLayout->addWidget(picker);
    topLayout->addStretch();
    markWindowDragArea(topBar, topLayout);
    rootLayout->addWidget(topBar);

    d->layoutButtons = new QButtonGroup(this);
    d->layoutButtons->setObjectName(QStringLiteral("compareLayouts"));
    d->layoutButtons->setExclusive(true);
    for (const int n : kLayoutCounts) {
        auto* button = new QPushButton(picker);
        button->setObjectName(QStringLiteral("compareLayout%1").arg(n));
        button->setCheckable(true);
        button->setChecked(n == d->layoutCount);
        button->setFixedSize(44, 44);
        button->setIcon(layoutIcon(n));
        button->setIconSize(QSize(24, 24));
        button->setToolTip(QCoreApplication::translate("ImageCompareWindow", "%1 格").arg(n));
        button->setAccessibleName(button->toolTip());
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { padding:0; border:1px solid transparent; border-radius:5px;"
                                             " background:transparent; }QPushButton:hover { background:%1; }"
                                             "QPushButton:checked { background:#E0EBFF; border-color:#93C5FD; }")
                                  .arg(QColor(QStringLiteral("#eff6ff")).name()));
        d->layoutButtons->addButton(button, n);
        pickerLayout->addWidget(button);
    }

    auto* cellArea = new QWidget(root);
    d->grid = new QGridLayout(cellArea);
    d->grid->setContentsMargins(6, 6, 6, 6);
    d->grid->setSpacing(6);
    rootLayout->addWidget(cellArea, 1);
    setCentralWidget(root);

    for (int i = 0; i < kCellCount; ++i) {
        auto* cell = new ComparisonCell(i, cellArea);
        d->cells[i] = cell;
        // The cell becomes the active one before the dialog opens, so its mark shows which cell
        // the choice is for.
        cell->chooseRequested = [this, i] {
            setActiveCell(i);
            chooseImageForCell(i);
        };
        cell->focusRequested = [this, i] { toggleCellFocus(i); };
        cell->activated = [this, i] { setActiveCell(i); };
        cell->changed = [cell] { cell->refresh(); };
    }

    connect(addButton, &QPushButton::clicked, this, [this] { chooseImagesToAdd(); });
    connect(d->layoutButtons, &QButtonGroup::idClicked, this, [this](int id) { setLayoutCount(id); });
    QMenu* fileMenu = menuBar()->addMenu(QCoreApplication::translate("ImageCompareWindow", "文件"));
    QAction* addImagesAction = fileMenu->addAction(QCoreApplication::translate("ImageCompareWindow", "添加图片…"), this, [this] { chooseImagesToAdd(); });
    addImagesAction->setShortcut(QKeySequence::Open);
    QAction* closeAction = fileMenu->addAction(QCoreApplication::translate("ImageCompareWindow", "关闭对比窗口"), this, &QWidget::close);
    closeAction->setShortcut(QKeySequence::Close);
    // Hidden, the bar's shortcuts still work through the window's actions.
    addActions({addImagesAction, closeAction});
    menuBar()->hide();
    auto* escape = new QAction(this);
    // An action's shortcut works in the whole window by default, so Escape leaves the focus
    // whichever child has the keyboard. Without a focused cell it does nothing.
    escape->setShortcut(Qt::Key_Escape);
    connect(escape, &QAction::triggered, this, [this] { leaveFocus(); });
    addAction(escape);

    // Both calls index the cells and need the grid, so they come after the loop. The first cell
    // already counts as active, yet setActiveCell still marks it, because its property has not
    // been set.
    rebuildGrid();
    setActiveCell(0);
    statusBar()->showMessage(QCoreApplication::translate("ImageCompareWindow", "笔迹仅用于本次对比，不修改原文件；关闭窗口后清除。"));
}

// Deletes the cells while `d` still exists. Their callbacks reach into the window, and left to the
// QWidget destructor they would go only after `d` is gone. Each pending watcher is a child of its
// cell and is deleted with it, so its finished handler no longer runs.
ImageCompareWindow::~ImageCompareWindow()
{
    for (ComparisonCell*& cell : d->cells) {
        cell->changed = nullptr;
        cell->activated = nullptr;
        delete cell;
        cell = nullptr;
    }
}

// Null for an index out of range. Cells hidden by the current layout are handed out as well.
ComparisonCell* ImageCompareWindow::cell(int index) const
{
    return index >= 0 && index < kCellCount ? d->cells[index] : nullptr;
}

int ImageCompareWindow::layoutCount() const
{
    return d->layoutCount;
}

int ImageCompareWindow::activeCell() const
{
    return d->activeCell;
}

bool ImageCompareWindow::isCellFocused() const
{
    return d->focused;
}

QString ImageCompareWindow::lastDirectory() const
{
    return d->lastDirectory;
}

void ImageCompareWindow::rebuildGrid()
{
    // The item taken out is only the layout's wrapper; deleting it leaves the cell widget alive.
    while (QLayoutItem* item = d->grid->takeAt(0)) {
        delete item;
    }
    // Stretch factors outlast the items. Without this reset, going from 16 cells to 2 would leave
    // empty rows and columns that still claim a share of the space.
    for (int i = 0; i < 4; ++i) {
        d->grid->setRowStretch(i, 0);
        d->grid->setColumnStretch(i, 0);
    }
    for (ComparisonCell* cell : d->cells) {
        cell->hide();
    }
    if (d->focused) {
        ComparisonCell* cell = d->cells[d->activeCell];
        d->grid->addWidget(cell, 0, 0);
        cell->show();
        d->grid->setRowStretch(0, 1);
        d->grid->setColumnStretch(0, 1);
    } else {
        const int columns = columnsFor(d->layoutCount);
        for (int i = 0; i < d->layoutCount; ++i) {
            // Filled row by row: in the layout of four, cell 3 goes to row 3 / 2 = 1 and column 3
            // % 2 = 1.
            d->grid->addWidget(d->cells[i], i / columns, i % columns);
            d->cells[i]->show();
            d->grid->setRowStretch(i / columns, 1);
            d->grid->setColumnStretch(i % columns, 1);
        }
    }
    refreshCells();
}

// Hidden cells are refreshed too, so their focus flag is right when a later layout shows them.
void ImageCompareWindow::refreshCells()
{
    for (int i = 0; i < kCellCount; ++i) {
        d->cells[i]->focused = d->focused && i == d->activeCell;
        d->cells[i]->refresh();
    }
}

void ImageCompareWindow::setActiveCell(int cell)
{
    if (cell < 0 || cell >= d->layoutCount) {
        return;
    }
    // The index alone is not enough: setLayoutCount and toggleCellFocus write activeCell
    // themselves and then call here, so the index can match while the mark still sits on another
    // cell.
    if (cell == d->activeCell && d->cells[cell]->property("active").toBool()) {
        return;
    }
    d->activeCell = cell;
    for (int i = 0; i < kCellCount; ++i) {
        ComparisonCell* each = d->cells[i];
        if (each->property("active").toBool() != (i == cell)) {
            each->setProperty("active", i == cell);
            // Style sheet rules that depend on a dynamic property are evaluated again only when
            // the widget is unpolished and polished.
            each->style()->unpolish(each);
            each->style()->polish(each);
            each->update();
        }
    }
    refreshCells();
}

// Counts that the picker does not offer are ignored. Images in cells beyond the new count are
// hidden, not cleared, and return with a larger layout.
void ImageCompareWindow::setLayoutCount(int count)
{
    if (!offeredLayout(count)) {
        return;
    }
    d->layoutCount = count;
    d->focused = false;
    // Going from 16 cells with cell 9 active to a layout of 4 moves the mark to cell 0.
    if (d->activeCell >= count) {
        d->activeCell = 0;
    }
    if (QAbstractButton* button = d->layoutButtons->button(count)) {
        // Brings the picker into line when the count was raised by addImageFiles and not by a
        // click. Only idClicked is connected, which a change made from code does not emit, so this
        // does not call back here.
        button->setChecked(true);
    }
    rebuildGrid();
    setActiveCell(d->activeCell);
}

// Puts the paths into free cells from the first one on and enlarges the layout as it goes. When no
// cell is left, the paths already placed go on loading and the rest are dropped.
void ImageCompareWindow::addImageFiles(QStringList paths)
{
    if (paths.isEmpty()) {
        return;
    }
    // A focused cell would hide the images about to be added.
    if (d->focused) {
        d->focused = false;
        rebuildGrid();
    }
    int position = 0;
    for (const QString& path : paths) {
        int free = -1;
        for (int k = position; k < kCellCount; ++k) {
            // A loading cell has no path until its read succeeds, so it is tested separately and
            // counts as taken.
            if (d->cells[k]->path.isEmpty() && !d->cells[k]->loading) {
                free = k;
                break;
            }
        }
        if (free < 0) {
            statusBar()->showMessage(QCoreApplication::translate("ImageCompareWindow", "最多添加 16 张图片，请先清空或替换已有图片。"));
            return;
        }
        if (free >= d->layoutCount) {
            // A free cell among the first four asks for just enough cells, a later one for the
            // full grid: cell 2 leads to a layout of 3, cell 4 to 16.
            setLayoutCount(free < 4 ? free + 1 : 16);
        }
        replaceImageFile(free, path);
        position = free + 1;
    }
}

// The cell keeps its old path and image until the new read succeeds, so a failed read leaves the
// earlier picture in place. The viewer is disabled in the meantime.
void ImageCompareWindow::replaceImageFile(int cell, QString path)
{
    // Seen as unsigned, a negative index becomes a huge number, so one comparison rejects both
    // ends of the range.
    if (static_cast<unsigned>(cell) >= static_cast<unsigned>(kCellCount) || path.isEmpty()) {
        return;
    }
    ComparisonCell* target = d->cells[cell];
    if (target->cancelFlag) {
        // The running read shares ownership of this flag, so it sees the cancel even after the
        // cell has let go of it and taken a new one.
        target->cancelFlag->store(true);
    }
    target->cancelFlag.reset();
    target->loading = false;
    // Raised before startLoad copies it. The flag alone would not do, because a read may be
    // finished already with its signal still waiting to be delivered.
    ++target->loadGeneration;
    target->viewer->cancelStroke();
    target->viewer->setEnabled(false);
    target->loading = true;
    target->cancelFlag = std::make_shared<std::atomic<bool>>(false);
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    d->lastDirectory = info.absolutePath();
    target->emptyButton->setText(QCoreApplication::translate("ImageCompareWindow", "正在读取图片…"));
    target->captionLabel->setText(QCoreApplication::translate("ImageCompareWindow", "正在读取图片…"));
    startLoad(target, absolute);
    refreshCells();
}

// Expects the caller to have set a new generation and a new cancel flag. The cell is both the
// watcher's parent and the context of the connection, so a deleted cell receives no result.
void ImageCompareWindow::startLoad(ComparisonCell* cell, const QString& absolutePath)
{
    auto* watcher = new QFutureWatcher<LoadedImage>(cell);
    const quint64 generation = cell->loadGeneration;
    connect(watcher, &QFutureWatcher<LoadedImage>::finished, cell, [this, cell, watcher, generation, absolutePath] {
        const LoadedImage result = watcher->result();
        // Comes before the generation check, so that an overtaken load gives up its watcher too.
        // The deletion is deferred because this code runs inside the watcher's own signal.
        watcher->deleteLater();
        // A newer load or a clear has moved on since this one started.
        if (cell->loadGeneration != generation) {
            return;
        }
        cell->loading = false;
        cell->viewer->setEnabled(true);
        cell->cancelFlag.reset();
        cell->emptyButton->setText(QCoreApplication::translate("ImageCompareWindow", "选择图片"));
        // The caption returns to the picture the cell still holds. A result without an error text
        // leaves the status bar as it is.
        if (result.image.isNull()) {
            cell->captionLabel->setText(cell->path.isEmpty() ? QCoreApplication::translate("ImageCompareWindow", "未选择图片") : QFileInfo(cell->path).fileName());
            if (!result.error.isEmpty()) {
                statusBar()->showMessage(QCoreApplication::translate("ImageCompareWindow", "%1：%2").arg(QFileInfo(absolutePath).fileName(), result.error));
            }
        } else {
            cell->path = absolutePath;
            // Image and lease are replaced together, so the cell's hold on the old lease ends with
            // the old image.
            cell->image = result.image;
            cell->lease = result.lease;
            cell->captionLabel->setText(QFileInfo(absolutePath).fileName());
            cell->captionLabel->setToolTip(absolutePath);
            cell->viewer->cancelStroke();
            cell->viewer->setImage(result.image);
            cell->viewer->setPenMode(cell->penButton->isChecked());
            cell->stack->setCurrentWidget(cell->viewer);
        }
        refreshCells();
    });
    // Copied out of the cell so that the pool thread never touches a widget.
    const std::shared_ptr<std::atomic<bool>> flag = cell->cancelFlag;
    // The future is set after the signal is connected, so that even a read that ends at once is
    // noticed.
    watcher->setFuture(QtConcurrent::run(loadPool(), [absolutePath, flag] { return readPreview(absolutePath, flag); }));
}

void ImageCompareWindow::chooseImagesToAdd()
{
    addImageFiles(NativeFileDialogHelper::getOpenFileNames(this, QCoreApplication::translate("ImageCompareWindow", "添加对比图片"), d->lastDirectory,
                                                           QCoreApplication::translate("ImageCompareWindow", "图片 (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.webp)")));
}

void ImageCompareWindow::chooseImageForCell(int cell)
{
    const QString path = NativeFileDialogHelper::getOpenFileName(
        this, QCoreApplication::translate("ImageCompareWindow", "选择对比图片"), d->lastDirectory, QCoreApplication::translate("ImageCompareWindow", "图片 (*.jpg *.jpeg *.png *.bmp *.tif *.tiff *.webp)"));
    if (!path.isEmpty()) {
        replaceImageFile(cell, path);
    }
}

void ImageCompareWindow::toggleCellFocus(int cell)
{
    if (cell < 0 || cell >= d->layoutCount) {
        return;
    }
    // Leaving is tested first, so a focused cell can return to the grid even while a new image is
    // loading into it. Entering needs a finished image.
    if (d->focused && cell == d->activeCell) {
        d->focused = false;
    } else if (d->cells[cell]->loading || d->cells[cell]->image.isNull()) {
        return;
    } else {
        d->activeCell = cell;
        d->focused = true;
    }
    rebuildGrid();
    setActiveCell(d->activeCell);
}

void ImageCompareWindow::leaveFocus()
{
    if (d->focused && d->activeCell >= 0 && d->activeCell < d->layoutCount) {
        d->focused = false;
        rebuildGrid();
        setActiveCell(d->activeCell);
    }
}
