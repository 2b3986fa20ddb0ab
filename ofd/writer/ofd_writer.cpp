/*
 * Builds an OFD package, a ZIP of XML parts and image files, from pages of positioned text and
 * images. addPage queues pages and records the fonts they use, while close does the real work in a
 * fixed order. It maps image items to distinct files, numbers every object, renders the XML from
 * those tables and hands the parts to libzip. The tables are vectors matched by index to pages_,
 * fonts_ and the images of a page, so the page builder needs both preparation steps to have run.
 * ZIP and image file failures surface as OFDWriteError.
 */
#include "ofd/writer/ofd_writer.h"

#include "ofd/pkg/package.h"
#include "ofd/writer/xml_text.h"

#include <zip.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace ofd::writer {
namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr const char* kNamespace = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Appends the text verbatim; whatever comes from the caller has to be escaped beforehand.
void line(std::string& out, int indent, const std::string& text)
{
    out.append(std::size_t(indent), ' ');
    out += text;
    out += '\n';
}

// Neither argument is escaped here, so callers pass escapeXml output or text known to hold no
// markup.
std::string element(const std::string& name, const std::string& text)
{
    return "<ofd:" + name + ">" + text + "</ofd:" + name + ">";
}

// The leading space lets attributes be chained directly after a tag name or after each other. The
// value is inserted unescaped.
std::string attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

// Start tag of a part's root element, which declares the namespace.
std::string rootTag(const char* name, const std::string& attributes = {})
{
    std::string tag = "<ofd:";
    tag += name;
    tag += ' ';
    tag += kNamespace;
    tag += attributes;
    tag += '>';
    return tag;
}

// Fills the digits from the right and leaves zeros in front, so hex(0x2a, 4) gives 002a. Bits that
// do not fit into the given number of digits are dropped.
std::string hex(std::uint64_t value, int digits)
{
    static const char* kDigits = "0123456789abcdef";
    std::string text(std::size_t(digits), '0');
    for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 4)
        text[std::size_t(i)] = kDigits[value & 0xF];
    return text;
}

// Returns 20 hex digits: 16 for the time and 4 for a hash of the calling thread.
std::string makeDocId()
{
    using HundredNanoseconds = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto ticks = std::chrono::duration_cast<HundredNanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Only the low 32 bits of the tick count are kept, so the first eight of the 16 digits are
    // always zero.
    const auto t = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks));
    const auto thread = static_cast<std::uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Folds the four bytes of the thread value into the hash, lowest byte first.
    for (int i = 0; i < 4; ++i) {
        hash ^= (thread >> (8 * i)) & 0xFF;
        hash *= 0x100000001b3ull;
    }
    return hex(t, 16) + hex(hash & 0xFFFF, 4);
}

// Lets unique_ptr drop an unfinished archive without writing it, so an exception during close
// leaves the output path as it was.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Adds one source under the given name and sets its compression. The failure text becomes the
// exception message for each way this can go wrong, including a source that could not be created.
void addEntry(zip_t* archive, const std::string& name, zip_source_t* source, bool compress, const std::string& failure)
{
    if (!source)
        throw OFDWriteError(failure);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // libzip takes ownership of the source only when the add succeeds, so after a failure it
        // has to be freed here. Past this point the archive owns it, and freeing it again would be
        // a double free.
        zip_source_free(source);
        throw OFDWriteError(failure);
    }
    // XML shrinks well and is deflated at level 9; images are stored as they are.
    const zip_int32_t method = compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    if (zip_set_file_compression(archive, zip_uint64_t(index), method, compress ? 9 : 0) != 0)
        throw OFDWriteError(failure);
}

} // namespace

PageLayout::PageLayout(double widthMm, double heightMm)
    : widthMm(widthMm)
    , heightMm(heightMm)
    , contentBox{0.0, 0.0, widthMm, heightMm}
{
    // The negated comparison also rejects NaN, which a test for <= 0 would let through.
    if (!(widthMm > 0.0) || !(heightMm > 0.0))
        throw std::invalid_argument("PageLayout: width and height must be positive");
}

