/*
 * Writes OFD packages into a temporary folder and reads them back to check the writer's output.
 * The package tests fill an OFDWriter with pages, close it, and open the result with libzip
 * through readArchive, so entry order, compression and bytes are judged independently of the
 * project's own reader. XML parts are compared as exact text or parsed with pugixml. OFDReader
 * comes in where a test has to show that a package can be read again. The lifecycle tests cover
 * repeated closing, failures and destruction without close. Output may be read only after the
 * writer has closed or been destroyed, since nothing is written earlier.
 */
#include "ofd/reader/ofd_reader.h"
#include "ofd/reader/ofd_text_extractor.h"
#include "ofd/writer/ofd_writer.h"
#include "ofd/writer/xml_text.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <zip.h>

#include <cstdlib>
#include <map>
#include <set>

using namespace ofdtest;
using namespace ofd::writer;

namespace {

// One archive member: its uncompressed bytes and the ZIP compression method taken from its
// directory record.
struct Entry {
    std::string bytes;
    int method = -1;
};

// The archive as an ordinary ZIP reader sees it, entry by entry in order.
std::vector<std::pair<std::string, Entry>> readArchive(const fs::path& file)
{
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    // A file that cannot be opened yields an empty list, so a caller that expects entries sees the
    // failure as missing names.
    if (!archive)
        return {};
    std::vector<std::pair<std::string, Entry>> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        Entry entry;
        entry.method = st.comp_method;
        // libzip reports the uncompressed size in st.size, so one read into a buffer of that
        // length takes the whole entry, whether it was deflated or stored.
        entry.bytes.resize(st.size);
        zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(f, entry.bytes.data(), st.size);
        zip_fclose(f);
        entries.emplace_back(st.name, std::move(entry));
    }
    // The archive was opened read-only, so it is released with zip_discard, which never writes to
    // the file.
    zip_discard(archive);
    return entries;
}

// Indexes the archive by entry name for tests that look up single parts. The map sorts by name, so
// archive order is lost; tests that care about order use readArchive.
std::map<std::string, std::string> archiveTexts(const fs::path& file)
{
    std::map<std::string, std::string> texts;
    for (auto& [name, entry] : readArchive(file))
        texts[name] = entry.bytes;
    return texts;
}

// Creates a stand-alone image file for a page to refer to. The bytes need not decode, because the
// writer copies image files unchanged and derives the format from the extension alone.
fs::path jpegLike(const TempDir& dir, const std::string& name, const std::string& bytes = "\xFF\xD8 jpeg bytes \xFF\xD9")
{
    const fs::path file = dir / name;
    writeBytes(file, bytes);
    return file;
}

// Closes the writer and returns the message of an OFDWriteError, or an empty string when close
// returns normally. Exceptions of other types pass through and fail the test.
std::string closeError(OFDWriter& writer)
{
    try {
        writer.close();
    } catch (const OFDWriteError& error) {
        return error.what();
    }
    return {};
}

} // namespace

