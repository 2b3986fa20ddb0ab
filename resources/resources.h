#pragma once

namespace doc::resources {

// Static libraries drop resource objects nobody references; programs call
// this once so the compiled-in icons, presets, QML and translation
// catalogues are registered.
void ensureResourcesLinked();

} // namespace doc::resources