OFDWriter::OFDWriter(fs::path outputPath)
    : outputPath_(std::move(outputPath))
{
}

OFDWriter::~OFDWriter()
{
    // Also true after a failed close, so destruction does not attempt the write a second time.
    if (closed_)
        return;
    try {
        close();
    } catch (const std::exception&) {
        // A destructor cannot report; callers that care close explicitly.
    }
}

void OFDWriter::setDefaultPageLayout(const PageLayout& layout)
{
    defaultLayout_ = layout;
}

void OFDWriter::addPage(PageContent page)
{
    // The package is written once, so a page added after close, even a failed one, could never
    // reach it.
    if (closed_)
        throw OFDWriteError("OFDWriter: already closed");
    for (const TextItem& text : page.texts) {
        // An empty name stands for SimSun. fontIdFor makes the same substitution, and the two must
        // stay in step or the lookup would miss.
        const std::string name = text.fontName.empty() ? std::string("SimSun") : text.fontName;
        // The list keeps the order of first use, which also sets the order of the font IDs.
        if (std::find(fonts_.begin(), fonts_.end(), name) == fonts_.end())
            fonts_.push_back(name);
    }
    pages_.push_back(std::move(page));
}

// Gives each distinct image file one resource and records, for each image item, the index of its
// resource.
void OFDWriter::collectImageResources()
{
    imageResources_.clear();
    imageItemResources_.assign(pages_.size(), {});
    int k = 0;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        for (const ImageItem& item : pages_[p].images) {
            fs::path resolved = item.filePath;
            // Resolving the path makes different spellings of one file compare equal, such as
            // a/scan.jpg and a/../a/./scan.jpg. A missing file keeps its path as given; close
            // reports it later.
            if (fs::exists(resolved))
                resolved = fs::weakly_canonical(resolved);
            int found = -1;
            for (std::size_t r = 0; r < imageResources_.size(); ++r) {
                if (imageResources_[r].sourcePath == resolved) {
                    found = int(r);
                    break;
                }
            }
            if (found < 0) {
                const std::string extension = pkg::pathToUtf8(resolved.filename().extension());
                ImageResource resource;
                resource.sourcePath = resolved;
                // k equals the number of resources so far, so the number in the name is also the
                // index in imageResources_. The extension keeps its original case.
                resource.entryName = "Doc_0/Res/img_" + std::to_string(k) + extension;
                resource.format = imageFormatFromExtension(extension);
                imageResources_.push_back(std::move(resource));
                found = k++;
            }
            imageItemResources_[p].push_back(found);
        }
    }
}

// Numbers the whole document from a single counter, which makes the IDs unique: pages, fonts,
// image resources, then for each page its layer, texts and images. With one page, font, image
// file, text and image item this gives page 1, font 2, resource 3, layer 4, text 5 and image 6.
void OFDWriter::assignUnitIds()
{
    std::int32_t next = 1;
    pageIds_.clear();
    for (std::size_t p = 0; p < pages_.size(); ++p)
        pageIds_.push_back(next++);
    fontIds_.clear();
    for (std::size_t f = 0; f < fonts_.size(); ++f)
        fontIds_.push_back(next++);
    for (ImageResource& resource : imageResources_)
        resource.id = next++;
    layerIds_.clear();
    firstObjectIds_.clear();
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        layerIds_.push_back(next++);
        // Only the first object ID of a page is stored; buildPageContentXml counts on from it in
        // the same order, texts before images.
        firstObjectIds_.push_back(next);
        next += std::int32_t(pages_[p].texts.size());
        // Skips the same items as buildPageContentXml does; if the two conditions differed, IDs
        // would run into the next page's layer.
        for (int resource : imageItemResources_[p]) {
            if (resource >= 0)
                ++next;
        }
    }
    // Holds the next free ID, one above the highest in use: 7 in the example above.
    unitIdCounter_ = next;
}

// Returns the highest ID handed out, but at least 1, so a document without any objects reports 1.
std::int32_t OFDWriter::maxUnitId() const
{
    return std::max<std::int32_t>(unitIdCounter_ - 1, 1);
}