// Pins the text helpers on which the exact part comparisons further down rely.
TEST(OfdWriterText, NumbersBoxesFormatsAndEscapes)
{
    struct NumberCase {
        double value;
        std::string text;
    };
    // Numbers are rounded to four decimals and lose trailing zeros: 1234.56789 gives 1234.5679 and
    // 2.50001 gives 2.5. A tiny negative value keeps its sign, so -0.00001 becomes -0.
    for (const NumberCase& c : std::vector<NumberCase>{{12.5, "12.5"}, {3.0, "3"}, {1234.56789, "1234.5679"}, {0.00001, "0"},
                                                       {-0.00001, "-0"}, {100, "100"}, {2.50001, "2.5"}, {-7.25, "-7.25"}}) {
        EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
    }
    EXPECT_EQ(formatBox(Box{0, 16.825, 9.525, 3.175}), "0 16.825 9.525 3.175");
    // Extensions match regardless of case, and an unknown one is passed on in upper case. A lone
    // dot gives an empty format, while no extension at all counts as JPEG.
    for (const auto& [extension, format] : std::vector<std::pair<std::string, std::string>>{
             {".jpg", "JPEG"}, {".JPEG", "JPEG"}, {".png", "PNG"}, {".Bmp", "BMP"}, {".gif", "GIF"}, {".tif", "TIFF"},
             {".TIFF", "TIFF"}, {".webp", "WEBP"}, {".", ""}, {"", "JPEG"}}) {
        EXPECT_EQ(imageFormatFromExtension(extension), format) << extension;
    }
    EXPECT_EQ(escapeXml("a&b<c>d\"e'f中"), "a&amp;b&lt;c&gt;d&quot;e&apos;f中");
    // XML 1.0 allows tab, line feed and carriage return but no other control character below 0x20,
    // so the others become spaces. The explicit length of 11 keeps the trailing NUL in the input,
    // and the split literal stops the hex escape from swallowing the letter b.
    EXPECT_EQ(escapeXml(std::string("a\x01" "b\tc\x1f\nd\re\0", 11)), "a b\tc \nd\re ");
    EXPECT_THROW(PageLayout(0, 10), std::invalid_argument);
    EXPECT_THROW(PageLayout(10, -1), std::invalid_argument);
}

