/*
 * Decides in two stages whether a quad really outlines a page. The geometric test runs first and
 * needs nothing but the corners and the image size; the evidence test calls it, then probes pixel
 * pairs across the sides and compares their grey levels. Probing collects the positions of all
 * four sides into one list, has them converted to grey in a single pass, and then walks the
 * results in the same order. Both tests take their border tolerance from the same margin
 * calculation.
 */
#include "doc-imaging/detection/quad_checks.h"

#include <QColorSpace>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace doc::imaging {

namespace {

// Distances in pixels on both sides of the quad line. Several are tried because the quad may lie
// slightly off the real edge: with the edge 3 pixels away, both points of the 2-pixel pair fall on
// the same side of it, while the 4-pixel pair straddles it.
constexpr int kProbeOffsets[] = {2, 4, 7};
constexpr int kStrongContrast = 18;
constexpr double kSupportRatio = 0.28;
// Upper bound for four sides: at most 160 - 4 = 156 samples a side, with three pairs of two points
// each. It must follow changes to the sample limit or to the offsets, or the reserve no longer
// covers the list.
constexpr size_t kMaxProbePositions = 4 * 156 * 6;

struct Margins {
    double mx = 0.0;
    double my = 0.0;
};

Margins marginsFor(const QSize& size, double ratio)
{
    // The ratio is capped at a tenth of the image and the result is then held between 6 and 24
    // pixels. A width of 1000 with ratio 0.01 gives 10, with 0.1 it gives 24 instead of 100, and a
    // ratio of 0 still gives 6.
    ratio = std::clamp(ratio, 0.0, 0.1);
    return {std::clamp(size.width() * ratio, 6.0, 24.0), std::clamp(size.height() * ratio, 6.0, 24.0)};
}

int samplesForLength(double length)
{
    // About one sample per 8 pixels: a side of 800 pixels gets 100, a side of 100 pixels gets the
    // minimum of 32.
    return std::clamp(int(std::lround(length / 8.0)), 32, 160);
}

// Grey levels of the probe positions as Qt's greyscale conversion gives
// them; -1 for a position outside the image.
class ProbeReader {
public:
    // Keeps a reference to the image, so the image must outlive the reader.
    explicit ProbeReader(const QImage& image)
        : m_image(image)
    {
    }

    bool read(const std::vector<QPoint>& positions, std::vector<int>& values) const
    {
        values.assign(positions.size(), -1);
        const QImage::Format format = m_image.format();
        int bytesPerPixel = 0;
        if (format == QImage::Format_RGB888 || format == QImage::Format_BGR888) {
            bytesPerPixel = 3;
        } else if (format == QImage::Format_RGB32 || format == QImage::Format_RGBX8888) {
            bytesPerPixel = 4;
        }
        // Formats without a direct byte copy are converted as a whole image, after which the
        // probes are plain lookups.
        if (bytesPerPixel == 0) {
            const QImage grey = m_image.convertToFormat(QImage::Format_Grayscale8);
            if (grey.isNull()) {
                return false;
            }
            for (size_t i = 0; i < positions.size(); ++i) {
                if (inside(positions[i])) {
                    values[i] = grey.constScanLine(positions[i].y())[positions[i].x()];
                }
            }
            return true;
        }
        // Only the probed pixels are converted, through a one-row image of
        // the source's own format and colour space.
        QImage row(int(positions.size()), 1, format);
        if (row.isNull()) {
            return false;
        }
        // Positions outside the image are not copied below, so their pixels need a defined value
        // before the conversion reads the row.
        row.fill(Qt::black);
        // The colour space has to be set before the conversion, so that the row converts to the
        // same grey levels as the whole image would.
        row.setColorSpace(m_image.colorSpace());
        uchar* out = row.scanLine(0);
        for (size_t i = 0; i < positions.size(); ++i) {
            if (inside(positions[i])) {
                const uchar* src = m_image.constScanLine(positions[i].y()) + qsizetype(positions[i].x()) * bytesPerPixel;
                std::memcpy(out + i * bytesPerPixel, src, size_t(bytesPerPixel));
            }
        }
        const QImage grey = row.convertToFormat(QImage::Format_Grayscale8);
        if (grey.isNull()) {
            return false;
        }
        const uchar* levels = grey.constScanLine(0);
        for (size_t i = 0; i < positions.size(); ++i) {
            // Tested again so that an outside position keeps its -1 instead of taking the black
            // filler as a real grey level of 0.
            if (inside(positions[i])) {
                values[i] = levels[i];
            }
        }
        return true;
    }

private:
    bool inside(const QPoint& p) const
    {
        return p.x() >= 0 && p.y() >= 0 && p.x() < m_image.width() && p.y() < m_image.height();
    }

    const QImage& m_image;
};

} // namespace

