#pragma once

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

namespace doc::imaging {

struct PlanarRectCropOptions {
    // Handed to the corner detector; 1 with edgeMarginPx <= 0 also selects
    // the one-pixel-inset inner rectangle.
    int detectionMode = 0;
    // 0: previewQuad is the stable preview boundary recorded at capture, the
    // only evidence that allows the preview fallback for one missing edge.
    int evidence = 0;
    QList<QPointF> previewQuad;
    bool detectWhenNoQuad = true;
    bool autoOrient = false;
    double minOrientConfidence = 0.6;
    double minStepSupport = 0.55;
    double minStepConsistency = 0.5;
    double maxLineResidual = 0.003;
    double searchBandFraction = 0.04;
    double minDeskewDegrees = 0.15;
    int edgeMarginPx = 0;
};

struct PlanarRectCropResult {
    QImage image;                      // null on failure
    QList<QPointF> quad;               // refined corners TL, TR, BR, BL in source pixels
    QRect cropRect;                    // the source rectangle read to make image
    std::array<QLineF, 4> edges{};     // edge i runs from corner i to corner i + 1
    std::array<double, 4> edgeSupport{};
    std::array<int, 4> edgeInset{};
    int evidence = 0;
    double deskewAngle = 0.0;
    double orientConfidence = 0.0;
    int orientAngle = 0;
    bool deskewApplied = false;
    bool perspectiveRectified = false;
    bool orientApplied = false;
    bool perspectiveDetected = false;
    bool touchesBorder = false;
    bool previewEdgeUsed = false;
    QStringList notes;
    QString message;                   // failure message; empty on success

    double minimumEdgeSupport() const;
};

// Crops flat material (a sheet, a card, a certificate) along its four
// physical edges near a candidate quad, rectifying perspective or deskewing
// as needed. Never throws; the outcome is read from the result.
PlanarRectCropResult cropPlanarRect(const QImage& source, const PlanarRectCropOptions& options);

} // namespace doc::imaging
