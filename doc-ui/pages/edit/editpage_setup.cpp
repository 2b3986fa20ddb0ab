#include "doc-ui/pages/edit/editpage.h"
#include "doc-ui/pages/edit/edit_batch_flows.h"


#include "doc-ui/pages/edit/edit_workspace_annotation_binder.h"
#include "doc-ui/pages/edit/edit_workspace_image_tool_binder.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/print/print_service.h"
#include "doc-ui/shell/windowchrome.h"
#include "doc-ui/widgets/apptopnav.h"
#include "doc-ui/widgets/barcoderesultpanel.h"
#include "doc-ui/widgets/canvascontextbar.h"
#include "doc-ui/widgets/exportformatpopover.h"
#include "doc-ui/widgets/helppopup.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/imageviewer.h"
#include "doc-ui/widgets/loadingoverlay.h"
#include "doc-ui/widgets/ocrresultpanel.h"
#include "doc-ui/widgets/settingspopup.h"
#include "doc-ui/widgets/toolsidebar.h"
#include "doc-ui/widgets/zoomcontrol.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {



bool ownedHere(const QObject* object, const QObject* page)
{
    return object != nullptr && object->parent() == nullptr && object->thread() == page->thread();
}

} // namespace

EditPage::EditPage(std::unique_ptr<doc::ui::EditWorkspacePresenter> presenter,
                   std::unique_ptr<PrintService> printService, QWidget* parent)
    : QWidget(parent)
    , m_presenter(std::move(presenter))
{
    if (!ownedHere(m_presenter.get(), this) || !ownedHere(printService.get(), this)) {
        qFatal("EditPage：Presenter 或打印服务所有权/线程不合法");
    }
    m_printService = printService.release();
    m_printService->setParent(this);
    setObjectName(QStringLiteral("EditPage"));
    m_batchFlows = new EditBatchFlows(m_presenter.get(), this);
    connect(m_batchFlows, &EditBatchFlows::statusMessage, this, &EditPage::statusMessage);
    setupUi();
    setupConnections();
    setupWorkspaceConnections();
}

EditPage::~EditPage()
{
    if (m_presenter) {
        m_presenter->disconnect(this);
    }
    m_imageToolBinder.reset();
    m_annotationBinder.reset();
    m_renderState.reset();
    m_presenter.reset();
}

bool EditPage::hasUnsavedChanges() const
{
    return m_presenter && m_presenter->state().dirty;
}

bool EditPage::hasOpenDocument() const
{
    return m_presenter && m_presenter->state().documentOpen;
}

bool EditPage::isEditingCaptureSession(const QUuid& sessionId) const
{
    if (!m_presenter || sessionId.isNull()) {
        return false;
    }
    const doc::ui::EditViewState state = m_presenter->state();
    return state.documentOpen
           && state.sourcePath == QStringLiteral("capture-session:%1").arg(sessionId.toString(QUuid::WithoutBraces));
}

bool EditPage::isProcessingOrPreviewing(const doc::ui::EditViewState& state)
{
    if (state.previewRunning || state.applyRunning || state.annotationSaving || state.batchRunning
        || state.pageStructureRunning || state.saving || state.recognitionRunning || state.opening
        || state.previewStatus == 1 || state.previewStatus == 2) {
        return true;
    }
    return state.exporting;
}

void EditPage::setActive(bool active)
{
    if (m_topNav) {
        m_topNav->setCurrentSection(AppTopNav::Edit);
    }
    if (m_canvasToolBar) {
        m_canvasToolBar->setVisible(active);
    }
    if (active) {
        if (m_toolSidebar) {
            m_toolSidebar->resetToSinglePageTab();
        }
        if (m_filePanel) {
            m_filePanel->setCheckMode(false);
        }
    }
}

void EditPage::fitImageIfShown()
{
    if (m_viewer && m_viewer->hasImage()) {
        m_viewer->zoomFit();
    }
}

void EditPage::onZoomChanged(int percent)
{
    if (m_zoomControl) {
        m_zoomControl->setZoomPercent(percent);
    }
}

QPushButton* EditPage::createTopBarIconButton(const QString& iconName, const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setProperty("cssClass", QStringLiteral("icon"));
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(makeStateIcon(iconName, 18, QColor(100, 116, 139)));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(toolTip);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; }QPushButton:hover { background: transparent; }"));
    return button;
}

