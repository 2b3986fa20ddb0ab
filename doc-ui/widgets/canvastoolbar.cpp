/*
 * Builds the tool strip and turns button presses into announcements of the active tool. Tool
 * buttons sit in an exclusive group, and their toggled signal is the main path: onToolToggled
 * updates m_activeTool, emits the signals and refreshes the overflow state. Calls from code take
 * the same path, since setActiveTool checks or unchecks buttons rather than emitting for itself in
 * the usual case. The clicked signal, which follows toggled, serves just the repeated click on a
 * merge tool. Tools hidden in a narrow strip stay alive as buttons, and the overflow menu clicks
 * them on the user's behalf.
 */
#include "doc-ui/widgets/canvastoolbar.h"

#include "doc-ui/widgets/icon_utils.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <iterator>

namespace {

const QColor kIconColor(71, 85, 105);
constexpr int kButtonSize = 36;
constexpr int kIconSize = 22;

const char* const kToolButtonStyle =
    "QToolButton { border: none; background: transparent; border-radius: 6px; padding: 0; }"
    "QToolButton:hover { background: #F1F5F9; }"
    "QToolButton:checked { background: #E0EBFF; }"
    "QToolButton:disabled { background: transparent; }";

const char* const kPushButtonStyle =
    "QPushButton { border: none; background: transparent; border-radius: 6px; padding: 0; }"
    "QPushButton:hover:!disabled { background: #F1F5F9; }"
    "QPushButton:disabled { background: transparent; }";

// The tools a narrow strip hides first come last: what stays visible longest
// is what people reach for most.
constexpr CanvasToolBar::AnnotationTool kOverflowPriority[] = {
    CanvasToolBar::Pencil,         CanvasToolBar::Crop,           CanvasToolBar::Mosaic,
    CanvasToolBar::Blur,           CanvasToolBar::Text,           CanvasToolBar::Sticker,
    CanvasToolBar::EraseInside,    CanvasToolBar::EraseOutside,   CanvasToolBar::CopySelection,
    CanvasToolBar::SplitLeftRight, CanvasToolBar::SplitTopBottom, CanvasToolBar::MergeLeftRight,
    CanvasToolBar::MergeTopBottom, CanvasToolBar::ShapeRect,      CanvasToolBar::ShapeEllipse,
    CanvasToolBar::ShapeArrow,     CanvasToolBar::ShapeTriangle,  CanvasToolBar::ShapeStar,
};
// The list has 18 entries. Select is not among them, so no width hides it.
constexpr int kHideableCount = static_cast<int>(std::size(kOverflowPriority));

// Name of a dynamic property on each tool button. onToolToggled sets it and onToolClicked reads
// and clears it, which lets the click handler tell a click that changed the tool from one that did
// not.
const char* const kActivatedByToggle = "activatedByToggle";

} // namespace

