#pragma once

#include "doc-domain/records/annotation_object.h"

#include <QList>
#include <QSizeF>

namespace doc::domain {

// The annotations of one page, in drawing order, with the pixel size their
// coordinates refer to.
struct AnnotationLayer {
    QSizeF canvasSize;
    QList<AnnotationObject> objects;

    bool isEmpty() const { return objects.isEmpty(); }

    friend bool operator==(const AnnotationLayer& a, const AnnotationLayer& b);
};

} // namespace doc::domain
