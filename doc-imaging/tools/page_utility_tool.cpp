/*
 * Runs four page tools chosen by engine id: flattening a page, detecting a blank one, passing it
 * through for a rename, and joining two. One dispatcher checks the id and the input image, then
 * hands over to a function per tool, with options read from a loosely typed parameter map that
 * falls back to defaults. A null result has two meanings here, since blank detection uses it to
 * report a blank page while the other tools use it for failure. No state is kept between calls.
 */
#include "doc-imaging/tools/page_utility_tool.h"

#include "doc-imaging/blank_page_analysis.h"
#include "doc-imaging/geometry/document_raster.h"
#include "doc-recognition/models/model_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace doc::imaging {

// An explicit "strength" wins, then "sensitivityScale", then "threshold", where 5 is neutral.
// Scales are turned into strength logarithmically, so halving and doubling are equally far from 0:
// threshold 10 gives scale 2 and strength 50, threshold 2.5 gives 0.5 and -50.
int readBlankDetectStrength(const QVariantMap& params)
{
    int strength = 0;
    if (params.contains(QStringLiteral("strength"))) {
        strength = params.value(QStringLiteral("strength")).toInt();
    } else {
        double v = params.value(QStringLiteral("sensitivityScale"), 1.0).toDouble();
        if (!params.contains(QStringLiteral("sensitivityScale")) && params.contains(QStringLiteral("threshold"))) {
            v = params.value(QStringLiteral("threshold")).toDouble() / 5.0;
        }
        // A scale that is not a number is no request to change anything.
        strength = std::isnan(v) ? 0 : static_cast<int>(std::round(50.0 * std::log2(std::clamp(v, 0.5, 2.0))));
    }
    // Matters for an explicit "strength", the one value that arrives here unbounded.
    return std::clamp(strength, -50, 50);
}

