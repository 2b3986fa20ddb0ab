/*
 * Draws one file as a card with a picture, a shortened name and an optional check box, and reports
 * clicks together with the file's path. The setters store state and request a repaint, and
 * paintEvent() draws everything from that state. The scaled picture is cached between paints, so
 * code that changes the picture or its size must clear it. Drawing and mouse handling share the
 * same check box position.
 */
#include "doc-ui/widgets/browsefilewidget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// In widget coordinates. It must stay above kCheckHitArea, which is computed from it at start-up:
// 22 by 22 pixels from (4, 4).
const QRect kCheckBox(6, 6, 18, 18);
// The check box takes presses a little beyond its drawn edge.
const QRect kCheckHitArea = kCheckBox.adjusted(-2, -2, 2, 2);

} // namespace

BrowseFileWidget::BrowseFileWidget(const QString& filePath, int previewSize, QWidget* parent)
    : QWidget(parent)
    , filePath_(filePath)
    , fileName_(QFileInfo(filePath).fileName())
    , previewSize_(previewSize)
{
    setFixedSize(previewSize_ + 28, previewSize_ + 32);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setToolTip(filePath_);
}

BrowseFileWidget::~BrowseFileWidget() = default;

void BrowseFileWidget::setChecked(bool checked)
{
    // An unchanged value emits nothing, so a slot that sets the same state again does not start a
    // loop.
    if (checked == checked_) {
        return;
    }
    checked_ = checked;
    emit checkedChanged(filePath_, checked_);
    update();
}

void BrowseFileWidget::setCheckable(bool checkable)
{
    if (checkable == checkable_) {
        return;
    }
    checkable_ = checkable;
    // A card without a check box must not stay checked, so listeners are told that it was cleared.
    if (!checkable_ && checked_) {
        checked_ = false;
        emit checkedChanged(filePath_, false);
    }
    update();
}

void BrowseFileWidget::setThumbnail(const QImage& image)
{
    preview_ = image;
    // Drops the scaled copy of the old picture; the next paint makes a new one.
    scaledPreview_ = QImage();
    update();
}

void BrowseFileWidget::setSingleColumn(bool singleColumn)
{
    const int size = singleColumn ? 160 : 80;
    // The size is compared too, because the constructor accepts any preview size. A card built
    // with 120 still shrinks to 80 when the mode itself does not change.
    if (singleColumn == singleColumn_ && size == previewSize_) {
        return;
    }
    singleColumn_ = singleColumn;
    previewSize_ = size;
    scaledPreview_ = QImage();
    // Single column gives 220 by 188, otherwise 108 by 108.
    setFixedSize(previewSize_ + 32 * (singleColumn_ ? 1 : 0) + 28, previewSize_ + 28);
    update();
}

QRect BrowseFileWidget::previewBox() const
{
    return {(width() - previewSize_) / 2, 4, previewSize_, previewSize_};
}

void BrowseFileWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The inset leaves room for the outer half of the 2 pixel border, which would be clipped at
    // the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (checked_) {
        painter.setPen(QPen(QColor(0xF5, 0x73, 0x16), 2));
        painter.setBrush(QColor(0xFF, 0xF7, 0xED));
    } else if (hovered_) {
        painter.setPen(QPen(QColor(0x93, 0xC5, 0xFD), 1.5));
        painter.setBrush(QColor(0xEF, 0xF6, 0xFF));
    } else {
        painter.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
        painter.setBrush(Qt::white);
    }
    painter.drawRoundedRect(card, 6, 6);

    const QRect box = previewBox();
    const QRect picture = box.adjusted(4, 4, -4, -4);
    if (preview_.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xE2, 0xE8, 0xF0));
        painter.drawRoundedRect(picture, 4, 4);
    } else {
        // The cache is rebuilt when empty or too large, not when too small, so setSingleColumn()
        // clears it. In an 80 pixel box the picture area is 72 by 72: a 400 by 300 image becomes
        // 72 by 54 and is drawn 9 pixels down.
        if (scaledPreview_.isNull() || scaledPreview_.width() > picture.width()
            || scaledPreview_.height() > picture.height()) {
            scaledPreview_ = preview_.scaled(picture.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        painter.drawImage(picture.left() + (picture.width() - scaledPreview_.width()) / 2,
                          picture.top() + (picture.height() - scaledPreview_.height()) / 2, scaledPreview_);
    }

    // QRect::bottom() is the last row inside the box, hence the extra 1. With an 80 pixel preview
    // it is 83, and the name starts at 86.
    const QRect nameLine(2, box.bottom() + 1 + 2, width() - 4, 20);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(0x64, 0x74, 0x8B));
    const QString elided = painter.fontMetrics().elidedText(fileName_, Qt::ElideMiddle, nameLine.width() - 4);
    painter.drawText(nameLine, Qt::AlignCenter, elided);

    if (hovered_ && !preview_.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 120));
        painter.drawRoundedRect(box, 6, 6);
        QFont hintFont = painter.font();
        hintFont.setPixelSize(12);
        hintFont.setWeight(QFont::Bold);
        painter.setFont(hintFont);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter,
                         QCoreApplication::translate("Quillo::doc-ui/widgets/browsefilewidget", "双击打开"));
    }

    // Drawn last so that the hover shade does not cover it.
    if (checkable_) {
        const QRectF check(kCheckBox);
        if (checked_) {
            painter.setPen(QPen(QColor(0x3B, 0x82, 0xF6), 1.5));
            painter.setBrush(QColor(0x3B, 0x82, 0xF6));
            painter.drawRoundedRect(check, 4, 4);
            const auto point = [&check](double fx, double fy) {
                return QPoint(int(check.x() + fx * check.width()), int(check.y() + fy * check.height()));
            };
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLine(point(0.22, 0.52), point(0.44, 0.74));
            painter.drawLine(point(0.44, 0.74), point(0.8, 0.3));
        } else {
            painter.setPen(QPen(QColor(0xCB, 0xD5, 0xE1), 1.5));
            painter.setBrush(QColor(255, 255, 255, 230));
            painter.drawRoundedRect(check, 4, 4);
        }
    }
}

void BrowseFileWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The box toggles on press and returns early, so checking a file does not also emit
        // clicked.
        if (checkable_ && kCheckHitArea.contains(event->position().toPoint())) {
            checked_ = !checked_;
            emit checkedChanged(filePath_, checked_);
            update();
            event->accept();
            return;
        }
        emit clicked(filePath_);
    }
    QWidget::mousePressEvent(event);
}

void BrowseFileWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The first press has already toggled the box. Returning before the base call keeps it
        // that way, since QWidget's double-click handler calls mousePressEvent(), which would
        // toggle it back. Elsewhere on the card that same call emits clicked once more after
        // doubleClicked.
        if (checkable_ && kCheckHitArea.contains(event->position().toPoint())) {
            event->accept();
            return;
        }
        emit doubleClicked(filePath_);
    }
    QWidget::mouseDoubleClickEvent(event);
}

void BrowseFileWidget::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void BrowseFileWidget::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}
