/*
 * Flattens the pages of a photo, either after finding them with a segmentation model or from a
 * region fixed beforehand. For found pages, masks become fitted boundaries, and the bulge of the
 * boundary decides between a curved unwarp and a four-point perspective warp. The perspective warp
 * is used only when the corners are backed by edges in the photo. A failure on one page discards
 * the others and returns the original image with a code and a message. The default segmenter and
 * the calibrations are shared by all engines through caches guarded by mutexes.
 */
#include "doc-imaging/book/single_page_rectification_engine.h"

#include "doc-imaging/book/book_rectification_engine.h"
#include "doc-imaging/book/book_spread_fit.h"
#include "doc-imaging/book/page_geometry_calibration.h"
#include "doc-imaging/book/single_page_boundary_fit.h"
#include "doc-imaging/detail/bounded_sort.h"
#include "doc-imaging/detail/sample_statistics.h"
#include "doc-imaging/detection/quad_checks.h"
#include "doc-imaging/tools/image_transform.h"
#include "doc-imaging/unwarp/page_unwarp.h"
#include "doc-imaging/vision/page_instance_segmenter_factory.h"
#include "doc-recognition/models/model_directory.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace doc::imaging {

namespace {

using doc::vision::IPageInstanceSegmenter;
using doc::vision::PageInstance;
using doc::vision::PageInstanceResult;
using doc::vision::PageInstanceStatus;
using Failure = SinglePageRectificationFailure;

constexpr double kEdgeEvidenceMargin = 0.015;
// The edge test probes a fixed number of pixels either side of an outline
// and allows fixed pixel margins, while page outlines come from masks found
// at 512 or 640 px whatever the photo's size. So the test always runs on a
// copy of one long side, scaled down or up: the same photo then gets the
// same answer at any size the editor, its preview, a batch or a capture
// hands over, and at this size the test's pixel values hold as they are.
// At 1280 its farthest probes reach about three mask pixels of a 512-pixel
// mask past the outline, the most a clear sheet's outline strays.
constexpr int kEdgeEvidenceLongSide = 1280;

// Answers whether page corners lie on real edges of one image. It holds a reference, so the image
// must outlive it. The scaled copy is made on first need and then reused for every further page.
class EdgeEvidence {
public:
    explicit EdgeEvidence(const QImage& image)
        : m_image(image)
    {
    }