namespace {

QImage unwarpDocument(const QImage& image, const QVariantMap& params)
{
    const SinglePageRectificationEngine engine(resolveToolModelRoot(params), nullptr);
    const SinglePageRectificationResult result = engine.rectify(image, false, nullptr);
    return makeDocumentUnwarpToolResult(image, result,
                                        params.value(QStringLiteral("_includeDiagnostics"), false).toBool());
}

// The separator is added before comparing so that "/models-old" does not count as inside
// "/models".
bool isInside(const QString& path, const QString& root)
{
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

bool isPageUtilityTool(const QString& engineId)
{
    return engineId == QLatin1String("document-unwarp") || engineId == QLatin1String("blank-detect")
        || engineId == QLatin1String("rename") || engineId == QLatin1String("combine-pages");
}

// A requested root is accepted only if it is an existing directory at or below the default one;
// otherwise the default is used without any error.
QString resolveToolModelRoot(const QVariantMap& params)
{
    const QString defaultRoot = cachedModelDirectory();
    const QString requested = params.value(QStringLiteral("modelRoot")).toString().trimmed();
    if (requested.isEmpty() || defaultRoot.isEmpty()) {
        return defaultRoot;
    }
    // Canonical paths have links and ".." resolved, so the prefix test compares real locations.
    // They are empty for a path that does not exist, which leads to the default root.
    const QString root = QFileInfo(defaultRoot).canonicalFilePath();
    const QString candidate = QFileInfo(requested).canonicalFilePath();
    if (root.isEmpty() || candidate.isEmpty() || !QFileInfo(candidate).isDir() || !isInside(candidate, root)) {
        return defaultRoot;
    }
    return candidate;
}

// Keeps "could not judge" apart from "not blank": a null image, an unfinished analysis or an
// exception gives Undecided, while any finished decision other than Blank counts as NotBlank.
BlankPageVerdict judgeBlankPage(const QImage& image, const QVariantMap& params)
{
    if (image.isNull()) {
        return BlankPageVerdict::Undecided;
    }
    try {
        const BlankPageAnalysis analysis = analyzeBlankPage(image, readBlankDetectStrength(params));
        if (!analysis.analyzed) {
            return BlankPageVerdict::Undecided;
        }
        return analysis.decision == BlankPageDecision::Blank ? BlankPageVerdict::Blank : BlankPageVerdict::NotBlank;
    } catch (const std::exception&) {
        return BlankPageVerdict::Undecided;
    }
}

// With no usable "image2" the first page comes back unchanged, whereas a failed conversion or an
// impossible canvas size gives null. Any "direction" other than "horizontal" stacks the pages.
QImage combinePageImages(const QImage& image, const QVariantMap& params)
{
    const QImage second = params.value(QStringLiteral("image2")).value<QImage>();
    if (second.isNull()) {
        return image;
    }
    const bool sideBySide =
        params.value(QStringLiteral("direction"), QStringLiteral("horizontal")).toString() == QLatin1String("horizontal");
    const long long gap = params.value(QStringLiteral("gap"), 0).toInt();
    const QImage first = image.convertToFormat(QImage::Format_ARGB32);
    const QImage other = second.convertToFormat(QImage::Format_ARGB32);
    if (first.isNull() || other.isNull()) {
        return {};
    }
    const long long w1 = first.width();
    const long long h1 = first.height();
    const long long w2 = other.width();
    const long long h2 = other.height();
    // In 64 bits: a large gap must fail the join, not wrap the canvas size.
    const long long width = sideBySide ? w1 + gap + w2 : std::max(w1, w2);
    // A negative gap makes the pages overlap: widths 100 and 80 with gap -20 give a canvas of 160,
    // the second page starting at 80 and painted over the first.
    const long long height = sideBySide ? std::max(h1, h2) : h1 + gap + h2;
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max()
        || height > std::numeric_limits<int>::max()) {
        return {};
    }
    QImage canvas(int(width), int(height), QImage::Format_ARGB32);
    if (canvas.isNull()) {
        return {};
    }
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    if (sideBySide) {
        painter.drawImage(QPoint(0, int((height - h1) / 2)), first);
        painter.drawImage(QPoint(int(w1 + gap), int((height - h2) / 2)), other);
    } else {
        painter.drawImage(QPoint(int((width - w1) / 2), 0), first);
        painter.drawImage(QPoint(int((width - w2) / 2), int(h1 + gap)), other);
    }
    // The painter is still in scope at the return, so it has to let go of the canvas first.
    painter.end();
    return canvas;
}

QImage applyPageUtilityTool(const QString& engineId, const QImage& image, const QVariantMap& params)
{
    if (image.isNull() || !isPageUtilityTool(engineId)) {
        return {};
    }
    if (engineId == QLatin1String("document-unwarp")) {
        return unwarpDocument(image, params);
    }
    if (engineId == QLatin1String("blank-detect")) {
        // Only a positive verdict gives the null image that removes a page;
        // a page that could not be judged comes back as it is.
        return judgeBlankPage(image, params) == BlankPageVerdict::Blank ? QImage() : image;
    }
    if (engineId == QLatin1String("rename")) {
        return image;
    }
    // Only "combine-pages" can reach this point. An id added to isPageUtilityTool needs its own
    // branch above, or it would be run as a join.
    return combinePageImages(image, params);
}

// Uses the first rectified page, or the source when there is none. The status and message are
// attached as image text only when diagnostics are asked for.
QImage makeDocumentUnwarpToolResult(const QImage& source, const SinglePageRectificationResult& result,
                                    bool includeDiagnostics)
{
    QImage image = result.pages.isEmpty() ? source.copy() : result.pages.first().image.copy();
    // Edge clearing is limited to pages that were really rectified, so a kept original is not
    // altered. The pixel format is restored afterwards.
    if (!result.pages.isEmpty() && !result.originalKept && result.failure == SinglePageRectificationFailure::None) {
        // The outline can fall a pixel or two outside the sheet.
        const QImage::Format format = image.format();
        image = image.convertToFormat(QImage::Format_RGBA8888);
        detail::documentRaster::clearDeskAtEdges(image);
        image = image.convertToFormat(format);
    }
    if (!includeDiagnostics) {
        return image;
    }
    // Stays "unchanged" unless a branch below replaces it, including when a rectified page carries
    // a message of its own.
    QString status = QStringLiteral("unchanged");
    QString message = result.message;
    if (result.failure == SinglePageRectificationFailure::MultiplePages) {
        status = QStringLiteral("multiple");
    } else if (result.failure == SinglePageRectificationFailure::None && !result.pages.isEmpty()
               && result.message.isEmpty() && !result.originalKept) {
        // A notice takes precedence over the method, so even a CurvedUnwarp page with a notice
        // reports "perspective-fallback".
        if (!result.notice.isEmpty()) {
            status = QStringLiteral("perspective-fallback");
            message = result.notice;
        } else if (result.pages.first().method == RectificationMethod::CurvedUnwarp) {
            status = QStringLiteral("coons-textline");
            message = QCoreApplication::translate("Quillo::doc-imaging/tools/page_utility_tool",
                                                  "检测到曲面单页，将使用四边界与文字行自动展平");
        } else {
            status = QStringLiteral("perspective");
            message = QCoreApplication::translate("Quillo::doc-imaging/tools/page_utility_tool",
                                                  "检测到平整单页，将执行四点透视矫正");
        }
    } else if (message.isEmpty()) {
        message = QCoreApplication::translate("Quillo::doc-imaging/tools/page_utility_tool",
                                              "未能安全处理当前页面，已保留完整原图");
    }
    image.setText(QStringLiteral("_quillo_tool_status"), status);
    image.setText(QStringLiteral("_quillo_tool_message"), message);
    image.setText(QStringLiteral("_quillo_detected_page_count"), QString::number(result.detectedPageCount, 10));
    return image;
}

} // namespace doc::imaging
