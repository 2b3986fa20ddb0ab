#pragma once

#include "ofd/writer/page_content.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ofd::writer {

// Writes an OFD package of image and text pages. Pages are kept as small
// records (images by file path) until close(), which builds every part and
// writes the archive. The file at the output path is replaced only when the
// whole archive has been written; on failure it is left as it was.
class OFDWriter {
public:
    explicit OFDWriter(std::filesystem::path outputPath);
    // Closes a writer that is still open, dropping any error of that close.
    ~OFDWriter();
    OFDWriter(const OFDWriter&) = delete;
    OFDWriter& operator=(const OFDWriter&) = delete;

    void setDefaultPageLayout(const PageLayout& layout);
    // Throws OFDWriteError "OFDWriter: already closed" after close().
    void addPage(PageContent page);
    // Writes the package; a second call does nothing. The writer counts as
    // closed from the first call on, also when it throws.
    void close();

    // The XML parts; valid once close() has collected the image resources
    // and numbered the objects.
    std::string buildOfdXml();
    std::string buildDocumentXml() const;
    std::string buildPublicResXml() const;
    std::string buildDocumentResXml() const;
    std::string buildPageContentXml(std::size_t pageIndex) const;

    const std::vector<ImageResource>& imageResources() const { return imageResources_; }
    std::int32_t maxUnitId() const;

private:
    void collectImageResources();
    // Object IDs are unique across the whole document: pages, fonts, image
    // resources, then each page's layer and objects, from one counter.
    void assignUnitIds();
    std::int32_t fontIdFor(const std::string& fontName) const;

    std::filesystem::path outputPath_;
    PageLayout defaultLayout_{210.0, 297.0};
    std::vector<PageContent> pages_;
    bool closed_ = false;
    std::vector<std::string> fonts_;
    std::vector<ImageResource> imageResources_;
    std::int32_t unitIdCounter_ = 1;

    // Per page and image item, the index of its resource (-1 when none).
    std::vector<std::vector<int>> imageItemResources_;
    std::vector<std::int32_t> pageIds_;
    std::vector<std::int32_t> fontIds_;
    std::vector<std::int32_t> layerIds_;
    std::vector<std::int32_t> firstObjectIds_;
    std::string docId_;
};

} // namespace ofd::writer
