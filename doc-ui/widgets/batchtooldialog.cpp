/*
 * Shows a modal card that previews one page at a time with a batch tool's parameters applied, and
 * returns the user's choice from exec(). Pages come either from a loader callback or from a list
 * of files. Each page passes from loadImage() to sourceImage_, through a background job into
 * previewImage_, and on to the canvas. Parameter edits restart that path at the job, page changes
 * at the load, and zooming just redraws. The tool is run here on the preview alone; the caller
 * reads toolId() and parameters() for the real work.
 */
#include "doc-ui/widgets/batchtooldialog.h"

#include "doc-ui/widgets/previewpanzoom.h"

#include "doc-fileio/ofd/ofd_service.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-imaging/processor/image_tool_dispatcher.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/batchtoolparamwidget.h"
#include "doc-ui/widgets/responsive.h"
#include "doc-ui/widgets/zoomcontrol.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The longer side, in pixels, that ordinary preview images are limited to. It is also the size
// requested from the page loader.
constexpr int kPreviewEdge = 1800;
// Limits for the drawn scale, where 1.0 is one screen pixel per preview pixel. They apply to
// fitting as well as to manual zoom.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 10.0;

constexpr auto kDialogStyle =
    "BatchToolDialog{background:transparent;}"
    "QWidget#BatchToolCard{background:#ffffff;border:1px solid #dbe4f0;border-radius:18px;}"
    "QScrollArea#PreviewScroll{background:#f1f5f9;border:1px solid #e2e8f0;border-radius:12px;}"
    "QScrollArea#ParamScroll{background:transparent;border:none;}"
    "QScrollArea#ParamScroll > QWidget > QWidget{background:transparent;}"
    "QScrollArea#ParamScroll QScrollBar:vertical{background:transparent;width:6px;margin:0;}"
    "QScrollArea#ParamScroll QScrollBar::handle:vertical{background:#cbd5e1;border-radius:3px;min-height:24px;}"
    "QScrollArea#ParamScroll QScrollBar::handle:vertical:hover{background:#94a3b8;}"
    "QScrollArea#ParamScroll QScrollBar::add-line:vertical,QScrollArea#ParamScroll "
    "QScrollBar::sub-line:vertical{height:0;}"
    "QScrollArea#ParamScroll QScrollBar::add-page:vertical,QScrollArea#ParamScroll "
    "QScrollBar::sub-page:vertical{background:transparent;}"
    "QLabel#PreviewCanvas{background:#f1f5f9;border:1px solid #e2e8f0;border-radius:12px;}"
    "QPushButton#NavBtn{border:1px solid #e2e8f0;border-radius:6px;background:#ffffff;padding:4px 10px;color:#334155;}"
    "QPushButton#NavBtn:hover{background:#f1f5f9;}"
    "QPushButton#NavBtn:disabled{color:#cbd5e1;background:#f8fafc;}"
    "QPushButton#PrimaryBtn{background:#3b82f6;color:#ffffff;border:none;border-radius:6px;padding:8px "
    "22px;font-size:13px;font-weight:600;}"
    "QPushButton#PrimaryBtn:hover{background:#2563eb;}"
    "QPushButton#SecondaryBtn{background:#ffffff;color:#334155;border:1px solid #cbd5e1;border-radius:6px;padding:8px "
    "22px;font-size:13px;}"
    "QPushButton#SecondaryBtn:hover{background:#f1f5f9;}";

// Goes by the file name alone, ignoring case: "A.PDF" counts, "a.pdf.bak" does not.
bool isPdfPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// The DPI at which a page of this width in points is 1800 pixels wide,
// kept between 72 and 300.
int previewDpiForWidth(double widthPoints)
{
    // 129600 is 1800 pixels times 72 points per inch. A page 595 points wide gives 217.8, so 218
    // DPI; one 300 points wide gives 432 and is held at 300.
    const long dpi = std::lround(129600.0 / widthPoints);
    return static_cast<int>(std::clamp<long>(dpi, 72, 300));
}

} // namespace

