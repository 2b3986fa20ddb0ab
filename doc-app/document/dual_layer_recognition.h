#pragma once

#include "doc-domain/config/app_config.h"

#include <cstddef>

namespace doc::app {

// How a dual-layer output's pages are recognised: pages at once, and the
// inference threads each page's models are loaded with.
struct DualLayerRecognition {
    std::size_t pages = 1;
    int threads = 1;
};

// For the profile the user chose (`profileThreads` being its thread count)
// on `usableCores`, the processors this process may run on.
DualLayerRecognition dualLayerRecognition(AppConfig::InferenceResourceProfile chosen, int profileThreads,
                                          int usableCores);

// The same for this process and the user's settings.
DualLayerRecognition dualLayerRecognition();

} // namespace doc::app
