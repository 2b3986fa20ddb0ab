/*
 * Finds flat documents on a preview frame. A frame with a side over 1280 pixels is shrunk, the
 * detector runs on the copy and its quads are scaled back to frame pixels. A lone quad too long
 * for a card may then get one long side moved outward, judged by contrast on the full frame. The
 * quads are put in reading order and the one with the largest weighted box is selected.
 * FlatPagePreviewAnalyzer runs this on the thread pool and shares a state object with the task, so
 * results overtaken by reset or destruction are dropped.
 */
#include "doc-app/capture/flat_page_preview_analyzer.h"

#include "doc-imaging/detection/document_detector.h"
#include "doc-imaging/preview_clock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// 85.6 / 54, the sides of an ID-1 card in rounded millimetres.
constexpr double kCardRatio = 1.585185185185185;

int grey(QRgb pixel)
{
    return (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) >> 5;
}

// Points closer than 0.001 pixels give a zero vector, so a corner moved along it stays in place.
QPointF unitFromTo(const QPointF& from, const QPointF& to)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    return length > 0.001 ? d / length : QPointF();
}

struct EdgeScore {
    double meanStep = 0.0;
    double strongFraction = 0.0;
};

// Grey steps across a candidate edge from vertex i to i + 1, sampled on the
// full-resolution frame.
EdgeScore scoreCandidate(const QImage& frame, const QPolygonF& candidate, const QPolygonF& original, int i,
                         double offset)
{
    EdgeScore score;
    // A candidate with a corner outside the frame, or within 2 pixels of its border, keeps the
    // zero score and so cannot pass the contrast test.
    const QRectF inside(2, 2, frame.width() - 4, frame.height() - 4);
    if (!std::all_of(candidate.cbegin(), candidate.cend(), [&inside](const QPointF& p) { return inside.contains(p); })) {
        return score;
    }
    const int j1 = (i + 1) % 4;
    const auto clampedPixel = [&frame](const QPointF& p) {
        // Corners may lie 2 pixels from the border while samples sit up to 10 pixels off the edge,
        // so coordinates are clamped before a pixel is read.
        const int x = std::clamp(static_cast<int>(std::lround(p.x())), 0, frame.width() - 1);
        const int y = std::clamp(static_cast<int>(std::lround(p.y())), 0, frame.height() - 1);
        return frame.pixel(x, y);
    };
    double sum = 0.0;
    int strong = 0;
    for (int j = 0; j < 48; ++j) {
        const double t = (j + 0.5) / 48.0;
        const QPointF onNew = candidate[i] * (1.0 - t) + candidate[j1] * t;
        const QPointF onOld = original[i] * (1.0 - t) + original[j1] * t;
        const QPointF back = onOld - onNew;
        const double length = std::hypot(back.x(), back.y());
        if (length <= 0.001) {
            continue;
        }
        // n points from the moved edge back to the old one, so the two pixels compared lie
        // `offset` inside and outside the moved edge.
        const QPointF n = back / length;
        const int step = std::abs(grey(clampedPixel(onNew + offset * n)) - grey(clampedPixel(onNew - offset * n)));
        sum += step;
        strong += step >= 24 ? 1 : 0;
    }
    score.meanStep = sum / 48.0;
    score.strongFraction = strong / 48.0;
    return score;
}