// Page mode: pages are named by position and fetched through the callback. sourceFiles_ stays
// empty, so the PDF resolution choice is not offered.
BatchToolDialog::BatchToolDialog(QWidget* parent, QList<int> pagePositions, PageLoader pageLoader,
                                 const QString& batchToolId)
    : QWidget(parent)
    , pagePositions_(std::move(pagePositions))
    , pageLoader_(std::move(pageLoader))
    , batchToolId_(batchToolId)
{
    construct();
}

BatchToolDialog::BatchToolDialog(QWidget* parent, QStringList sourceFiles, const QString& batchToolId)
    : QWidget(parent)
    , sourceFiles_(std::move(sourceFiles))
    , batchToolId_(batchToolId)
{
    // Has to run before construct(), which prints the page count and loads the first preview from
    // these items.
    buildPreviewItems();
    construct();
}

BatchToolDialog::~BatchToolDialog() = default;

// Shared by both constructors. The widgets must exist before the first page is loaded, because
// loading reports the image size to the editor and refreshing draws on the canvas.
void BatchToolDialog::construct()
{
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    if (parentWidget()) {
        parentWidget()->installEventFilter(this);
    }
    buildUi();
    // Without a parameter editor the dialog still opens, with the general title and the page shown
    // unprocessed.
    if (editor_) {
        titleLabel_->setText(
            QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "批量处理 · %1").arg(editor_->title()));
        connect(editor_, &BatchToolParamWidget::parametersChanged, this, &BatchToolDialog::onParametersChanged);
    }
    loadPreviewSource();
    refreshPreview();
    updatePageIndicator();
}

// A set loader decides the mode; loadImage() makes the same choice, so index and count always
// refer to the same list.
int BatchToolDialog::pageCount() const
{
    return static_cast<int>(pageLoader_ ? pagePositions_.size() : previewItems_.size());
}

// The editor's own id wins over the one passed in. The two are compared with different spellings
// in this class: "batch-blank-detect" for batchToolId_, "blank-detect" for the editor's id.
QString BatchToolDialog::toolId() const
{
    return editor_ ? editor_->toolId() : batchToolId_;
}

QVariantMap BatchToolDialog::parameters() const
{
    return editor_ ? editor_->parameters() : QVariantMap();
}

// Flattens the files into single preview pages. A PDF of three pages followed by a JPEG gives four
// items, with page indexes 0, 1, 2 and -1, where -1 marks a file taken as one page. A PDF that
// cannot be opened contributes none.
void BatchToolDialog::buildPreviewItems()
{
    for (const QString& path : std::as_const(sourceFiles_)) {
        if (QFileInfo(path).suffix().toLower() == QLatin1String("pdf")) {
            PdfiumWrapper pdf;
            if (pdf.open(path)) {
                for (int page = 0; page < pdf.pageCount(); ++page) {
                    previewItems_.append({path, page});
                }
            }
            continue;
        }
        previewItems_.append({path, -1});
    }
}

