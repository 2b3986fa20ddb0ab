#include "doc-app/document/dual_layer_recognition.h"

#include "doc-convert-core/core/usable_processors.h"

#include <algorithm>

namespace doc::app {

// Each page uses every core, so a second page only fills what the first
// leaves idle; more would each hold a page and its models' working memory for
// little speed. All pages ask for the same threads, so they share one set of
// loaded models and their thread pools, and pages read at once split the
// line readers between them. Lines read side by side each hold their working
// memory, so the low-memory profile reads one page, one line at a time.
DualLayerRecognition dualLayerRecognition(AppConfig::InferenceResourceProfile chosen, int profileThreads,
                                          int usableCores)
{
    const int cores = std::max(1, usableCores);
    if (chosen == AppConfig::InferenceResourceProfile::LowMemory) {
        return {1, std::clamp(profileThreads, 1, cores)};
    }
    return {std::size_t(std::min(2, cores)), cores};
}

DualLayerRecognition dualLayerRecognition()
{
    const AppConfig& config = AppConfig::instance();
    return dualLayerRecognition(config.inferenceResourceProfile(), config.inferenceThreads(),
                                doc::convert::usableProcessorCount());
}

} // namespace doc::app
