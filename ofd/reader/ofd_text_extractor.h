#pragma once

#include "ofd/core/graphic_objects.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ofd::reader {

class OFDReader;

// The text runs of a page. Borrows the reader, which must stay open.
class OFDTextExtractor {
public:
    explicit OFDTextExtractor(const OFDReader& reader);

    bool hasText(std::size_t pageIndex) const;
    std::vector<std::string> pageTexts(std::size_t pageIndex) const;

    // Appends the non-empty text runs of objects, descending into page blocks.
    static void collectTexts(const std::vector<std::shared_ptr<core::GraphicBase>>& objects,
                             std::vector<std::string>& target);

private:
    const OFDReader& reader_;
};

} // namespace ofd::reader
