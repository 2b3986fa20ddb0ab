#pragma once

namespace doc::imaging::detail {

// The inference settings of the preferences, read at the moment of the call.
struct InferenceSettings {
    int threads = 1;
    bool lowProfile = false;
    bool highProfile = false;
};

InferenceSettings currentInferenceSettings();

} // namespace doc::imaging::detail
