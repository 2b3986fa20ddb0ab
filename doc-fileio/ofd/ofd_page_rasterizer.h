#pragma once

#include "ofd/render/ofd_renderer.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ofd::core {
struct GraphicBase;
struct ImageObject;
} // namespace ofd::core

namespace ofd::reader {
class OFDReader;
}

// Renders pages of an open reader, one renderer per page. The reader must
// outlive the rasteriser.
class OFDPageRasterizer {
public:
    explicit OFDPageRasterizer(const ofd::reader::OFDReader& reader);

    void setDpi(double dpi);
    // RGBA bytes, width x 4 per row; throws what the renderer throws.
    std::vector<std::uint8_t> renderPage(std::size_t pageIndex, int& width, int& height);

private:
    const ofd::reader::OFDReader& reader_;
    ofd::render::OFDRenderer::RenderOptions options_;
};

namespace OfdService {

// What a page is made of, for telling scanned pages from drawn ones.
struct PageObjectCensus {
    const ofd::core::ImageObject* lastImage = nullptr;
    int imageCount = 0;
    bool hasTextOrPath = false;
};

// Null when the renderer gives no pixels; exceptions pass through.
QImage renderPageImage(OFDPageRasterizer& rasterizer, std::size_t pageIndex, int dpi);

void countPageObjects(const std::vector<std::shared_ptr<ofd::core::GraphicBase>>& objects, PageObjectCensus& census);

} // namespace OfdService
