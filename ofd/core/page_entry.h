#pragma once

#include "ofd/core/box.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace ofd::core {

// One Page element of a document's page list.
struct PageEntry {
    std::size_t index = 0;
    std::uint32_t id = 0;
    Box physicalBox;
    std::string baseLoc;
    std::filesystem::path contentPath;
};

} // namespace ofd::core
