/*
 * Builds the panel for turning and flipping a page and translates its clicks into a tool id plus
 * parameters. Quick buttons append commands, while the slider, spin box and step buttons set one
 * angle. Both routes update m_action and m_commands, then refresh the highlight and emit
 * parametersChanged(). parametersCommitted() follows a completed gesture: a button click, a slider
 * release or a finished edit. m_commands has entries only while m_action is ActionQuick.
 */
#include "doc-ui/widgets/rotateparampanel.h"

#include "doc-ui/widgets/icon_utils.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The bracket selectors match dynamic properties and the # selectors match object names set in the
// constructor, so renaming one side alone silently drops the styling.
const char* const kPanelStyle =
    "QLabel[sectionTitle=\"true\"] { font-size: 12px; font-weight: 600; color: #0F172A; }"
    "QLabel[sectionHint=\"true\"] { font-size: 11px; color: #64748B; }"
    "QPushButton[actionRole=\"rotate\"] { border: none; border-radius: 6px; background: transparent; color: #334155;"
    " font-size: 12px; font-weight: 600; padding: 6px 8px; text-align: left; }"
    "QPushButton[actionRole=\"rotate\"]:hover { background: #F1F5F9; color: #1D4ED8; }"
    "QPushButton[actionRole=\"rotate\"]:pressed { background: #DBEAFE; color: #1D4ED8; }"
    "QWidget#RotateCustomBox { border: 1px solid #E2E8F0; border-radius: 10px; background: #F8FAFC; }"
    "QWidget#RotateCustomBox[active=\"true\"] { border-color: #60A5FA; background: #EFF6FF; }"
    "QWidget#RotateAngleInput { border: 1px solid #CBD5E1; border-radius: 8px; background: #FFFFFF; }"
    "QWidget#RotateAngleInput:hover { border-color: #93C5FD; }"
    "QWidget#RotateAngleInput[active=\"true\"] { border-color: #3B82F6; }"
    "QDoubleSpinBox#RotateAngleSpin { border: none; background: transparent; color: #0F172A; font-size: 12px;"
    " font-weight: 600; padding: 0 2px 0 6px; }"
    "QToolButton[angleStep=\"true\"] { border: none; background: transparent; border-radius: 4px; padding: 0; }"
    "QToolButton[angleStep=\"true\"]:hover { background: #E0F2FE; }";

// One quick button. text is the untranslated source string, and command is null for the row that
// sends no command.
struct QuickAction {
    const char* text;
    const char* icon;
    int action;
    const char* command;
};

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("sectionTitle", true);
    return label;
}

// Unpolish and polish make the style evaluate its property selectors again, which setProperty()
// alone does not cause for a widget already shown.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