std::int32_t OFDWriter::fontIdFor(const std::string& fontName) const
{
    const std::string name = fontName.empty() ? std::string("SimSun") : fontName;
    for (std::size_t f = 0; f < fonts_.size() && f < fontIds_.size(); ++f) {
        if (fonts_[f] == name)
            return fontIds_[f];
    }
    // An unregistered name falls back to the first font, or to 0 when there is none. Fonts of
    // queued pages are found above, because addPage registered them.
    return fontIds_.empty() ? 0 : fontIds_.front();
}

// Not const like the other builders, because it stores the newly made document ID in docId_.
std::string OFDWriter::buildOfdXml()
{
    docId_ = makeDocId();
    std::string out = kDeclaration;
    line(out, 0, rootTag("OFD", attribute("DocType", "OFD") + attribute("Version", "1.1")));
    line(out, 2, "<ofd:DocBody>");
    line(out, 4, "<ofd:DocInfo>");
    line(out, 6, element("DocID", docId_));
    line(out, 4, "</ofd:DocInfo>");
    line(out, 4, element("DocRoot", "Doc_0/Document.xml"));
    line(out, 2, "</ofd:DocBody>");
    line(out, 0, "</ofd:OFD>");
    return out;
}

std::string OFDWriter::buildDocumentXml() const
{
    std::string out = kDeclaration;
    line(out, 0, rootTag("Document"));
    line(out, 2, "<ofd:CommonData>");
    line(out, 4, element("MaxUnitID", std::to_string(maxUnitId())));
    line(out, 4, "<ofd:PageArea>");
    // This is the document-wide area; a page with its own layout states it in its Content.xml.
    line(out, 6, element("PhysicalBox", formatBox(Box{0.0, 0.0, defaultLayout_.widthMm, defaultLayout_.heightMm})));
    line(out, 6, element("ApplicationBox", formatBox(defaultLayout_.contentBox)));
    line(out, 6, element("ContentBox", formatBox(defaultLayout_.contentBox)));
    line(out, 4, "</ofd:PageArea>");
    line(out, 4, element("PublicRes", "PublicRes.xml"));
    // Must use the same condition as close, which adds the DocumentRes.xml entry; otherwise the
    // reference would point to nothing.
    if (!imageResources_.empty())
        line(out, 4, element("DocumentRes", "DocumentRes.xml"));
    line(out, 2, "</ofd:CommonData>");
    line(out, 2, "<ofd:Pages>");
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const std::int32_t id = i < pageIds_.size() ? pageIds_[i] : std::int32_t(i + 1);
        // Page folders are numbered from 0 by position, independently of the ID, and the path has
        // to match the entry name that close builds.
        line(out, 4, "<ofd:Page" + attribute("ID", std::to_string(id))
                         + attribute("BaseLoc", "Pages/Page_" + std::to_string(i) + "/Content.xml") + "/>");
    }
    line(out, 2, "</ofd:Pages>");
    line(out, 0, "</ofd:Document>");
    return out;
}

namespace {

// Writes the image list shared by PublicRes.xml and DocumentRes.xml, so both declare the same IDs.
void appendMultiMedias(std::string& out, const std::vector<ImageResource>& resources)
{
    line(out, 2, "<ofd:MultiMedias>");
    for (const ImageResource& resource : resources) {
        // The root element sets BaseLoc to Res, so the file is named relative to that folder:
        // Doc_0/Res/img_0.jpg is written as img_0.jpg.
        const std::size_t slash = resource.entryName.rfind('/');
        const std::string mediaFile = slash == std::string::npos ? resource.entryName : resource.entryName.substr(slash + 1);
        line(out, 4, "<ofd:MultiMedia" + attribute("ID", std::to_string(resource.id)) + attribute("Type", "Image")
                         + attribute("Format", escapeXml(resource.format)) + ">");
        line(out, 6, element("MediaFile", escapeXml(mediaFile)));
        line(out, 4, "</ofd:MultiMedia>");
    }
    line(out, 2, "</ofd:MultiMedias>");
}

} // namespace