    bool backs(const QPolygonF& corners)
    {
        if (m_image.isNull()) {
            return false;
        }
        // An image already at the test size is measured directly, without a copy.
        if (std::max(m_image.width(), m_image.height()) == kEdgeEvidenceLongSide) {
            return measureQuadEdgeEvidence(m_image, corners, kEdgeEvidenceMargin);
        }
        if (m_scaled.isNull()) {
            m_scaled = m_image.scaled(kEdgeEvidenceLongSide, kEdgeEvidenceLongSide, Qt::KeepAspectRatio,
                                      Qt::SmoothTransformation);
        }
        // The axes get their own factors because the scaled size is rounded to whole pixels. At
        // 4000 x 3000 both are 0.32, so a corner at (1000, 500) is tested at (320, 160).
        const double sx = double(m_scaled.width()) / m_image.width();
        const double sy = double(m_scaled.height()) / m_image.height();
        QPolygonF scaled;
        for (const QPointF& p : corners) {
            scaled.append(QPointF(p.x() * sx, p.y() * sy));
        }
        return measureQuadEdgeEvidence(m_scaled, scaled, kEdgeEvidenceMargin);
    }

private:
    const QImage& m_image;
    QImage m_scaled;
};

// The page instance segmenter of the last model root asked for.
struct SharedSegmenter {
    // Guards root and segmenter, which must change together.
    std::mutex mutex;
    QString root;
    std::shared_ptr<IPageInstanceSegmenter> segmenter;
};

// Returns null for an empty root. The lock is held while a segmenter is created, so threads that
// ask at the same time wait for one creation instead of starting several.
std::shared_ptr<IPageInstanceSegmenter> sharedSegmenterFor(const QString& modelRoot)
{
    if (modelRoot.isEmpty()) {
        return nullptr;
    }
    static SharedSegmenter shared;
    const std::lock_guard<std::mutex> lock(shared.mutex);
    // A null segmenter is not remembered as an answer: the next call tries to create it again.
    // Callers still holding the segmenter of an earlier root keep it alive through their shared
    // pointer.
    if (!shared.segmenter || shared.root != modelRoot) {
        shared.segmenter = doc::vision::createPageInstanceSegmenter(modelRoot);
        shared.root = modelRoot;
    }
    return shared.segmenter;
}

// Each root's file is read once per process, and later changes to it go unnoticed. The defaults
// returned for a missing or broken file are cached in the same way, and the reason is not passed
// on.
PageGeometryCalibration cachedPageGeometryCalibration(const QString& modelRoot)
{
    static std::mutex mutex;
    static QHash<QString, PageGeometryCalibration> cache;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.constFind(modelRoot);
    if (found == cache.constEnd()) {
        found = cache.insert(modelRoot, loadPageGeometryCalibration(modelRoot));
    }
    // Copied out while the lock is still held, since a later insert may move the entries of the
    // hash.
    return found.value();
}

// The bulge from which a page counts as curved. The default residual ratio of 0.006 gives 0.0075,
// which is raised to 0.008; a ratio of 0.01 gives 0.0125.
double curvedPageThreshold(const PageGeometryCalibration& calibration)
{
    return std::max(1.25 * calibration.straightEdgeResidualRatio, 0.008);
}

// Packs a failure so that the caller still has something to show: the untouched image as the only
// page, with an identity mapping. A null image gives no page at all. count reports how many pages
// were detected, not how many are returned.
SinglePageRectificationResult makeFailureResult(const QImage& image, Failure code, const QString& message, int count)
{
    SinglePageRectificationResult result;
    result.failure = code;
    result.message = message;
    result.originalKept = true;
    result.detectedPageCount = count;
    if (!image.isNull()) {
        RectifiedPage page;
        page.image = image;
        page.mapping = GeometryMapping::identity(QSizeF(image.width(), image.height()));
        result.pages.append(page);
    }
    return result;
}

// The upper page first when the centres differ clearly in height, else the
// left page first. Not transitive, hence the bounded stable sort.
bool pageOrderLess(const PageInstance& a, const PageInstance& b)
{
    const double dy = a.box.center().y() - b.box.center().y();
    // Centres count as different in height only beyond 0.35 of the smaller box. For boxes 1000 and
    // 800 high that is 280 pixels, so two pages of a slightly tilted row still sort from left to
    // right.
    if (std::abs(dy) > 0.35 * std::min(a.box.height(), b.box.height())) {
        return dy < 0.0;
    }
    return a.box.center().x() < b.box.center().x();
}

// Top-left, top-right, bottom-right, bottom-left: each the midpoint of the
// two edge ends that meet there.
QPolygonF boundaryCorners(const DocumentUnwarpBoundary& boundary)
{
    // The empty polygon is the failure signal; callers test for a size of 4.
    if (!boundary.isValid(QSize()) || boundary.top.isEmpty() || boundary.bottom.isEmpty() || boundary.left.isEmpty()
        || boundary.right.isEmpty()) {
        return {};
    }
    return QPolygonF{
        (boundary.top.first() + boundary.left.first()) / 2.0, (boundary.top.last() + boundary.right.first()) / 2.0,
        (boundary.bottom.last() + boundary.right.last()) / 2.0, (boundary.bottom.first() + boundary.left.last()) / 2.0};
}

// The largest bulge of an edge away from its chord, relative to the
// shorter image side.
double boundaryCurvature(const DocumentUnwarpBoundary& boundary, const QSize& imageSize)
{
    double deviation = 0.0;
    for (const QList<QPointF>* edge : {&boundary.top, &boundary.bottom, &boundary.left, &boundary.right}) {
        // With fewer than three points an edge has no inner point that could leave the chord.
        if (edge->size() < 3) {
            continue;
        }
        const QPointF a = edge->first();
        const QPointF chord = edge->last() - a;
        const double length = std::hypot(chord.x(), chord.y());
        // A chord shorter than a pixel gives no usable direction, and dividing by its length would
        // blow up the deviation.
        if (!(length >= 1.0)) {
            continue;
        }
        for (qsizetype i = 1; i + 1 < edge->size(); ++i) {
            const QPointF d = (*edge)[i] - a;
            // The cross product divided by the chord length is the distance of the point from the
            // chord. A bulge of 30 pixels in a photo 3000 wide on its shorter side gives 0.01,
            // which is curved under the default threshold of 0.008.
            deviation = std::max(deviation, std::abs(chord.x() * d.y() - chord.y() * d.x()) / length);
        }
    }
    return deviation / std::max(1, std::min(imageSize.width(), imageSize.height()));
}

// Works on its own copy, so the caller's boundary stays in source pixels. moveGridMappingToSource
// makes the opposite shift after the unwarp.
DocumentUnwarpBoundary offsetBoundary(DocumentUnwarpBoundary boundary, const QPointF& origin)
{
    for (QList<QPointF>* edge : {&boundary.top, &boundary.bottom, &boundary.left, &boundary.right}) {
        for (QPointF& p : *edge) {
            p -= origin;
        }
    }
    return boundary;
}

// Rebuilds the mapping for a page that was rescaled after its warp. quad must run top-left,
// top-right, bottom-right, bottom-left, as boundaryCorners returns it. An invalid mapping comes
// back for empty sizes or a quad without a solution.
GeometryMapping perspectiveMappingForQuad(const QSize& sourceSize, const QPolygonF& quad, const QSize& pageSize)
{
    if (sourceSize.isEmpty() || pageSize.isEmpty() || quad.size() != 4) {
        return {};
    }
    const double w = pageSize.width();
    const double h = pageSize.height();
    QTransform transform;
    // The corners go to the first and last pixel positions, 0 and w - 1, rather than to the outer
    // border at w.
    if (!QTransform::quadToQuad(
            quad, QPolygonF{QPointF(0, 0), QPointF(w - 1, 0), QPointF(w - 1, h - 1), QPointF(0, h - 1)}, transform)) {
        return {};
    }
    // The corners may lie beyond the photo, so the source area is cut to it.
    const QRectF sourceRect = quad.boundingRect() & QRectF(0, 0, sourceSize.width(), sourceSize.height());
    return GeometryMapping::fromPerspective(QSizeF(sourceSize), QSizeF(pageSize), transform, sourceRect);
}

// A grid mapping of a crop, moved into the pixels of the whole source.
GeometryMapping moveGridMappingToSource(const GeometryMapping& mapping, const QSize& sourceSize, const QPointF& origin)
{
    if (!mapping.isValid() || (mapping.gridSize.isEmpty() && mapping.gridPoints.isEmpty()) || sourceSize.isEmpty()) {
        return {};
    }
    QList<QPointF> points = mapping.gridPoints;
    for (QPointF& p : points) {
        // Adds back the crop's top-left corner: with an origin of (100, 50), crop point (10, 10)
        // is source point (110, 60).
        p += origin;
    }
    return GeometryMapping::fromGrid(QSizeF(sourceSize), mapping.resultSize, mapping.gridSize, std::move(points),
                                     mapping.sourceRect.translated(origin));
}

QImage warpPageQuad(const QImage& image, const QPolygonF& corners, GeometryMapping* mapping)
{
    const ImageTransform transform;
    return transform.warpQuadrilateral(image, corners, mapping);
}

// The part of the image inside bounds. Whole-byte pixel formats are viewed
// in place: the unwarp only reads the crop, and a 12-megapixel copy costs
// more than the unwarp's own conversion.
QImage regionOf(const QImage& image, const QRect& bounds)
{
    const QRect area = bounds & image.rect();
    const int depth = image.depth();
    // Only bounds that lie wholly inside the image can be viewed in place. Otherwise copy fills
    // the outside part and keeps the size of bounds, so the offsets based on its top-left corner
    // still hold. Images with a colour table are copied too, since the view would lack the table.
    if (area != bounds || area.isEmpty() || image.colorCount() > 0 || depth < 8 || depth % 8 != 0) {
        return image.copy(bounds);
    }
    // The view does not own its pixels and is valid only while image lives. It keeps the row
    // stride of the full image, because its rows lie that far apart. At 32 bits per pixel and
    // bounds starting at (100, 50), it begins 50 rows and 400 bytes in.
    QImage view(image.constBits() + qsizetype(area.y()) * image.bytesPerLine() + qsizetype(area.x()) * (depth / 8),
                area.width(), area.height(), image.bytesPerLine(), image.format());
    // An image built on a raw buffer knows nothing of the source's resolution and colour space, so
    // they are carried over by hand.
    view.setDotsPerMeterX(image.dotsPerMeterX());
    view.setDotsPerMeterY(image.dotsPerMeterY());
    view.setColorSpace(image.colorSpace());
    return view;
}

// What rectify keeps of a page between the fit and the flattening, in pixels of the whole photo.
// corners come from the fitted boundary, while contour is the segmenter's own outline and goes
// into the result.
struct PageCandidate {
    DocumentUnwarpBoundary boundary;
    QRect bounds;
    QPolygonF corners;
    QPolygonF contour;
    double confidence = 0.0;
    bool curved = false;
};

// The outcome of flattening one page: a page, or a failure code and text.
struct PageOutcome {
    RectifiedPage page;
    Failure failure = Failure::None;
    QString message;
    bool perspectiveFallback = false;
};

PageOutcome failedPage(Failure code, const QString& message)
{
    PageOutcome outcome;
    outcome.failure = code;
    outcome.message = message;
    return outcome;
}

// A curved page is unwarped on a crop of its region; when that fails, the
// four-point warp stands in as long as the corners lie on real edges.
PageOutcome flattenCurvedPage(const QImage& image, const DocumentUnwarpBoundary& boundary, const QRect& bounds,
                              const QPolygonF& corners, bool evidence, const QPolygonF& outline, double confidence)
{
    const QImage crop = regionOf(image, bounds);
    QString unwarpMessage;
    GeometryMapping cropMapping;
    // The boundary is shifted to the crop's origin because the unwarp sees only the crop.
    const QImage page
        = unwarpPageWithBoundary(crop, offsetBoundary(boundary, bounds.topLeft()), &unwarpMessage, &cropMapping);
    PageOutcome outcome;
    outcome.page.sourceOutline = outline;
    outcome.page.confidence = confidence;
    if (page.isNull()) {
        if (evidence) {
            GeometryMapping warpMapping;
            // The warp reads the whole image with unshifted corners, so its mapping is already in
            // source pixels and needs no move.
            const QImage warp = warpPageQuad(image, corners, &warpMapping);
            if (!warp.isNull() && warpMapping.isValid()) {
                outcome.page.image = warp;
                outcome.page.method = RectificationMethod::FourPointPerspective;
                outcome.page.mapping = warpMapping;
                // Tells the caller to add a notice, as this page is still a success but its curve
                // was not flattened.
                outcome.perspectiveFallback = true;
                return outcome;
            }
        }
        return failedPage(Failure::CurvedFlatteningFailed,
                          unwarpMessage.isEmpty() ? QCoreApplication::translate(
                              "Quillo::doc-imaging/book/single_page_rectification_engine", "曲面单页展平失败")
                                                  : unwarpMessage);
    }
    const GeometryMapping mapping = moveGridMappingToSource(cropMapping, image.size(), bounds.topLeft());
    // A page whose mapping to the photo cannot be given is refused, even though its pixels exist.
    if (!mapping.isValid()) {
        return failedPage(Failure::UnreliableGeometry,
                          QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                                      "曲面展平结果缺少可验证的非线性几何映射"));
    }
    outcome.page.image = page;
    outcome.page.method = RectificationMethod::CurvedUnwarp;
    outcome.page.mapping = mapping;
    return outcome;
}

