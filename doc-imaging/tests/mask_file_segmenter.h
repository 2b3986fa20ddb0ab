/*
 * Answers segment() from stored masks: each is scaled to the size of the input, reduced to two
 * levels and traced to its largest outline. Of the input image only its size and whether it is
 * null matter, not its pixels. The instances for the last size are cached, and one mutex guards
 * the cache and the call counter.
 */
#pragma once

// A page instance segmenter fed from mask images (files or memory) in place
// of the page instance network, which does not exist here. Each mask is one
// page: non-zero pixels belong to it. Its outline is simplified the way the
// network's post-processing does it.

#include "doc-imaging/vision/page_instance_segmenter.h"

#include <QFile>
#include <QImage>
#include <QList>
#include <QStringList>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <mutex>

namespace doc::imaging::testing {

class MaskFileSegmenter final : public doc::vision::IPageInstanceSegmenter {
public:
    MaskFileSegmenter(QList<QImage> masks, QList<float> scores)
        : m_masks(std::move(masks))
        , m_scores(std::move(scores))
    {
    }

    // A file that cannot be read stays in the list as a null image, so later masks keep their
    // scores; instancesFor skips it.
    static std::shared_ptr<MaskFileSegmenter> fromFiles(const QStringList& files, QList<float> scores)
    {
        QList<QImage> masks;
        for (const QString& file : files) {
            masks.append(QImage(file));
        }
        return std::make_shared<MaskFileSegmenter>(std::move(masks), std::move(scores));
    }

    doc::vision::PageInstanceResult segment(const QImage& image, const std::atomic<bool>* cancel) override
    {
        {
            // Locked in a scope of its own because instancesFor takes the same non-recursive mutex
            // further down. Counting comes first, so calls() includes cancelled and failed calls.
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_calls;
        }
        doc::vision::PageInstanceResult result;
        result.modelId = QStringLiteral("mask-files");
        result.modelVersion = QStringLiteral("test");
        if (cancel && cancel->load()) {
            result.status = doc::vision::PageInstanceStatus::Cancelled;
            return result;
        }
        if (image.isNull()) {
            result.status = doc::vision::PageInstanceStatus::Failed;
            result.message = QStringLiteral("输入图片为空");
            return result;
        }
        result.pages = instancesFor(image.size());
        // Sorts the caller's copy of the list; the cached one keeps the order of the masks.
        doc::vision::orderPageInstancesLeftToRight(result.pages);
        result.status
            = result.pages.isEmpty() ? doc::vision::PageInstanceStatus::NoPage : doc::vision::PageInstanceStatus::Ok;
        return result;
    }

    void releaseResources() override { }

    // The instances of the masks at one image size, made once: the network's
    // own cost is not what callers measure.
    QList<doc::vision::PageInstance> instancesFor(const QSize& size)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The default QSize is (-1, -1), which no real image has, so the first call always builds.
        // The match is by size, so an empty outcome is cached as well.
        if (m_cachedSize == size) {
            return m_cached;
        }
        m_cached.clear();
        for (qsizetype i = 0; i < m_masks.size(); ++i) {
            if (m_masks[i].isNull()) {
                continue;
            }
            QImage mask = m_masks[i].convertToFormat(QImage::Format_Grayscale8);
            if (mask.size() != size) {
                // Stretched to cover the whole image. Nearest-pixel scaling adds no grey levels
                // along the edges.
                mask = mask.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            }
            doc::vision::PageInstance instance;
            instance.mask = binarised(mask);
            instance.contour = outlineOf(instance.mask);
            // Fewer than three points enclose no area; a mask without any page pixels ends here
            // with an empty outline.
            if (instance.contour.size() < 3) {
                continue;
            }
            instance.box = instance.contour.boundingRect();
            // Indexed by mask, not by position in the cache: if mask 0 is skipped, mask 1 still
            // gets score 1.
            instance.score = i < m_scores.size() ? m_scores[i] : 0.95f;
            m_cached.append(instance);
        }
        m_cachedSize = size;
        return m_cached;
    }
    bool isLoaded() override { return true; }

    int calls() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

    static QImage binarised(const QImage& grey)
    {
        QImage mask(grey.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < grey.height(); ++y) {
            const uchar* in = grey.constScanLine(y);
            uchar* out = mask.scanLine(y);
            for (int x = 0; x < grey.width(); ++x) {
                // The cut lies at 128: a grey of 127 becomes 0 and 128 becomes 255.
                out[x] = in[x] >= 128 ? 255 : 0;
            }
        }
        return mask;
    }

    static QPolygonF outlineOf(const QImage& mask)
    {
        // Wraps the pixels without copying. QImage pads its rows to a multiple of 4 bytes, so the
        // stride must be passed: 621 pixels take 624 bytes.
        const cv::Mat view(mask.height(), mask.width(), CV_8UC1, const_cast<uchar*>(mask.constBits()),
                           size_t(mask.bytesPerLine()));
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(view.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_TC89_KCOS);
        // An index one past the end means no contour was found. The area starts at -1 so that even
        // a contour of zero area can be chosen.
        size_t best = contours.size();
        double bestArea = -1.0;
        for (size_t i = 0; i < contours.size(); ++i) {
            const double area = std::abs(cv::contourArea(contours[i]));
            if (area > bestArea) {
                best = i;
                bestArea = area;
            }
        }
        QPolygonF outline;
        if (best == contours.size()) {
            return outline;
        }
        std::vector<cv::Point> simplified;
        // The tolerance grows with the outline: a page of 1000 by 1400 has a perimeter of about
        // 4800, so points within roughly 7 pixels of a straight edge are dropped.
        cv::approxPolyDP(contours[best], simplified, 0.0015 * cv::arcLength(contours[best], true), true);
        for (const cv::Point& p : simplified) {
            outline << QPointF(p.x, p.y);
        }
        return outline;
    }

private:
    QList<QImage> m_masks;
    QList<float> m_scores;
    mutable std::mutex m_mutex;
    int m_calls = 0;
    QSize m_cachedSize;
    QList<doc::vision::PageInstance> m_cached;
};

} // namespace doc::imaging::testing