std::string OFDWriter::buildPublicResXml() const
{
    std::string out = kDeclaration;
    line(out, 0, rootTag("Res", attribute("BaseLoc", "Res")));
    line(out, 2, "<ofd:Fonts>");
    for (std::size_t f = 0; f < fonts_.size(); ++f) {
        const std::int32_t id = f < fontIds_.size() ? fontIds_[f] : std::int32_t(pages_.size() + 100 + f);
        line(out, 4, "<ofd:Font" + attribute("ID", std::to_string(id)) + attribute("FontName", escapeXml(fonts_[f])) + "/>");
    }
    line(out, 2, "</ofd:Fonts>");
    if (!imageResources_.empty())
        appendMultiMedias(out, imageResources_);
    line(out, 0, "</ofd:Res>");
    return out;
}

std::string OFDWriter::buildDocumentResXml() const
{
    std::string out = kDeclaration;
    line(out, 0, rootTag("Res", attribute("BaseLoc", "Res")));
    appendMultiMedias(out, imageResources_);
    line(out, 0, "</ofd:Res>");
    return out;
}

// Renders one page with a single layer. The at() calls throw std::out_of_range if the index is
// invalid or the tables have not been filled yet.
std::string OFDWriter::buildPageContentXml(std::size_t pageIndex) const
{
    const PageContent& page = pages_.at(pageIndex);
    std::string out = kDeclaration;
    line(out, 0, rootTag("Page"));
    // Without a layout of its own the page gets no Area element and relies on the area in
    // Document.xml.
    if (page.layout) {
        line(out, 2, "<ofd:Area>");
        line(out, 4, element("PhysicalBox", formatBox(Box{0.0, 0.0, page.layout->widthMm, page.layout->heightMm})));
        line(out, 4, element("ContentBox", formatBox(page.layout->contentBox)));
        line(out, 2, "</ofd:Area>");
    }
    line(out, 2, "<ofd:Content>");
    line(out, 4, "<ofd:Layer" + attribute("ID", std::to_string(layerIds_.at(pageIndex))) + ">");
    std::int32_t nextId = firstObjectIds_.at(pageIndex);
    for (const TextItem& text : page.texts) {
        // The box allows one full size per byte of the string: "abc" at size 3.175 gives 9.525.
        const double width = double(text.text.size()) * text.size;
        // text.y is the baseline. The box begins one size above it, and the TextCode Y of one size
        // leads back down to the baseline: 20 - 3.175 = 16.825, plus 3.175 is 20.
        line(out, 6, "<ofd:TextObject" + attribute("ID", std::to_string(nextId++))
                         + attribute("Boundary", formatBox(Box{text.x, text.y - text.size, width, text.size}))
                         + attribute("Font", std::to_string(fontIdFor(text.fontName)))
                         + attribute("Size", formatNumber(text.size)) + ">");
        std::string code = "<ofd:TextCode" + attribute("X", "0") + attribute("Y", formatNumber(text.size));
        // The spacing attribute is left out altogether when no offsets are given.
        if (!text.deltaX.empty()) {
            std::string deltas;
            for (double delta : text.deltaX) {
                if (!deltas.empty())
                    deltas += ' ';
                deltas += formatNumber(delta);
            }
            code += attribute("DeltaX", deltas);
        }
        code += ">" + escapeXml(text.text) + "</ofd:TextCode>";
        line(out, 8, code);
        line(out, 6, "</ofd:TextObject>");
    }
    const std::vector<int>& resources = imageItemResources_.at(pageIndex);
    for (std::size_t i = 0; i < page.images.size(); ++i) {
        const ImageItem& image = page.images[i];
        if (i >= resources.size() || resources[i] < 0)
            continue;
        const ImageResource& resource = imageResources_[std::size_t(resources[i])];
        // The matrix scales the image from a unit square to its width and height; the position
        // comes from Boundary alone.
        const std::string ctm = formatNumber(image.width) + " 0 0 " + formatNumber(image.height) + " 0 0";
        line(out, 6, "<ofd:ImageObject" + attribute("ID", std::to_string(nextId++))
                         + attribute("Boundary", formatBox(Box{image.x, image.y, image.width, image.height}))
                         + attribute("ResourceID", std::to_string(resource.id)) + attribute("CTM", ctm) + "/>");
    }
    line(out, 4, "</ofd:Layer>");
    line(out, 2, "</ofd:Content>");
    line(out, 0, "</ofd:Page>");
    return out;
}