// Joins the edges into one closed loop: along the top, down the right, back along the bottom and
// up the left. The last two are stored left to right and top to bottom, so they are walked
// backwards. A corner shared by two edges appears twice in a row.
QPolygonF boundaryOutline(const DocumentUnwarpBoundary& boundary)
{
    QPolygonF outline;
    outline.reserve(boundary.top.size() + boundary.right.size() + boundary.bottom.size() + boundary.left.size());
    outline += QPolygonF(boundary.top);
    outline += QPolygonF(boundary.right);
    for (qsizetype i = boundary.bottom.size() - 1; i >= 0; --i) {
        outline.append(boundary.bottom[i]);
    }
    for (qsizetype i = boundary.left.size() - 1; i >= 0; --i) {
        outline.append(boundary.left[i]);
    }
    return outline;
}

// Accepts either the folder that contains ONNX or the ONNX folder itself: "/models/ONNX" becomes
// "/models" if it has a "vision" entry. The step up is needed because the calibration path starts
// with "ONNX/". An empty result later means that no shared segmenter is available.
QString resolvedModelRoot(const QString& modelRoot)
{
    QString root = modelRoot.trimmed().isEmpty() ? cachedModelDirectory() : modelRoot;
    if (root.isEmpty()) {
        return {};
    }
    const QFileInfo info(QDir::cleanPath(root));
    if (info.fileName().compare(QStringLiteral("ONNX"), Qt::CaseInsensitive) == 0
        && QDir(info.filePath()).exists(QStringLiteral("vision"))) {
        root = info.path();
    }
    // Made absolute so that the root, which is also the cache key, does not depend on a later
    // change of the working directory.
    return QFileInfo(root).absoluteFilePath();
}

} // namespace