RotateParamPanel::RotateParamPanel(QWidget* parent)
    : QWidget(parent)
{
    setStyleSheet(QString::fromLatin1(kPanelStyle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(
        sectionTitle(QCoreApplication::translate("Quillo::doc-ui/widgets/rotateparampanel", "快捷旋转"), this));

    // QT_TRANSLATE_NOOP only marks the literals; the lookup happens in the loop below. The 7 has
    // to stay equal to ActionAutoOrient, as the click handler tells the two kinds of button apart
    // by it.
    const QuickAction actions[] = {
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/rotateparampanel", "左转 90°"), "rotate-left", 0, "left90"},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/rotateparampanel", "右转 90°"), "rotate-right", 1, "right90"},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/rotateparampanel", "旋转 180°"), "rotate", 2, "rotate180"},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/rotateparampanel", "自动识别方向"), "auto-orient", 7, nullptr},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/rotateparampanel", "水平翻转"), "flip-h", 3, "flip-h"},
        {QT_TRANSLATE_NOOP("Quillo::doc-ui/widgets/rotateparampanel", "垂直翻转"), "flip-v", 4, "flip-v"},
    };
    auto* quick = new QVBoxLayout();
    quick->setContentsMargins(0, 0, 0, 0);
    quick->setSpacing(2);
    for (const QuickAction& action : actions) {
        auto* button = new QPushButton(
            QCoreApplication::translate("Quillo::doc-ui/widgets/rotateparampanel", action.text), this);
        button->setIcon(makeStateIcon(QString::fromLatin1(action.icon), 16, QColor(71, 85, 105)));
        button->setIconSize(QSize(16, 16));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(32);
        button->setProperty("actionRole", QStringLiteral("rotate"));
        button->setProperty("active", false);
        const int number = action.action;
        const QString command = action.command ? QString::fromLatin1(action.command) : QString();
        connect(button, &QPushButton::clicked, this, [this, number, command]() {
            // Automatic orientation replaces what was queued, while quick actions add up in click
            // order: two clicks on the first button and one on the fifth give left90, left90,
            // flip-h. After a custom angle the list is already empty, so a new sequence starts.
            if (number == ActionAutoOrient) {
                m_commands.clear();
                m_action = ActionAutoOrient;
            } else {
                m_commands.append(command);
                m_action = ActionQuick;
            }
            refreshActiveMarks();
            emit parametersChanged();
            emit parametersCommitted();
        });
        quick->addWidget(button);
        m_quickButtons.append(button);
    }
    layout->addLayout(quick);

    auto* customHeader = new QHBoxLayout();
    customHeader->setContentsMargins(0, 4, 0, 0);
    customHeader->setSpacing(8);
    customHeader->addWidget(
        sectionTitle(QCoreApplication::translate("Quillo::doc-ui/widgets/rotateparampanel", "任意角度"), this));
    customHeader->addStretch(1);
    auto* hint = new QLabel(QStringLiteral("-180° ~ 180°"), this);
    hint->setWordWrap(true);
    hint->setProperty("sectionHint", true);
    customHeader->addWidget(hint);
    layout->addLayout(customHeader);

    m_customBox = new QWidget(this);
    m_customBox->setObjectName(QStringLiteral("RotateCustomBox"));
    m_customBox->setAttribute(Qt::WA_StyledBackground, true);
    m_customBox->setProperty("active", false);
    auto* boxLayout = new QVBoxLayout(m_customBox);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    boxLayout->setSpacing(10);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_slider = new QSlider(Qt::Horizontal, m_customBox);
    m_slider->setRange(-180, 180);
    m_slider->setValue(0);
    row->addWidget(m_slider, 1);

    auto* input = new QWidget(m_customBox);
    input->setObjectName(QStringLiteral("RotateAngleInput"));
    input->setAttribute(Qt::WA_StyledBackground, true);
    input->setProperty("active", false);
    input->setFixedWidth(90);
    auto* inputLayout = new QHBoxLayout(input);
    inputLayout->setContentsMargins(2, 0, 3, 0);
    inputLayout->setSpacing(0);
    m_angleSpin = new QDoubleSpinBox(input);
    m_angleSpin->setObjectName(QStringLiteral("RotateAngleSpin"));
    m_angleSpin->setRange(-180, 180);
    m_angleSpin->setDecimals(1);
    m_angleSpin->setSingleStep(1);
    m_angleSpin->setSuffix(QStringLiteral("°"));
    m_angleSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_angleSpin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    inputLayout->addWidget(m_angleSpin, 1);
    auto* steps = new QVBoxLayout();
    steps->setContentsMargins(0, 2, 0, 2);
    steps->setSpacing(0);
    const auto makeStep = [input](const QString& icon) {
        auto* button = new QToolButton(input);
        button->setProperty("angleStep", true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(makeStateIcon(icon, 12, QColor(81, 98, 122)));
        button->setIconSize(QSize(12, 12));
        button->setFixedSize(18, 13);
        return button;
    };
    m_stepUp = makeStep(QStringLiteral("spin-up"));
    m_stepDown = makeStep(QStringLiteral("spin-down"));
    steps->addWidget(m_stepUp);
    steps->addWidget(m_stepDown);
    inputLayout->addLayout(steps);
    row->addWidget(input);
    boxLayout->addLayout(row);
    layout->addWidget(m_customBox);
    layout->addStretch(1);

    // Connected after the ranges and the initial value are set, so building the panel leaves
    // m_action at ActionNone and emits nothing.
    connect(m_slider, &QSlider::valueChanged, this, &RotateParamPanel::onSliderChanged);
    connect(m_angleSpin, &QDoubleSpinBox::valueChanged, this, &RotateParamPanel::onSpinChanged);
    // Dragging emits parametersChanged() for each new value and the release commits. The check
    // keeps a press and release without movement from committing while another action is chosen.
    connect(m_slider, &QSlider::sliderReleased, this, [this]() {
        if (m_action == ActionCustom) {
            emit parametersCommitted();
        }
    });
    // editingFinished also fires when the field merely loses focus, so the check ignores a visit
    // that changed nothing while another action is chosen.
    connect(m_angleSpin, &QDoubleSpinBox::editingFinished, this, [this]() {
        if (m_action == ActionCustom) {
            emit parametersCommitted();
        }
    });
    connect(m_stepUp, &QToolButton::clicked, this, [this]() { onStep(1.0); });
    connect(m_stepDown, &QToolButton::clicked, this, [this]() { onStep(-1.0); });
}

