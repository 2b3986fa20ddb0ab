/*
 * Takes a preview frame, segments the pages in a reduced copy on a worker thread, fits a single
 * page or a spread, and emits the outcome with geometry scaled back to the frame. The analyzer and
 * its tasks share one state object, held by shared pointer so that a task can outlive the
 * analyzer. Its mutex guards the flags and a generation counter; a task remembers the generation
 * it started with, and its result is dropped if the counter has moved on since.
 */
#include "doc-imaging/book/book_preview_analyzer.h"

#include "doc-imaging/book/book_spread_fit.h"
#include "doc-imaging/book/single_page_boundary_fit.h"
#include "doc-imaging/preview_clock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

using doc::vision::PageInstanceStatus;

// Longer side, in pixels, of the image given to the segmenter: a 1920 by 1080 frame is analysed at
// 640 by 360.
constexpr int kAnalysisSide = 640;

bool environmentAbove(const char* name)
{
    // An unset or non-numeric variable reads as 0 and so counts as off.
    return qEnvironmentVariableIntValue(name) > 0;
}

// The analysis of one frame; the geometry comes back in frame pixels.
BookPreviewAnalysisResult analyseFrame(const BookPreviewAnalyzer::SharedState& state, const QImage& frame,
                                       quint64 requestId, qint64 submittedAtMs)
{
    QElapsedTimer timer;
    timer.start();
    BookPreviewAnalysisResult result;
    result.requestId = requestId;
    result.sourceSize = frame.size();
    result.submittedAtMs = submittedAtMs;
    result.queueDelayMs = std::max<qint64>(0, doc::imaging::previewAnalysisClockMs() - submittedAtMs);

    // Smaller frames are used as they are, never enlarged.
    const QImage analysis = std::max(frame.width(), frame.height()) > kAnalysisSide
        ? frame.scaled(kAnalysisSide, kAnalysisSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        : frame;
    result.preparationMs = timer.elapsed();

    if (!state.segmenter) {
        result.status = int(BookPreviewStatus::ModelUnavailable);
        result.message =
            QCoreApplication::translate("Quillo::doc-imaging/book/book_preview_analyzer", "页面实例分割模型不可用");
    } else {
        const doc::vision::PageInstanceResult segmentation = state.segmenter->segment(analysis, nullptr);
        // The segmenter's status is stored first and stands unless a branch below replaces it; a
        // failed segmentation skips the page count altogether.
        result.status = int(segmentation.status);
        result.modelVersion = segmentation.modelVersion;
        result.message = segmentation.message;
        result.inferenceMs = segmentation.elapsedMs;
        if (environmentAbove("QUILLO_BOOK_MASK_DEBUG")) {
            // Only this copy is reordered; the fits below receive the segmentation in its own
            // order.
            result.debugInstances = segmentation.pages;
            doc::vision::orderPageInstancesLeftToRight(result.debugInstances);
        }
        // The axes get separate factors because the reduced size is rounded to whole pixels: 1000
        // by 333 becomes 640 by 213, giving 1.5625 across and about 1.5634 down.
        const QTransform toFrame = QTransform::fromScale(double(frame.width()) / analysis.width(),
                                                         double(frame.height()) / analysis.height());
        if (segmentation.status == PageInstanceStatus::Ok) {
            const qsizetype count = segmentation.pages.size();
            if (count >= 3) {
                result.status = int(BookPreviewStatus::TooManyPages);
                result.message = QCoreApplication::translate("Quillo::doc-imaging/book/book_preview_analyzer",
                                                             "同时识别到过多页面，无法确定当前书页");
            } else if (count == 1) {
                QElapsedTimer fitTimer;
                fitTimer.start();
                const doc::imaging::SinglePageBoundaryFit fit
                    = doc::imaging::fitSinglePageBoundary(segmentation.pages[0], analysis.size(), state.calibration);
                result.geometryMs = fitTimer.elapsed();
                if (fit.error.isEmpty() && doc::imaging::isUsablePageRegion(fit.region, QSize())) {
                    result.pageRegion = fit.region.mapped(toFrame);
                    result.layout = int(BookPreviewLayout::SinglePage);
                } else {
                    result.status = int(BookPreviewStatus::GeometryRejected);
                    result.message = fit.error;
                    qWarning().noquote()
                        << QStringLiteral("[vision][book-preview] single-page geometry rejected: %1").arg(fit.error);
                }
            } else if (count == 2) {
                QElapsedTimer fitTimer;
                fitTimer.start();
                const doc::imaging::BookSpreadFit fit
                    = doc::imaging::fitBookSpreadGeometry(segmentation, analysis.size(), state.calibration);
                result.geometryMs = fitTimer.elapsed();
                // The empty size limits this check to structure; the bounds and page-size tests
                // are not run here.
                if (fit.error.isEmpty() && doc::imaging::isValidBookGeometry(fit.geometry, QSize())) {
                    result.bookGeometry = fit.geometry.mapped(toFrame);
                    result.layout = int(BookPreviewLayout::BookSpread);
                } else {
                    // On rejection the layout stays None and the geometry stays empty, so
                    // receivers must look at the layout or status before using either.
                    result.status = int(BookPreviewStatus::GeometryRejected);
                    result.message = fit.error;
                    qWarning().noquote()
                        << QStringLiteral("[vision][book-preview] geometry rejected: %1").arg(fit.error);
                }
            } else {
                result.status = int(BookPreviewStatus::NoPage);
                result.message =
                    QCoreApplication::translate("Quillo::doc-imaging/book/book_preview_analyzer", "未识别到当前书页");
            }
        }
    }

    result.totalMs = timer.elapsed();
    result.completedAtMs = doc::imaging::previewAnalysisClockMs();
    if (environmentAbove("QUILLO_VISION_PERF_LOG")) {
        qInfo().noquote() << QStringLiteral(
                                 "[vision][book-preview] source=%1x%2 analysis=%3x%4 inference=%5ms geometry=%6ms "
                                 "total=%7ms status=%8 layout=%9")
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(analysis.width())
                                 .arg(analysis.height())
                                 .arg(result.inferenceMs)
                                 .arg(result.geometryMs)
                                 .arg(result.totalMs)
                                 .arg(result.status)
                                 .arg(result.layout);
    }
    return result;
}

} // namespace

