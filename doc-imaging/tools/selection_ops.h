#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>

// Pixel operations on a rectangular selection, given in source pixels and
// clipped to the image first. Every operation returns a new image and
// leaves the source alone; a null image is the only failure.
class SelectionOps : public QObject {
    Q_OBJECT

public:
    explicit SelectionOps(QObject* parent = nullptr);

    // The selection takes the colour exactly, alpha included.
    QImage clearSelection(const QImage& source, const QRect& selection, const QColor& fill) const;
    // The colour is blended over the selection.
    QImage maskSelection(const QImage& source, const QRect& selection, const QColor& color) const;
    QImage copySelection(const QImage& source, const QRect& selection) const;
    // The source's size, the colour everywhere outside the selection.
    QImage fillOutsideSelection(const QImage& source, const QRect& selection, const QColor& fill) const;
    QImage cutOutsideSelection(const QImage& source, const QRect& selection) const;
    // Blocks of about blockSize pixels (at least 2), each one colour.
    QImage mosaicSelection(const QImage& source, const QRect& selection, int blockSize) const;
};
