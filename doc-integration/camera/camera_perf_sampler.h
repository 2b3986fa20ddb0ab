#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSize>

// Stage-by-stage timing of the camera preview path, switched on by a positive
// QUILLO_CAMERA_PERF. Every thread of the process reports into one set of
// statistics, summarised in the runtime log about every five seconds.

namespace doc::integration {

// Whether camera timing is on; read once per process.
bool cameraPerfEnabled();

// Records one sample in microseconds; never blocks for long, never fails.
void recordCameraPerfSample(const char* stage, qint64 durationUs, const QSize& frameSize);

// The statistics of one summary window.
class CameraPerfStatistics {
public:
    static constexpr int kSampleWindow = 2048;

    void add(const QByteArray& stage, qint64 valueUs, const QSize& frameSize);
    bool isEmpty() const { return stages_.isEmpty(); }
    // The summary object of this window ("stages", "unit", "window_ms").
    QJsonObject summary(qint64 windowMs) const;
    void clear() { stages_.clear(); }

private:
    struct Stage {
        qint64 count = 0;
        qint64 sum = 0;
        qint64 max = 0;
        QSize frameSize;
        QList<qint64> window;
        int next = 0;
    };
    QHash<QByteArray, Stage> stages_;
};

// The value at index min(n - 1, floor((n - 1) * percent / 100)) of the sorted
// samples; 0 without samples.
qint64 cameraPerfPercentile(QList<qint64> samples, int percent);

} // namespace doc::integration