// Pushes one long side of a too elongated card outward by the strip that
// makes it ID-1 shaped, when the frame's contrast shows an edge there.
void refineCardQuad(const QImage& frame, QPolygonF& q)
{
    if (frame.isNull() || q.size() != 4) {
        return;
    }
    const auto side = [&q](int a) { return QLineF(q[a], q[(a + 1) % 4]).length(); };
    const double a = (side(0) + side(2)) / 2.0;
    const double b = (side(1) + side(3)) / 2.0;
    const double longSide = std::max(a, b);
    const double shortSide = std::min(a, b);
    // Sides 0 and 2 face each other, as do 1 and 3; s is the first of the longer pair.
    const int s = a < b ? 1 : 0;
    const double ratio = longSide / std::max(shortSide, 1.0);
    if (ratio < kCardRatio + 0.25 || ratio > 2.75) {
        return;
    }
    // What the short side lacks for card shape. A 600 x 300 quad has ratio 2.0 and lacks 600 /
    // 1.585 - 300 = 78.5 pixels; in a 1920 x 1080 frame that passes, being under 0.65 * 300 = 195
    // and 0.12 * 1080 = 129.6.
    const double deficit = longSide / kCardRatio - shortSide;
    if (!(deficit > 4.0) || deficit > 0.65 * shortSide || deficit > 0.12 * std::min(frame.width(), frame.height())) {
        return;
    }
    const double offset = std::clamp(longSide * 0.01, 3.0, 10.0);
    QPolygonF candidates[2];
    EdgeScore scores[2];
    for (int k = 0; k < 2; ++k) {
        const int i = (s + 2 * k) % 4;
        const int before = (i + 3) % 4;
        const int next = (i + 1) % 4;
        const int after = (i + 2) % 4;
        QPolygonF moved = q;
        // Both ends of the long side move outward along the short sides that meet them, so those
        // sides grow but keep their direction.
        moved[i] = q[i] + deficit * unitFromTo(q[before], q[i]);
        moved[next] = q[next] + deficit * unitFromTo(q[after], q[next]);
        candidates[k] = moved;
        scores[k] = scoreCandidate(frame, moved, q, i, offset);
    }
    const int best = scores[1].meanStep > scores[0].meanStep ? 1 : 0;
    const double larger = scores[best].meanStep;
    const double smaller = scores[1 - best].meanStep;
    // Besides a strong mean step, at least 27 of the 48 samples must be strong and the side must
    // lead the opposite one by 10. Means of 40 and 35 leave the quad alone, since they do not tell
    // which side was cut short.
    if (larger >= 28.0 && scores[best].strongFraction >= 0.55 && larger - smaller >= 10.0) {
        q = candidates[best];
    }
}

bool perfLogRequested()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("QUILLO_VISION_PERF_LOG", &ok);
    return ok && value >= 1;
}

} // namespace

bool quadReadingOrderLess(const QPolygonF& a, const QPolygonF& b)
{
    const QRectF ra = a.boundingRect();
    const QRectF rb = b.boundingRect();
    // Centres whose y differs by at most 35 % of the smaller box height count as one row and go
    // left to right. Boxes 200 and 300 high give a tolerance of 70 pixels.
    if (std::abs(ra.center().y() - rb.center().y()) <= 0.35 * std::min(ra.height(), rb.height())) {
        return ra.center().x() < rb.center().x();
    }
    return ra.center().y() < rb.center().y();
}

