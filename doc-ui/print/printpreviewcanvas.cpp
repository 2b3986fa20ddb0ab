/*
 * Paints a print preview: a sheet of paper centred in the widget, with the page image laid on it
 * by the chosen scale mode. The setters store one input apiece and schedule a repaint, so they can
 * be called in any order. Painting then derives the whole layout from the stored values and the
 * current widget size: first the sheet in millimetres, then in pixels, then the image rectangle.
 */
#include "doc-ui/print/printpreviewcanvas.h"

#include "doc-ui/print/printworkspacesettings.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kMaxPreviewEdge = 1600;

} // namespace

PrintPreviewCanvas::PrintPreviewCanvas(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(240, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The opaque flag stops Qt from clearing the background, so paintEvent must fill the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PrintPreviewCanvas::~PrintPreviewCanvas() = default;

// Images longer than 1600 pixels on either edge are shrunk once here, so repaints work on less
// data; 3000 by 2000 becomes 1600 by 1067. A null image clears the page and makes the painter show
// its placeholder text.
void PrintPreviewCanvas::setPageImage(const QImage& image)
{
    if (image.isNull()) {
        m_image = QImage();
    } else if (std::max(image.width(), image.height()) > kMaxPreviewEdge) {
        m_image = image.width() < image.height() ? image.scaledToHeight(kMaxPreviewEdge, Qt::SmoothTransformation)
                                                 : image.scaledToWidth(kMaxPreviewEdge, Qt::SmoothTransformation);
    } else {
        m_image = image;
    }
    update();
}

void PrintPreviewCanvas::setPageSize(const QPageSize& pageSize)
{
    m_pageSize = pageSize;
    update();
}

void PrintPreviewCanvas::setOrientation(int orientation)
{
    m_orientation = orientation;
    update();
}

void PrintPreviewCanvas::setScaleMode(int scaleMode)
{
    m_scaleMode = scaleMode;
    update();
}

void PrintPreviewCanvas::setGrayscale(bool grayscale)
{
    m_grayscale = grayscale;
    update();
}

void PrintPreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(QStringLiteral("#F1F5F9")));

    QSizeF paperMm = m_pageSize.size(QPageSize::Millimeter);
    // The negated comparisons also catch NaN; an unusable size falls back to A4.
    if (!(paperMm.width() > 0.0) || !(paperMm.height() > 0.0)) {
        paperMm = QSizeF(210.0, 297.0);
    }
    // Automatic follows the image's shape, and a square image or no image counts as portrait.
    const bool landscape =
        m_orientation == static_cast<int>(PrintOrientationChoice::Landscape)
        || (m_orientation == static_cast<int>(PrintOrientationChoice::Automatic) && !m_image.isNull()
            && m_image.width() > m_image.height());
    if (landscape ? paperMm.height() > paperMm.width() : paperMm.width() > paperMm.height()) {
        paperMm.transpose();
    }

    const QRectF area(30.0, 24.0, width() - 60.0, height() - 48.0);
    const QSizeF paperSize = paperMm.scaled(area.size(), Qt::KeepAspectRatio);
    QRectF paper(QPointF(0.0, 0.0), paperSize);
    paper.moveCenter(area.center());

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(15, 23, 42, 28));
    painter.drawRoundedRect(paper.translated(0.0, 4.0), 3.0, 3.0);
    painter.setPen(QPen(QColor(QStringLiteral("#D7DEE8")), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(paper, 3.0, 3.0);

    if (m_image.isNull()) {
        painter.setPen(QColor(QStringLiteral("#94A3B8")));
        painter.drawText(paper, Qt::AlignCenter,
                         QCoreApplication::translate("Quillo::doc-ui/print/printworkspacedialog", "无可用页面"));
        return;
    }

    const QRectF printable = paper.adjusted(paper.width() * 0.055, paper.height() * 0.045, -paper.width() * 0.055,
                                            -paper.height() * 0.045);
    const QSizeF pixels(m_image.size());
    QSizeF display;
    const bool actual = m_scaleMode == static_cast<int>(PrintScaleMode::ActualSize) && m_image.dotsPerMeterX() > 0
                        && m_image.dotsPerMeterY() > 0;
    if (actual) {
        // Pixels become millimetres, then preview pixels: 800 pixels at 4000 dots per metre are
        // 200 mm, drawn 400 wide when a 210 mm sheet is 420 wide.
        const QSizeF imageMm(m_image.width() * 1000.0 / m_image.dotsPerMeterX(),
                             m_image.height() * 1000.0 / m_image.dotsPerMeterY());
        display = QSizeF(imageMm.width() * paperSize.width() / paperMm.width(),
                         imageMm.height() * paperSize.height() / paperMm.height());
    } else if (m_scaleMode == static_cast<int>(PrintScaleMode::FitToPaper)) {
        display = pixels.scaled(paperSize, Qt::KeepAspectRatio);
    } else if (m_scaleMode == static_cast<int>(PrintScaleMode::FitToPaperLongEdge)) {
        // Matching the long edges can push the short one off the sheet: a square image on 420 by
        // 594 becomes 594 by 594, and 87 is cut from each side.
        const double longImage = std::max(pixels.width(), pixels.height());
        const double s = longImage > 0.0 ? std::max(paperSize.width(), paperSize.height()) / longImage : 1.0;
        display = pixels * s;
    } else {
        display = pixels.scaled(printable.size(), Qt::KeepAspectRatio);
    }
    QRectF target(QPointF(0.0, 0.0), display);
    target.moveCenter(paper.center());

    QImage shown = m_image;
    if (m_grayscale) {
        shown = shown.convertToFormat(QImage::Format_Grayscale8);
    }
    painter.save();
    // The one-pixel inset keeps an oversized image from covering the sheet's border.
    painter.setClipRect(paper.adjusted(1.0, 1.0, -1.0, -1.0), Qt::ReplaceClip);
    painter.drawImage(target, shown);
    painter.restore();
}
