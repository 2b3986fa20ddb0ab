/*
 * Opens an OFD package, unpacked into a temporary directory or read in place, and answers
 * questions about its pages and resources. Opening fixes the root directory first, then control
 * runs from OFD.xml to the document part, its resource files, its template pages and its page
 * list. Resources end up in tables keyed by ID, while media bytes and a page's own box are read
 * from disk only when asked for. Closing clears the root and the tables together, so references
 * and pointers handed out earlier end with the open document.
 */
#include "ofd/reader/ofd_reader.h"

#include "ofd/core/numbers.h"
#include "ofd/pkg/package.h"
#include "ofd/pkg/package_location.h"
#include "ofd/reader/resource_path_resolver.h"
#include "ofd/reader/xml_utils.h"

#include <pugixml.hpp>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace ofd::reader {
namespace {

// Reasons can quote the value that failed, which a file may make as long as
// it likes; a log line keeps this much of one.
constexpr std::size_t kMaxReasonBytes = 200;

// Media files larger than any entry an extraction accepts are not read.
constexpr std::uintmax_t kMaxMediaFileBytes = pkg::ExtractionLimits{}.maxEntryBytes;

// Returns a pointer into the table itself, or null for an unknown ID. The tables are std::map,
// whose entries stay in place when others are added, so the pointer holds until the entry is
// removed, as close() does.
template <typename Table>
const typename Table::mapped_type* lookup(const Table& table, std::uint32_t id)
{
    const auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

// A zero, negative or NaN side fails the test, because every comparison with NaN is false.
bool positive(const core::Box& box)
{
    return box.width > 0.0 && box.height > 0.0;
}

// Gives nothing when the part is missing, is not readable XML or has no box, so that pageEntry()
// keeps the document's box and one bad page does not stop the others.
std::optional<core::Box> pagePhysicalBox(const fs::path& contentPath)
{
    if (contentPath.empty())
        return std::nullopt;
    try {
        pugi::xml_document document;
        if (!loadXmlFile(document, contentPath))
            return std::nullopt;
        // Page and Area are not tested one by one: a missing one is a null node, the search below
        // it finds nothing, and the single test on the box covers all three.
        const pugi::xml_node page = findChildByLocalName(document, "Page");
        const pugi::xml_node area = findChildByLocalName(page, "Area");
        const pugi::xml_node box = findChildByLocalName(area, "PhysicalBox");
        if (!box)
            return std::nullopt;
        return parseStBox(elementText(box));
    } catch (const std::exception&) {
        // A page part that cannot give its box leaves the document's box.
        return std::nullopt;
    }
}

} // namespace

OFDReader::OFDReader() = default;

OFDReader::~OFDReader()
{
    close();
}

// Replaces whatever document was open. A path that is neither kind of package throws after the
// previous document has already been closed.
void OFDReader::open(const fs::path& path)
{
    if (!rootDirectory_.empty())
        close();

    if (pkg::isOfdFile(path)) {
        const fs::path directory = pkg::makeExtractionDirectory();
        // The directory is not yet recorded in rootDirectory_, so close() could not remove it; a
        // failed extraction has to clean up here before the exception goes on.
        try {
            pkg::extractPackage(path, directory);
        } catch (...) {
            fs::remove_all(directory);
            throw;
        }
        rootDirectory_ = directory;
        ownsRootDirectory_ = true;
    } else if (pkg::isOfdDirectory(path)) {
        rootDirectory_ = path;
        // The directory belongs to the caller, and this flag is what keeps close() from deleting
        // it.
        ownsRootDirectory_ = false;
    } else {
        throw OFDError("OFDReader: path is not a valid OFD file or directory: " + pathToUtf8(path));
    }
    // The root must be set by now, since parsing resolves locations against it. If parsing throws,
    // an extracted directory is already recorded as owned, and the next close(), open() or the
    // destructor removes it.
    parseOfdXml();
}

// May be called repeatedly or without an open document. The warning handler is kept, so one set
// before open() also serves later documents.
void OFDReader::close() noexcept
{
    if (ownsRootDirectory_ && !rootDirectory_.empty()) {
        // The error_code overload keeps a failed removal from throwing out of this noexcept
        // function; the failure is ignored and the state is cleared all the same.
        std::error_code ec;
        fs::remove_all(rootDirectory_, ec);
    }
    ownsRootDirectory_ = false;
    rootDirectory_.clear();
    documentDirectory_.clear();
    documentDirectoryRelative_.clear();
    version_.clear();
    pages_.clear();
    pageAreaRead_.clear();
    physicalBox_ = core::Box{};
    applicationBox_.reset();
    contentBox_.reset();
    fonts_.clear();
    multiMedia_.clear();
    drawParams_.clear();
    templates_.clear();
    reportedSkips_.clear();
}

void OFDReader::reportSkippedObject(std::size_t pageIndex, std::uint32_t objectId, std::string_view kind,
                                    std::string_view reason) const
{
    // Nothing is recorded without a handler, so messages skipped here can still be reported once
    // one is set.
    if (!warningHandler_)
        return;
    // Page index 0 with kind "path" and ID 0 gives "page 1: path object without ID skipped: "
    // followed by the reason.
    std::string message = "page " + std::to_string(pageIndex + 1) + ": " + std::string(kind) + " object ";
    message += objectId != 0 ? std::to_string(objectId) : std::string("without ID");
    message += " skipped: ";
    if (reason.size() > kMaxReasonBytes) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut never splits a character.
        // With a three-byte character at bytes 199 to 201, byte 200 is a continuation byte, so cut
        // drops to 199 and the whole character is left out. Reading reason[cut] is in range
        // because the reason is longer than the limit.
        std::size_t cut = kMaxReasonBytes;
        while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80)
            --cut;
        message.append(reason.substr(0, cut)).append("...");
    } else {
        message += reason;
    }
    // The shortened message is the key, so two reasons for one object that differ only after the
    // cut count as the same. This test comes before the limit, so a repeat of a known message
    // never triggers the closing notice.
    if (reportedSkips_.count(message) != 0)
        return;
    if (reportedSkips_.size() >= kMaxReportedSkips) {
        // The empty entry marks that the limit has been announced.
        if (reportedSkips_.insert(std::string()).second)
            warningHandler_("further skipped objects are not reported");
        return;
    }
    reportedSkips_.insert(message);
    warningHandler_(message);
}

