/*
 * Lets the user correct the spine and page outlines of a book spread by dragging points over its
 * picture. The point lists are kept in image pixels; toWidget() maps them to the widget for
 * painting and hit testing, and mouseMoveEvent() applies the inverse to the cursor. A press stores
 * the target and index of the point, moves edit that point, and the release clears both. A spine
 * drag also moves the outline points that sit on the spine, so the pages stay joined to it. The
 * dialog wraps the canvas and hands out the result.
 */
#include "doc-ui/dialogs/bookcorrectiondialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using doc::imaging::BookGeometry;

namespace {

// In widget pixels, so the grab area feels the same at any image scale; kSpineContact below is in
// image pixels.
constexpr double kHitRadius = 14.0;
// Outline points this close to a spine point are taken to sit on the spine.
constexpr double kSpineContact = 1.5;

QList<QPointF> pointList(const QPolygonF& polygon)
{
    return QList<QPointF>(polygon.cbegin(), polygon.cend());
}

} // namespace

BookCorrectionCanvas::BookCorrectionCanvas(const QImage& image, const BookGeometry& geometry, QWidget* parent)
    : QWidget(parent)
    , image_(image)
    , spine_(pointList(geometry.spine))
    , left_(pointList(geometry.left))
    , right_(pointList(geometry.right))
    , confidence_(geometry.confidence)
    , manuallyAdjusted_(geometry.manuallyAdjusted)
{
    setMinimumSize(760, 520);
    // Without tracking, moves arrive only while a button is held, and the open-hand cursor would
    // not show on hover.
    setMouseTracking(true);
    // Only the points are replaced here; confidence_ and manuallyAdjusted_ keep the values passed
    // in.
    if (!doc::imaging::isValidBookGeometry(geometry, image_.size())) {
        resetToDefaultGeometry();
    }
}

BookCorrectionCanvas::~BookCorrectionCanvas() = default;

BookGeometry BookCorrectionCanvas::geometry() const
{
    BookGeometry geometry;
    geometry.spine = QPolygonF(spine_);
    geometry.left = QPolygonF(left_);
    geometry.right = QPolygonF(right_);
    geometry.confidence = confidence_;
    geometry.manuallyAdjusted = manuallyAdjusted_;
    return geometry;
}

void BookCorrectionCanvas::resetToDefaultGeometry()
{
    const double w = image_.width();
    const double h = image_.height();
    // The spine is set first because both outlines copy its points. Those exact copies are what
    // lets followSpine() find them later. For a 1000 x 800 image the spine runs down x = 500
    // through y = 32, 400 and 768, and the pages reach out to x = 30 and x = 970.
    spine_ = {QPointF(0.5 * w, 0.04 * h), QPointF(0.5 * w, 0.5 * h), QPointF(0.5 * w, 0.96 * h)};
    left_ = {QPointF(0.03 * w, 0.04 * h), spine_[0], spine_[1], spine_[2], QPointF(0.03 * w, 0.96 * h)};
    right_ = {spine_[0], QPointF(0.97 * w, 0.04 * h), QPointF(0.97 * w, 0.96 * h), spine_[2], spine_[1]};
}