CanvasToolBar::CanvasToolBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CanvasToolBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(52);
    setStyleSheet(QStringLiteral("#CanvasToolBar { background: #FFFFFF; border-bottom: 1px solid #E2E8F0; }"));

    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);

    // The strip must be allowed to get narrower than all its buttons: the
    // overflow menu takes over what no longer fits.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_layout = new QHBoxLayout(this);
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_layout->setContentsMargins(10, 6, 10, 6);
    m_layout->setSpacing(2);
    // This stretch and the one added after the overflow button share the spare width, which keeps
    // the buttons centred.
    m_layout->addStretch(1);

    addToolButton(Select, QStringLiteral("cursor-select"), tr("指针 / 退出当前工具"));
    addSeparator();
    addToolButton(Pencil, QStringLiteral("pencil"), tr("画笔"));
    addToolButton(EraseInside, QStringLiteral("selection-clear"), tr("内擦除"));
    addToolButton(EraseOutside, QStringLiteral("crop-invert-fill"), tr("外擦除"));
    addToolButton(CopySelection, QStringLiteral("selection-copy"), tr("复制选区"));
    addToolButton(Crop, QStringLiteral("crop"), tr("裁剪"));
    addToolButton(SplitLeftRight, QStringLiteral("split-left-right"), tr("左右分割"));
    addToolButton(SplitTopBottom, QStringLiteral("split-top-bottom"), tr("上下分割"));
    addToolButton(MergeLeftRight, QStringLiteral("merge-left-right"), tr("左右合并"));
    addToolButton(MergeTopBottom, QStringLiteral("merge-top-bottom"), tr("上下合并"));
    addToolButton(Mosaic, QStringLiteral("mosaic"), tr("马赛克"));
    addToolButton(Blur, QStringLiteral("blur"), tr("模糊"));
    addSeparator();
    addToolButton(ShapeRect, QStringLiteral("shape-rect"), tr("矩形"));
    addToolButton(ShapeEllipse, QStringLiteral("shape-ellipse"), tr("椭圆"));
    addToolButton(ShapeTriangle, QStringLiteral("shape-triangle"), tr("三角形"));
    addToolButton(ShapeStar, QStringLiteral("shape-star"), tr("星形"));
    addToolButton(ShapeArrow, QStringLiteral("shape-arrow"), tr("箭头"));
    addSeparator();
    addToolButton(Text, QStringLiteral("text-tool"), tr("文字"));
    addToolButton(Sticker, QStringLiteral("sticker"), tr("插入图片"));
    addSeparator();
    m_undoButton = addActionButton(QStringLiteral("undo"), tr("撤销 (Ctrl+Z)"), QStringLiteral("CanvasUndoButton"));
    m_redoButton = addActionButton(QStringLiteral("redo"), tr("重做 (Ctrl+Y)"), QStringLiteral("CanvasRedoButton"));
    m_resetButton =
        addActionButton(QStringLiteral("reset-original"), tr("恢复原图"), QStringLiteral("CanvasResetButton"));
    addSeparator();
    m_saveButton = addActionButton(QStringLiteral("save-disk"), tr("保存"), QStringLiteral("CanvasSaveButton"));

    m_overflowButton = new QToolButton(this);
    m_overflowButton->setObjectName(QStringLiteral("CanvasToolOverflowButton"));
    m_overflowButton->setText(QStringLiteral("\u22EF"));
    m_overflowButton->setAccessibleName(tr("更多画布工具"));
    m_overflowButton->setToolTip(tr("更多画布工具"));
    m_overflowButton->setFixedSize(kButtonSize, kButtonSize);
    m_overflowButton->setCursor(Qt::PointingHandCursor);
    m_overflowButton->setPopupMode(QToolButton::InstantPopup);
    m_overflowButton->setStyleSheet(QString::fromLatin1(kToolButtonStyle));
    m_overflowMenu = new QMenu(m_overflowButton);
    m_overflowButton->setMenu(m_overflowMenu);
    // The menu is filled at the moment it opens, so its entries match the buttons' current hidden,
    // checked and enabled states.
    connect(m_overflowMenu, &QMenu::aboutToShow, this, &CanvasToolBar::fillOverflowMenu);
    m_layout->addWidget(m_overflowButton);
    m_layout->addStretch(1);

    connect(m_undoButton, &QPushButton::clicked, this, &CanvasToolBar::undoRequested);
    connect(m_redoButton, &QPushButton::clicked, this, &CanvasToolBar::redoRequested);
    connect(m_resetButton, &QPushButton::clicked, this, &CanvasToolBar::resetRequested);
    connect(m_saveButton, &QPushButton::clicked, this, &CanvasToolBar::saveRequested);

    // Start with everything disabled and no tool active; the owner switches on what the current
    // page allows. These calls use the action buttons, so they must stay below their creation.
    setEnabledTools({});
    setUndoEnabled(false);
    setRedoEnabled(false);
    setSaveEnabled(false, QString());
    setResetEnabled(false);
    updateOverflow();
}

