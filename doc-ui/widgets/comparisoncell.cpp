#include "doc-ui/widgets/comparisoncell.h"

#include "doc-ui/widgets/comparisonviewer.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/zoomcontrol.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTransform>
#include <QVBoxLayout>

namespace {

constexpr int kButtonSide = 44;
constexpr int kFullHeaderWidth = 640;
constexpr int kPenHeaderWidth = 220;
const QColor kSlate(QStringLiteral("#64748B"));


} // namespace

ComparisonCell::ComparisonCell(int index, QWidget* parent)
    : QFrame(parent)
    , m_index(index)
{
    using doc::integration::ImageResourceGovernor;
    setObjectName(QStringLiteral("ComparisonCell"));
    setProperty("active", false);
    setStyleSheet(QStringLiteral("#ComparisonCell { background:%1; border:2px solid %2; border-radius:%3px; }"
                                 "#ComparisonCell[active=\"true\"] { border-color:%4; }"
                                 "QLabel { border:none; color:%5; font-size:12px; }")
                      .arg(QColor(Qt::white).name(), QColor(QStringLiteral("#e2e8f0")).name())
                      .arg(12)
                      .arg(QColor(QStringLiteral("#3b82f6")).name(), QColor(QStringLiteral("#64748b")).name()));
    setMinimumSize(110, 90);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    m_header = new QHBoxLayout;
    m_header->setSpacing(2);

    captionLabel = new QLabel(QCoreApplication::translate("ImageCompareWindow", "图片 %1").arg(index + 1), this);
    captionLabel->setTextFormat(Qt::PlainText);
    captionLabel->setMinimumWidth(0);
    captionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    installEventFilter(this);
    captionLabel->installEventFilter(this);
    m_header->addWidget(captionLabel, 1);

    zoomControl = new ZoomControl(this);
    zoomControl->setObjectName(QStringLiteral("compareZoom%1").arg(index));
    zoomControl->setToolTip(QCoreApplication::translate("ImageCompareWindow", "按预览像素显示；大图使用长边最多 1600 像素的预览。"));
    for (QPushButton* button : zoomControl->findChildren<QPushButton*>()) {
        button->setFixedSize(kButtonSide, kButtonSide);
    }
    m_header->addWidget(zoomControl, 0);

    moreButton = new QPushButton(QStringLiteral("\u22EF"), this);
    moreButton->setObjectName(QStringLiteral("compareMore%1").arg(index));
    moreButton->setProperty("cssClass", QStringLiteral("icon"));
    moreButton->setFixedSize(kButtonSide, kButtonSide);
    moreButton->setStyleSheet(QStringLiteral("QPushButton { padding:0; font-size:18px; }"
                                             "QPushButton::menu-indicator { image:none; width:0; height:0; }"));
    moreButton->setToolTip(QCoreApplication::translate("ImageCompareWindow", "更多操作"));
    moreButton->setAccessibleName(QCoreApplication::translate("ImageCompareWindow", "更多操作"));
    m_menu = new QMenu(moreButton);
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { min-height:44px; padding:0 18px; }"));
    moreButton->setMenu(m_menu);

    stack = new QStackedWidget(this);
    emptyButton = new QPushButton(QCoreApplication::translate("ImageCompareWindow", "选择图片"), stack);
    viewer = new ComparisonViewer(stack);

    zoomPercentAction = m_menu->addAction(QStringLiteral("100%"));
    zoomPercentAction->setEnabled(false);
    QAction* zoomInAction = m_menu->addAction(QCoreApplication::translate("ImageCompareWindow", "放大"), viewer, &ImageViewer::zoomIn);
    QAction* zoomOutAction = m_menu->addAction(QCoreApplication::translate("ImageCompareWindow", "缩小"), viewer, &ImageViewer::zoomOut);
    QAction* zoomResetAction = m_menu->addAction(QStringLiteral("100%"), viewer, &ImageViewer::zoomReset);
    zoomResetAction->setToolTip(zoomControl->toolTip());
    toolActions = {zoomInAction, zoomOutAction, zoomResetAction};
    m_menu->addSeparator();

    addTool(QCoreApplication::translate("ImageCompareWindow", "适应"), QStringLiteral("compareFit"), QStringLiteral("fit"), [this] { viewer->zoomFit(); });
    addTool(QCoreApplication::translate("ImageCompareWindow", "左旋"), QStringLiteral("compareRotateLeft"), QStringLiteral("rotate-left"), [this] { rotateBy(-90); });
    addTool(QCoreApplication::translate("ImageCompareWindow", "右旋"), QStringLiteral("compareRotateRight"), QStringLiteral("rotate-right"), [this] { rotateBy(90); });
    penButton = addTool(QCoreApplication::translate("ImageCompareWindow", "画笔"), QStringLiteral("comparePen"), QStringLiteral("pencil"), {});
    penAction = toolActions.last();
    penButton->setCheckable(true);
    penAction->setCheckable(true);
    penButton->setStyleSheet(QStringLiteral("QPushButton:checked { background:#E0EBFF; border:1px solid #93C5FD; }"));
    QObject::connect(penButton, &QPushButton::clicked, penButton, [this](bool checked) { setPenChecked(checked); });
    QObject::connect(penAction, &QAction::triggered, penAction, [this](bool checked) { setPenChecked(checked); });
    undoButton = addTool(QCoreApplication::translate("ImageCompareWindow", "撤销一笔"), QStringLiteral("compareUndo"), QStringLiteral("undo"),
                         [this] { undoLastStroke(); });
    undoAction = toolActions.last();
    clearInkAction = m_menu->addAction(QCoreApplication::translate("ImageCompareWindow", "清除笔迹"));
    clearInkAction->setObjectName(QStringLiteral("compareClearInk%1Action").arg(index));
    QObject::connect(clearInkAction, &QAction::triggered, clearInkAction, [this] { clearInk(); });
    focusButton = addTool(QCoreApplication::translate("ImageCompareWindow", "单格放大"), QStringLiteral("compareFocus"), QStringLiteral("win-maximize"), [this] {
        if (focusRequested) {
            focusRequested();
        }
    });
    focusAction = toolActions.last();
    m_header->addWidget(moreButton, 0);

    const auto addIconButton = [this, index](const QString& icon, const QString& base, const QString& tip) {
        auto* button = new QPushButton(this);
        button->setProperty("cssClass", QStringLiteral("icon"));
        button->setIcon(makeStateIcon(icon, 16, kSlate));
        button->setFixedSize(kButtonSide, kButtonSide);
        button->setObjectName(base.arg(index));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        m_header->addWidget(button, 0);
        return button;
    };
    QPushButton* chooseButton =
        addIconButton(QStringLiteral("open-folder"), QStringLiteral("compareChoose%1"), QCoreApplication::translate("ImageCompareWindow", "选择或替换图片"));
    QPushButton* clearButton = addIconButton(QStringLiteral("close"), QStringLiteral("compareClear%1"), QCoreApplication::translate("ImageCompareWindow", "清空此格"));
    layout->addLayout(m_header);

    emptyButton->setObjectName(QStringLiteral("compareEmpty%1").arg(index));
    emptyButton->setIcon(makeStateIcon(QStringLiteral("open-folder"), 22, QColor(QStringLiteral("#3B82F6"))));
    emptyButton->setIconSize(QSize(22, 22));
    emptyButton->setCursor(Qt::PointingHandCursor);
    emptyButton->setStyleSheet(QStringLiteral("QPushButton { background:#F8FAFC; border:1px dashed %1; border-radius:8px;"
                                              " color:%2; }QPushButton:hover { background:%3; border-color:%2; }")
                                   .arg(QColor(QStringLiteral("#e2e8f0")).name(),
                                        QColor(QStringLiteral("#3b82f6")).name(),
                                        QColor(QStringLiteral("#eff6ff")).name()));
    viewer->setObjectName(QStringLiteral("compareViewer%1").arg(index));
    viewer->setAnnotationsEnabled(false);
    viewer->setAcceptDrops(false);
    viewer->viewport()->installEventFilter(this);
    viewer->installEventFilter(this);
    stack->addWidget(emptyButton);
    stack->addWidget(viewer);
    stack->setCurrentWidget(emptyButton);
    layout->addWidget(stack, 1);

    const auto choose = [this] {
        if (chooseRequested) {
            chooseRequested();
        }
    };
    QObject::connect(emptyButton, &QPushButton::clicked, emptyButton, choose);
    QObject::connect(chooseButton, &QPushButton::clicked, chooseButton, choose);
    QObject::connect(clearButton, &QPushButton::clicked, clearButton, [this] { clear(); });
    QObject::connect(zoomControl, &ZoomControl::zoomInClicked, viewer, &ImageViewer::zoomIn);
    QObject::connect(zoomControl, &ZoomControl::zoomOutClicked, viewer, &ImageViewer::zoomOut);
    QObject::connect(viewer, &ImageViewer::zoomChanged, viewer, [this] {
        if (changed) {
            changed();
        }
    });
    QObject::connect(viewer, &ImageViewer::annotationsChanged, viewer, [this] { refresh(); });
    QObject::connect(m_menu, &QMenu::aboutToShow, m_menu, [this] { refresh(); });
    refresh();
    updateCompactLayout();
}

