/*
 * Copies the thread count and the low and high profile flags from the application configuration
 * into one struct.
 */
#include "doc-imaging/detail/inference_settings.h"

#include "doc-domain/config/app_config.h"

namespace doc::imaging::detail {

InferenceSettings currentInferenceSettings()
{
    const AppConfig& config = AppConfig::instance();
    return {config.inferenceThreads(), config.isLowInferenceProfile(), config.isHighInferenceProfile()};
}

} // namespace doc::imaging::detail