void BatchToolDialog::buildUi()
{
    setStyleSheet(QString::fromLatin1(kDialogStyle));

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("BatchToolCard"));
    card_->setAttribute(Qt::WA_StyledBackground);
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(20, 18, 20, 18);
    cardLayout->setSpacing(12);

    titleLabel_ = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "批量处理"), card_);
    titleLabel_->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #0f172a;"));
    cardLayout->addWidget(titleLabel_);

    body_ = new QHBoxLayout;
    body_->setSpacing(16);

    canvas_ = new QLabel;
    canvas_->setScaledContents(false);
    previewScroll_ = doc::ui::createPreviewScroll(card_, canvas_);
    // Lets eventFilter() refit the page when the visible area changes size.
    previewScroll_->viewport()->installEventFilter(this);
    // The factor is applied to currentScale_, the scale last drawn, so the first zoom step
    // continues from the fitted size instead of jumping. Passing false ends fitting.
    new doc::ui::PreviewPanZoom(previewScroll_,
                                [this](double factor, QPoint anchor) { zoomTo(currentScale_ * factor, false, anchor); });
    // A child of the viewport rather than of the canvas, so it floats over the page and does not
    // scroll away with it.
    zoomControl_ = new ZoomControl(previewScroll_->viewport());
    zoomControl_->raise();
    connect(zoomControl_, &ZoomControl::zoomInClicked, this,
            [this] { zoomTo(currentScale_ * 1.15, false, QPoint(-1, -1)); });
    connect(zoomControl_, &ZoomControl::zoomOutClicked, this,
            [this] { zoomTo(currentScale_ / 1.15, false, QPoint(-1, -1)); });
    previewTimer_ = new QTimer(this);
    // Restarting a single-shot timer cancels the earlier deadline, which is how a burst of edits
    // becomes one preview run.
    previewTimer_->setSingleShot(true);
    connect(previewTimer_, &QTimer::timeout, this, &BatchToolDialog::startPreviewJob);

    auto* previewColumn = new QWidget(card_);
    auto* previewLayout = new QVBoxLayout(previewColumn);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(10);
    previewLayout->addWidget(previewScroll_, 1);

    auto* nav = new QWidget(previewColumn);
    auto* navLayout = new QHBoxLayout(nav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(8);
    const auto navButton = [nav](const QString& text) {
        auto* button = new QPushButton(text, nav);
        button->setObjectName(QStringLiteral("NavBtn"));
        button->setFixedHeight(28);
        button->setCursor(Qt::PointingHandCursor);
        return button;
    };
    firstButton_ = navButton(QStringLiteral("⟪"));
    prevButton_ = navButton(QStringLiteral("‹"));
    nextButton_ = navButton(QStringLiteral("›"));
    lastButton_ = navButton(QStringLiteral("⟫"));
    pageLabel_ = new QLabel(QStringLiteral("1 / 1"), nav);
    pageLabel_->setStyleSheet(QStringLiteral("font-size: 12px; color: #475569;"));
    navLayout->addStretch();
    navLayout->addWidget(firstButton_);
    navLayout->addWidget(prevButton_);
    navLayout->addWidget(pageLabel_);
    navLayout->addWidget(nextButton_);
    navLayout->addWidget(lastButton_);
    navLayout->addStretch();
    connect(firstButton_, &QPushButton::clicked, this, &BatchToolDialog::onFirstPage);
    connect(prevButton_, &QPushButton::clicked, this, &BatchToolDialog::onPrevPage);
    connect(nextButton_, &QPushButton::clicked, this, &BatchToolDialog::onNextPage);
    connect(lastButton_, &QPushButton::clicked, this, &BatchToolDialog::onLastPage);
    previewLayout->addWidget(nav);

    editor_ = createBatchToolParamWidget(batchToolId_, card_);

    paramColumn_ = doc::ui::createParamColumn(card_, editor_);

    // The order matters: applyResponsiveLayout() sets stretch by position, 0 for the preview and 1
    // for the parameters.
    body_->addWidget(previewColumn, 2);
    body_->addWidget(paramColumn_, 0);
    cardLayout->addLayout(body_, 1);

    auto* separator = new QFrame(card_);
    separator->setFrameShape(QFrame::HLine);
    separator->setStyleSheet(QStringLiteral("color: #e2e8f0;"));
    cardLayout->addWidget(separator);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(10);
    // Detection changes wording and hides one button, nothing more: the button for starting it
    // still returns code 1 like saving.
    const bool detecting = batchToolId_ == QLatin1String("batch-blank-detect");
    auto* summary = new QLabel(
        (detecting ? QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "共 %1 页将被检测")
                   : QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "共 %1 页将被处理"))
            .arg(pageCount()),
        card_);
    summary->setObjectName(QStringLiteral("BatchToolSummary"));
    summary->setStyleSheet(QStringLiteral("font-size: 12px; color: #64748b;"));
    footer->addWidget(summary);
    footer->addStretch();

    if (std::any_of(sourceFiles_.cbegin(), sourceFiles_.cend(), isPdfPath)) {
        auto* dpiLabel = new QLabel(QStringLiteral("PDF DPI:"), card_);
        dpiLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: #475569;"));
        auto* dpi = new AppComboBox(card_);
        dpi->setObjectName(QStringLiteral("PdfDpiCombo"));
        dpi->addItem(QStringLiteral("150"), 150);
        dpi->addItem(QStringLiteral("200"), 200);
        dpi->addItem(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "300（默认）"), 300);
        dpi->addItem(QStringLiteral("400"), 400);
        // Selected before the connection is made, so this call does not write pdfRenderDpi_. The
        // field's own initial value must therefore agree with the entry shown here.
        dpi->setCurrentIndex(2);
        dpi->setToolTip(QCoreApplication::translate(
            "Quillo::doc-ui/widgets/batchtooldialog",
            "用于将 PDF 渲染为位图的分辨率；越高越清晰，文件越大。\n默认 300 DPI，适合日常文档打印质量。"));
        connect(dpi, &QComboBox::currentIndexChanged, this,
                [this, dpi](int index) { pdfRenderDpi_ = dpi->itemData(index).toInt(); });
        footer->addWidget(dpiLabel);
        footer->addWidget(dpi);
        footer->addSpacing(10);
    }

    // The code is what exec() returns: 0 for cancel, 1 for save, 2 for save as.
    const auto footerButton = [this](const QString& text, const char* objectName, int code) {
        auto* button = new QPushButton(text, card_);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, code] { close(code); });
        return button;
    };
    cancelButton_ = footerButton(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "取消"),
                                 "SecondaryBtn", 0);
    saveAsButton_ = footerButton(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "另存为"),
                                 "SecondaryBtn", 2);
    saveButton_ = footerButton(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "保存"),
                               "PrimaryBtn", 1);
    if (detecting) {
        saveAsButton_->hide();
        saveButton_->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "开始检测"));
    }
    footer->addWidget(cancelButton_);
    footer->addWidget(saveAsButton_);
    footer->addWidget(saveButton_);
    cardLayout->addLayout(footer);

    // Comes last because it touches the card, both columns, the canvas and the zoom control.
    applyResponsiveLayout();
}