BookPreviewAnalyzer::BookPreviewAnalyzer(std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter,
                                         const doc::imaging::PageGeometryCalibration& calibration, QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<SharedState>())
{
    qRegisterMetaType<BookPreviewAnalysisResult>();
    // Workers read the segmenter and calibration without the lock, which relies on both staying
    // unchanged after construction.
    m_state->segmenter = std::move(segmenter);
    m_state->calibration = calibration;
}

BookPreviewAnalyzer::~BookPreviewAnalyzer()
{
    // The destructor does not wait for a running analysis; it marks the shared state so that the
    // task discards its result when it finishes.
    QMutexLocker lock(&m_state->mutex);
    m_state->stopping = true;
    ++m_state->generation;
}

quint64 BookPreviewAnalyzer::submit(const QImage& frame)
{
    if (frame.isNull()) {
        return 0;
    }
    quint64 id = 0;
    quint64 generation = 0;
    qint64 submittedAtMs = 0;
    {
        QMutexLocker lock(&m_state->mutex);
        // Testing the flags and setting busy under one lock keeps two callers from both starting a
        // task. Ids start at 1, which leaves 0 free to mean refused.
        if (m_state->stopping || m_state->paused || m_state->busy) {
            return 0;
        }
        id = m_nextRequestId.fetch_add(1);
        generation = m_state->generation;
        submittedAtMs = doc::imaging::previewAnalysisClockMs();
        m_state->busy = true;
    }
    const std::shared_ptr<SharedState> state = m_state;
    const QPointer<BookPreviewAnalyzer> guard(this);
    // The future is not kept: the task reports through the state and the
    // queued call alone.
    (void)QtConcurrent::run(QThreadPool::globalInstance(), [state, guard, frame, id, generation, submittedAtMs] {
        // The analysis runs without the lock, so pausing, resetting and destruction are not held
        // up by inference.
        const BookPreviewAnalysisResult result = analyseFrame(*state, frame, id, submittedAtMs);
        {
            QMutexLocker lock(&state->mutex);
            // Busy is cleared before the staleness test, so a dropped analysis frees the slot as
            // well. Were the order reversed, one reset during a run would block later frames for
            // good.
            state->busy = false;
            if (state->stopping || state->generation != generation) {
                return;
            }
        }
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) {
            return;
        }
        // The application object is the context, so the call runs on its thread, and the guard is
        // examined there rather than on the worker.
        QMetaObject::invokeMethod(
            application,
            [state, guard, result, generation] {
                if (!guard) {
                    return;
                }
                {
                    // Checked again because a pause or reset may come between queueing and
                    // delivery. The lock is released before the signal, so a directly connected
                    // slot can call submit or reset without deadlocking on this non-recursive
                    // mutex.
                    QMutexLocker lock(&state->mutex);
                    if (state->stopping || state->generation != generation) {
                        return;
                    }
                }
                emit guard->analysisReady(result);
            },
            Qt::QueuedConnection);
    });
    return id;
}

void BookPreviewAnalyzer::reset()
{
    // Busy is left alone: a task started at generation 4 finds 5 and drops its result, but new
    // frames are still refused until it ends.
    QMutexLocker lock(&m_state->mutex);
    ++m_state->generation;
}

void BookPreviewAnalyzer::setPaused(bool paused)
{
    QMutexLocker lock(&m_state->mutex);
    // Resuming needs no new generation, since pausing already made the earlier results stale.
    m_state->paused = paused;
    if (paused) {
        // A result still in flight belongs to the frames before the pause.
        ++m_state->generation;
    }
}
