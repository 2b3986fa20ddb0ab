#pragma once

#include "doc-imaging/book/book_geometry.h"
#include "doc-imaging/vision/page_region.h"

#include <QtCore/QSize>
#include <QtGui/QPolygonF>

// Blends a point list toward the latest one (58 % old, 42 % new); lists of
// different lengths give the latest unchanged.
QPolygonF smoothPointList(const QPolygonF& previous, const QPolygonF& latest);

// The automatic-capture stability state of the camera page: the latest
// book or single-page result and a stabilised copy that is blended while
// the page lies still and jumps when it moves. Plain data, GUI thread.
class LiveContourTracker {
public:
    void reset();
    void updateBookResult(const doc::imaging::BookGeometry& book, const QSize& size);
    void updateDocumentResult(const doc::imaging::PageRegion& region, const QSize& size);
    bool hasBookResult(const QSize& size) const;
    bool hasDocumentResult(const QSize& size) const;
    const doc::imaging::BookGeometry& stableBookResult(const QSize& size);
    const doc::imaging::PageRegion& stabilizeDocumentResult(const QSize& size);
    const doc::imaging::BookGeometry& anchorBookResult() const { return anchorBook_; }
    const doc::imaging::PageRegion& smoothedDocumentResult() const { return smoothedDocument_; }

private:
    QSize frameSize_;
    doc::imaging::BookGeometry latestBook_;
    doc::imaging::BookGeometry anchorBook_;
    doc::imaging::PageRegion latestDocument_;
    doc::imaging::PageRegion smoothedDocument_;
};