// The number of pages is not limited to one: a result with several flattened pages passes as well.
// A notice, such as the one for the perspective fallback, does not count against it.
bool SinglePageRectificationResult::isReliableSinglePage() const
{
    return !pages.isEmpty() && failure == Failure::None && message.isEmpty() && !originalKept;
}

// segmenter may be null; rectify then takes the shared one for the model root.
SinglePageRectificationEngine::SinglePageRectificationEngine(QString modelRoot,
                                                             std::shared_ptr<IPageInstanceSegmenter> segmenter)
    : m_modelRoot(resolvedModelRoot(modelRoot))
    , m_segmenter(std::move(segmenter))
{
}

// Runs in two passes: every page is fitted first, and flattening starts only when all fits hold.
// Nothing is returned by halves, so the first page that fails turns the whole result into a
// failure with the original image.
SinglePageRectificationResult SinglePageRectificationEngine::rectify(const QImage& image, bool allowMultiplePages,
                                                                     const std::atomic<bool>* cancelFlag) const
{
    // A null flag means that the run cannot be cancelled.
    const auto cancelled = [cancelFlag] { return cancelFlag && cancelFlag->load(); };
    if (image.isNull()) {
        return makeFailureResult(
            image, Failure::EmptyInput,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                        "单张展平输入图像为空"),
            0);
    }
    if (cancelled()) {
        return makeFailureResult(
            image, Failure::Cancelled,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine", "单张展平已取消"),
            0);
    }
    // A segmenter given to the constructor takes precedence, and the shared one is then never
    // created.
    const std::shared_ptr<IPageInstanceSegmenter> segmenter
        = m_segmenter ? m_segmenter : sharedSegmenterFor(m_modelRoot);
    if (!segmenter) {
        return makeFailureResult(
            image, Failure::NoPageFound,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                        "页面实例分割模型不可用"),
            0);
    }

    const PageInstanceResult segmentation = segmenter->segment(image, cancelFlag);
    const int n = int(segmentation.pages.size());
    if (segmentation.status == PageInstanceStatus::Cancelled) {
        return makeFailureResult(
            image, Failure::Cancelled,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine", "单张展平已取消"),
            n);
    }
    if (segmentation.status != PageInstanceStatus::Ok || n == 0) {
        return makeFailureResult(
            image, Failure::NoPageFound,
            segmentation.message.isEmpty() ? QCoreApplication::translate(
                "Quillo::doc-imaging/book/single_page_rectification_engine", "未识别到可展平的单页")
                                           : segmentation.message,
            n);
    }
    QList<PageInstance> instances = segmentation.pages;
    // Without permission for several pages, more than one detection is an error instead of a
    // silent choice of one page. With it, the pages are put in reading order, which is also the
    // order of the results.
    if (allowMultiplePages) {
        detail::boundedSort(instances, pageOrderLess);
    } else if (n != 1) {
        return makeFailureResult(
            image, Failure::MultiplePages,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                        "检测到多个页面；可选择分别展平并保留原图，或用展平结果替换原图"),
            n);
    }

    const PageGeometryCalibration calibration = cachedPageGeometryCalibration(m_modelRoot);
    const double threshold = curvedPageThreshold(calibration);
    QList<PageCandidate> candidates;
    for (const PageInstance& instance : instances) {
        if (cancelled()) {
            return makeFailureResult(image, Failure::Cancelled,
                                     QCoreApplication::translate(
                                         "Quillo::doc-imaging/book/single_page_rectification_engine", "单张展平已取消"),
                                     n);
        }
        // The boundary is judged against the size of this image, so the mask must have exactly
        // that size.
        const SinglePageBoundaryFit fit = fitSinglePageBoundary(instance, image.size(), calibration);
        if (!fit.error.isEmpty()) {
            return makeFailureResult(image, Failure::UnreliableGeometry, fit.error, n);
        }
        if (!isUsablePageRegion(fit.region, QSize())) {
            return makeFailureResult(image, Failure::UnreliableGeometry, fit.error, n);
        }
        PageCandidate candidate;
        candidate.corners = boundaryCorners(fit.region.boundary);
        if (candidate.corners.size() != 4) {
            return makeFailureResult(
                image, Failure::UnreliableGeometry,
                QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                            "页面模型未能生成可靠的四个角点"),
                n);
        }
        candidate.boundary = fit.region.boundary;
        candidate.bounds = fit.region.bounds;
        candidate.contour = instance.contour;
        candidate.confidence = fit.region.confidence;
        // Curvature equal to the threshold already counts as curved.
        candidate.curved = boundaryCurvature(fit.region.boundary, image.size()) >= threshold;
        candidates.append(candidate);
    }

    // Two curved pages side by side are first tried as one open book.
    if (allowMultiplePages && n == 2
        && std::any_of(candidates.begin(), candidates.end(), [](const PageCandidate& c) { return c.curved; })) {
        // One curved page of the two is enough to get here. The book fit works on the segmentation
        // as it came, not on the sorted copy. If it is not usable, the code falls through to
        // flattening page by page.
        const BookSpreadFit book = fitBookSpreadGeometry(segmentation, image.size(), calibration);
        if (isUsableBookSpreadFit(book)) {
            UvDocBookRectificationEngine engine(m_modelRoot);
            const BookRectificationResult left = engine.rectify(image, book.geometry, 0);
            const BookRectificationResult right = engine.rectify(image, book.geometry, 1);
            // Both halves must pass this test. If one fails, both are dropped and the pages are
            // flattened one at a time below, so the two routes are never mixed in a result.
            const auto ok = [](const BookRectificationResult& r) {
                return !r.image.isNull() && r.failure == BookRectificationFailure::None && r.message.isEmpty();
            };
            if (ok(left) && ok(right)) {
                SinglePageRectificationResult result;
                result.detectedPageCount = 2;
                // The left page comes first. These pages get no mapping here and keep the default
                // one, unlike the pages from the loop below.
                for (const auto& [side, outline] :
                     {std::pair{&left, book.geometry.left}, std::pair{&right, book.geometry.right}}) {
                    RectifiedPage page;
                    page.image = side->image;
                    page.sourceOutline = outline;
                    page.confidence = book.geometry.confidence;
                    page.method = RectificationMethod::CurvedUnwarp;
                    result.pages.append(page);
                }
                return result;
            }
        }
    }

    // Stays invalid for a single page, which switches off the rescaling further down.
    QSize commonSize;
    if (allowMultiplePages && candidates.size() >= 2) {
        QList<int> widths;
        QList<int> heights;
        for (const PageCandidate& c : candidates) {
            widths.append(c.boundary.outputSize.width());
            heights.append(c.boundary.outputSize.height());
        }
        // The median keeps one odd page from setting the size for the rest: widths of 1200, 1240
        // and 1900 give 1240. Width and height are taken separately, so the pair need not match
        // any single page.
        commonSize = QSize(int(std::lround(detail::median(widths))), int(std::lround(detail::median(heights))));
        for (PageCandidate& c : candidates) {
            c.boundary.outputSize = commonSize;
        }
    }

    SinglePageRectificationResult result;
    result.detectedPageCount = n;
    // Shared by all pages, so the photo is scaled for the edge test once at most.
    EdgeEvidence edges(image);
    for (const PageCandidate& candidate : candidates) {
        // Needed for curved pages too, where it decides whether the perspective warp may stand in.
        const bool evidence = edges.backs(candidate.corners);
        if (candidate.curved) {
            const PageOutcome outcome
                = flattenCurvedPage(image, candidate.boundary, candidate.bounds, candidate.corners, evidence,
                                    candidate.contour, candidate.confidence);
            if (outcome.failure != Failure::None) {
                return makeFailureResult(image, outcome.failure, outcome.message, n);
            }
            // There is one notice for the whole result, even if only one of several pages fell
            // back.
            if (outcome.perspectiveFallback) {
                result.notice = QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                                            "曲面展平不可用，已仅完成四点透视矫正");
            }
            result.pages.append(outcome.page);
            continue;
        }
        // A flat page has no other route: without edges under its corners the warp would rest on
        // the mask alone, so the run stops here.
        if (!evidence) {
            return makeFailureResult(
                image, Failure::UnreliableGeometry,
                QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                            "未能确认页面四角与真实边缘一致"),
                n);
        }
        GeometryMapping mapping;
        QImage warp = warpPageQuad(image, candidate.corners, &mapping);
        if (warp.isNull()) {
            return makeFailureResult(
                image, Failure::UnreliableGeometry,
                QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                            "页面四点透视矫正失败"),
                n);
        }
        // The warp chooses its own size and ignores the common one set on the boundary, so a flat
        // page is scaled afterwards. The aspect ratio may change slightly, as all pages must come
        // out equal.
        if (commonSize.isValid() && warp.size() != commonSize) {
            warp = warp.scaled(commonSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // The mapping from the warp describes the size before scaling and would point to wrong
            // positions, so it is rebuilt for the final size.
            mapping = perspectiveMappingForQuad(image.size(), candidate.corners, warp.size());
        }
        // Tested after the possible rebuild, so it covers both ways in which the mapping can
        // arise.
        if (!mapping.isValid()) {
            return makeFailureResult(
                image, Failure::UnreliableGeometry,
                QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                            "页面透视结果缺少可验证的几何映射"),
                n);
        }
        RectifiedPage page;
        page.image = warp;
        page.sourceOutline = candidate.contour;
        page.confidence = candidate.confidence;
        page.method = RectificationMethod::FourPointPerspective;
        page.mapping = mapping;
        result.pages.append(page);
    }
    return result;
}