// Compares each part of a one-page package character by character, so any change to indentation,
// attribute order or numbering in the writer shows up here.
TEST(OfdWriterPackage, PartsAsWrittenForOnePage)
{
    TempDir dir;
    const fs::path output = dir / "one.ofd";
    // The upper-case extension has to survive in the entry name, while the format still resolves
    // to JPEG.
    const fs::path image = jpegLike(dir, "scan.JPG");
    {
        OFDWriter writer(output);
        PageContent page;
        // Differs from the 210 x 297 default on purpose: Document.xml must keep the default area
        // and Content.xml must carry this one.
        page.layout = PageLayout(200, 287);
        TextItem text;
        text.text = "abc";
        text.x = 10;
        text.y = 20;
        text.deltaX = {1.5, 1.5, 1.5};
        page.texts.push_back(text);
        ImageItem item;
        item.filePath = image;
        item.x = 5;
        item.y = 10;
        item.width = 200;
        item.height = 287;
        page.images.push_back(item);
        writer.addPage(std::move(page));
        writer.close();
    }
    const auto entries = readArchive(output);
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"OFD.xml", "Doc_0/Document.xml", "Doc_0/PublicRes.xml", "Doc_0/DocumentRes.xml",
                                               "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Res/img_0.JPG"}));
    // Images are stored as they are, while the XML parts are deflated.
    EXPECT_EQ(entries[5].second.method, ZIP_CM_STORE);
    EXPECT_EQ(entries[5].second.bytes, readBytes(image));
    EXPECT_EQ(entries[0].second.method, ZIP_CM_DEFLATE);

    const std::string ofdXml = entries[0].second.bytes;
    // The opening tag is 11 characters long, so idAt points at the first character of the ID.
    const std::size_t idAt = ofdXml.find("<ofd:DocID>") + 11;
    const std::string docId = ofdXml.substr(idAt, ofdXml.find('<', idAt) - idAt);
    EXPECT_EQ(docId.size(), 20u);
    // The first 16 digits hold a 32-bit time value, which leaves the upper eight at zero; four
    // more digits follow, making 20.
    EXPECT_EQ(docId.substr(0, 8), "00000000");
    // The ID changes from run to run, so the one just read is spliced into the expected text.
    EXPECT_EQ(ofdXml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" DocType=\"OFD\" Version=\"1.1\">\n"
                      "  <ofd:DocBody>\n    <ofd:DocInfo>\n      <ofd:DocID>" + docId + "</ofd:DocID>\n    </ofd:DocInfo>\n"
                      "    <ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>\n  </ofd:DocBody>\n</ofd:OFD>\n");
    // IDs: page 1, font 2, image resource 3, layer 4, text 5, image 6.
    EXPECT_EQ(entries[1].second.bytes,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\">\n"
              "  <ofd:CommonData>\n    <ofd:MaxUnitID>6</ofd:MaxUnitID>\n    <ofd:PageArea>\n"
              "      <ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>\n      <ofd:ApplicationBox>0 0 210 297</ofd:ApplicationBox>\n"
              "      <ofd:ContentBox>0 0 210 297</ofd:ContentBox>\n    </ofd:PageArea>\n"
              "    <ofd:PublicRes>PublicRes.xml</ofd:PublicRes>\n    <ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>\n"
              "  </ofd:CommonData>\n  <ofd:Pages>\n    <ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>\n"
              "  </ofd:Pages>\n</ofd:Document>\n");
    // The text item names no font, so the default SimSun is registered. The image is listed here
    // and again in DocumentRes.xml under the same ID.
    EXPECT_EQ(entries[2].second.bytes,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\">\n"
              "  <ofd:Fonts>\n    <ofd:Font ID=\"2\" FontName=\"SimSun\"/>\n  </ofd:Fonts>\n"
              "  <ofd:MultiMedias>\n    <ofd:MultiMedia ID=\"3\" Type=\"Image\" Format=\"JPEG\">\n"
              "      <ofd:MediaFile>img_0.JPG</ofd:MediaFile>\n    </ofd:MultiMedia>\n  </ofd:MultiMedias>\n</ofd:Res>\n");
    EXPECT_EQ(entries[3].second.bytes,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\">\n"
              "  <ofd:MultiMedias>\n    <ofd:MultiMedia ID=\"3\" Type=\"Image\" Format=\"JPEG\">\n"
              "      <ofd:MediaFile>img_0.JPG</ofd:MediaFile>\n    </ofd:MultiMedia>\n  </ofd:MultiMedias>\n</ofd:Res>\n");
    // The text sits at y 20 with size 3.175, so its box starts at 20 - 3.175 = 16.825, and three
    // characters make it 3 * 3.175 = 9.525 wide. The image matrix repeats the width and height of
    // its box.
    EXPECT_EQ(entries[4].second.bytes,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">\n"
              "  <ofd:Area>\n    <ofd:PhysicalBox>0 0 200 287</ofd:PhysicalBox>\n    <ofd:ContentBox>0 0 200 287</ofd:ContentBox>\n"
              "  </ofd:Area>\n  <ofd:Content>\n    <ofd:Layer ID=\"4\">\n"
              "      <ofd:TextObject ID=\"5\" Boundary=\"10 16.825 9.525 3.175\" Font=\"2\" Size=\"3.175\">\n"
              "        <ofd:TextCode X=\"0\" Y=\"3.175\" DeltaX=\"1.5 1.5 1.5\">abc</ofd:TextCode>\n"
              "      </ofd:TextObject>\n"
              "      <ofd:ImageObject ID=\"6\" Boundary=\"5 10 200 287\" ResourceID=\"3\" CTM=\"200 0 0 287 0 0\"/>\n"
              "    </ofd:Layer>\n  </ofd:Content>\n</ofd:Page>\n");
}

