#include "doc-ui/widgets/browsefilewidget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QRect kCheckBox(6, 6, 18, 18);
const QRect kCheckHit(4, 4, 22, 22);

} // namespace

BrowseFileWidget::BrowseFileWidget(const QString& filePath, int previewSize, QWidget* parent)
    : QWidget(parent)
    , m_filePath(filePath)
    , m_fileName(QFileInfo(filePath).fileName())
    , m_previewSize(previewSize)
{
    setFixedSize(previewSize + 28, previewSize + 32);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setToolTip(filePath);
}

void BrowseFileWidget::setChecked(bool checked)
{
    if (checked == m_checked) {
        return;
    }
    m_checked = checked;
    emit checkedChanged(m_filePath, checked);
    update();
}

void BrowseFileWidget::setCheckable(bool checkable)
{
    if (checkable == m_checkable) {
        return;
    }
    m_checkable = checkable;
    if (!checkable && m_checked) {
        m_checked = false;
        emit checkedChanged(m_filePath, false);
    }
    update();
}

void BrowseFileWidget::setThumbnail(const QImage& image)
{
    m_preview = image;
    m_scaled = QImage();
    update();
}

void BrowseFileWidget::setSingleColumn(bool singleColumn)
{
    const int size = singleColumn ? 160 : 80;
    if (singleColumn == m_singleColumn && size == m_previewSize) {
        return;
    }
    m_singleColumn = singleColumn;
    m_previewSize = size;
    m_scaled = QImage();
    setFixedSize(size + 32 * (singleColumn ? 1 : 0) + 28, size + 28);
    update();
}

QRect BrowseFileWidget::previewBox() const
{
    return QRect((width() - m_previewSize) / 2, 4, m_previewSize, m_previewSize);
}

void BrowseFileWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_checked) {
        painter.setPen(QPen(QColor(0xF5, 0x73, 0x16), 2));
        painter.setBrush(QColor(0xFF, 0xF7, 0xED));
    } else if (m_hovered) {
        painter.setPen(QPen(QColor(0x93, 0xC5, 0xFD), 1.5));
        painter.setBrush(QColor(0xEF, 0xF6, 0xFF));
    } else {
        painter.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
        painter.setBrush(Qt::white);
    }
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);

    const QRect box = previewBox();
    const QRect picture = box.adjusted(4, 4, -4, -4);
    if (m_preview.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xE2, 0xE8, 0xF0));
        painter.drawRoundedRect(picture, 4, 4);
    } else {
        if (m_scaled.isNull() || m_scaled.width() > picture.width() || m_scaled.height() > picture.height()) {
            m_scaled = m_preview.scaled(picture.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        painter.drawImage(QPoint(picture.left() + (picture.width() - m_scaled.width()) / 2,
                                 picture.top() + (picture.height() - m_scaled.height()) / 2),
                          m_scaled);
    }

    const QRect nameLine(0, box.bottom() + 1 + 2, width(), 20);
    QFont font = this->font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(0x64, 0x74, 0x8B));
    const QString name = painter.fontMetrics().elidedText(m_fileName, Qt::ElideMiddle, nameLine.width() - 4);
    painter.drawText(nameLine.adjusted(2, 0, -2, 0), Qt::AlignCenter, name);

    if (m_hovered && !m_preview.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 120));
        painter.drawRoundedRect(box, 6, 6);
        font.setPixelSize(12);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter,
                         QCoreApplication::translate("Quillo::doc-ui/widgets/browsefilewidget", "双击打开"));
    }

    if (m_checkable) {
        if (m_checked) {
            painter.setPen(QPen(QColor(0x3B, 0x82, 0xF6), 1.5));
            painter.setBrush(QColor(0x3B, 0x82, 0xF6));
            painter.drawRoundedRect(kCheckBox, 4, 4);
            const auto at = [](double fx, double fy) {
                return QPoint(static_cast<int>(kCheckBox.x() + fx * kCheckBox.width()),
                              static_cast<int>(kCheckBox.y() + fy * kCheckBox.height()));
            };
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLine(at(0.22, 0.52), at(0.44, 0.74));
            painter.drawLine(at(0.44, 0.74), at(0.8, 0.3));
        } else {
            painter.setPen(QPen(QColor(0xCB, 0xD5, 0xE1), 1.5));
            painter.setBrush(QColor(255, 255, 255, 230));
            painter.drawRoundedRect(kCheckBox, 4, 4);
        }
    }
}

void BrowseFileWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_checkable && kCheckHit.contains(event->position().toPoint())) {
        m_checked = !m_checked;
        emit checkedChanged(m_filePath, m_checked);
        update();
        event->accept();
        return;
    }
    emit clicked(m_filePath);
    QWidget::mousePressEvent(event);
}

void BrowseFileWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (m_checkable && kCheckHit.contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    emit doubleClicked(m_filePath);
    QWidget::mouseDoubleClickEvent(event);
}

void BrowseFileWidget::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void BrowseFileWidget::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}