// A non-empty root directory is the mark of an open document; no separate flag exists.
void OFDReader::requireOpen() const
{
    if (rootDirectory_.empty())
        throw OFDError("OFDReader: document is not open");
}

std::size_t OFDReader::pageCount() const
{
    requireOpen();
    return pages_.size();
}

const core::PageEntry& OFDReader::pageEntry(std::size_t index) const
{
    requireOpen();
    if (index >= pages_.size())
        throw std::out_of_range("OFDReader: page index out of range");
    // The entry starts with the document's box and is corrected in place on first use, which is
    // why the page list is mutable in a const method.
    core::PageEntry& entry = pages_[index];
    if (!pageAreaRead_[index]) {
        // Set before the read, so a page without a usable box is not parsed again at each call.
        pageAreaRead_[index] = true;
        const std::optional<core::Box> own = pagePhysicalBox(entry.contentPath);
        // An empty or negative box of the page is ignored in favour of the document's.
        if (own && positive(*own))
            entry.physicalBox = *own;
    }
    return entry;
}

fs::path OFDReader::packageFile(const std::string& relativeLocation) const
{
    return pkg::packageFile(rootDirectory_, relativeLocation);
}

// Tries the location against the base directory first and against the package root second. The
// second try counts only if that file exists; otherwise the first result is returned, which may be
// empty or name a file that does not exist, so callers check for themselves.
fs::path OFDReader::locate(const std::string& baseDirectory, const std::string& location) const
{
    const std::optional<std::string> relative = pkg::resolveLocation(baseDirectory, location);
    fs::path file = relative ? packageFile(*relative) : fs::path();
    std::error_code ec;
    // With an empty base the first try already started at the root, so a second would only repeat
    // it.
    if (!baseDirectory.empty() && (file.empty() || !fs::exists(file, ec))) {
        // Some producers write these locations from the package root
        // without the leading "/" ("Doc_0/Pages/Page_0/Content.xml").
        if (const std::optional<std::string> fromRoot = pkg::resolveLocation(std::string(), location)) {
            fs::path rooted = packageFile(*fromRoot);
            if (!rooted.empty() && fs::exists(rooted, ec))
                return rooted;
        }
    }
    return file;
}

void OFDReader::parseOfdXml()
{
    pugi::xml_document document;
    loadXmlPart(document, packageFile("OFD.xml"), "OFD.xml");

    const pugi::xml_node root = findChildByLocalName(document, "OFD");
    if (!root)
        throw OFDError("OFD.xml: missing root <OFD> element");
    const pugi::xml_attribute version = root.attribute("Version");
    // A missing attribute reads as "1.0"; one that is present but empty stays empty.
    version_ = version ? version.value() : "1.0";

    const pugi::xml_node body = findChildByLocalName(root, "DocBody");
    if (!body)
        throw OFDError("OFD.xml: missing <DocBody> element");
    const pugi::xml_node docRoot = findChildByLocalName(body, "DocRoot");
    if (!docRoot)
        throw OFDError("OFD.xml: missing <DocRoot> element");
    const std::string location = elementText(docRoot);
    if (location.empty())
        throw OFDError("OFD.xml: <DocRoot> is empty");

    const fs::path documentPath = locate(std::string(), location);
    if (documentPath.empty()) {
        // A document root outside the package is as good as absent.
        throw OFDError("Document.xml parse error: File was not found in " + pathToUtf8(rootDirectory_) + "/" + location);
    }
    parseDocument(documentPath);
}

