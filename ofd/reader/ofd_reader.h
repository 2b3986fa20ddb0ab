#pragma once

#include "ofd/core/box.h"
#include "ofd/core/graphic_objects.h"
#include "ofd/core/page_entry.h"
#include "ofd/core/resources.h"
#include "ofd/reader/ofd_error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ofd::reader {

// One opened OFD document: its package root, page list, default page area,
// template pages and resource tables. An OFD file is unpacked into a
// private temporary directory that the reader removes when it closes; an
// unpacked package directory is read in place. Used by one thread at a time.
class OFDReader {
public:
    // Nesting limits of page content: templates of templates, and page
    // blocks inside page blocks.
    static constexpr int kMaxTemplateDepth = 8;
    static constexpr int kMaxPageBlockDepth = 64;
    // Template content files read for one page at most; a template that
    // names itself several times would otherwise fan out exponentially.
    static constexpr int kTemplateParseBudget = 128;
    // Distinct skipped-object warnings one open document reports at most; a
    // page of a million broken objects must not flood the log.
    static constexpr std::size_t kMaxReportedSkips = 100;

    // Receives a line for every object left out of a page because its data
    // cannot be read or drawn.
    using WarningHandler = std::function<void(const std::string& message)>;

    OFDReader();
    ~OFDReader();
    OFDReader(const OFDReader&) = delete;
    OFDReader& operator=(const OFDReader&) = delete;

    void open(const std::filesystem::path& path);
    void close() noexcept;
    void requireOpen() const;

    std::size_t pageCount() const;
    const core::PageEntry& pageEntry(std::size_t index) const;
    const std::filesystem::path& rootDirectory() const { return rootDirectory_; }
    const std::filesystem::path& documentDirectory() const { return documentDirectory_; }
    const std::string& version() const { return version_; }
    const core::Box& physicalBox() const { return physicalBox_; }
    const std::optional<core::Box>& applicationBox() const { return applicationBox_; }
    const std::optional<core::Box>& contentBox() const { return contentBox_; }
    const std::map<std::uint32_t, std::filesystem::path>& templates() const { return templates_; }

    const core::FontResource* findFont(std::uint32_t id) const;
    const core::DrawParam* findDrawParam(std::uint32_t id) const;
    const core::MultiMediaResource* findMultiMedia(std::uint32_t id) const;
    std::vector<std::uint8_t> loadMultiMediaBytes(std::uint32_t id) const;

    // A file of the package by its root-relative location; empty when the
    // file's real location is outside the package.
    std::filesystem::path packageFile(const std::string& relativeLocation) const;

    // Layers of a page in drawing order: background templates, the page's
    // own layers, foreground templates. An object whose data cannot be read
    // is left out and reported; only a content part that is not XML fails.
    std::vector<core::Layer> parsePage(std::size_t index) const;

    void setWarningHandler(WarningHandler handler) { warningHandler_ = std::move(handler); }
    // Reports "page <n>: <kind> object <id> skipped: <reason>" (pages from 1)
    // to the warning handler, once per message while the document is open.
    void reportSkippedObject(std::size_t pageIndex, std::uint32_t objectId, std::string_view kind,
                             std::string_view reason) const;

private:
    // One page's content parse: the page it is for and the template files
    // it may still read.
    struct ContentBudget {
        std::size_t pageIndex = 0;
        int templateParses = 0;
    };

    void parseOfdXml();
    void parseDocument(const std::filesystem::path& documentPath);
    void parseResourceFile(const std::filesystem::path& resourcePath, const std::string& relativeDirectory);
    std::filesystem::path locate(const std::string& baseDirectory, const std::string& location) const;
    std::vector<core::Layer> parseContentFile(const std::filesystem::path& contentPath, int depth,
                                              ContentBudget& budget) const;

    std::filesystem::path rootDirectory_;
    std::filesystem::path documentDirectory_;
    std::string documentDirectoryRelative_;
    std::string version_;
    // A page's own Area overrides the document's page area; it is read
    // when the page is first asked for, not for every page at open.
    mutable std::vector<core::PageEntry> pages_;
    mutable std::vector<bool> pageAreaRead_;
    core::Box physicalBox_;
    std::optional<core::Box> applicationBox_;
    std::optional<core::Box> contentBox_;
    std::map<std::uint32_t, core::FontResource> fonts_;
    std::map<std::uint32_t, core::MultiMediaResource> multiMedia_;
    std::map<std::uint32_t, core::DrawParam> drawParams_;
    std::map<std::uint32_t, std::filesystem::path> templates_;
    bool ownsRootDirectory_ = false;
    WarningHandler warningHandler_;
    // Pages are parsed again for text, the census and the render; each
    // skipped object is still reported once.
    mutable std::set<std::string> reportedSkips_;
};

} // namespace ofd::reader
