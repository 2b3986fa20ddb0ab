#include "doc-ui/widgets/zoomcontrol.h"

#include "doc-ui/widgets/icon_utils.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

QPushButton* makeZoomButton(QWidget* parent, const QString& icon, const QString& tooltip)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(16, 16));
    button->setIcon(makeStateIcon(icon, 16, QColor(0x64, 0x74, 0x8B)));
    button->setToolTip(tooltip);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 4px; background: transparent; }"
                                         "QPushButton:hover { background: #e2e8f0; }"));
    return button;
}

} // namespace

ZoomControl::ZoomControl(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ZoomControl"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("ZoomControl { background: #f1f5f9; border: 1px solid #e2e8f0; border-radius: 6px; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(8);
    zoomOutButton_ = makeZoomButton(this, QStringLiteral("zoom-out"),
                                    QCoreApplication::translate("Quillo::doc-ui/widgets/zoomcontrol", "缩小"));
    zoomInButton_ = makeZoomButton(this, QStringLiteral("zoom-in"),
                                   QCoreApplication::translate("Quillo::doc-ui/widgets/zoomcontrol", "放大"));
    percentLabel_ = new QLabel(QStringLiteral("100%"), this);
    percentLabel_->setFixedWidth(48);
    percentLabel_->setAlignment(Qt::AlignCenter);
    percentLabel_->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: #64748b;"));
    layout->addWidget(zoomOutButton_);
    layout->addWidget(percentLabel_);
    layout->addWidget(zoomInButton_);
    connect(zoomOutButton_, &QPushButton::clicked, this, &ZoomControl::zoomOutClicked);
    connect(zoomInButton_, &QPushButton::clicked, this, &ZoomControl::zoomInClicked);
}

ZoomControl::~ZoomControl() = default;

void ZoomControl::setZoomPercent(int percent)
{
    percentLabel_->setText(QStringLiteral("%1%").arg(percent));
}