// Common setup for tool and action buttons. The tooltip set here has a second use as the label of
// the tool's overflow menu entry, and the event filter reads it each time it shows a tip.
void CanvasToolBar::prepareButton(QAbstractButton* button, const QString& icon, const QString& tooltip)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIcon(makeStateIcon(icon, kIconSize, kIconColor));
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setToolTip(tooltip);
    button->installEventFilter(this);
}

QToolButton* CanvasToolBar::addToolButton(AnnotationTool tool, const QString& icon, const QString& tooltip)
{
    auto* button = new QToolButton(this);
    button->setProperty("canvasTool", static_cast<int>(tool));
    button->setCheckable(true);
    button->setAutoRaise(true);
    prepareButton(button, icon, tooltip);
    button->setStyleSheet(QString::fromLatin1(kToolButtonStyle));
    // The enum value serves as group id, as hash key and as the canvasTool property, so one number
    // identifies the tool throughout.
    m_group->addButton(button, static_cast<int>(tool));
    m_toolButtons.insert(static_cast<int>(tool), button);
    connect(button, &QToolButton::toggled, this, [this, tool](bool checked) { onToolToggled(tool, checked); });
    connect(button, &QToolButton::clicked, this, [this, tool]() { onToolClicked(tool); });
    m_layout->addWidget(button);
    return button;
}

QPushButton* CanvasToolBar::addActionButton(const QString& icon, const QString& tooltip, const QString& objectName)
{
    auto* button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setFlat(true);
    prepareButton(button, icon, tooltip);
    button->setStyleSheet(QString::fromLatin1(kPushButtonStyle));
    m_layout->addWidget(button);
    return button;
}

void CanvasToolBar::addSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    line->setFixedHeight(20);
    line->setStyleSheet(QStringLiteral("color: #E2E8F0; background: #E2E8F0;"));
    m_layout->addWidget(line, 0, Qt::AlignVCenter);
    m_separators.append(line);
}

// Runs for user clicks and for setChecked calls alike. In the exclusive group the old button is
// switched off before the new one reports itself, so going from Pencil to Crop emits
// toolActivated(NoTool) and then toolActivated(Crop). Receivers must expect that short NoTool
// step.
void CanvasToolBar::onToolToggled(AnnotationTool tool, bool checked)
{
    // Marked before any signal goes out, because the clicked signal of the same press arrives
    // after toggled and looks at this mark.
    if (QToolButton* button = m_toolButtons.value(static_cast<int>(tool))) {
        button->setProperty(kActivatedByToggle, true);
    }
    if (checked) {
        m_activeTool = tool;
        emit toolActivated(tool);
        // The style follows the activation, so a receiver already knows the tool when its values
        // arrive, and gets them even if nobody has edited them.
        emit toolStyleChanged(tool, toolStyle(tool));
    } else if (m_activeTool == tool) {
        // Reached just when the button switched off is still the active tool. A switch-off of some
        // other button therefore cannot wipe out a newer choice.
        m_activeTool = NoTool;
        emit toolActivated(NoTool);
    }
    updateOverflow();
}

// Handles what toggled cannot report: a click on a button that is already checked changes no
// state, so clicked is the one signal that comes.
void CanvasToolBar::onToolClicked(AnnotationTool tool)
{
    QToolButton* button = m_toolButtons.value(static_cast<int>(tool));
    if (!button) {
        return;
    }
    const bool activatedByToggle = button->property(kActivatedByToggle).toBool();
    button->setProperty(kActivatedByToggle, false);
    // A set mark means onToolToggled has run since the last click here and has made its
    // announcement. Emitting again would make the first click on a merge tool count as the order
    // to merge.
    if (activatedByToggle || !button->isChecked()) {
        return;
    }
    // A second click on the active merge tool is the order to merge the pages
    // picked meanwhile; other tools ignore it.
    if (tool == MergeLeftRight || tool == MergeTopBottom) {
        emit toolActivated(tool);
    }
}

