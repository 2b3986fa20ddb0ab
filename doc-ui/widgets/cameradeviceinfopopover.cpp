/*
 * Builds a popup card with two combo boxes and passes what the user picks on as signals, without
 * changing the camera itself. The constructor fills both boxes from its arguments and connects the
 * signals. showNear then sizes the card, asks popoverScreenArea for the usable screen and lets
 * popoverPosition choose the spot. The card deletes itself on close, so a caller must not use a
 * plain pointer to it after that.
 */
#include "doc-ui/widgets/cameradeviceinfopopover.h"

#include "doc-ui/widgets/camerasettingspopover.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

const char* const kRowLabelStyle = "font-size:13px;font-weight:600;color:#475569;background:transparent;";

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QString::fromLatin1(kRowLabelStyle));
    return label;
}

} // namespace

CameraDeviceInfoPopover::CameraDeviceInfoPopover(const doc::integration::CameraDevice& device,
                                                 const QSize& currentPreviewSize, const QList<QSize>& resolutions,
                                                 const QSize& selectedResolution, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("CameraDeviceInfoPopover"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);
    auto* title = new QLabel(tr("设备角色与信息"), this);
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:700;color:#0F172A;background:transparent;"));
    layout->addWidget(title);

    auto* roleRow = new QHBoxLayout;
    roleRow->addWidget(rowLabel(tr("设备角色"), this));
    roleRow->addStretch();
    auto* roleCombo = new QComboBox(this);
    roleCombo->setObjectName(QStringLiteral("cameraDeviceRoleCombo"));
    roleCombo->addItem(tr("主摄像头"), 0);
    roleCombo->addItem(tr("副摄像头"), 1);
    roleCombo->view()->setTextElideMode(Qt::ElideNone);
    // A role that matches neither entry gives index -1, which leaves the box without a selection.
    roleCombo->setCurrentIndex(roleCombo->findData(int(device.role)));
    // activated fires on user choices, not on setCurrentIndex, and also when the entry already
    // shown is picked again.
    connect(roleCombo, &QComboBox::activated, this, [this, roleCombo](int index) {
        emit roleChangeRequested(doc::integration::CameraDeviceRole(roleCombo->itemData(index).toInt()));
    });
    roleRow->addWidget(roleCombo);
    layout->addLayout(roleRow);

    auto* resolutionRow = new QHBoxLayout;
    resolutionRow->addWidget(rowLabel(tr("分辨率"), this));
    resolutionRow->addStretch();
    auto* resolutionCombo = new QComboBox(this);
    resolutionCombo->setObjectName(QStringLiteral("cameraResolutionCombo"));
    resolutionCombo->setAccessibleName(tr("分辨率"));
    resolutionCombo->setCursor(Qt::PointingHandCursor);
    // The size in use goes first if the device's list lacks it, so the box can show the real
    // state. Empty sizes are skipped below.
    QList<QSize> entries = resolutions;
    if (currentPreviewSize.isValid() && !entries.contains(currentPreviewSize)) {
        entries.prepend(currentPreviewSize);
    }
    for (const QSize& size : std::as_const(entries)) {
        if (!size.isEmpty()) {
            resolutionCombo->addItem(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()), size);
        }
    }
    // The selected size wins, then the running preview size. If neither is listed, current stays
    // -1 and nothing is selected.
    int current = resolutionCombo->findData(selectedResolution);
    if (current < 0) {
        current = resolutionCombo->findData(currentPreviewSize);
    }
    resolutionCombo->setCurrentIndex(current);
    resolutionCombo->setToolTip(
        currentPreviewSize.isValid()
            ? tr("当前预览：%1 × %2").arg(currentPreviewSize.width()).arg(currentPreviewSize.height())
            : tr("预览和拍照使用同一设备分辨率"));
    // Connected after the box is filled and its index set, so building the card requests no
    // resolution change.
    connect(resolutionCombo, &QComboBox::currentIndexChanged, this, [this, resolutionCombo](int index) {
        if (index >= 0) {
            emit previewResolutionChangeRequested(resolutionCombo->itemData(index).toSize());
        }
    });
    resolutionRow->addWidget(resolutionCombo);
    layout->addLayout(resolutionRow);

    // Both boxes get the wider of the two size hints, at least 148 px, so they line up.
    const int width = qMax(148, qMax(roleCombo->sizeHint().width(), resolutionCombo->sizeHint().width()));
    for (QComboBox* combo : {roleCombo, resolutionCombo}) {
        combo->setFixedWidth(width);
        combo->view()->setMinimumWidth(width);
    }
}

// Example: area 0,0 1280x800, anchor 1200,100 40x40, card 360x200. x starts at 1219 - 180 = 1039
// and is cut to 1279 - 360 - 7 = 912; y is 139 + 8 = 147.
QPoint popoverPosition(const QRect& anchor, const QSize& card, const QRect& area)
{
    const int w = card.width();
    const int h = card.height();
    int y = anchor.bottom() + 8;
    if (anchor.bottom() + h + 8 > area.bottom() - 8) {
        y = anchor.top() - h - 8;
    }
    int x = anchor.center().x() - w / 2;
    // The inner qMax keeps the upper limit from falling below the lower one, so a card larger than
    // the area sticks to its left or top margin.
    x = qMax(qMin(x, qMax(area.right() - w - 7, area.left() + 8)), area.left() + 8);
    y = qMax(qMin(y, qMax(area.bottom() - h - 7, area.top() + 8)), area.top() + 8);
    return {x, y};
}

void CameraDeviceInfoPopover::showNear(const QRect& anchor)
{
    // size() is used for the position, so the layout has to settle first.
    adjustSize();
    move(popoverPosition(anchor, size(), popoverScreenArea(anchor)));
    show();
    raise();
}

void CameraDeviceInfoPopover::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    paintPopoverCard(this);
}