bool isPlausibleDocumentQuad(const QPolygonF& quad, const QSize& imageSize, double marginRatio)
{
    if (quad.size() != 4 || imageSize.width() < 0 || imageSize.height() < 0) {
        return false;
    }
    const double width = imageSize.width();
    const double height = imageSize.height();
    const Margins m = marginsFor(imageSize, marginRatio);
    bool nearLeft = false;
    bool nearTop = false;
    bool nearRight = false;
    bool nearBottom = false;
    for (const QPointF& p : quad) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            return false;
        }
        // Corners may lie outside the image by up to the margin, so a page slightly cut off by the
        // frame still passes.
        if (p.x() < -m.mx || p.x() > width + m.mx || p.y() < -m.my || p.y() > height + m.my) {
            return false;
        }
        nearLeft = nearLeft || p.x() <= 2.0;
        nearTop = nearTop || p.y() <= 2.0;
        // The last column is width - 1, so width - 3 leaves the same 2 pixels of distance as the
        // left test: for a width of 100, the limits are 2 and 97.
        nearRight = nearRight || p.x() >= width - 3.0;
        nearBottom = nearBottom || p.y() >= height - 3.0;
    }
    // A quad that hugs three or four borders is more like the image frame than a page lying in it.
    if (int(nearLeft) + int(nearTop) + int(nearRight) + int(nearBottom) > 2) {
        return false;
    }
    const auto length = [&quad](int a, int b) { return QLineF(quad[a], quad[b]).length(); };
    // The shorter side counts as at least 1 pixel, which avoids a division by zero. Sides of 280
    // and 100 just pass at 2.8, 290 and 100 fail.
    const auto balanced = [](double a, double b) { return std::max(a, b) / std::max(std::min(a, b), 1.0) <= 2.8; };
    return balanced(length(0, 1), length(2, 3)) && balanced(length(1, 2), length(3, 0));
}

bool measureQuadEdgeEvidence(const QImage& image, const QPolygonF& quad, double marginRatio)
{
    if (image.isNull() || !isPlausibleDocumentQuad(quad, image.size(), marginRatio)) {
        return false;
    }
    std::vector<QPoint> positions;
    positions.reserve(kMaxProbePositions);
    int sampleCounts[4] = {0, 0, 0, 0};
    for (int side = 0; side < 4; ++side) {
        const QPointF a = quad[side];
        const QPointF b = quad[(side + 1) % 4];
        const double length = QLineF(a, b).length();
        // The balance test lets very short sides through, and a zero length would break the
        // division for the normal below.
        if (!(length >= 1.0)) {
            return false;
        }
        const QPointF normal(-(b.y() - a.y()) / length, (b.x() - a.x()) / length);
        const int n = samplesForLength(length);
        // The two samples at either end are skipped, since probes near a corner can cross the
        // neighbouring side. With n = 32, t runs from 2 to 29 and gives 28 samples.
        for (int t = 2; t <= n - 3; ++t) {
            const QPointF p = a + (double(t) / double(n - 1)) * (b - a);
            for (const int d : kProbeOffsets) {
                const QPointF outer = p + d * normal;
                const QPointF inner = p - d * normal;
                // The order of side, sample, offset and then the two points of a pair is what the
                // evaluation loop relies on. Which point comes first does not matter, because the
                // contrast is an absolute difference.
                positions.emplace_back(int(std::lround(outer.x())), int(std::lround(outer.y())));
                positions.emplace_back(int(std::lround(inner.x())), int(std::lround(inner.y())));
            }
            ++sampleCounts[side];
        }
    }
    std::vector<int> values;
    if (!ProbeReader(image).read(positions, values)) {
        return false;
    }

    const Margins m = marginsFor(image.size(), marginRatio);
    const double lastX = image.width() - 1;
    const double lastY = image.height() - 1;
    bool excused = false;
    size_t index = 0;
    for (int side = 0; side < 4; ++side) {
        int valid = 0;
        int strong = 0;
        for (int s = 0; s < sampleCounts[side]; ++s) {
            bool sampleValid = false;
            int contrast = 0;
            // The index runs on across samples and sides without a reset, so no pair may be
            // skipped before it has been counted.
            for (int pair = 0; pair < 3; ++pair, index += 2) {
                const int v1 = values[index];
                const int v2 = values[index + 1];
                // A pair counts only with both points inside the image. For a side at y = 3, the
                // pair at 1 and 5 is usable, while those reaching to -1 and -4 are dropped.
                if (v1 >= 0 && v2 >= 0) {
                    sampleValid = true;
                    contrast = std::max(contrast, std::abs(v1 - v2));
                }
            }
            if (sampleValid) {
                ++valid;
                strong += contrast >= kStrongContrast ? 1 : 0;
            }
        }
        // With 96 valid samples, 27 strong ones suffice (0.281) and 26 do not (0.271). A side
        // without valid samples counts as unsupported.
        const bool supported = valid > 0 && double(strong) / double(valid) >= kSupportRatio;
        if (supported) {
            continue;
        }
        const QPointF a = quad[side];
        const QPointF b = quad[(side + 1) % 4];
        // Both ends must lie within the margin of the same border. There the background beyond the
        // page may be missing from the image, so no contrast can be measured.
        const bool alongBorder = (a.x() <= m.mx && b.x() <= m.mx) || (a.y() <= m.my && b.y() <= m.my)
            || (a.x() >= lastX - m.mx && b.x() >= lastX - m.mx) || (a.y() >= lastY - m.my && b.y() >= lastY - m.my);
        if (!alongBorder || excused) {
            return false;
        }
        excused = true;
    }
    return true;
}

} // namespace doc::imaging
