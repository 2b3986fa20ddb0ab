/*
 * Hands out page segmenters in two forms: one that loads its model while it is created, and one
 * that creates the real segmenter on the first segment call and can drop and rebuild it. The
 * overloads without a performance flag read the flag from the application configuration at the
 * moment of the call, so the variant stays fixed for the object they return, even if the setting
 * changes later.
 */
#include "doc-imaging/vision/page_instance_segmenter_factory.h"

#include "doc-domain/config/app_config.h"
#include "doc-imaging/vision/page_instance_model.h"

#include <QDebug>

#include <mutex>

namespace doc::vision {

namespace {

QString variantLabel(bool performance)
{
    return performance ? QStringLiteral("性能优先") : QStringLiteral("质量优先");
}

bool prefersFastPageDetection()
{
    return AppConfig::instance().prefersFastPageDetection();
}

class LazyPageInstanceSegmenter final : public IPageInstanceSegmenter {
public:
    LazyPageInstanceSegmenter(const QString& modelsRoot, bool performance)
        : modelsRoot(modelsRoot)
        , performance(performance)
    {
    }

    PageInstanceResult segment(const QImage& image, const std::atomic<bool>* cancel) override
    {
        std::shared_ptr<IPageInstanceSegmenter> current;
        {
            // The lock covers the creation and the copy of the pointer, not the run, so callers
            // don't wait here for each other's inference. If the constructor throws, inner stays
            // null and the next call tries again.
            const std::lock_guard<std::mutex> guard(lock);
            if (!inner) {
                inner = std::make_shared<RtmdetPageInstanceSegmenter>(modelsRoot, performance);
            }
            // This second reference keeps the segmenter alive when releaseResources resets inner
            // during a run; the model is then freed as the last running call returns.
            current = inner;
        }
        return current->segment(image, cancel);
    }

    void releaseResources() override
    {
        const std::lock_guard<std::mutex> guard(lock);
        inner.reset();
    }

    bool isLoaded() override
    {
        const std::lock_guard<std::mutex> guard(lock);
        return inner != nullptr;
    }

private:
    QString modelsRoot;
    bool performance = false;
    std::mutex lock;
    std::shared_ptr<IPageInstanceSegmenter> inner;
};

} // namespace

std::shared_ptr<IPageInstanceSegmenter> createPageInstanceSegmenter(const QString& modelsRoot)
{
    return createPageInstanceSegmenter(modelsRoot, prefersFastPageDetection());
}

std::shared_ptr<IPageInstanceSegmenter> createPageInstanceSegmenter(const QString& modelsRoot, bool performance)
{
    auto segmenter = std::make_shared<RtmdetPageInstanceSegmenter>(modelsRoot, performance);
    const PageInstanceModel& model = segmenter->model();
    if (!model.isUsable()) {
        qWarning().noquote() << QStringLiteral("[vision][page-instance] %1模型不可用，不执行自动回退: %2")
                                    .arg(variantLabel(performance), model.loadError);
    }
    return segmenter;
}

std::shared_ptr<IPageInstanceSegmenter> createLazyPageInstanceSegmenter(const QString& modelsRoot)
{
    return createLazyPageInstanceSegmenter(modelsRoot, prefersFastPageDetection());
}

std::shared_ptr<IPageInstanceSegmenter> createLazyPageInstanceSegmenter(const QString& modelsRoot, bool performance)
{
    return std::make_shared<LazyPageInstanceSegmenter>(modelsRoot, performance);
}

} // namespace doc::vision
