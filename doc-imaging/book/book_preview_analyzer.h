#pragma once

#include "doc-imaging/book/book_geometry.h"
#include "doc-imaging/book/page_geometry_calibration.h"
#include "doc-imaging/vision/page_instance_segmenter.h"
#include "doc-imaging/vision/page_region.h"

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

enum class BookPreviewLayout : int {
    None = 0,
    SinglePage = 1,
    BookSpread = 2,
};

enum class BookPreviewStatus : int {
    Ok = 0,
    NoPage = 1,
    TooManyPages = 2,
    GeometryRejected = 3,
    ModelUnavailable = 4,
};

// The outcome of one preview frame. Geometry is in the pixels of the frame
// submitted; the debug instances stay in analysis-image pixels.
struct BookPreviewAnalysisResult {
    quint64 requestId = 0;
    QSize sourceSize;
    int layout = int(BookPreviewLayout::None);
    doc::imaging::BookGeometry bookGeometry;
    doc::imaging::PageRegion pageRegion;
    QList<doc::vision::PageInstance> debugInstances;
    // A BookPreviewStatus, or the segmenter's own status passed through.
    int status = int(BookPreviewStatus::ModelUnavailable);
    QString modelVersion;
    QString message;
    qint64 inferenceMs = 0;
    qint64 geometryMs = 0;
    qint64 totalMs = 0;
    qint64 submittedAtMs = 0;
    qint64 completedAtMs = 0;
    qint64 queueDelayMs = 0;
    qint64 preparationMs = 0;
};

Q_DECLARE_METATYPE(BookPreviewAnalysisResult)

// Finds the current book page geometry on live camera frames: one page or
// a two-page spread. At most one analysis runs at a time, on Qt's global
// thread pool; frames offered meanwhile are refused, not queued, so the
// analysis rate follows the machine. Results arrive on the GUI thread and
// are dropped once the analyzer is paused or destroyed.
class BookPreviewAnalyzer : public QObject {
    Q_OBJECT

public:
    struct SharedState {
        QMutex mutex;
        bool busy = false;
        bool stopping = false;
        bool paused = false;
        quint64 generation = 0;
        std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter;
        doc::imaging::PageGeometryCalibration calibration;
    };

    BookPreviewAnalyzer(std::shared_ptr<doc::vision::IPageInstanceSegmenter> segmenter,
                        const doc::imaging::PageGeometryCalibration& calibration, QObject* parent = nullptr);
    ~BookPreviewAnalyzer() override;

    // The request id, or 0 when the frame is refused (null, paused, busy).
    quint64 submit(const QImage& frame);
    void setPaused(bool paused);
    // Drops the result of an analysis still running; pausing is unchanged.
    void reset();

signals:
    void analysisReady(BookPreviewAnalysisResult result);

private:
    std::atomic<quint64> m_nextRequestId{1};
    std::shared_ptr<SharedState> m_state;
};