ComparisonCell::~ComparisonCell()
{
    cancelLoad();
    lease.reset();
}

void ComparisonCell::cancelLoad()
{
    if (cancelFlag) {
        cancelFlag->store(true);
        cancelFlag.reset();
    }
    loading = false;
    ++loadGeneration;
}

QPushButton* ComparisonCell::addTool(const QString& text, const QString& objectNameBase, const QString& iconName,
                                     const std::function<void()>& handler)
{
    auto* button = new QPushButton(this);
    button->setObjectName(objectNameBase + QString::number(m_index));
    button->setProperty("cssClass", QStringLiteral("icon"));
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setIcon(makeStateIcon(iconName, 16, kSlate));
    button->setToolTip(text);
    button->setAccessibleName(text);
    m_header->addWidget(button, 0);
    QAction* action = m_menu->addAction(button->icon(), text);
    action->setObjectName(button->objectName() + QStringLiteral("Action"));
    if (handler) {
        QObject::connect(button, &QPushButton::clicked, button, [handler] { handler(); });
        QObject::connect(action, &QAction::triggered, action, [handler] { handler(); });
    }
    toolButtons.append(button);
    toolActions.append(action);
    return button;
}

void ComparisonCell::refresh()
{
    const bool hasImage = !loading && !image.isNull();
    for (QPushButton* button : toolButtons) {
        button->setEnabled(hasImage);
    }
    for (QAction* action : toolActions) {
        action->setEnabled(hasImage);
    }
    const bool hasInk = hasImage && viewer->hasAnnotations();
    undoButton->setEnabled(hasInk);
    undoAction->setEnabled(hasInk);
    clearInkAction->setEnabled(hasInk);
    zoomControl->setEnabled(hasImage);
    const int percent = hasImage ? viewer->zoomPercent() : 100;
    zoomControl->setZoomPercent(percent);
    zoomPercentAction->setText(QStringLiteral("%1%").arg(percent));
    focusButton->setEnabled(hasImage || focused);
    focusAction->setEnabled(hasImage || focused);
    const QString text = focused ? QCoreApplication::translate("ImageCompareWindow", "返回分格") : QCoreApplication::translate("ImageCompareWindow", "单格放大");
    focusButton->setToolTip(text);
    focusButton->setAccessibleName(text);
    focusButton->setIcon(
        makeStateIcon(focused ? QStringLiteral("win-restore") : QStringLiteral("win-maximize"), 16, kSlate));
    focusAction->setText(text);
    focusAction->setIcon(focusButton->icon());
}