// OFD needs object IDs unique across the document, whatever the number of
// pages, objects, fonts and images.
TEST(OfdWriterPackage, UnitIdsAreUniqueAcrossTheDocument)
{
    TempDir dir;
    const fs::path output = dir / "ids.ofd";
    {
        OFDWriter writer(output);
        for (int p = 0; p < 3; ++p) {
            PageContent page;
            // The first page is far larger than the others, so numbering based on a fixed range
            // per page would collide.
            const int texts = p == 0 ? 1500 : 2;
            for (int t = 0; t < texts; ++t) {
                TextItem text;
                text.text = "t";
                // Odd items use KaiTi and even ones the default, which gives two fonts in the
                // whole document.
                text.fontName = t % 2 ? "KaiTi" : "";
                page.texts.push_back(text);
            }
            for (int i = 0; i < 2; ++i) {
                ImageItem image;
                // Each image has its own file name, and files are told apart by path, so equal
                // bytes still make six resources.
                image.filePath = jpegLike(dir, "p" + std::to_string(p) + "_" + std::to_string(i) + ".jpg");
                page.images.push_back(image);
            }
            writer.addPage(std::move(page));
        }
        writer.close();
    }
    std::multiset<long> ids;
    std::set<long> fontIds, resourceIds, fontRefs, resourceRefs;
    long maxUnitId = 0;
    for (const auto& [name, text] : archiveTexts(output)) {
        // Image entries are skipped, since only the XML parts can be parsed.
        if (name.rfind(".xml") != name.size() - 4)
            continue;
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(text.c_str())) << name;
        for (pugi::xpath_node node : document.select_nodes("//*[@ID]")) {
            const long id = node.node().attribute("ID").as_llong();
            // DocumentRes.xml repeats the image IDs of PublicRes.xml, so counting both would
            // report false duplicates.
            if (name != "Doc_0/DocumentRes.xml")
                ids.insert(id);
            if (std::string(node.node().name()) == "ofd:Font")
                fontIds.insert(id);
            if (std::string(node.node().name()) == "ofd:MultiMedia")
                resourceIds.insert(id);
            if (node.node().attribute("Font"))
                fontRefs.insert(node.node().attribute("Font").as_llong());
            if (node.node().attribute("ResourceID"))
                resourceRefs.insert(node.node().attribute("ResourceID").as_llong());
        }
        if (pugi::xml_node max = document.select_node("//ofd:MaxUnitID").node())
            maxUnitId = std::stol(max.text().get());
    }
    // The multiset keeps repeats and the set drops them, so equal sizes mean that no ID occurs
    // twice.
    EXPECT_EQ(ids.size(), std::set<long>(ids.begin(), ids.end()).size()) << "duplicate IDs";
    // Here 3 pages, 2 fonts, 6 resources, 3 layers, 1504 texts and 6 image objects are numbered
    // without gaps, so both sides are 1524.
    EXPECT_EQ(maxUnitId, *ids.rbegin());
    // Equality works in both directions: no object refers to an undeclared font, and no declared
    // font goes unused. The next check does the same for images.
    EXPECT_EQ(fontRefs, fontIds);
    EXPECT_EQ(resourceRefs, resourceIds);
    EXPECT_EQ(resourceIds.size(), 6u);
}

// Feeds markup characters through each place where caller text reaches the XML: text, font name,
// media file name and format.
TEST(OfdWriterPackage, NamesAndFormatsAreEscaped)
{
    TempDir dir;
    const fs::path output = dir / "escaped.ofd";
    {
        OFDWriter writer(output);
        PageContent page;
        TextItem text;
        text.text = "<&>\x02";
        text.fontName = "A&B<C";
        page.texts.push_back(text);
        ImageItem image;
        // The unknown extension ends up in the entry name as it is and in the Format attribute in
        // upper case.
        image.filePath = jpegLike(dir, "odd.p&g");
        page.images.push_back(image);
        writer.addPage(std::move(page));
        writer.close();
    }
    const auto texts = archiveTexts(output);
    for (const char* part : {"Doc_0/PublicRes.xml", "Doc_0/DocumentRes.xml"}) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(texts.at(part).c_str())) << part;
        // pugixml does not resolve namespaces, so elements are matched by their literal prefixed
        // name.
        const pugi::xml_node media = document.select_node("//ofd:MultiMedia").node();
        EXPECT_STREQ(media.attribute("Format").value(), "P&G");
        EXPECT_STREQ(media.child("ofd:MediaFile").text().get(), "img_0.p&g");
    }
    pugi::xml_document res;
    ASSERT_TRUE(res.load_string(texts.at("Doc_0/PublicRes.xml").c_str()));
    EXPECT_STREQ(res.select_node("//ofd:Font").node().attribute("FontName").value(), "A&B<C");
    EXPECT_EQ(texts.count("Doc_0/Res/img_0.p&g"), 1u);
    pugi::xml_document content;
    ASSERT_TRUE(content.load_string(texts.at("Doc_0/Pages/Page_0/Content.xml").c_str()));
    // The control character arrives as a space, as XML could not carry it.
    EXPECT_STREQ(content.select_node("//ofd:TextCode").node().text().get(), "<&> ");
}

