/*
 * Gathers stage timings and logs them as one compact JSON line per window. recordCameraPerfSample
 * adds each usable sample to the shared statistics under the sampler's mutex and, once the window
 * is old enough, logs summary() and clears the numbers. No timer drives this: a summary is written
 * when a sample arrives, so numbers gathered after the last summary wait for the next one.
 * CameraPerfStatistics has no lock of its own and relies on its caller.
 */
#include "doc-integration/camera/camera_perf_sampler.h"

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <algorithm>

namespace doc::integration {

namespace {

constexpr qint64 kSummaryIntervalMs = 5000;

struct Sampler {
    QMutex mutex;
    QElapsedTimer window;
    CameraPerfStatistics statistics;
};

Sampler& sampler()
{
    static Sampler instance;
    return instance;
}

} // namespace

bool cameraPerfEnabled()
{
    // The static keeps the first answer, so changing the variable later has no effect; unset or
    // non-numeric text reads as 0, which is off.
    static const bool enabled = qEnvironmentVariableIntValue("QUILLO_CAMERA_PERF") > 0;
    return enabled;
}

void recordCameraPerfSample(const char* stage, qint64 durationUs, const QSize& frameSize)
{
    if (stage == nullptr || durationUs < 0 || !cameraPerfEnabled()) {
        return;
    }
    Sampler& s = sampler();
    QMutexLocker lock(&s.mutex);
    // The clock starts with the first sample, so idle time before it does not count.
    if (!s.window.isValid()) {
        s.window.start();
    }
    s.statistics.add(QByteArray(stage), durationUs, frameSize);
    if (s.window.elapsed() >= kSummaryIntervalMs) {
        const QJsonObject root = s.statistics.summary(s.window.elapsed());
        qInfo().noquote() << "[PERF][camera-preview]"
                          << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
        s.statistics.clear();
        s.window.start();
    }
}

void CameraPerfStatistics::add(const QByteArray& stage, qint64 valueUs, const QSize& frameSize)
{
    Stage& entry = stages_[stage];
    entry.count += 1;
    entry.sum += valueUs;
    entry.max = std::max(entry.max, valueUs);
    entry.frameSize = frameSize;
    // Up to 2048 samples the list grows; then it is a ring in which sample 2049 overwrites slot 0,
    // the oldest. Percentiles thus cover the latest 2048 values, while count, mean and max cover
    // the whole window.
    if (entry.window.size() < kSampleWindow) {
        entry.window.append(valueUs);
    } else {
        entry.window[entry.next] = valueUs;
        entry.next = (entry.next + 1) % kSampleWindow;
    }
}

QJsonObject CameraPerfStatistics::summary(qint64 windowMs) const
{
    QJsonArray stages;
    for (auto it = stages_.cbegin(); it != stages_.cend(); ++it) {
        const Stage& stage = it.value();
        QJsonObject object;
        object.insert(QStringLiteral("stage"), QString::fromLatin1(it.key()));
        object.insert(QStringLiteral("count"), stage.count);
        object.insert(QStringLiteral("mean_us"),
                      stage.count > 0 ? double(stage.sum) / double(stage.count) : 0.0);
        object.insert(QStringLiteral("p50_us"), cameraPerfPercentile(stage.window, 50));
        object.insert(QStringLiteral("p95_us"), cameraPerfPercentile(stage.window, 95));
        object.insert(QStringLiteral("p99_us"), cameraPerfPercentile(stage.window, 99));
        object.insert(QStringLiteral("max_us"), stage.max);
        if (stage.frameSize.isValid()) {
            object.insert(QStringLiteral("width"), stage.frameSize.width());
            object.insert(QStringLiteral("height"), stage.frameSize.height());
        }
        stages.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("window_ms"), windowMs);
    root.insert(QStringLiteral("unit"), QStringLiteral("microseconds"));
    root.insert(QStringLiteral("stages"), stages);
    return root;
}

qint64 cameraPerfPercentile(QList<qint64> samples, int percent)
{
    if (samples.isEmpty()) {
        return 0;
    }
    // The list came by value, so sorting leaves the stage's ring order intact.
    std::sort(samples.begin(), samples.end());
    const qint64 n = samples.size();
    // Ten samples at 95 percent: 9 * 95 / 100 gives index 8, the second largest.
    const qint64 index = std::clamp<qint64>((n - 1) * percent / 100, 0, n - 1);
    return samples.at(index);
}

} // namespace doc::integration