// An empty id means nothing has been chosen yet. The default branch serves ActionQuick, the one
// remaining value m_action takes.
QString RotateParamPanel::toolId() const
{
    switch (m_action) {
    case ActionNone:
        return {};
    case ActionCustom:
        return QStringLiteral("rotate-custom");
    case ActionAutoOrient:
        return QStringLiteral("auto-orient-text");
    default:
        return QStringLiteral("quick-transform");
    }
}

// The keys depend on the action: a string list under "commands", a double under "angle", or an
// empty map for automatic orientation and for no choice. The angle comes from the spin box because
// the slider holds whole degrees only.
QVariantMap RotateParamPanel::parameters() const
{
    if (m_action == ActionQuick) {
        return {{QStringLiteral("commands"), m_commands}};
    }
    if (m_action == ActionCustom) {
        return {{QStringLiteral("angle"), m_angleSpin->value()}};
    }
    return {};
}

void RotateParamPanel::refreshActiveMarks()
{
    for (QPushButton* button : std::as_const(m_quickButtons)) {
        button->setProperty("active", false);
        repolish(button);
    }
    const bool custom = m_action == ActionCustom;
    m_customBox->setProperty("active", custom);
    repolish(m_customBox);
    // The angle field is kept in no member, so it is found as the spin box's parent. Moving the
    // spin box to another container or renaming the field would end its highlight.
    QWidget* input = m_angleSpin->parentWidget();
    if (input && input->objectName() == QLatin1String("RotateAngleInput")) {
        input->setProperty("active", custom);
        repolish(input);
    }
}

void RotateParamPanel::onSliderChanged(int value)
{
    {
        // Blocked so that the spin box does not answer through onSpinChanged() and run the same
        // update and signal twice.
        const QSignalBlocker block(m_angleSpin);
        m_angleSpin->setValue(value);
    }
    m_commands.clear();
    m_action = ActionCustom;
    refreshActiveMarks();
    emit parametersChanged();
}

void RotateParamPanel::onSpinChanged(double value)
{
    {
        // The slider takes the nearest whole degree, 13 for 12.5 and -13 for -12.5, as lround
        // rounds halves away from zero. Without the block onSliderChanged() would write 13 back
        // over the typed 12.5.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(static_cast<int>(std::lround(value)));
    }
    m_commands.clear();
    m_action = ActionCustom;
    refreshActiveMarks();
    emit parametersChanged();
}

// Only the sign of delta counts; the size is the spin box's single step of 1. stepBy() runs
// onSpinChanged() before it returns, so ActionCustom is set by the time of the check. At 180 a
// step up changes no value, so after a quick action it neither switches the action nor commits.
void RotateParamPanel::onStep(double delta)
{
    m_angleSpin->stepBy(delta > 0 ? 1 : -1);
    if (m_action == ActionCustom) {
        emit parametersCommitted();
    }
}
