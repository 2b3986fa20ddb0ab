#include "doc-domain/records/annotation_layer.h"

namespace doc::domain {

bool operator==(const AnnotationLayer& a, const AnnotationLayer& b)
{
    if (!fuzzyEqual(a.canvasSize.width(), b.canvasSize.width())
        || !fuzzyEqual(a.canvasSize.height(), b.canvasSize.height())) {
        return false;
    }
    if (a.objects.size() != b.objects.size()) {
        return false;
    }
    // Layers copied from one snapshot to the next usually share storage;
    // that settles equality without walking the objects.
    if (a.objects.isEmpty() || a.objects.isSharedWith(b.objects)) {
        return true;
    }
    for (qsizetype i = 0; i < a.objects.size(); ++i) {
        if (!(a.objects.at(i) == b.objects.at(i))) {
            return false;
        }
    }
    return true;
}

} // namespace doc::domain