// Writes the package once; further calls return without doing anything, whether the first one
// succeeded or threw.
void OFDWriter::close()
{
    if (closed_)
        return;
    closed_ = true;

    // Numbering needs the resource list, and the XML needs the IDs, so neither step can move.
    collectImageResources();
    assignUnitIds();

    std::vector<std::pair<std::string, std::string>> parts;
    parts.emplace_back("OFD.xml", buildOfdXml());
    parts.emplace_back("Doc_0/Document.xml", buildDocumentXml());
    parts.emplace_back("Doc_0/PublicRes.xml", buildPublicResXml());
    if (!imageResources_.empty())
        parts.emplace_back("Doc_0/DocumentRes.xml", buildDocumentResXml());
    for (std::size_t i = 0; i < pages_.size(); ++i)
        parts.emplace_back("Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", buildPageContentXml(i));

    // libzip writes the archive to a temporary file beside the output and
    // renames it over the output only once it is complete.
    int openError = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open(pkg::pathToUtf8(outputPath_).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError));
    if (!archive) {
        // Memory and internal errors say nothing about the path, so they get a message of their
        // own.
        if (openError == ZIP_ER_MEMORY || openError == ZIP_ER_INTERNAL)
            throw OFDWriteError("OFDWriter: failed to initialize ZIP writer");
        throw OFDWriteError("OFDWriter: cannot open output file: " + pkg::pathToUtf8(outputPath_));
    }

    for (const auto& [name, text] : parts) {
        // With a last argument of 0, libzip neither copies nor frees the buffer and reads it
        // during zip_close. The strings in parts must therefore stay alive and unchanged until
        // then; declaring parts before archive ensures that it outlives it.
        addEntry(archive.get(), name, zip_source_buffer(archive.get(), text.data(), text.size(), 0), true,
                 "OFDWriter: failed to add ZIP entry: " + name);
    }
    for (const ImageResource& resource : imageResources_) {
        // Opening the file here gives an error that names the image; libzip would otherwise read
        // it only in zip_close, where the cause is harder to tell.
        if (!std::ifstream(resource.sourcePath, std::ios::binary))
            throw OFDWriteError("OFDWriter: cannot open image file: " + pkg::pathToUtf8(resource.sourcePath));
        addEntry(archive.get(), resource.entryName,
                 zip_source_file(archive.get(), pkg::pathToUtf8(resource.sourcePath).c_str(), 0, -1), false,
                 "OFDWriter: failed to add image to ZIP: " + resource.entryName);
    }

    // Compression and writing happen in this call. On failure the archive handle stays valid, so
    // the error can be queried and ZipDiscard cleans up during unwinding.
    if (zip_close(archive.get()) != 0) {
        const int code = zip_error_code_zip(zip_get_error(archive.get()));
        // A missing or unwritable output folder shows up here, when the temporary file cannot be
        // created, and gets the same message as a failed open.
        if (code == ZIP_ER_TMPOPEN)
            throw OFDWriteError("OFDWriter: cannot open output file: " + pkg::pathToUtf8(outputPath_));
        if (code == ZIP_ER_WRITE || code == ZIP_ER_RENAME || code == ZIP_ER_CLOSE)
            throw OFDWriteError("OFDWriter: write error for: " + pkg::pathToUtf8(outputPath_));
        throw OFDWriteError("OFDWriter: failed to finalize ZIP archive");
    }
    // A successful zip_close has already freed the handle, so the unique_ptr must give it up
    // without calling its deleter.
    archive.release();
}

} // namespace ofd::writer