// Flattens a page whose boundary is already known, without a segmenter. From there it follows the
// same choice as rectify between unwarp and perspective warp, but for one page, so no common size
// is involved. The page count is reported as 1 even in most failures, since the region itself
// stands for a page.
SinglePageRectificationResult SinglePageRectificationEngine::rectifyCapture(const QImage& image,
                                                                            const PageRegion& frozenRegion,
                                                                            const std::atomic<bool>* cancelFlag) const
{
    if (image.isNull()) {
        return makeFailureResult(
            image, Failure::EmptyInput,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                        "单张展平输入图像为空"),
            0);
    }
    // Looked at once, before the work starts; a later cancel does not stop this call.
    if (cancelFlag && cancelFlag->load()) {
        return makeFailureResult(
            image, Failure::Cancelled,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine", "单张展平已取消"),
            1);
    }
    // The region must be given in the pixels of this image; one taken from a preview of another
    // size has to be scaled by the caller first.
    if (!isUsablePageRegion(frozenRegion, image.size())) {
        return makeFailureResult(
            image, Failure::UnreliableGeometry,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                        "拍摄时冻结的单页边界无效"),
            1);
    }
    const QPolygonF corners = boundaryCorners(frozenRegion.boundary);
    if (corners.size() != 4) {
        return makeFailureResult(
            image, Failure::UnreliableGeometry,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                        "页面边界未能生成可靠的四个角点"),
            1);
    }
    // There is no mask contour here, so the outline of the result is built from the boundary
    // itself.
    const QPolygonF outline = boundaryOutline(frozenRegion.boundary);
    // The calibration supplies only the threshold for curvature; the region's geometry is taken as
    // it is.
    const double threshold = curvedPageThreshold(cachedPageGeometryCalibration(m_modelRoot));
    const double curvature = boundaryCurvature(frozenRegion.boundary, image.size());
    const bool evidence = EdgeEvidence(image).backs(corners);

    SinglePageRectificationResult result;
    result.detectedPageCount = 1;
    // The edge evidence does not block this branch; it only permits the fallback inside
    // flattenCurvedPage.
    if (curvature >= threshold) {
        const PageOutcome outcome = flattenCurvedPage(image, frozenRegion.boundary, frozenRegion.bounds, corners,
                                                      evidence, outline, frozenRegion.confidence);
        if (outcome.failure != Failure::None) {
            return makeFailureResult(image, outcome.failure, outcome.message, 1);
        }
        if (outcome.perspectiveFallback) {
            result.notice = QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                                        "曲面展平不可用，已仅完成四点透视矫正");
        }
        result.pages.append(outcome.page);
        return result;
    }
    if (!evidence) {
        return makeFailureResult(
            image, Failure::UnreliableGeometry,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                        "未能确认页面四角与真实边缘一致"),
            1);
    }
    GeometryMapping mapping;
    const QImage warp = warpPageQuad(image, corners, &mapping);
    // The warp keeps its own size here, so its mapping can be used directly, and one test covers
    // both the image and the mapping.
    if (warp.isNull() || !mapping.isValid()) {
        return makeFailureResult(
            image, Failure::UnreliableGeometry,
            QCoreApplication::translate("Quillo::doc-imaging/book/single_page_rectification_engine",
                                        "页面四点透视矫正失败"),
            1);
    }
    RectifiedPage page;
    page.image = warp;
    page.sourceOutline = outline;
    page.confidence = frozenRegion.confidence;
    page.method = RectificationMethod::FourPointPerspective;
    page.mapping = mapping;
    result.pages.append(page);
    return result;
}

} // namespace doc::imaging
