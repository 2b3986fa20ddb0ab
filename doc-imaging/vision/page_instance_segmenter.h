#pragma once

#include "doc-imaging/vision/page_instance_types.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <memory>

namespace doc::vision {

class PageInstanceModel;

// Finds every paper page of a photograph or scan.
class IPageInstanceSegmenter {
public:
    virtual ~IPageInstanceSegmenter() = default;
    // cancel may be null; it is only read.
    virtual PageInstanceResult segment(const QImage& image, const std::atomic<bool>* cancel) = 0;
    // Frees a model that can be loaded again later; a no-op where the model
    // lives as long as the segmenter.
    virtual void releaseResources() = 0;
    // Whether the object holds a model that releaseResources would free.
    virtual bool isLoaded() = 0;
};

// Runs the page instance network of the model package and turns its raw
// outputs into clean single-region page masks. Safe to call from several
// threads; only the network run itself is serialised.
class RtmdetPageInstanceSegmenter final : public IPageInstanceSegmenter {
public:
    RtmdetPageInstanceSegmenter(const QString& modelsRoot, bool performance);
    ~RtmdetPageInstanceSegmenter() override;

    PageInstanceResult segment(const QImage& image, const std::atomic<bool>* cancel) override;
    void releaseResources() override;
    bool isLoaded() override;

    const PageInstanceModel& model() const { return *m_model; }

private:
    std::unique_ptr<PageInstanceModel> m_model;
};

// Sorts by the x of the box centres, ascending; equal centres keep no
// defined order.
void orderPageInstancesLeftToRight(QList<PageInstance>& pages);

} // namespace doc::vision