// Returns the current page as an image, or a null image when the file is absent or cannot be read.
// The full resolution flag matters for the loader, PDF and OFD; other images are read at their own
// size and reduced by loadPreviewSource().
QImage BatchToolDialog::loadImage(bool fullResolution) const
{
    // Requires at least one page, since the upper bound would otherwise be -1. loadPreviewSource()
    // checks this before calling.
    const int index = std::clamp(currentIndex_, 0, pageCount() - 1);
    if (pageLoader_) {
        // An edge of 0 is the request for full resolution.
        return pageLoader_(pagePositions_.at(index), fullResolution ? 0 : kPreviewEdge);
    }
    const BatchPreviewItem& item = previewItems_.at(index);
    // Turns the -1 of a single-page file into page 0.
    const int page = std::max(0, item.pageIndex);
    if (!QFileInfo::exists(item.path)) {
        return {};
    }
    const QString suffix = QFileInfo(item.path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) {
        PdfiumWrapper pdf;
        if (!pdf.open(item.path) || page >= pdf.pageCount()) {
            return {};
        }
        if (fullResolution) {
            return pdf.renderPage(page, 300);
        }
        const QSizeF points = pdf.pageSize(page);
        // Rejects pages with practically no extent before the width is used as a divisor.
        if (points.width() < 0.1 || points.height() < 0.1) {
            return {};
        }
        return pdf.renderPage(page, previewDpiForWidth(points.width()));
    }
    if (suffix == QLatin1String("ofd")) {
        return fullResolution ? OfdService::renderPage(item.path, page, 300)
                              : OfdService::renderThumbnail(item.path, kPreviewEdge, 200);
    }
    QImageReader reader(item.path);
    // Recognises the format from the data, so a PNG named .jpg still loads.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

void BatchToolDialog::loadPreviewSource()
{
    if (pageCount() < 1) {
        sourceImage_ = QImage();
        return;
    }
    // Hole filling measures holes in millimetres, so it previews the page
    // at full resolution.
    const bool fullResolution = toolId() == QLatin1String("hole-fill");
    QImage image = loadImage(fullResolution);
    // Shrinks by the longer side and keeps the proportions: 4000x3000 becomes 1800x1350. Smaller
    // images are not enlarged.
    if (!fullResolution && !image.isNull() && std::max(image.width(), image.height()) > kPreviewEdge) {
        image = image.width() >= image.height()
                    ? image.scaledToWidth(kPreviewEdge, Qt::SmoothTransformation)
                    : image.scaledToHeight(kPreviewEdge, Qt::SmoothTransformation);
    }
    sourceImage_ = image;
    // The editor is told the size once, from the first page that loads; turning pages does not
    // report again. The size is that of the image after any reduction above.
    if (editor_ && !sourceSizeReported_ && !sourceImage_.isNull()) {
        editor_->setSourceImageSize(sourceImage_.size());
        sourceSizeReported_ = true;
    }
    previewImage_ = sourceImage_;
}

// Decides what a newly loaded page shows: a notice when there is no image, a tool run when one is
// wanted, otherwise the untouched page. canvas_ is the sign that the widgets have been built.
void BatchToolDialog::refreshPreview()
{
    if (!canvas_) {
        return;
    }
    if (sourceImage_.isNull()) {
        previewImage_ = QImage();
        canvas_->setPixmap(QPixmap());
        canvas_->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/batchtooldialog", "（无可用页面）"));
        return;
    }
    const QString tool = editor_ ? editor_->toolId() : QString();
    // Tools whose default already changes the page preview at once; the rest
    // show the page untouched until the user edits a parameter.
    static const QStringList previewedAtOnce = {QStringLiteral("remove-border"), QStringLiteral("deskew"),
                                                QStringLiteral("hole-fill"), QStringLiteral("remove-watermark")};
    // Blank detection is excluded outright. For the tools not listed above, one edit is enough to
    // have each later page previewed with the tool too.
    const bool wanted = editor_ && tool != QLatin1String("blank-detect")
                        && (parametersTouched_ || previewedAtOnce.contains(tool));
    if (wanted) {
        schedulePreview(0);
        return;
    }
    previewImage_ = sourceImage_;
    renderPreview();
}

// Asks for a preview run after the delay. While a job is running it just leaves the pending mark,
// and finishPreviewJob() starts the next run, so jobs never overlap.
void BatchToolDialog::schedulePreview(int delayMs)
{
    if (!canvas_) {
        return;
    }
    if (sourceImage_.isNull()) {
        // No endless recursion: refreshPreview() returns on a null source before it would call
        // back here.
        refreshPreview();
        return;
    }
    previewPending_ = true;
    if (!previewBusy_) {
        previewTimer_->start(std::max(delayMs, 0));
    }
}

void BatchToolDialog::onParametersChanged()
{
    // Stays set for the life of the dialog, so pages visited later are previewed with the edited
    // parameters.
    parametersTouched_ = true;
    // Edits closer than this start one preview run.
    schedulePreview(120);
}

// Runs the tool on a worker thread to keep the window responsive. Image and parameters are taken
// at this moment; edits made afterwards belong to the next run.
void BatchToolDialog::startPreviewJob()
{
    const QString tool = editor_ ? editor_->toolId() : QString();
    if (tool.isEmpty() || tool == QLatin1String("blank-detect")) {
        previewImage_ = sourceImage_;
        previewPending_ = false;
        renderPreview();
        return;
    }
    if (sourceImage_.isNull() || previewBusy_) {
        return;
    }
    const QImage source = sourceImage_;
    const QVariantMap params = editor_ ? editor_->parameters() : QVariantMap();
    activePreviewSerial_ = ++previewSerial_;
    previewBusy_ = true;
    // Cleared as the job starts, so if it is set when the job ends, something changed in the
    // meantime.
    previewPending_ = false;
    const qint64 serial = activePreviewSerial_;
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Connected before setFuture(), so even a job that finishes at once is noticed.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, serial, source] {
        const QImage result = watcher->result();
        // Deferred, because the watcher is still in the middle of emitting its own signal.
        watcher->deleteLater();
        finishPreviewJob(serial, source, result);
    });
    // The task owns copies of everything it reads, so closing the dialog
    // mid-run only discards its result.
    watcher->setFuture(QtConcurrent::run([tool, source, params] {
        // Any exception becomes a null image, which finishPreviewJob() answers by showing the
        // unprocessed page.
        try {
            return doc::imaging::dispatchImageTool(tool, source, params);
        } catch (...) {
            return QImage();
        }
    }));
}

