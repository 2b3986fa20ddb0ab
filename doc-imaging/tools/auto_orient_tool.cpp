/*
 * Turns an image upright by the orienter's decision and reports the same turn as a
 * GeometryMapping. Both public entry points end in autoOrientImage, which clears the caller's
 * mapping and runs orient under guardedToolCall. There the orienter returns the picture and its
 * decision, from which the transform is rebuilt separately, so the two must follow the same rule.
 * The caller's mapping is written only once image and mapping are both usable.
 */
#include "doc-imaging/tools/auto_orient_tool.h"

#include "doc-imaging/orientation/auto_orient.h"
#include "doc-imaging/tools/tool_guard.h"

#include <QDebug>
#include <QTransform>

namespace doc::imaging {

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QImage orient(const QString& engineId, const QImage& image, const QVariantMap& params, GeometryMapping* mapping)
{
    if (image.isNull() || !isAutoOrientTool(engineId)) {
        return {};
    }
    const AutoOrient orienter;
    const double minConfidence = params.value(QStringLiteral("minConfidence"), 0.0).toDouble();
    qInfo().noquote() << QStringLiteral("[auto-orient] tool begin toolId=%1 source=%2x%3 minConfidence=%4")
                             .arg(engineId)
                             .arg(image.width())
                             .arg(image.height())
                             .arg(QString::number(minConfidence, 'f', 4));
    AutoOrientResult decision;
    const QImage oriented = orienter.orientImage(image, minConfidence, AutoOrient::ModelOnly, &decision);
    qInfo().noquote() << QStringLiteral("[auto-orient] tool end method=%1 angle=%2 confidence=%3 outputNull=%4 "
                                        "output=%5x%6 sameSize=%7")
                             .arg(decision.method)
                             .arg(decision.correctionAngle)
                             .arg(QString::number(decision.confidence, 'f', 4), flag(oriented.isNull()))
                             .arg(oriented.width())
                             .arg(oriented.height())
                             .arg(flag(oriented.size() == image.size()));
    if (oriented.isNull()) {
        return {};
    }
    // The turn applied, decided exactly as the orienter decides it.
    int angle = decision.correctionAngle % 360;
    // The remainder keeps the sign in C++: -90 % 360 is -90, which becomes 270 here.
    if (angle < 0) {
        angle += 360;
    }
    QTransform transform;
    // Otherwise the transform stays the identity, even if the decision names an angle, because the
    // picture was not turned.
    if (AutoOrient::turns(decision, minConfidence)) {
        transform = QImage::trueMatrix(QTransform().rotate(angle), image.width(), image.height());
    }
    const GeometryMapping built =
        GeometryMapping::fromTransform(QSizeF(image.size()), QSizeF(oriented.size()), transform, QRectF());
    // An image without a valid mapping is dropped too, so the caller does not get pixels it cannot
    // relate to the source.
    if (!built.isValid()) {
        return {};
    }
    if (mapping) {
        *mapping = built;
    }
    return oriented;
}

} // namespace

bool isAutoOrientTool(const QString& engineId)
{
    return engineId == QLatin1String("auto-orient-text");
}

QImage applyAutoOrientTool(const QString& engineId, const QImage& image, const QVariantMap& params)
{
    return autoOrientImage(engineId, image, params, nullptr);
}

QImage autoOrientImage(const QString& engineId, const QImage& image, const QVariantMap& params,
                       GeometryMapping* mapping)
{
    // Done before the call, so an early return from orient leaves no mapping from a previous run.
    if (mapping) {
        *mapping = GeometryMapping();
    }
    return detail::guardedToolCall(mapping, [&] { return orient(engineId, image, params, mapping); });
}

} // namespace doc::imaging
