/*
 * Fills a record of page geometry thresholds from a JSON file and derives the edge bin count from
 * it. Loading starts from the built-in defaults and overwrites a field when its key holds a usable
 * number, so a partial file gives a mix of both. An unreadable or malformed file leaves the
 * defaults whole. Nothing is cached here: each load opens the file again.
 */
#include "doc-imaging/book/page_geometry_calibration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace doc::imaging {

namespace {

const QString kCalibrationFile = QStringLiteral("ONNX/vision/page_instance_v1/calibration.json");

// Leaves field as it was when the key is absent or its value is not a JSON number; a quoted "0.5"
// is ignored too.
void readDouble(const QJsonObject& object, const char* key, double& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isDouble()) {
        field = value.toDouble();
    }
}

void readInt32(const QJsonObject& object, const char* key, int32_t& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) {
        return;
    }
    const double number = value.toDouble();
    // JSON numbers arrive as doubles: 8.0 is taken, while 8.5 and 3e9 are dropped and the default
    // stays. The range is tested before the cast because converting an out-of-range double to
    // int32_t is undefined.
    if (std::isfinite(number) && std::floor(number) == number && number >= double(std::numeric_limits<int32_t>::min())
        && number <= double(std::numeric_limits<int32_t>::max())) {
        field = int32_t(number);
    }
}

} // namespace

PageGeometryCalibration loadPageGeometryCalibration(const QString& modelRoot, QString* error)
{
    PageGeometryCalibration calibration;
    // With an empty root the path stays relative and resolves against the working directory.
    const QString path = modelRoot.isEmpty() ? kCalibrationFile : QDir(modelRoot).filePath(kCalibrationFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-imaging/book/page_geometry_calibration",
                                                 "无法读取页面几何校准文件: %1")
                         .arg(path);
        }
        return calibration;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error) {
            *error = QCoreApplication::translate("Quillo::doc-imaging/book/page_geometry_calibration",
                                                 "页面几何校准文件无效: %1")
                         .arg(parseError.errorString());
        }
        return calibration;
    }
    const QJsonObject object = document.object();
    readDouble(object, "minimum_page_area_ratio", calibration.minimumPageAreaRatio);
    readDouble(object, "minimum_page_height_ratio", calibration.minimumPageHeightRatio);
    readDouble(object, "minimum_vertical_overlap_ratio", calibration.minimumVerticalOverlapRatio);
    readDouble(object, "single_page_confidence", calibration.singlePageConfidence);
    readDouble(object, "two_page_combination_confidence", calibration.twoPageCombinationConfidence);
    readDouble(object, "duplicate_mask_iou", calibration.duplicateMaskIou);
    readDouble(object, "maximum_inner_overlap_ratio", calibration.maximumInnerOverlapRatio);
    readDouble(object, "straight_edge_residual_ratio", calibration.straightEdgeResidualRatio);
    readInt32(object, "boundary_sample_bins", calibration.boundarySampleBins);
    readInt32(object, "boundary_curve_control_points", calibration.boundaryCurveControlPoints);
    readDouble(object, "boundary_outlier_distance_ratio", calibration.boundaryOutlierDistanceRatio);
    return calibration;
}

// The default of 64 gives 128 bins; 20 doubles to 40 and is raised to 64, 200 doubles to 400 and
// is cut to 256. A zero or negative count also gives 64, so callers can divide by the result.
int boundaryBinCount(const PageGeometryCalibration& calibration)
{
    // Doubled in 64 bits: the file may hold any 32-bit count.
    return int(std::clamp<int64_t>(2 * int64_t(calibration.boundarySampleBins), 64, 256));
}

} // namespace doc::imaging