void CanvasToolBar::uncheckActiveButton()
{
    QAbstractButton* checked = m_group->checkedButton();
    if (!checked) {
        return;
    }
    // An exclusive group refuses to let its checked button be unchecked, so exclusivity is lifted
    // for this one call and restored right after. The toggled signal fires inside setChecked,
    // before the restore.
    m_group->setExclusive(false);
    checked->setChecked(false);
    m_group->setExclusive(true);
}

void CanvasToolBar::setActiveTool(AnnotationTool tool)
{
    if (tool == NoTool) {
        // The toggle handler announces the change when the unchecked button
        // was the active tool.
        uncheckActiveButton();
        // Covers the case where no button was checked although a tool was still recorded as
        // active; without a toggle, nobody else would announce the change.
        if (m_activeTool != NoTool) {
            m_activeTool = NoTool;
            emit toolActivated(NoTool);
        }
        return;
    }
    QToolButton* button = m_toolButtons.value(static_cast<int>(tool));
    // A tool without a button, such as Marquee, or one that is disabled leaves the active tool as
    // it was, with no signal. Callers that need to know can compare activeTool() afterwards.
    if (!button || !button->isEnabled()) {
        return;
    }
    if (!button->isChecked()) {
        button->setChecked(true);
    } else {
        // The button is checked already, so no toggle will come; the record is brought in line
        // silently.
        m_activeTool = tool;
    }
}

// Keeps the active tool if it is still allowed; otherwise drops it and falls back to Select when
// that is allowed. With Pencil active and the set {Select, Crop}, receivers see NoTool and then
// Select. With an empty set they see NoTool alone.
void CanvasToolBar::setEnabledTools(const QSet<AnnotationTool>& tools)
{
    for (auto it = m_toolButtons.cbegin(); it != m_toolButtons.cend(); ++it) {
        // Disabling a button does not uncheck it, which is why the active tool is dealt with
        // separately below.
        it.value()->setEnabled(tools.contains(static_cast<AnnotationTool>(it.key())));
    }
    if (m_activeTool != NoTool) {
        QToolButton* active = m_toolButtons.value(static_cast<int>(m_activeTool));
        if (active && active->isEnabled()) {
            updateOverflow();
            return;
        }
        setActiveTool(NoTool);
        // none
        if (m_activeTool != NoTool) {
            // A receiver of the deactivation picked another tool already.
            updateOverflow();
            return;
        }
    }
    QToolButton* select = m_toolButtons.value(Select);
    if (tools.contains(Select) && select && select->isEnabled()) {
        setActiveTool(Select);
    }
    updateOverflow();
}

void CanvasToolBar::setUndoEnabled(bool enabled)
{
    m_undoButton->setEnabled(enabled);
}

void CanvasToolBar::setRedoEnabled(bool enabled)
{
    m_redoButton->setEnabled(enabled);
}

void CanvasToolBar::setResetEnabled(bool enabled)
{
    m_resetButton->setEnabled(enabled);
}

void CanvasToolBar::setSaveEnabled(bool enabled, const QString& reason)
{
    m_saveButton->setEnabled(enabled);
    // The reason replaces the usual tooltip just while saving is disabled and a reason is given.
    // Enabling, or passing an empty reason, brings back the text with the shortcut.
    m_saveButton->setToolTip(!enabled && !reason.isEmpty() ? reason : tr("保存 (Ctrl+S)"));
}

CanvasToolBar::ToolStyle CanvasToolBar::toolStyle(AnnotationTool tool) const
{
    // A tool with no stored style gets the ToolStyle defaults; the lookup adds no entry to the
    // hash.
    return m_styles.value(static_cast<int>(tool), ToolStyle{});
}

void CanvasToolBar::setToolStyle(AnnotationTool tool, const ToolStyle& style)
{
    m_styles.insert(static_cast<int>(tool), style);
    // A style set for an inactive tool is stored quietly and goes out when that tool is next
    // activated. There is no comparison with the old value, so setting an equal style on the
    // active tool emits again.
    if (tool == m_activeTool) {
        emit toolStyleChanged(tool, style);
    }
}

void CanvasToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateOverflow();
}

// Decides from the current width which tools are buttons and which go to the menu. Called on
// resize, and also after tool changes, because the overflow button's highlight depends on which
// tool is checked.
void CanvasToolBar::updateOverflow()
{
    // Lets a call made before the constructor has created these widgets pass without effect.
    if (!m_layout || !m_overflowButton) {
        return;
    }
    // The five separators give a limit of 10 * 5 + 894 = 944 pixels. The 894 matches 23 buttons at
    // 38 pixels each, 36 wide plus 2 of spacing, and 20 of side margins. Adding a button means
    // raising it.
    const int compactBelow = 10 * static_cast<int>(m_separators.size()) + 894;
    if (width() < compactBelow) {
        for (QFrame* line : std::as_const(m_separators)) {
            line->setVisible(false);
        }
        m_overflowButton->setVisible(true);
        // The 248 matches the six buttons that stay, Select, the four actions and the overflow
        // button, at 38 pixels each plus 20 of margins. At width 600, (600 - 248) / 38 gives 9, so
        // Pencil through CopySelection stay and nine tools move to the menu. Widths under 248
        // clamp to 0.
        const int shown = std::clamp((width() - 248) / 38, 0, kHideableCount);
        bool hiddenChecked = false;
        for (int i = 0; i < kHideableCount; ++i) {
            QToolButton* button = m_toolButtons.value(kOverflowPriority[i]);
            if (!button) {
                continue;
            }
            const bool visible = i < shown;
            button->setVisible(visible);
            hiddenChecked = hiddenChecked || (!visible && button->isChecked());
        }
        // Lights up the overflow button while the active tool is hidden behind it. At width 600
        // that happens for ShapeRect, at index 13, but not for Crop, at index 1.
        m_overflowButton->setCheckable(true);
        m_overflowButton->setChecked(hiddenChecked);
        return;
    }
    for (int i = 0; i < kHideableCount; ++i) {
        if (QToolButton* button = m_toolButtons.value(kOverflowPriority[i])) {
            button->setVisible(true);
        }
    }
    for (QFrame* line : std::as_const(m_separators)) {
        line->setVisible(true);
    }
    m_overflowButton->setVisible(false);
}

void CanvasToolBar::fillOverflowMenu()
{
    m_overflowMenu->clear();
    for (AnnotationTool tool : kOverflowPriority) {
        QToolButton* button = m_toolButtons.value(tool);
        // isHidden() tells whether the button itself was hidden by updateOverflow. isVisible()
        // would also be false whenever a parent is not showing.
        if (!button || !button->isHidden()) {
            continue;
        }
        QAction* action = m_overflowMenu->addAction(button->icon(), button->toolTip());
        action->setCheckable(true);
        action->setChecked(button->isChecked());
        action->setEnabled(button->isEnabled());
        // Clicking the hidden button sends the choice through the same toggled and clicked
        // handlers as a direct press, including the second click that orders a merge. The button
        // is the connection's context, so the lambda cannot outlive the pointer it holds.
        connect(action, &QAction::triggered, button, [button]() { button->click(); });
    }
}

bool CanvasToolBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && !widget->toolTip().isEmpty()) {
        switch (event->type()) {
        case QEvent::ToolTip:
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip(), widget);
            // The tip has been shown here, so the event stops and Qt's own handling does not show
            // it a second time.
            return true;
        case QEvent::Leave:
            QToolTip::hideText();
            break;
        case QEvent::Enter:
            // Shows the tip as soon as the pointer enters, without the usual hover delay. It is
            // anchored below the middle of the button: for a 36 pixel button, at (18, 40) in its
            // own coordinates.
            QToolTip::showText(widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() + 4)),
                               widget->toolTip(), widget);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