// Refers to two files through three different paths, twice on each page, and expects two stored
// images.
TEST(OfdWriterPackage, ImagesAreStoredOncePerFile)
{
    TempDir dir;
    const fs::path image = jpegLike(dir, "a/scan.jpg");
    const fs::path other = jpegLike(dir, "b/other.png", "png");
    OFDWriter writer(dir / "dedup.ofd");
    // The second path is another spelling of the first and must resolve to the same resource.
    for (const fs::path& file : {image, dir.path() / "a/../a/./scan.jpg", other}) {
        PageContent page;
        ImageItem item;
        item.filePath = file;
        page.images.push_back(item);
        page.images.push_back(item);
        writer.addPage(std::move(page));
    }
    writer.close();
    ASSERT_EQ(writer.imageResources().size(), 2u);
    EXPECT_EQ(writer.imageResources()[0].entryName, "Doc_0/Res/img_0.jpg");
    EXPECT_EQ(writer.imageResources()[1].entryName, "Doc_0/Res/img_1.png");
    EXPECT_EQ(writer.imageResources()[1].format, "PNG");
    const auto texts = archiveTexts(dir / "dedup.ofd");
    // Page 1 uses the alternative spelling. With pages numbered 1 to 3 and no fonts, the first
    // image gets ID 4, so the first reference on that page has to be ResourceID="4".
    EXPECT_EQ(texts.at("Doc_0/Pages/Page_1/Content.xml").find("ResourceID=\"" + std::to_string(writer.imageResources()[0].id) + "\""),
              texts.at("Doc_0/Pages/Page_1/Content.xml").find("ResourceID="));
}

TEST(OfdWriterLifecycle, CloseOnceAndNoPagesAfterwards)
{
    TempDir dir;
    const fs::path output = dir / "empty.ofd";
    OFDWriter writer(output);
    // Closing without pages still produces a package: OFD.xml, Document.xml and PublicRes.xml,
    // with DocumentRes.xml left out because there are no images.
    writer.close();
    const auto texts = archiveTexts(output);
    EXPECT_EQ(texts.size(), 3u);
    // No ID was handed out, yet the maximum is reported as 1, its lower bound.
    EXPECT_NE(texts.at("Doc_0/Document.xml").find("<ofd:MaxUnitID>1</ofd:MaxUnitID>"), std::string::npos);
    EXPECT_NE(texts.at("Doc_0/Document.xml").find("  <ofd:Pages>\n  </ofd:Pages>\n"), std::string::npos);
    EXPECT_NE(texts.at("Doc_0/PublicRes.xml").find("  <ofd:Fonts>\n  </ofd:Fonts>\n"), std::string::npos);

    // With the file deleted, a second close that wrote anything would bring it back.
    fs::remove(output);
    writer.close();
    EXPECT_FALSE(fs::exists(output));
    try {
        writer.addPage(PageContent{});
        ADD_FAILURE();
    } catch (const OFDWriteError& error) {
        EXPECT_STREQ(error.what(), "OFDWriter: already closed");
    }

    // A writer given up on still writes the pages it was given.
    {
        OFDWriter abandoned(dir / "abandoned.ofd");
        abandoned.addPage(PageContent{});
        // The default layout is read at close, not at addPage, so it also applies to the page
        // added before this call.
        abandoned.setDefaultPageLayout(PageLayout(100, 50));
        abandoned.addPage(PageContent{});
    }
    // The block above ended with no explicit close, so a readable file proves that the destructor
    // wrote it.
    ofd::reader::OFDReader reader;
    reader.open(dir / "abandoned.ofd");
    EXPECT_EQ(reader.pageCount(), 2u);
    EXPECT_EQ(reader.pageEntry(1).physicalBox.width, 100.0);
}

