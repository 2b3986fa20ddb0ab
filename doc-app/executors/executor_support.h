#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>

namespace doc::app {

// The status of a task's result: 0 succeeded, 1 cancelled, 2 failed.
inline constexpr int kSucceeded = 0;
inline constexpr int kCancelled = 1;
inline constexpr int kFailed = 2;

// What the executors share about their started tasks: finished ones are
// dropped at every submission, and shutdown waits for the rest without
// limit.
template <typename T>
void pruneFinishedFutures(QList<QFuture<T>>& futures)
{
    futures.erase(std::remove_if(futures.begin(), futures.end(), [](const QFuture<T>& f) { return f.isFinished(); }),
                  futures.end());
}

template <typename T>
void waitForFutures(QList<QFuture<T>>& futures)
{
    for (QFuture<T>& future : futures) {
        future.waitForFinished();
    }
}

// "Mono" for 1-bit pages, "Grayscale" for 8- and 16-bit grey, else "RGB".
inline QString colorModeNameForImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return QStringLiteral("Mono");
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return QStringLiteral("Grayscale");
    default:
        return QStringLiteral("RGB");
    }
}

} // namespace doc::app