void OFDReader::parseDocument(const fs::path& documentPath)
{
    documentDirectory_ = documentPath.parent_path();
    // Locations in the document part are relative to its own directory, so this must be set before
    // the first locate() call below.
    documentDirectoryRelative_ = pkg::relativeToRoot(rootDirectory_, documentDirectory_).value_or(std::string());

    pugi::xml_document document;
    loadXmlPart(document, documentPath, "Document.xml");

    const pugi::xml_node doc = findChildByLocalName(document, "Document");
    if (!doc)
        throw OFDError("Document.xml: missing root <Document> element");
    const pugi::xml_node common = findChildByLocalName(doc, "CommonData");
    if (!common)
        throw OFDError("Document.xml: missing <CommonData>");

    // Must come before the page loop, which copies the document's physical box into each entry as
    // its starting value.
    if (const pugi::xml_node area = findChildByLocalName(common, "PageArea")) {
        if (const pugi::xml_node box = findChildByLocalName(area, "PhysicalBox"))
            physicalBox_ = parseStBox(elementText(box));
        if (const pugi::xml_node box = findChildByLocalName(area, "ApplicationBox"))
            applicationBox_ = parseStBox(elementText(box));
        if (const pugi::xml_node box = findChildByLocalName(area, "ContentBox"))
            contentBox_ = parseStBox(elementText(box));
    }

    // The order decides duplicates: DocumentRes is read second, so its entry replaces one with the
    // same ID from PublicRes. A resource file that is absent or is a directory is passed over
    // without failing the open.
    for (const char* name : {"PublicRes", "DocumentRes"}) {
        const pugi::xml_node element = findChildByLocalName(common, name);
        const std::string location = element ? elementText(element) : std::string();
        if (location.empty())
            continue;
        const fs::path resourcePath = locate(documentDirectoryRelative_, location);
        if (resourcePath.empty() || !fs::exists(resourcePath) || fs::is_directory(resourcePath))
            continue;
        parseResourceFile(resourcePath,
                          pkg::relativeToRoot(rootDirectory_, resourcePath.parent_path()).value_or(std::string()));
    }

    for (pugi::xml_node child = common.first_child(); child; child = child.next_sibling()) {
        if (!hasLocalName(child, "TemplatePage"))
            continue;
        const std::uint32_t id = unsignedAttribute(child, "ID");
        const std::string baseLoc = requiredAttribute(child, "BaseLoc");
        // Entries without a usable ID or location are dropped; for a repeated ID the last one
        // wins.
        if (id != 0 && !baseLoc.empty())
            templates_[id] = locate(documentDirectoryRelative_, baseLoc);
    }

    const pugi::xml_node pages = findChildByLocalName(doc, "Pages");
    if (!pages)
        throw OFDError("Document.xml: missing <Pages> element");
    std::size_t counter = 0;
    for (pugi::xml_node child = pages.first_child(); child; child = child.next_sibling()) {
        if (!hasLocalName(child, "Page"))
            continue;
        core::PageEntry entry;
        // Counts only Page elements, so the index always equals the entry's position in pages_,
        // whatever other nodes stand between them.
        entry.index = counter;
        entry.id = unsignedAttribute(child, "ID");
        entry.baseLoc = requiredAttribute(child, "BaseLoc");
        entry.contentPath = locate(documentDirectoryRelative_, entry.baseLoc);
        entry.physicalBox = physicalBox_;
        pages_.push_back(std::move(entry));
        ++counter;
    }
    if (pages_.empty())
        throw OFDError("Document.xml: no <Page> entries found in <Pages>");
    // Runs parallel to pages_: pageEntry() checks its index against pages_ alone and then uses it
    // for both, so the sizes must match.
    pageAreaRead_.assign(pages_.size(), false);
}

