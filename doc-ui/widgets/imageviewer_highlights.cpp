/*
 * Draws translucent frames for text lines and barcodes as children of the image item, with
 * rectangles in page coordinates. Each setter clears its previous set, grows the rectangles
 * slightly, clips them to the page and skips those that are too small. Because a barcode can be
 * skipped, drawn frames and the caller's results are numbered separately: m_barcodeResultIndex
 * translates between the two, and callers and the hover signal use the result numbers.
 */
#include "doc-ui/widgets/imageviewer.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPen>
#include <QToolTip>

namespace {

QGraphicsRectItem* makeHighlight(QGraphicsItem* parent, const QRectF& rect, qreal z)
{
    auto* item = new QGraphicsRectItem(rect, parent);
    item->setZValue(z);
    return item;
}

} // namespace

void ImageViewer::setOcrLineHighlights(const QList<QRectF>& rects)
{
    clearOcrLineHighlights();
    if (!m_imageItem || rects.isEmpty() || !m_logicalSize.isValid()) {
        return;
    }
    const QRectF page(0, 0, m_logicalSize.width(), m_logicalSize.height());
    QColor fill(135, 206, 250);
    fill.setAlpha(95);
    for (const QRectF& r : rects) {
        if (r.width() < 1 || r.height() < 1) {
            continue;
        }
        // A line at (1, 50) sized 300 by 20 grows to start at (-1, 48) and is clipped to (0, 48)
        // sized 303 by 24. A line wholly off the page comes out empty and is skipped below.
        const QRectF h = r.adjusted(-2, -2, 2, 2).intersected(page);
        if (h.width() < 1 || h.height() < 1) {
            continue;
        }
        QGraphicsRectItem* item = makeHighlight(m_imageItem, h, 100);
        item->setPen(Qt::NoPen);
        item->setBrush(fill);
        m_ocrHighlights.append(item);
    }
}

void ImageViewer::clearOcrLineHighlights()
{
    // The frames are children of m_imageItem, which deletes its children with itself. This has to
    // run before that item goes, or the list would hold dangling pointers.
    qDeleteAll(m_ocrHighlights);
    m_ocrHighlights.clear();
}

void ImageViewer::setBarcodeHighlights(const QList<QRectF>& rects)
{
    clearBarcodeHighlights();
    if (!m_imageItem || rects.isEmpty() || !m_logicalSize.isValid()) {
        return;
    }
    const QRectF page(0, 0, m_logicalSize.width(), m_logicalSize.height());
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF& r = rects.at(i);
        if (r.width() < 1 || r.height() < 1) {
            continue;
        }
        const QRectF h = r.adjusted(-3, -3, 3, 3).intersected(page);
        if (h.width() < 1 || h.height() < 1) {
            continue;
        }
        // The three lists grow together and share the drawn index. If the second of three
        // rectangles is empty, m_barcodeResultIndex holds 0 and 2, so result 2 is drawn frame 1
        // and result 1 has none.
        m_barcodeHighlights.append(makeHighlight(m_imageItem, h, 150));
        m_barcodeRects.append(h);
        m_barcodeResultIndex.append(i);
    }
    m_barcodeInputCount = static_cast<int>(rects.size());
    if (!m_barcodeHighlights.isEmpty()) {
        // The first drawn frame starts out active, which need not be result 0.
        m_activeBarcode = 0;
        restyleBarcodeHighlights();
    }
}

void ImageViewer::clearBarcodeHighlights()
{
    qDeleteAll(m_barcodeHighlights);
    m_barcodeHighlights.clear();
    m_barcodeRects.clear();
    m_barcodeResultIndex.clear();
    m_barcodeInputCount = 0;
    m_activeBarcode = -1;
    m_hoveredBarcode = -1;
}

void ImageViewer::setActiveBarcodeHighlight(int index)
{
    if (index == -1) {
        m_activeBarcode = -1;
        restyleBarcodeHighlights();
        return;
    }
    if (m_barcodeHighlights.isEmpty() || index < 0 || index >= m_barcodeInputCount) {
        return;
    }
    // A result whose rectangle could not be drawn leaves nothing marked
    // rather than marking another result's frame.
    m_activeBarcode = static_cast<int>(m_barcodeResultIndex.indexOf(index));
    restyleBarcodeHighlights();
}

int ImageViewer::activeBarcodeHighlight() const
{
    // With nothing active the index is -1, which value() treats as out of range and answers with
    // the default -1.
    return m_barcodeResultIndex.value(m_activeBarcode, -1);
}

void ImageViewer::restyleBarcodeHighlights()
{
    QPen activePen(QColor(245, 115, 22), 2);
    activePen.setCosmetic(true);
    QPen otherPen(QColor(14, 116, 144), 1);
    otherPen.setCosmetic(true);
    QColor activeFill(251, 146, 60, 56);
    QColor otherFill(34, 211, 238, 36);
    for (int i = 0; i < m_barcodeHighlights.size(); ++i) {
        const bool active = i == m_activeBarcode;
        m_barcodeHighlights.at(i)->setPen(active ? activePen : otherPen);
        m_barcodeHighlights.at(i)->setBrush(active ? activeFill : otherFill);
    }
}

// Returns a drawn index, not a result index. Where frames overlap, the earliest one in the list
// wins.
int ImageViewer::barcodeHighlightAt(const QPointF& scenePoint) const
{
    for (int i = 0; i < m_barcodeRects.size(); ++i) {
        if (m_barcodeRects.at(i).contains(scenePoint)) {
            return i;
        }
    }
    return -1;
}

QPoint ImageViewer::barcodeHighlightAnchor(int index) const
{
    const int drawn = index >= 0 ? static_cast<int>(m_barcodeResultIndex.indexOf(index)) : -1;
    if (drawn < 0 || drawn >= m_barcodeRects.size()) {
        return viewport()->mapToGlobal(QRect(0, 0, viewport()->width(), viewport()->height()).center());
    }
    // The 12 pixels are taken off after mapping to the viewport, so the anchor keeps the same
    // distance from the centre at every zoom.
    const QPoint centre = mapFromScene(m_barcodeRects.at(drawn).center()) - QPoint(0, 12);
    return viewport()->mapToGlobal(centre);
}

void ImageViewer::trackBarcodeHover(const QPoint& viewportPosition)
{
    const int drawn = barcodeHighlightAt(mapToScene(viewportPosition));
    // Mouse moves within one frame end here, so the signal is sent once on entering it.
    if (drawn == m_hoveredBarcode) {
        return;
    }
    m_hoveredBarcode = drawn;
    if (drawn == -1) {
        QToolTip::hideText();
        return;
    }
    emit barcodeHighlightHovered(m_barcodeResultIndex.value(drawn, drawn),
                                 viewport()->mapToGlobal(viewportPosition + QPoint(10, -8)));
}