// Draws the result unless a newer request is waiting. If the user turns the page during a run, the
// old page's result is dropped here and a run for the new page is started without delay.
void BatchToolDialog::finishPreviewJob(qint64 serial, const QImage& source, const QImage& result)
{
    previewBusy_ = false;
    if (serial == activePreviewSerial_ && !previewPending_) {
        previewImage_ = result.isNull() ? source : result;
        renderPreview();
    }
    if (previewPending_) {
        schedulePreview(0);
    }
}

// Scales previewImage_ onto the canvas, either to fit or at manualZoom_. It always starts from the
// stored image, not from the last pixmap, so repeated zooming loses no quality.
void BatchToolDialog::renderPreview()
{
    if (!canvas_ || !previewScroll_ || previewImage_.isNull()) {
        return;
    }
    const QSize viewport = previewScroll_->viewport()->size();
    const int availableWidth = viewport.width() - 24;
    const int availableHeight = viewport.height() - 24;
    // Before the first layout the viewport can be too small to hold anything; a later resize draws
    // the page.
    if (availableWidth <= 0 || availableHeight <= 0) {
        return;
    }
    // The smaller ratio makes the whole page fit. For an 1800x1200 image in a 924x524 viewport the
    // ratios are 0.5 and 0.417, so the page is drawn at 750x500 and the control shows 42 percent.
    double scale = fitToView_ ? std::min(static_cast<double>(availableWidth) / previewImage_.width(),
                                         static_cast<double>(availableHeight) / previewImage_.height())
                              : manualZoom_;
    scale = std::clamp(scale, kMinZoom, kMaxZoom);
    if (!fitToView_) {
        manualZoom_ = scale;
    }
    currentScale_ = scale;
    // At least one pixel each way, so that a very thin image does not round down to an empty
    // pixmap.
    const QSize scaled(std::max(1, static_cast<int>(std::lround(previewImage_.width() * scale))),
                       std::max(1, static_cast<int>(std::lround(previewImage_.height() * scale))));
    canvas_->setText(QString());
    canvas_->setPixmap(QPixmap::fromImage(
        previewImage_.scaled(scaled, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    canvas_->resize(scaled);
    zoomControl_->setZoomPercent(static_cast<int>(100.0 * scale + 0.5));
    positionZoomControl();
}

// Changes the scale around a point in the viewport. The new state and the redraw go into the
// callback, so that zoomAboutPoint() has the anchor and the change in one call. From a fitted
// scale of 0.4, one step in gives 0.46.
void BatchToolDialog::zoomTo(double scale, bool fit, QPoint anchor)
{
    QWidget* viewport = previewScroll_->viewport();
    // A negative coordinate stands for no pointer position, as with the buttons and keys; the
    // centre is used instead.
    if (anchor.x() < 0 || anchor.y() < 0) {
        anchor = QPoint(viewport->width() / 2, viewport->height() / 2);
    }
    doc::ui::zoomAboutPoint(previewScroll_, anchor, [this, scale, fit] {
        fitToView_ = fit;
        manualZoom_ = std::clamp(scale, kMinZoom, kMaxZoom);
        renderPreview();
    });
}

void BatchToolDialog::positionZoomControl()
{
    doc::ui::placeZoomControl(zoomControl_, previewScroll_->viewport());
}

// Counts from 1 for the reader: index 0 of three pages shows "1 / 3". With no pages it shows "0 /
// 0" and all four buttons are disabled.
void BatchToolDialog::updatePageIndicator()
{
    const int count = pageCount();
    const int shown = std::clamp(currentIndex_, 0, std::max(count - 1, 0));
    pageLabel_->setText(QStringLiteral("%1 / %2").arg(count == 0 ? 0 : shown + 1).arg(count));
    firstButton_->setEnabled(shown > 0);
    prevButton_->setEnabled(shown > 0);
    nextButton_->setEnabled(shown < count - 1);
    lastButton_->setEnabled(shown < count - 1);
}

// Expects a valid index; the callers below check it. The source must be loaded before the refresh,
// which works on sourceImage_. The zoom mode and scale carry over to the new page.
void BatchToolDialog::goToPage(int index)
{
    currentIndex_ = index;
    loadPreviewSource();
    refreshPreview();
    updatePageIndicator();
}

void BatchToolDialog::onFirstPage()
{
    if (pageCount() > 0) {
        goToPage(0);
    }
}

void BatchToolDialog::onPrevPage()
{
    if (currentIndex_ > 0) {
        goToPage(currentIndex_ - 1);
    }
}

void BatchToolDialog::onNextPage()
{
    if (currentIndex_ < pageCount() - 1) {
        goToPage(currentIndex_ + 1);
    }
}

void BatchToolDialog::onLastPage()
{
    if (pageCount() > 0) {
        goToPage(pageCount() - 1);
    }
}

// Fits the dialog to its parent and arranges the card: side by side normally, stacked when the
// card is narrower than 700 pixels. Each branch also resets the size limits set by the other, so
// the window can cross the threshold in both directions.
void BatchToolDialog::applyResponsiveLayout()
{
    const QRect bounds = parentWidget() ? QRect(QPoint(0, 0), parentWidget()->size()) : QRect(0, 0, 1200, 800);
    setGeometry(bounds);
    doc::ui::responsive::applyCenteredGeometry(card_, rect(), QSize(1140, 780), QSize(520, 400), 20);
    const bool narrow = card_->width() < 700;
    if (narrow) {
        body_->setDirection(QBoxLayout::TopToBottom);
        body_->setStretch(0, 2);
        body_->setStretch(1, 1);
        paramColumn_->setMinimumWidth(0);
        paramColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
        // Stacked parameters get at most half the card and no less than a 140-pixel limit: a card
        // 600 high allows 300.
        paramColumn_->setMaximumHeight(std::max(140, card_->height() / 2));
    } else {
        body_->setDirection(QBoxLayout::LeftToRight);
        body_->setStretch(0, 2);
        body_->setStretch(1, 0);
        paramColumn_->setMinimumWidth(320);
        paramColumn_->setMaximumWidth(320);
        paramColumn_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    const QSize minimum = narrow ? QSize(180, 100) : QSize(240, 180);
    previewScroll_->setMinimumSize(minimum);
    canvas_->setMinimumSize(minimum);
    // A scale chosen by hand survives a resize; only a fitted page is rescaled.
    if (fitToView_) {
        renderPreview();
    }
    positionZoomControl();
}

// Takes a result code, unlike QWidget::close(), and hides nothing: it ends the loop in exec(),
// which does the hiding.
void BatchToolDialog::close(int code)
{
    resultCode_ = code;
    loopRunning_ = false;
}

// Blocks the caller while events keep being handled. The code is reset first, so a repeated call
// does not return the previous choice.
int BatchToolDialog::exec()
{
    resultCode_ = 0;
    applyResponsiveLayout();
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    loopRunning_ = true;
    while (loopRunning_) {
        // Sleeps until an event arrives, so waiting does not occupy the processor. The flag is
        // checked again after each round.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    hide();
    return resultCode_;
}

bool BatchToolDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show) {
            applyResponsiveLayout();
            // Puts the dialog back on top of its siblings after the parent changes or reappears.
            raise();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (previewScroll_ && watched == previewScroll_->viewport() && event->type() == QEvent::Resize) {
        positionZoomControl();
        if (fitToView_) {
            renderPreview();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Zoom keys use the same 1.15 step as the buttons, and Escape cancels. Other keys go to the base
// class and return early, so they are not marked as handled here.
void BatchToolDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::ZoomIn)) {
        zoomTo(currentScale_ * 1.15, false, QPoint(-1, -1));
    } else if (event->matches(QKeySequence::ZoomOut)) {
        zoomTo(currentScale_ / 1.15, false, QPoint(-1, -1));
    } else if (event->key() == Qt::Key_Escape) {
        close(0);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void BatchToolDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A pale veil, about 74 percent opaque, leaves the parent faintly visible around the card.
    painter.fillRect(rect(), QColor(248, 250, 252, 188));
}
