/*
 * Builds three checkable buttons and keeps their checked state and icon colour in step with
 * currentSection_. A click does not change that field: the handler restores the buttons and emits
 * a request signal, and the highlight moves once the owner calls setCurrentSection().
 */
#include "doc-ui/widgets/apptopnav.h"

#include "doc-ui/widgets/icon_utils.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace {

// These match #2563EB and #64748B in the style sheet below, so icon and text share a colour;
// change them in pairs.
const QColor kActive(37, 99, 235);
const QColor kInactive(100, 116, 139);

const char* const kNavButtonStyle =
    "QPushButton { border: none; background: transparent; padding: 0px 16px; font-size: 13px; color: #64748B;"
    " border-radius: 8px; }"
    "QPushButton:checked { background: #EFF6FF; color: #2563EB; }"
    "QPushButton:hover:!checked { background: #F1F5F9; color: #334155; }";

} // namespace

AppTopNav::AppTopNav(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    cameraButton_ =
        createNavButton(QStringLiteral("camera"),
                        QCoreApplication::translate("Quillo::doc-ui/widgets/apptopnav", "高拍仪采集"), Camera);
    scannerButton_ = createNavButton(
        QStringLiteral("scan"), QCoreApplication::translate("Quillo::doc-ui/widgets/apptopnav", "扫描仪采集"), Scanner);
    editButton_ = createNavButton(QStringLiteral("selection"),
                                  QCoreApplication::translate("Quillo::doc-ui/widgets/apptopnav", "编辑处理"), Edit);
    layout->addWidget(cameraButton_);
    layout->addWidget(scannerButton_);
    layout->addWidget(editButton_);
    applyAllButtonStates();
}

AppTopNav::~AppTopNav() = default;

QPushButton* AppTopNav::createNavButton(const QString& iconName, const QString& label, int section)
{
    auto* button = new QPushButton(this);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // The spaces keep the text clear of the icon.
    button->setText(QStringLiteral("  ") + label);
    button->setFixedHeight(34);
    button->setIconSize(QSize(16, 16));
    // applyButtonState() reads this name back each time it redraws the icon in the active or
    // inactive colour.
    button->setProperty("iconName", iconName);
    button->setProperty("navSection", section);
    button->setStyleSheet(QString::fromLatin1(kNavButtonStyle));
    connect(button, &QPushButton::clicked, this, [this, section] { onButtonClicked(section); });
    return button;
}

// A style sheet cannot recolour the icon, so it is made anew for the state. setChecked() does not
// emit clicked, so calling this from the click handler starts no loop.
void AppTopNav::applyButtonState(QPushButton* button, int section)
{
    if (!button) {
        return;
    }
    const bool checked = section == currentSection_;
    button->setChecked(checked);
    button->setIcon(makeStateIcon(button->property("iconName").toString(), 16, checked ? kActive : kInactive));
}

void AppTopNav::applyAllButtonStates()
{
    applyButtonState(editButton_, Edit);
    applyButtonState(scannerButton_, Scanner);
    applyButtonState(cameraButton_, Camera);
}

// Emits no signal, so an owner can call it while answering a request. A value outside the enum
// leaves all three buttons unchecked.
void AppTopNav::setCurrentSection(int section)
{
    currentSection_ = section;
    applyAllButtonStates();
}

void AppTopNav::onButtonClicked(int section)
{
    // Undo the toggle the click made: only the owner moves the switch.
    applyAllButtonStates();
    // The current section is already on show, so clicking it requests nothing.
    if (section == currentSection_) {
        return;
    }
    if (section == Camera) {
        emit cameraRequested();
    } else if (section == Scanner) {
        emit scannerRequested();
    } else if (section == Edit) {
        emit editRequested();
    }
}
