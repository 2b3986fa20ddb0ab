#pragma once

#include "doc-imaging/book/book_geometry.h"

#include <QImage>
#include <QString>

namespace doc::imaging {

// The stored values go with captured pages; 2 is not used.
enum class BookRectificationFailure : int {
    None = 0,
    InvalidGeometry = 1,
    PageExtractionFailed = 3,
    UnwarpFailed = 4,
};

struct BookRectificationResult {
    // RGB888 at the side's flattened size; null on failures 1 and 3.
    QImage image;
    BookRectificationFailure failure = BookRectificationFailure::None;
    QString message;
};

// Flattens one page of a photographed two-page spread.
class IBookRectificationEngine {
public:
    virtual ~IBookRectificationEngine() = default;
    // side 0 is the left page; any other value the right page.
    virtual BookRectificationResult rectify(const QImage& image, const BookGeometry& geometry, int side) = 0;
};

// Cuts the side out of the spread, builds its boundary from the geometry
// (both sides get one common size) and flattens it with the curved unwarp,
// falling back to the boundary-only flattening. One engine is used by one
// thread at a time: it keeps the spread's RGB conversion between the two
// sides.
class UvDocBookRectificationEngine final : public IBookRectificationEngine {
public:
    // The curved unwarp of a boundary needs no model; the root is not kept.
    explicit UvDocBookRectificationEngine(const QString& modelRoot = QString());

    BookRectificationResult rectify(const QImage& image, const BookGeometry& geometry, int side) override;

private:
    qint64 m_cachedSourceKey = 0;
    QImage m_cachedSourceRgb;
};

} // namespace doc::imaging