QRectF BookCorrectionCanvas::imageRect() const
{
    if (image_.isNull()) {
        return {};
    }
    // Leaves 12 pixels free on each side. A 2000 x 1000 image in a 760 x 520 widget has 736 x 496
    // available, is fitted to 736 x 368 and starts at (12, 76).
    const QSizeF area(std::max(0, width() - 24), std::max(0, height() - 24));
    const QSizeF fitted = QSizeF(image_.size()).scaled(area, Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
}

QPointF BookCorrectionCanvas::toWidget(const QPointF& imagePoint) const
{
    // Divides by the image size, so callers rule out a null image first.
    const QRectF rect = imageRect();
    return rect.topLeft() + QPointF(imagePoint.x() * rect.width() / image_.width(),
                                    imagePoint.y() * rect.height() / image_.height());
}

std::pair<BookCorrectionCanvas::Target, int> BookCorrectionCanvas::hitTest(const QPointF& position) const
{
    std::pair<Target, int> best{Target::None, -1};
    if (image_.isNull() || imageRect().isEmpty()) {
        return best;
    }
    double bestDistance = kHitRadius;
    const auto scan = [&](const QList<QPointF>& points, Target target) {
        for (int i = 0; i < points.size(); ++i) {
            const QPointF delta = toWidget(points[i]) - position;
            const double distance = std::hypot(delta.x(), delta.y());
            if (distance < bestDistance) {
                bestDistance = distance;
                best = {target, i};
            }
        }
    };
    // The outlines hold copies of spine points at the same position. Scanning the spine first,
    // with a strict comparison, makes a grab on such a point move the spine and not tear one page
    // off it.
    scan(spine_, Target::Spine);
    scan(left_, Target::Left);
    scan(right_, Target::Right);
    return best;
}

void BookCorrectionCanvas::moveSpinePoint(int index, const QPointF& point)
{
    if (spine_.size() < 2 || index < 0 || index >= spine_.size()) {
        return;
    }
    const int last = static_cast<int>(spine_.size()) - 1;
    if (index > 0 && index < last) {
        // An inner point carries the whole spine, kept inside the image.
        const QRectF box = QPolygonF(spine_).boundingRect();
        // The shift is limited by the bounding box of all points, so the spine keeps its shape at
        // the border. With a box from x = 480 to 520 in a 1000 pixel wide image, dx stays within
        // -480 to 480.
        const QPointF wanted = point - spine_[index];
        const double dx = std::clamp(wanted.x(), -box.left(), image_.width() - box.right());
        const double dy = std::clamp(wanted.y(), -box.top(), image_.height() - box.bottom());
        for (QPointF& p : spine_) {
            p += QPointF(dx, dy);
        }
        return;
    }
    // Moving an end puts the inner points back at even steps on the straight line between both
    // ends; with three points the middle one lands at t = 0.5.
    spine_[index] = point;
    for (int i = 1; i < last; ++i) {
        const double t = static_cast<double>(i) / last;
        spine_[i] = spine_[0] + (spine_[last] - spine_[0]) * t;
    }
}

// Needs the spine as it was before the move, with the same number of points, since index i pairs
// the old position with the new one. The break keeps a point that was just moved from being
// matched against a later old position and moved twice.
void BookCorrectionCanvas::followSpine(QList<QPointF>& outline, const QList<QPointF>& oldSpine) const
{
    for (QPointF& point : outline) {
        for (int i = 0; i < oldSpine.size(); ++i) {
            const QPointF delta = point - oldSpine[i];
            if (std::hypot(delta.x(), delta.y()) <= kSpineContact) {
                point = spine_[i];
                break;
            }
        }
    }
}

void BookCorrectionCanvas::mousePressEvent(QMouseEvent* event)
{
    const auto [target, index] = hitTest(event->position());
    dragTarget_ = target;
    dragIndex_ = index;
    if (dragTarget_ != Target::None) {
        setCursor(Qt::ClosedHandCursor);
    }
}

void BookCorrectionCanvas::mouseReleaseEvent(QMouseEvent*)
{
    dragTarget_ = Target::None;
    dragIndex_ = -1;
    unsetCursor();
}

void BookCorrectionCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (dragTarget_ == Target::None || !(event->buttons() & Qt::LeftButton)) {
        setCursor(hitTest(event->position()).first != Target::None ? Qt::OpenHandCursor : Qt::ArrowCursor);
        return;
    }
    const QRectF rect = imageRect();
    if (rect.isEmpty()) {
        return;
    }
    // The inverse of toWidget(), rounded to whole image pixels: with 1000 pixels shown across 500,
    // an offset of 120 becomes 240.
    const QPointF q = event->position() - rect.topLeft();
    const QPointF p(std::round(q.x() * image_.width() / rect.width()),
                    std::round(q.y() * image_.height() / rect.height()));
    // A move beyond the image is dropped, not clamped, so the point stays at its last accepted
    // position.
    if (p.x() < -1 || p.y() < -1 || p.x() > image_.width() || p.y() > image_.height()) {
        return;
    }
    if (dragTarget_ == Target::Spine) {
        const QList<QPointF> oldSpine = spine_;
        moveSpinePoint(dragIndex_, p);
        followSpine(left_, oldSpine);
        followSpine(right_, oldSpine);
    } else {
        QList<QPointF>& outline = dragTarget_ == Target::Left ? left_ : right_;
        if (dragIndex_ >= 0 && dragIndex_ < outline.size()) {
            outline[dragIndex_] = p;
        }
    }
    update();
}

void BookCorrectionCanvas::drawOutline(QPainter& painter, const QList<QPointF>& points, const QColor& color,
                                       bool closed) const
{
    if (points.isEmpty()) {
        return;
    }
    QPainterPath path(toWidget(points.first()));
    for (int i = 1; i < points.size(); ++i) {
        path.lineTo(toWidget(points[i]));
    }
    if (closed) {
        path.closeSubpath();
    }
    QPen pen(color, 2.5);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(QPen(Qt::white, 1.0));
    painter.setBrush(color);
    for (const QPointF& point : points) {
        painter.drawEllipse(toWidget(point), 5.5, 5.5);
    }
}

void BookCorrectionCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(15, 23, 42));
    if (image_.isNull()) {
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), image_);
    painter.setRenderHint(QPainter::Antialiasing);
    drawOutline(painter, left_, QColor(239, 68, 68), true);
    drawOutline(painter, right_, QColor(34, 197, 94), true);
    // Drawn last so that the yellow handles cover the outline copies beneath them, matching the
    // order in which hitTest() prefers them.
    drawOutline(painter, spine_, QColor(250, 204, 21), false);
}

BookCorrectionDialog::BookCorrectionDialog(const QImage& image, const BookGeometry& geometry, QWidget* parent)
    : AppSettingsDialog(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcorrectiondialog", "书籍曲面人工校正"), parent)
{
    setPreferredSize(QSize(980, 720));
    setPrimaryButtonText(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcorrectiondialog", "应用并重新展平"));
    auto* hint = new QLabel(QCoreApplication::translate("Quillo::doc-ui/dialogs/bookcorrectiondialog", "拖动黄色书脊、红色左页边界和绿色右页边界控制点。原图不会被修改。"), contentWidget());
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#475569;font-size:13px;padding:4px;"));
    contentLayout()->addWidget(hint, 0);
    canvas_ = new BookCorrectionCanvas(image.copy(), geometry, contentWidget());
    contentLayout()->addWidget(canvas_, 1);
}

BookGeometry BookCorrectionDialog::correctedGeometry() const
{
    if (!canvas_) {
        return {};
    }
    BookGeometry geometry = canvas_->geometry();
    // Set even if no point was dragged: accepting the shown geometry counts as a manual decision.
    geometry.confidence = 1.0;
    geometry.manuallyAdjusted = true;
    return geometry;
}
