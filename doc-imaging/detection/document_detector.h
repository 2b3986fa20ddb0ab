#pragma once

#include "doc-imaging/detection/document_quad.h"

#include <QList>
#include <QObject>
#include <QPolygonF>

namespace doc::imaging {

// method: 0 nothing found, 1 the contour method, 2 the card detector.
struct QuadDetectionResult {
    DocumentQuad quad;
    int method = 0;
};

// Every document quad in the image, in reading order, or the one quad of
// the detector fallback (mode 1 prefers the card detector).
QList<QPolygonF> detectDocumentCorners(const QImage& image, int mode, bool tryCandidatesFirst);

namespace detail {

// Whether a candidate's bounding box shares more than 55 % of the smaller
// box with one already accepted.
bool overlapsAcceptedCandidate(const QPolygonF& candidate, const QList<QPolygonF>& accepted);

// Reading order: rows top to bottom, left to right within a row.
void sortCandidatesInReadingOrder(QList<QPolygonF>& candidates);

} // namespace detail

} // namespace doc::imaging

// Finds the outline of a sheet, card or page in a photograph or scan. Holds
// no state; every detection runs on local data.
class DocumentDetector : public QObject {
    Q_OBJECT

public:
    explicit DocumentDetector(QObject* parent = nullptr);

    doc::imaging::DocumentQuad detectDocument(const QImage& image) const;
    doc::imaging::QuadDetectionResult detectQuadWithFallback(const QImage& image, int mode) const;
    QList<QPolygonF> detectDocumentCandidates(const QImage& image) const;

private:
    doc::imaging::QuadDetectionResult quadWithFallback(const QImage& image, int mode) const;
    QList<QPolygonF> documentCandidates(const QImage& image) const;
};