FlatPagePreviewAnalysisResult analyzeFlatPagePreview(const QImage& frame, const bool* cancelled, bool refineCardAspect)
{
    QElapsedTimer timer;
    timer.start();
    FlatPagePreviewAnalysisResult result;
    result.sourceSize = frame.size();
    if (frame.isNull()) {
        result.status = 6;
        result.error = QStringLiteral("页面分析图像为空");
        return result;
    }
    if (cancelled && *cancelled) {
        result.status = 7;
        return result;
    }
    QImage analysis = frame;
    double sx = 1.0;
    double sy = 1.0;
    if (std::max(frame.width(), frame.height()) > 1280) {
        const QSize target = frame.size().scaled(1280, 1280, Qt::KeepAspectRatio);
        analysis = frame.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!analysis.isNull()) {
            // Taken per axis from the real size of the copy, since rounding can make the factors
            // differ. A 4000 x 3000 frame becomes 1280 x 960, and both are 3.125.
            sx = static_cast<double>(frame.width()) / analysis.width();
            sy = static_cast<double>(frame.height()) / analysis.height();
        }
    }
    if (analysis.isNull()) {
        result.status = 6;
        result.error = QStringLiteral("页面分析图像缩放失败");
        return result;
    }
    if (cancelled && *cancelled) {
        result.status = 7;
        return result;
    }
    QList<QPolygonF> quads = doc::imaging::detectDocumentCorners(analysis, 0, true);
    if (!qFuzzyCompare(sx, 1.0) || !qFuzzyCompare(sy, 1.0)) {
        for (QPolygonF& quad : quads) {
            for (QPointF& point : quad) {
                point = QPointF(point.x() * sx, point.y() * sy);
            }
        }
    }
    // Comes after the mapping back because the refinement reads contrast at full-frame
    // coordinates.
    if (refineCardAspect && quads.size() == 1) {
        refineCardQuad(frame, quads.first());
    }
    result.candidateCount = static_cast<int>(quads.size());
    QList<double> scores(quads.size(), 1.0);
    if (quads.size() >= 2) {
        QList<qsizetype> order(quads.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&quads](qsizetype x, qsizetype y) { return quadReadingOrderLess(quads[x], quads[y]); });
        QList<QPolygonF> sortedQuads;
        QList<double> sortedScores;
        for (qsizetype index : std::as_const(order)) {
            sortedQuads.append(quads[index]);
            sortedScores.append(scores[index]);
        }
        quads = sortedQuads;
        scores = sortedScores;
    }
    result.quads = quads;
    result.scores = scores;
    if (quads.isEmpty()) {
        result.status = 3;
        result.error = QCoreApplication::translate("Quillo::doc-app/capture/flat_page_preview_analyzer",
                                                   "未识别到清晰的文档边界");
    } else {
        double best = -1.0;
        for (int i = 0; i < quads.size(); ++i) {
            const QRectF box = quads[i].boundingRect();
            const double area = quads[i].size() == 4 ? box.width() * box.height() : 0.0;
            // Scores are 1.0 here, so the factor is 1.5 for each quad and the largest bounding box
            // wins. A shape without four corners counts as 0, which still beats the initial -1. On
            // a tie the first in reading order stays.
            const double value = (std::clamp(scores[i], 0.0, 1.0) + 0.5) * area;
            if (value > best) {
                result.selectedIndex = i;
                best = value;
            }
        }
        result.status = 0;
    }
    result.geometryMs = timer.elapsed();
    result.totalMs = timer.elapsed();
    result.completedAtMs = doc::imaging::previewAnalysisClockMs();
    if (perfLogRequested()) {
        qInfo().noquote() << QStringLiteral("[vision][flat-preview] source=%1x%2 analysis=%3x%4 geometry=%5ms status=%6")
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(analysis.width())
                                 .arg(analysis.height())
                                 .arg(result.geometryMs)
                                 .arg(result.status);
    }
    return result;
}

FlatPagePreviewAnalyzer::FlatPagePreviewAnalyzer(QObject* parent)
    : QObject(parent)
    , state_(std::make_shared<PreviewAnalyzerState>())
{
    qRegisterMetaType<FlatPagePreviewAnalysisResult>("FlatPagePreviewAnalysisResult");
}

FlatPagePreviewAnalyzer::~FlatPagePreviewAnalyzer()
{
    preview_analysis::markDestroyed(*state_);
}

// Returns 0 for a null frame and while an earlier analysis is running. No cancel flag is passed,
// so after reset() a running analysis goes on to its end, and submissions are refused until then.
quint64 FlatPagePreviewAnalyzer::submit(const QImage& frame, bool refineCardAspect)
{
    if (frame.isNull()) {
        return 0;
    }
    return preview_analysis::start<FlatPagePreviewAnalyzer, PreviewAnalyzerState, FlatPagePreviewAnalysisResult>(
        this, nextRequestId_, state_,
        [frame, refineCardAspect] { return analyzeFlatPagePreview(frame, nullptr, refineCardAspect); });
}

void FlatPagePreviewAnalyzer::reset()
{
    preview_analysis::reset(*state_);
}
