#pragma once

#include "doc-imaging/geometry_mapping.h"
#include "doc-imaging/vision/page_instance_segmenter.h"
#include "doc-imaging/vision/page_region.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QString>

#include <atomic>
#include <memory>

namespace doc::imaging {

enum class SinglePageRectificationFailure : int {
    None = 0,
    EmptyInput = 1,
    NoPageFound = 2,
    MultiplePages = 3,
    UnreliableGeometry = 4,
    CurvedFlatteningFailed = 5,
    Cancelled = 6,
};

enum class RectificationMethod : int {
    None = 0,
    FourPointPerspective = 1,
    CurvedUnwarp = 2,
};

struct RectifiedPage {
    QImage image;
    // Where the page lies in the source image; empty for a kept input.
    QPolygonF sourceOutline;
    double confidence = 0.0;
    RectificationMethod method = RectificationMethod::None;
    // Source pixels to page pixels; unset for the pages of a book spread.
    GeometryMapping mapping;
};

struct SinglePageRectificationResult {
    // In reading order; a failure holds the input image as its only page
    // (no page for a null input).
    QList<RectifiedPage> pages;
    SinglePageRectificationFailure failure = SinglePageRectificationFailure::None;
    QString message;
    bool originalKept = false;
    int detectedPageCount = 0;
    // Set when a curved page could only be perspective-corrected.
    QString notice;

    bool isReliableSinglePage() const;
};

// Turns a photograph or scan of paper pages into flat, upright pages: finds
// them with the page instance segmenter, fits smooth four-edge boundaries,
// flattens curved pages with the boundary grid unwarp and flat pages with a
// perspective warp. It never changes its input: every failure returns the
// untouched image. Cheap to build per request; the segmenter and the
// calibration live in process-wide caches.
class SinglePageRectificationEngine {
public:
    // An empty root stands for the default models directory; a root ending
    // in an "ONNX" folder that holds "vision" is taken as its parent. A null
    // segmenter means the shared one of the model root.
    explicit SinglePageRectificationEngine(QString modelRoot = QString(),
                                           std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter = nullptr);

    // cancelFlag may be null; it is only read.
    SinglePageRectificationResult rectify(const QImage& image, bool allowMultiplePages,
                                          const std::atomic<bool>* cancelFlag) const;
    // The capture path: the page region settled when the photograph was
    // taken, in the pixels of image, replaces segmentation.
    SinglePageRectificationResult rectifyCapture(const QImage& image, const PageRegion& frozenRegion,
                                                 const std::atomic<bool>* cancelFlag) const;

    const QString& modelRoot() const { return m_modelRoot; }

private:
    QString m_modelRoot;
    std::shared_ptr<doc::vision::IPageInstanceSegmenter> m_segmenter;
};

} // namespace doc::imaging