// Provokes two failures, a vanished image and a missing output folder, and checks that neither
// touches existing files.
TEST(OfdWriterLifecycle, FailuresLeaveTheOldFileIntact)
{
    TempDir dir;
    const fs::path output = dir / "keep.ofd";
    writeBytes(output, "previous package");

    OFDWriter missingImage(output);
    PageContent page;
    ImageItem item;
    item.filePath = jpegLike(dir, "gone.jpg");
    page.images.push_back(item);
    missingImage.addPage(std::move(page));
    // The image exists when the page is added and is gone by the time of close, which is when
    // image files are first looked at.
    fs::remove(dir / "gone.jpg");
    EXPECT_EQ(closeError(missingImage), "OFDWriter: cannot open image file: " + (dir / "gone.jpg").string());
    EXPECT_EQ(readBytes(output), "previous package");
    // A failed close still counts as closed, so the second call returns without an error and does
    // not try again.
    EXPECT_EQ(closeError(missingImage), "");
    EXPECT_THROW(missingImage.addPage(PageContent{}), OFDWriteError);

    const fs::path unreachable = dir / "no/such/folder/out.ofd";
    OFDWriter noFolder(unreachable);
    EXPECT_EQ(closeError(noFolder), "OFDWriter: cannot open output file: " + unreachable.string());
    // The writer does not create missing parent folders.
    EXPECT_FALSE(fs::exists(dir / "no"));

    // Nothing but the old file is left behind in the folder.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"keep.ofd"}));
}

TEST(OfdWriterRoundTrip, WellFormedPartsReadBackWithText)
{
    TempDir dir;
    const fs::path output = dir / "round.ofd";
    // A valid image, red on the left and blue on the right, since the check at the end compares
    // its bytes after a full round trip.
    const std::string png = pngBytes(20, 10, [](int x, int) { return x < 10 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
    {
        OFDWriter writer(output);
        for (int p = 0; p < 2; ++p) {
            PageContent page;
            page.layout = PageLayout(100, 50);
            TextItem text;
            text.text = "第" + std::to_string(p + 1) + "页 <text>";
            text.x = 10;
            text.y = 20;
            page.texts.push_back(text);
            ImageItem image;
            image.filePath = jpegLike(dir, "page" + std::to_string(p) + ".png", png);
            image.width = 100;
            image.height = 50;
            page.images.push_back(image);
            writer.addPage(std::move(page));
        }
        writer.close();
    }
    fs::create_directories(dir / "parts");
    for (const auto& [name, text] : archiveTexts(output)) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".xml")
            continue;
        // Part names contain slashes, so their hash serves as a flat file name.
        const fs::path part = dir / ("parts/" + std::to_string(std::hash<std::string>{}(name)) + ".xml");
        writeBytes(part, text);
        // Needs xmllint on the search path; it exits with a non-zero status when the part is not
        // well-formed.
        EXPECT_EQ(std::system(("xmllint --noout '" + part.string() + "'").c_str()), 0) << name;
    }

    ofd::reader::OFDReader reader;
    reader.open(output);
    ASSERT_EQ(reader.pageCount(), 2u);
    EXPECT_EQ(reader.pageEntry(0).physicalBox.width, 100.0);
    ofd::reader::OFDTextExtractor extractor(reader);
    // Index 1 is the second page, and the angle brackets must come back unescaped.
    EXPECT_EQ(extractor.pageTexts(1), (std::vector<std::string>{"第2页 <text>"}));
    const auto layers = reader.parsePage(0);
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].objects.size(), 2u);
    // The writer puts texts before images within a layer, so index 1 is the image. The static_cast
    // does not check this and depends on that order.
    const auto& image = static_cast<const ofd::core::ImageObject&>(*layers[0].objects[1]);
    const std::vector<std::uint8_t> bytes = reader.loadMultiMediaBytes(image.resourceId);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), png);
}