// Adds to the tables rather than replacing them, as it runs once per resource file. A file that
// cannot be loaded as XML adds nothing and raises no error here.
void OFDReader::parseResourceFile(const fs::path& resourcePath, const std::string& relativeDirectory)
{
    pugi::xml_document document;
    if (!loadXmlFile(document, resourcePath))
        return;
    const pugi::xml_node res = document.document_element();
    if (!res)
        return;
    const ResourcePathResolver resolver(rootDirectory_, relativeDirectory, res);

    if (const pugi::xml_node fonts = findChildByLocalName(res, "Fonts")) {
        for (pugi::xml_node node = fonts.first_child(); node; node = node.next_sibling()) {
            if (!hasLocalName(node, "Font"))
                continue;
            core::FontResource font;
            font.id = unsignedAttribute(node, "ID");
            font.fontName = node.attribute("FontName").value();
            font.familyName = node.attribute("FamilyName").value();
            font.bold = booleanAttribute(node, "Bold", false);
            font.italic = booleanAttribute(node, "Italic", false);
            if (const pugi::xml_node file = findChildByLocalName(node, "FontFile")) {
                std::string location = resolver.resolve(elementText(file));
                // An unresolved location leaves fontFile at its default, and the font is still
                // kept with its names and style.
                if (!location.empty())
                    font.fontFile = std::move(location);
            }
            // ID 0 stands for no ID and is not stored. The key is read before the move assignment
            // runs, so using font.id here is well defined.
            if (font.id != 0)
                fonts_[font.id] = std::move(font);
        }
    }

    if (const pugi::xml_node media = findChildByLocalName(res, "MultiMedias")) {
        for (pugi::xml_node node = media.first_child(); node; node = node.next_sibling()) {
            if (!hasLocalName(node, "MultiMedia"))
                continue;
            core::MultiMediaResource resource;
            resource.id = unsignedAttribute(node, "ID");
            resource.format = node.attribute("Format").value();
            const std::string_view type = node.attribute("Type").as_string("Image");
            // Any type other than "Audio" or "Video", including a missing one, is taken as an
            // image.
            resource.type = type == "Audio"   ? core::MultiMediaType::Audio
                            : type == "Video" ? core::MultiMediaType::Video
                                              : core::MultiMediaType::Image;
            if (const pugi::xml_node file = findChildByLocalName(node, "MediaFile"))
                resource.mediaFile = resolver.resolve(elementText(file));
            // Stored even when the media file did not resolve; loadMultiMediaBytes() then returns
            // no bytes for it.
            if (resource.id != 0)
                multiMedia_[resource.id] = std::move(resource);
        }
    }

    if (const pugi::xml_node params = findChildByLocalName(res, "DrawParams")) {
        for (pugi::xml_node node = params.first_child(); node; node = node.next_sibling()) {
            if (!hasLocalName(node, "DrawParam"))
                continue;
            core::DrawParam param;
            param.id = unsignedAttribute(node, "ID");
            // RelativeID takes precedence; Relative is looked at only when RelativeID is absent,
            // not when its value is 0.
            if (const pugi::xml_attribute relative = node.attribute("RelativeID"))
                param.relative = relative.as_uint(0);
            else if (const pugi::xml_attribute relativeAlt = node.attribute("Relative"))
                param.relative = relativeAlt.as_uint(0);
            if (const pugi::xml_attribute width = node.attribute("LineWidth"))
                param.lineWidth = core::leadingNumber(width.value());
            const std::string_view join = node.attribute("Join").as_string("Miter");
            // Unknown join names fall back to Miter and unknown cap names to Butt, the same values
            // a missing attribute gives.
            param.join = join == "Round" ? core::LineJoin::Round : join == "Bevel" ? core::LineJoin::Bevel : core::LineJoin::Miter;
            const std::string_view cap = node.attribute("Cap").as_string("Butt");
            param.cap = cap == "Square" ? core::LineCap::Square : cap == "Round" ? core::LineCap::Round : core::LineCap::Butt;
            if (const pugi::xml_attribute limit = node.attribute("MiterLimit"))
                param.miterLimit = core::leadingNumber(limit.value());
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                if (hasLocalName(child, "StrokeColor"))
                    param.strokeColor = parseColor(child);
                else if (hasLocalName(child, "FillColor"))
                    param.fillColor = parseColor(child);
            }
            if (param.id != 0)
                drawParams_[param.id] = std::move(param);
        }
    }
}

const core::FontResource* OFDReader::findFont(std::uint32_t id) const
{
    return lookup(fonts_, id);
}

const core::DrawParam* OFDReader::findDrawParam(std::uint32_t id) const
{
    return lookup(drawParams_, id);
}

const core::MultiMediaResource* OFDReader::findMultiMedia(std::uint32_t id) const
{
    return lookup(multiMedia_, id);
}

// An empty result covers every failure alike: unknown ID, no file, a location outside the package,
// an oversized or unreadable file. A file of zero bytes looks the same to the caller.
std::vector<std::uint8_t> OFDReader::loadMultiMediaBytes(std::uint32_t id) const
{
    const core::MultiMediaResource* resource = findMultiMedia(id);
    if (!resource || resource->mediaFile.empty())
        return {};
    const fs::path file = packageFile(resource->mediaFile);
    if (file.empty() || !fs::exists(file))
        return {};
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    // Checked before the buffer is allocated. A package directory read in place never passed
    // through extraction, so this is where its media files meet the size limit.
    if (ec || size > kMaxMediaFileBytes)
        return {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // Keeps only the bytes really read, in case the file became shorter after its size was taken.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

} // namespace ofd::reader