void ComparisonCell::updateCompactLayout()
{
    const int w = width();
    zoomControl->setVisible(w >= kFullHeaderWidth);
    for (QPushButton* button : toolButtons) {
        button->setVisible(w >= kFullHeaderWidth);
    }
    penButton->setVisible(w >= kPenHeaderWidth);
    moreButton->show();
}

bool ComparisonCell::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
        if (activated) {
            activated();
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void ComparisonCell::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updateCompactLayout();
}

void ComparisonCell::rotateBy(int degrees)
{
    if (loading || image.isNull()) {
        return;
    }
    viewer->cancelStroke();
    QList<AnnotationShape> strokes = viewer->annotationShapes();
    QTransform rotation;
    rotation.rotate(degrees);
    const QTransform matrix = QImage::trueMatrix(rotation, image.width(), image.height());
    // The strokes move with the pixels, so they stay on the same detail.
    for (AnnotationShape& stroke : strokes) {
        stroke.path = matrix.map(stroke.path);
        stroke.start = matrix.map(stroke.start);
        stroke.end = matrix.map(stroke.end);
    }
    image = image.transformed(rotation, Qt::FastTransformation);
    lease = doc::integration::ImageResourceGovernor::instance()->leaseImage(
        image, doc::integration::ImageResourceKind::thumbnailPixels);
    viewer->cancelStroke();
    viewer->setImage(image);
    viewer->setPenMode(penButton->isChecked());
    stack->setCurrentWidget(viewer);
    viewer->setAnnotationShapes(strokes, true);
}

void ComparisonCell::clear()
{
    cancelLoad();
    viewer->cancelStroke();
    penButton->setChecked(false);
    penAction->setChecked(false);
    viewer->setPenMode(false);
    viewer->clearImage();
    viewer->setEnabled(true);
    image = QImage();
    lease.reset();
    path.clear();
    stack->setCurrentWidget(emptyButton);
    emptyButton->setText(QCoreApplication::translate("ImageCompareWindow", "选择图片"));
    captionLabel->setText(QCoreApplication::translate("ImageCompareWindow", "未选择图片"));
    captionLabel->setToolTip(QString());
    if (changed) {
        changed();
    }
}

void ComparisonCell::undoLastStroke()
{
    viewer->cancelStroke();
    QList<AnnotationShape> strokes = viewer->annotationShapes();
    if (!strokes.isEmpty()) {
        strokes.removeLast();
    }
    viewer->setAnnotationShapes(strokes, true);
    refresh();
}

void ComparisonCell::clearInk()
{
    viewer->cancelStroke();
    viewer->setAnnotationShapes({}, true);
    refresh();
}

void ComparisonCell::setPenChecked(bool on)
{
    penButton->setChecked(on);
    penAction->setChecked(on);
    viewer->setPenMode(on);
}
