#pragma once

#include "doc-imaging/vision/page_instance_segmenter.h"

#include <QString>

#include <memory>

namespace doc::vision {

// Loads the model at once; an unusable model is logged once and still
// returned, so every segment call reports it. Never tries the other variant.
std::shared_ptr<IPageInstanceSegmenter> createPageInstanceSegmenter(const QString& modelsRoot);
std::shared_ptr<IPageInstanceSegmenter> createPageInstanceSegmenter(const QString& modelsRoot, bool performance);

// Loads the model on the first segment call and drops it on
// releaseResources; nothing is read from disk here.
std::shared_ptr<IPageInstanceSegmenter> createLazyPageInstanceSegmenter(const QString& modelsRoot);
std::shared_ptr<IPageInstanceSegmenter> createLazyPageInstanceSegmenter(const QString& modelsRoot, bool performance);

} // namespace doc::vision