void EditPage::setupUi()
{
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    auto* topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("AppTopBar"));
    topBar->setAttribute(Qt::WA_StyledBackground, true);
    topBar->setFixedHeight(52);
    topBar->setStyleSheet(
        QStringLiteral("QWidget#AppTopBar { background: #FFFFFF; border-bottom: 1px solid #E2E8F0; }"));
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(10, 0, 14, 0);
    topLayout->setSpacing(6);
    markWindowDragArea(topBar, topLayout);

    auto* left = new QWidget(topBar);
    auto* leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(8);
    auto* logo = new QLabel(left);
    leftLayout->addWidget(logo);
    const QPixmap wordmark = brandWordmarkPixmap();
    if (!wordmark.isNull()) {
        logo->setPixmap(wordmark);
        logo->setAccessibleName(QStringLiteral("Vellumo"));
    } else {
        logo->setPixmap(renderIconPixmap(QStringLiteral("app-logo"), 28, QColor(0x33, 0x41, 0x55)));
        auto* brand = new QLabel(QStringLiteral("Vellumo"), left);
        brand->setStyleSheet(
            QStringLiteral("font-size: 15px; font-weight: 700; color: #0F172A; letter-spacing: 1px;"));
        leftLayout->addWidget(brand);
    }
    leftLayout->addStretch(1);
    topLayout->addWidget(left, 1);

    auto* centre = new QWidget(topBar);
    auto* centreLayout = new QHBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    m_topNav = new AppTopNav(centre);
    m_topNav->setCurrentSection(AppTopNav::Edit);
    centreLayout->addWidget(m_topNav);
    topLayout->addWidget(centre, 0, Qt::AlignVCenter);

    auto* right = new QWidget(topBar);
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(6);
    rightLayout->addStretch(1);
    QPushButton* settings = createTopBarIconButton(QStringLiteral("settings"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_setup", "设置"), right);
    QPushButton* help = createTopBarIconButton(QStringLiteral("help"), QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_setup", "帮助"), right);
    rightLayout->addWidget(settings);
    rightLayout->addWidget(help);
    topLayout->addWidget(right, 1);
    connect(settings, &QPushButton::clicked, this, [this]() { showSettingsPopup(this); });
    connect(help, &QPushButton::clicked, this, [this]() { showHelpPopup(this); });
    pageLayout->addWidget(topBar);

    m_body = new QWidget(this);
    auto* bodyLayout = new QHBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    pageLayout->addWidget(m_body, 1);

    m_filePanel = new FilePanel(m_body);
    bodyLayout->addWidget(m_filePanel, 0);

    m_canvasColumn = new QWidget(m_body);
    auto* canvasLayout = new QVBoxLayout(m_canvasColumn);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    canvasLayout->setSpacing(0);
    m_canvasToolBar = new CanvasToolBar(m_canvasColumn);
    canvasLayout->addWidget(m_canvasToolBar);
    m_viewer = new ImageViewer(m_canvasColumn);
    canvasLayout->addWidget(m_viewer, 1);
    m_barcodePanel = new BarcodeResultPanel(m_canvasColumn);
    m_barcodePanel->hide();
    canvasLayout->addWidget(m_barcodePanel);
    m_viewer->installEventFilter(this);
    m_viewer->viewport()->installEventFilter(this);
    bodyLayout->addWidget(m_canvasColumn, 1);

    m_contextBar = new CanvasContextBar(m_canvasColumn);
    m_contextBar->hide();
    m_contextBar->raise();

    m_emptyState = new QWidget(m_canvasColumn);
    m_emptyState->setObjectName(QStringLiteral("EditEmptyState"));
    m_emptyState->setStyleSheet(QStringLiteral("QWidget#EditEmptyState{background:transparent;}"));
    auto* emptyLayout = new QVBoxLayout(m_emptyState);
    emptyLayout->setContentsMargins(12, 12, 12, 12);
    emptyLayout->setSpacing(12);
    auto* emptyIcon = new QLabel(m_emptyState);
    emptyIcon->setPixmap(renderIconPixmap(QStringLiteral("open-file"), 60, QColor(154, 175, 199)));
    auto* emptyTitle = new QLabel(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_setup", "暂无可编辑的文档"), m_emptyState);
    emptyTitle->setStyleSheet(
        QStringLiteral("color:#334155;font-size:18px;font-weight:600;background:transparent;"));
    auto* emptyHint = new QLabel(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_setup", "先采集或导入文档，即可开始编辑。"), m_emptyState);
    emptyHint->setWordWrap(true);
    emptyHint->setStyleSheet(QStringLiteral("color:#64748B;font-size:13px;background:transparent;"));
    for (QLabel* label : {emptyIcon, emptyTitle, emptyHint}) {
        label->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(label, 0, Qt::AlignCenter);
    }
    m_emptyState->hide();

    m_noticeLabel = new QLabel(m_canvasColumn);
    m_noticeLabel->setWordWrap(true);
    m_noticeLabel->setAlignment(Qt::AlignCenter);
    m_noticeLabel->setStyleSheet(QStringLiteral(
        "QLabel { background: #EBFFFFFF; color: #334155; border: 1px solid #CBD5E1; border-radius: 8px; padding: "
        "8px 12px; font-size: 13px; font-weight: 600; }"));
    m_noticeLabel->hide();
    m_noticeLabel->raise();

    m_zoomControl = new ZoomControl(m_canvasColumn);
    m_zoomControl->raise();

    m_toolSidebar = new ToolSidebar(m_body);
    bodyLayout->addWidget(m_toolSidebar, 0);

    m_ocrPanel = new OcrResultPanel(m_body);
    m_ocrPanel->hide();
    m_ocrPanel->raise();
    m_ocrAnimation = new QPropertyAnimation(m_ocrPanel, "geometry", this);
    m_ocrAnimation->setDuration(220);
    m_ocrAnimation->setEasingCurve(QEasingCurve::OutCubic);

    m_pageOverlay = new LoadingOverlay(this);
    m_processingOverlay = new LoadingOverlay(this);

    QTimer::singleShot(0, this, [this]() { placeCanvasOverlays(); });
}

void EditPage::setupConnections()
{
    connect(m_topNav, &AppTopNav::scannerRequested, this, &EditPage::scannerCaptureRequested);
    connect(m_topNav, &AppTopNav::cameraRequested, this, &EditPage::cameraCaptureRequested);
    connect(m_topNav, &AppTopNav::editRequested, this, [this]() { setActive(true); });
    connect(m_filePanel, &FilePanel::openFileRequested, this, &EditPage::openAnotherFileRequested);
    connect(m_filePanel, &FilePanel::openFolderRequested, this, &EditPage::openAnotherFolderRequested);
    connect(m_printService, &PrintService::printFinished, this,
            [this]() { emit statusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/edit/editpage_setup", "打印任务已完成")); });
    connect(m_printService, &PrintService::printError, this, &EditPage::statusMessage);
    connect(m_viewer, &ImageViewer::zoomChanged, this, &EditPage::onZoomChanged);
    connect(m_viewer, &ImageViewer::imageContextMenuRequested, this, &EditPage::showImageContextMenu);
    connect(m_zoomControl, &ZoomControl::zoomInClicked, m_viewer, &ImageViewer::zoomIn);
    connect(m_zoomControl, &ZoomControl::zoomOutClicked, m_viewer, &ImageViewer::zoomOut);
    connect(m_viewer, &ImageViewer::annotationSelectionChanged, this, &EditPage::updateContextBar);
    connect(m_canvasToolBar, &CanvasToolBar::toolActivated, this, &EditPage::updateContextBar);
    connect(m_canvasToolBar, &CanvasToolBar::toolStyleChanged, this,
            [this](CanvasToolBar::AnnotationTool, const CanvasToolBar::ToolStyle& style) {
                applyToolStyleToCanvas(style);
            });
    connect(m_viewer, &ImageViewer::annotationStyleEdited, this, &EditPage::applyEditedStyleToToolBar);
    connect(m_contextBar, &CanvasContextBar::strokeColorChanged, this, &EditPage::onContextStrokeColorChanged);
    connect(m_contextBar, &CanvasContextBar::metricChanged, this, &EditPage::onContextMetricChanged);
    connect(m_contextBar, &CanvasContextBar::fontFamilyChanged, this, &EditPage::onContextFontFamilyChanged);
    connect(m_contextBar, &CanvasContextBar::fontBoldChanged, this, &EditPage::onContextFontBoldChanged);
    connect(m_contextBar, &CanvasContextBar::fillEnabledChanged, this, &EditPage::onContextFillEnabledChanged);
    connect(m_contextBar, &CanvasContextBar::fillColorChanged, this, &EditPage::onContextFillColorChanged);
    connect(m_contextBar, &CanvasContextBar::deleteRequested, this, &EditPage::onContextDeleteRequested);
}

void EditPage::applyToolStyleToCanvas(const CanvasToolBar::ToolStyle& style)
{
    if (!m_viewer) {
        return;
    }
    if (AnnotationItem* item = m_viewer->annotationItem()) {
        CanvasToolBar::ToolStyle applied = style;
        if (applied.fontPixelSize <= 0) {
            applied.fontPixelSize = item->fontPixelSize();
        }
        item->setCurrentStyle(applied);
    }
    if (style.mosaicBlockSize >= 2) {
        m_viewer->setMosaicBlockSize(style.mosaicBlockSize);
    }
    m_viewer->setBlurStrength(std::clamp(style.blurStrength, 1, 8));
}

void EditPage::applyEditedStyleToToolBar(int kind, const CanvasToolBar::ToolStyle& style)
{
    if (!m_canvasToolBar) {
        return;
    }
    if (const std::optional<CanvasToolBar::AnnotationTool> tool = toolOfShapeKind(kind)) {
        m_canvasToolBar->setToolStyle(*tool, style);
    }
    updateContextBar();
}

void EditPage::placeContextBar()
{
    if (!m_contextBar || !m_canvasColumn || !m_canvasToolBar || !m_contextBar->isVisible()) {
        return;
    }
    m_contextBar->setGeometry(0, m_canvasToolBar->geometry().bottom() + 1, m_canvasColumn->width(),
                              m_contextBar->height());
    m_contextBar->raise();
}

void EditPage::placeNotice()
{
    if (!m_noticeLabel || !m_noticeLabel->isVisible() || !m_canvasColumn) {
        return;
    }
    const int columnWidth = m_canvasColumn->width();
    m_noticeLabel->setFixedWidth(std::min(columnWidth >= 309 ? columnWidth - 28 : 280, 620));
    m_noticeLabel->adjustSize();
    const int y = m_canvasToolBar ? m_canvasToolBar->height() + 14 : 14;
    m_noticeLabel->move((columnWidth - m_noticeLabel->width()) / 2, y);
    m_noticeLabel->raise();
}

void EditPage::placeEmptyState()
{
    if (!m_emptyState || m_emptyState->isHidden() || !m_viewer || !m_canvasColumn) {
        return;
    }
    const QRect viewport(m_viewer->viewport()->mapTo(m_canvasColumn, QPoint(0, 0)), m_viewer->viewport()->size());
    m_emptyState->setFixedWidth(std::min(viewport.width() >= 25 ? viewport.width() - 24 : 0, 440));
    m_emptyState->adjustSize();
    const QPoint centre = viewport.center();
    m_emptyState->move(centre.x() - m_emptyState->width() / 2, centre.y() - m_emptyState->height() / 2);
    m_emptyState->raise();
}

void EditPage::placeCanvasOverlays()
{
    placeEmptyState();
    if (!m_zoomControl || !m_viewer || !m_canvasColumn) {
        return;
    }
    m_zoomControl->adjustSize();
    const QRect viewport(m_viewer->viewport()->mapTo(m_canvasColumn, QPoint(0, 0)), m_viewer->viewport()->size());
    const int x = std::max(viewport.right() - m_zoomControl->width() - 11, viewport.left() + 12);
    const int y = std::max(viewport.bottom() - m_zoomControl->height() - 11, viewport.top() + 12);
    m_zoomControl->move(x, y);
    m_zoomControl->raise();
}

void EditPage::placeExportPopover()
{
    if (!m_exportPopover || !m_toolSidebar) {
        return;
    }
    m_exportPopover->adjustSize();
    m_exportPopover->resize(m_exportPopover->sizeHint().expandedTo(m_exportPopover->minimumSizeHint()));
    const QPoint corner = m_toolSidebar->mapTo(this, QPoint(0, 0));
    const int w = m_exportPopover->width();
    const int h = m_exportPopover->height();
    const int x = corner.x() - w >= 17 ? corner.x() - w - 8 : 8;
    const int y = std::max(corner.y() + 8, height() - h - 16);
    m_exportPopover->setGeometry(x, y, w, h);
}

void EditPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_ocrPanel && m_ocrPanel->isVisible() && m_body) {
        const int right = m_toolSidebar ? m_toolSidebar->geometry().left() - 8 : m_body->width() - 10;
        const int left = m_canvasColumn ? m_canvasColumn->geometry().left() + 10 : 10;
        if (left < right) {
            const int width = std::min(right - left, 320);
            const int height = m_body->height() > 20 ? m_body->height() - 20 : 0;
            m_ocrPanel->setGeometry(right - width, 10, width, height);
            m_ocrPanel->raise();
        }
    }
    placeContextBar();
    placeNotice();
    placeCanvasOverlays();
    if (m_exportPopover && m_exportPopover->isVisible()) {
        placeExportPopover();
    }
}

bool EditPage::eventFilter(QObject* watched, QEvent* event)
{
    if (m_viewer && (watched == m_viewer || watched == m_viewer->viewport())) {
        QWidget* viewport = m_viewer->viewport();
        if (m_canvasToolBar && watched == viewport && event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier
                && m_canvasToolBar->activeTool() == CanvasToolBar::Select
                && m_viewer->fitOnDoubleClick(mouse->position().toPoint())) {
                event->accept();
                return true;
            }
        }
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            placeCanvasOverlays();
        }
        if (m_filePanel && event->type() == QEvent::KeyPress) {
            QWidget* focus = QApplication::focusWidget();
            if ((focus == m_viewer || focus == viewport)
                && m_filePanel->handlePageNavigationKey(static_cast<QKeyEvent*>(event))) {
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
