#pragma once

#include <opencv2/core.hpp>

#include <QDebug>
#include <QString>

#include <new>

namespace doc::imaging::detail {

// Capture pipelines and image tools call the detectors directly on their
// worker threads: an OpenCV error or a failed allocation becomes "nothing
// found" and a warning, never an exception in the caller.
template <typename Result, typename Work>
Result guardedDetection(const char* entry, Work&& work)
{
    try {
        return work();
    } catch (const cv::Exception& e) {
        qWarning().noquote() << QStringLiteral("[DocumentDetector] %1 failed: %2")
                                    .arg(QLatin1String(entry), QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        qWarning().noquote() << QStringLiteral("[DocumentDetector] %1 ran out of memory").arg(QLatin1String(entry));
    }
    return Result{};
}

} // namespace doc::imaging::detail
