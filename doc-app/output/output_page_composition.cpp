/*
 * Flattens output pages into single images: the base image is read from the asset store, the
 * page's annotations are painted over it, and the page's dpi is stamped on the result.
 * composeOutputPage does this for one page. composeReservedOutputPage wraps it in a memory
 * reservation taken beforehand, and renderOutputPreview runs it over the requested pages of a
 * snapshot and shrinks the results. A page is delivered whole or not at all: a failing step yields
 * a null image and a message, never a partly painted page.
 */
#include "doc-app/output/output_page_composition.h"

#include "doc-app/images/image_read_service.h"
#include "doc-domain/records/error_text.h"
#include "doc-domain/records/value_rules.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace doc::app {

using doc::domain::AnnotationObject;

namespace {

using doc::domain::setError;

// Names an annotation in error messages. Without an id the zero-based position is shown counting
// from one, so the first object becomes #1.
QString itemLabel(const QUuid& id, qsizetype position)
{
    if (id.isNull()) {
        return QStringLiteral("#%1").arg(position + 1);
    }
    return id.toString(QUuid::WithoutBraces);
}

// Ten points, 36 degrees apart, alternate between the outer and inner radius. The shorter side
// sets the size, so the star is centred and not stretched: a 100x60 box gives radii 30 and 12.6.
QPainterPath starPath(const QRectF& r)
{
    const QPointF centre = r.center();
    const double outer = 0.5 * std::min(r.width(), r.height());
    const double inner = 0.42 * outer;
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // The quarter turn back puts the first tip at the top, because y grows downwards.
        const double angle = i * M_PI / 5.0 - M_PI / 2.0;
        const double radius = (i % 2 == 0) ? outer : inner;
        const QPointF point(centre.x() + std::cos(angle) * radius, centre.y() + std::sin(angle) * radius);
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    // A fill closes the outline by itself but a pen does not; without this line the last edge
    // would be missing.
    path.lineTo(path.elementAt(0).x, path.elementAt(0).y);
    return path;
}

// Start and end keep the drawn direction, while the rectangle serves only to size the head.
QPainterPath arrowPath(const QPointF& start, const QPointF& end, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(start);
    path.lineTo(end);
    const QPointF delta = end - start;
    const double length = std::hypot(delta.x(), delta.y());
    // Start and end practically coincide, so there is no direction to divide out; the bare line is
    // returned without a head.
    if (length < 0.001) {
        return path;
    }
    // A box 100 high gives a head of 25; a horizontal arrow has height 0 and falls back to 8.
    const double head = std::max(0.25 * r.height(), 8.0);
    const QPointF unit = delta / length;
    // The direction turned by 90 degrees, at half the head length, which makes the head as wide as
    // it is long.
    const QPointF normal = QPointF(-unit.y(), unit.x()) * head / 2.0;
    const QPointF base = end - head * unit;
    // A second subpath, so the head is an open V and is not joined to the shaft's start.
    path.moveTo(base + normal);
    path.lineTo(end);
    path.lineTo(base - normal);
    return path;
}

// Builds the outline in page coordinates. A kind with no case here gives an empty path, which
// paints nothing.
QPainterPath shapePath(const AnnotationObject& annotation)
{
    if (annotation.kind == AnnotationObject::Freehand) {
        return annotation.path;
    }
    // Normalizing makes dragging from any corner give the same box. It also loses the direction,
    // which is why the arrow below gets the raw points as well.
    const QRectF r = QRectF(annotation.startPoint, annotation.endPoint).normalized();
    QPainterPath path;
    switch (annotation.kind) {
    case AnnotationObject::Rectangle:
        path.addRect(r);
        break;
    case AnnotationObject::Ellipse:
        path.addEllipse(r);
        break;
    case AnnotationObject::Triangle:
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
        path.lineTo(r.center().x(), r.top());
        break;
    case AnnotationObject::Star:
        path = starPath(r);
        break;
    case AnnotationObject::Arrow:
        path = arrowPath(annotation.startPoint, annotation.endPoint, r);
        break;
    default:
        break;
    }
    return path;
}

// Paints one annotation and returns false only when its image cannot be read. drawError is written
// without a check, so it must not be null.
bool drawAnnotation(QPainter& painter, const AnnotationObject& annotation, doc::fileio::ImageAssetStore& store,
                    QString* drawError)
{
    if (annotation.kind == AnnotationObject::Sticker || annotation.kind == AnnotationObject::RasterEffect) {
        const ImageReadResult read = readAssetImage(store, annotation.imageAsset);
        const QImage image = read.image();
        if (image.isNull()) {
            *drawError = read.error.isEmpty()
                             ? QCoreApplication::translate("Quillo::doc-app/output/output_page_composition",
                                                           "无法读取标注图像资产")
                             : read.error;
            return false;
        }
        // The image is scaled to fill the rectangle, whatever its own proportions. This branch
        // changes no painter state and so needs no save.
        painter.drawImage(annotation.rect, image);
        return true;
    }
    // Keeps the pen, font and brush set below from leaking into the next annotation; both ways out
    // must restore.
    painter.save();
    if (annotation.kind == AnnotationObject::Text) {
        painter.setPen(annotation.textColor);
        painter.setFont(annotation.font);
        painter.drawText(annotation.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, annotation.text);
        painter.restore();
        return true;
    }
    QPen pen(annotation.strokeColor, annotation.strokeWidth, static_cast<Qt::PenStyle>(annotation.penStyle),
             static_cast<Qt::PenCapStyle>(annotation.capStyle), static_cast<Qt::PenJoinStyle>(annotation.joinStyle));
    pen.setCosmetic(false);
    painter.setPen(pen);
    // Filling would implicitly close a freehand line or an arrow and colour the area between its
    // points, so these kinds are only stroked.
    const bool fill = annotation.fillEnabled && annotation.fillColor.isValid()
        && annotation.kind != AnnotationObject::Freehand && annotation.kind != AnnotationObject::Arrow;
    painter.setBrush(fill ? QBrush(annotation.fillColor) : QBrush(Qt::NoBrush));
    painter.drawPath(shapePath(annotation));
    painter.restore();
    return true;
}

// Limits the longer edge and never enlarges; 0 means no limit. With 1500, a 3000x2000 image
// becomes 1500x1000.
QImage boundedImage(const QImage& image, int maxEdge)
{
    if (maxEdge > 0 && std::max(image.width(), image.height()) > maxEdge) {
        return image.scaled(maxEdge, maxEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace

void setImageDpi(QImage& image, int dpi)
{
    // QImage stores dots per metre, hence the factor of inches in a metre: 300 dpi becomes 11811.
    // Only metadata changes, not the pixels.
    const int dotsPerMeter = std::max(1, static_cast<int>(std::lround(dpi * 39.37007874015748)));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

QImage composeOutputPage(const OutputPage& page, doc::fileio::ImageAssetStore& store, QString* error)
{
    if (error) {
        error->clear();
    }
    // Checked before the costly decode. The asset record must agree with the page in size and dpi,
    // because nothing below rescales the base image.
    if (page.id.isNull() || !doc::domain::isNonBlank(page.imageAsset.hash) || page.pixelSize.isEmpty()
        || page.dpi <= 0 || page.imageAsset.size != page.pixelSize || page.imageAsset.dpi != page.dpi) {
        setError(error, QCoreApplication::translate("Quillo::doc-app/output/output_page_composition",
                                                    "输出页面的身份或图像元数据无效"));
        return QImage();
    }
    const ImageReadResult read = readAssetImage(store, page.imageAsset);
    QImage image = read.image();
    if (image.isNull()) {
        setError(error, read.error.isEmpty()
                            ? QCoreApplication::translate("Quillo::doc-app/output/output_page_composition",
                                                          "无法读取输出页面基础图像")
                            : read.error);
        return QImage();
    }
    // The earlier check compared records only; this one compares the pixels actually decoded.
    if (image.size() != page.pixelSize) {
        setError(error, QCoreApplication::translate("Quillo::doc-app/output/output_page_composition",
                                                    "基础图像尺寸与输出快照不一致"));
        return QImage();
    }
    const doc::domain::AnnotationLayer& layer = page.annotations;
    // A page without annotations skips the conversion below and keeps the pixel format it was
    // decoded in.
    if (layer.isEmpty()) {
        setImageDpi(image, page.dpi);
        return image;
    }
    // Annotation coordinates are used as page pixels without scaling, so a layer made for another
    // canvas size would land in the wrong place.
    if (!doc::domain::fuzzyEqual(layer.canvasSize.width(), page.pixelSize.width())
        || !doc::domain::fuzzyEqual(layer.canvasSize.height(), page.pixelSize.height())) {
        setError(error, QCoreApplication::translate("Quillo::doc-app/output/output_page_composition",
                                                    "标注画布尺寸与输出页面不一致"));
        return QImage();
    }
    // QPainter cannot paint on indexed images, and this format is one it handles efficiently.
    QImage canvas = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    // Also reached when the conversion gave a null image, for instance for want of memory.
    if (!painter.isActive()) {
        setError(error, QCoreApplication::translate("Quillo::doc-app/output/output_page_composition",
                                                    "无法创建输出页面绘制上下文"));
        return QImage();
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // List order is stacking order: later objects cover earlier ones.
    for (qsizetype i = 0; i < layer.objects.size(); ++i) {
        const AnnotationObject& annotation = layer.objects.at(i);
        const QString label = itemLabel(annotation.id.uuid, i);
        if (!annotation.isValid()) {
            painter.end();
            setError(error,
                     QCoreApplication::translate("Quillo::doc-app/output/output_page_composition", "输出标注 %1 无效")
                         .arg(label));
            return QImage();
        }
        QString drawError;
        if (!drawAnnotation(painter, annotation, store, &drawError)) {
            painter.end();
            setError(error, QCoreApplication::translate("Quillo::doc-app/output/output_page_composition",
                                                        "输出标注 %1 绘制失败：%2")
                                .arg(label, drawError));
            return QImage();
        }
    }
    // Painting must be finished before the canvas is changed and handed out.
    painter.end();
    setImageDpi(canvas, page.dpi);
    return canvas;
}

// Takes the reservation before any decoding and returns it inside the result, so it lasts as long
// as the caller keeps that. The stop callback goes to the acquisition alone; a composition once
// begun runs to its end.
ReservedOutputPage composeReservedOutputPage(const OutputPage& page, doc::fileio::ImageAssetStore& store,
                                             const std::function<bool()>& stop, const std::function<void()>& reserved)
{
    using doc::integration::ImageResourceGovernor;
    ReservedOutputPage result;
    result.memory = ImageResourceGovernor::instance()->acquire(
        doc::integration::ImageResourceKind::outputEstimate,
        ImageResourceGovernor::estimateImageBytes(page.pixelSize, 8), stop);
    // Called once the acquisition has returned, even if it brought no reservation.
    if (reserved) {
        reserved();
    }
    if (!result.memory) {
        return result;
    }
    result.image = composeOutputPage(page, store, &result.error);
    result.composed = !result.image.isNull() && result.image.size() == page.pixelSize;
    return result;
}

// Gives a preview of all resolved pages or, after the first failure, an empty one.
OutputPreview renderOutputPreview(const OutputDocumentSnapshot& snapshot, doc::fileio::ImageAssetStore& store,
                                  const OutputPreviewRequest& request, QString* error)
{
    if (error) {
        error->clear();
    }
    // Keeps a request meant for another workspace or generation from being answered with this
    // snapshot's pages.
    if (request.workspaceId != snapshot.workspaceId || request.generation != snapshot.generation) {
        setError(error, QCoreApplication::translate("Quillo::doc-app/output/output_page_composition",
                                                    "输出快照与请求身份不一致"));
        return {};
    }
    // Must be refused here, since boundedImage would take a negative edge as no limit.
    if (request.maxEdge < 0) {
        setError(error,
                 QCoreApplication::translate("Quillo::doc-app/output/output_page_composition", "输出页面预览尺寸无效"));
        return {};
    }
    QList<qsizetype> positions;
    if (!snapshot.resolvePages(request.pageIds, request.expectedRevisions, &positions, error)) {
        return {};
    }
    OutputPreview preview;
    for (const qsizetype position : positions) {
        const OutputPage& page = snapshot.pages.at(position);
        QString composeError;
        const QImage composed = composeOutputPage(page, store, &composeError);
        if (composed.isNull() || composed.size() != page.pixelSize) {
            setError(error, composeError.isEmpty()
                                ? QCoreApplication::translate("Quillo::doc-app/output/output_page_composition",
                                                              "无法合成输出页面可见内容")
                                : composeError);
            return {};
        }
        // Ids and images are appended in pairs, so the same index in both lists means the same
        // page.
        preview.pageIds.append(page.id);
        // Shrinking comes after composing, so strokes and text shrink along with the page.
        preview.images.append(boundedImage(composed, request.maxEdge));
    }
    preview.workspaceId = snapshot.workspaceId;
    preview.generation = snapshot.generation;
    preview.sourceKind = snapshot.sourceKind;
    preview.sourcePath = snapshot.sourcePath;
    return preview;
}

} // namespace doc::app
