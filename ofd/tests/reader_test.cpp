/*
 * Builds small packages, writes them to a temporary directory or a zip, opens them with OFDReader
 * and checks the tables, paths, bytes or error messages that result. The structural tests replace
 * single parts of an otherwise minimal package, so that one fault decides the outcome. The
 * resource tests look entries up by ID after opening, and the lifecycle tests follow the
 * extraction directory and the spelling of part names. Media bytes are read on request after open,
 * so a test's temporary directory has to outlive its use of the reader.
 */
#include "ofd/reader/ofd_reader.h"
#include "ofd/reader/xml_utils.h"

#include "test_support.h"

#include <gtest/gtest.h>


using namespace ofdtest;
using ofd::reader::OFDReader;

namespace {

// The DocRoot fixes the document's place, so a test that uses this text has to add its document as
// Doc_0/Document.xml. There is no version attribute, which is why the reader is later expected to
// report the default "1.0".
const std::string kOfdXml = "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml"
                            "</ofd:DocRoot></ofd:DocBody></ofd:OFD>";

// The prefix changes only the skeleton elements; commonData and pages keep whatever prefix the
// caller wrote. "x:" is bound to another namespace and an empty prefix to none, so a document
// opens under all three spellings only if elements are matched by local name.
std::string documentXml(const std::string& commonData, const std::string& pages, const std::string& prefix = "ofd:")
{
    return "<" + prefix + "Document xmlns:ofd=\"http://www.ofdspec.org/2016\" xmlns:x=\"urn:x\"><" + prefix + "CommonData>"
           + commonData + "</" + prefix + "CommonData><" + prefix + "Pages>" + pages + "</" + prefix + "Pages></" + prefix
           + "Document>";
}

// The message of whatever opening the package directory throws; empty when it opens.
std::string openError(const Package& package, OFDReader& reader, const TempDir& dir)
{
    // The package always lands in the subdirectory "pkg", so callers give each package a TempDir
    // of its own; parts of an earlier package could otherwise mix with the new ones.
    const fs::path root = package.writeDirectory(dir / "pkg");
    try {
        // Reader and directory belong to the caller, who goes on to query the reader once this
        // returns an empty string.
        reader.open(root);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST(OfdReaderDocument, StructuralErrorsAreNamed)
{
    // A well-formed page entry for the rows whose fault lies elsewhere. Its content file is never
    // added to the package, yet the expected messages are about the template or the box.
    const std::string page = "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>";
    struct Case {
        std::string ofdXml;
        std::string document;
        std::string message;
    };
    // The rows go from the outside in: each of the early ones gets past the check that stopped the
    // row before it. The namespace "u" is accepted throughout, so the address of the namespace is
    // not what fails. In the last two rows a document box with three numbers, or with none, stops
    // the opening; a broken box in a page does not, as PageBoxesFromDocumentOrPage shows.
    const std::vector<Case> cases = {
        {"<Other/>", "", "OFD.xml: missing root <OFD> element"},
        {"<ofd:OFD xmlns:ofd=\"u\"/>", "", "OFD.xml: missing <DocBody> element"},
        {"<ofd:OFD xmlns:ofd=\"u\"><ofd:DocBody/></ofd:OFD>", "", "OFD.xml: missing <DocRoot> element"},
        {"<ofd:OFD xmlns:ofd=\"u\"><ofd:DocBody><ofd:DocRoot></ofd:DocRoot></ofd:DocBody></ofd:OFD>", "",
         "OFD.xml: <DocRoot> is empty"},
        {kOfdXml, "<ofd:Other xmlns:ofd=\"u\"/>", "Document.xml: missing root <Document> element"},
        {kOfdXml, "<ofd:Document xmlns:ofd=\"u\"><ofd:Pages/></ofd:Document>", "Document.xml: missing <CommonData>"},
        {kOfdXml, "<ofd:Document xmlns:ofd=\"u\"><ofd:CommonData/></ofd:Document>", "Document.xml: missing <Pages> element"},
        {kOfdXml, documentXml("", "<!-- none -->"), "Document.xml: no <Page> entries found in <Pages>"},
        {kOfdXml, documentXml("", "<ofd:Page ID=\"1\"/>"), "missing required attribute 'BaseLoc' on element <ofd:Page>"},
        {kOfdXml, documentXml("<ofd:TemplatePage ID=\"3\"/>", page),
         "missing required attribute 'BaseLoc' on element <ofd:TemplatePage>"},
        {kOfdXml, documentXml("<ofd:PageArea><ofd:PhysicalBox>0 0 210</ofd:PhysicalBox></ofd:PageArea>", page),
         "invalid ST_Box value: 0 0 210"},
        {kOfdXml, documentXml("<ofd:PageArea><ofd:PhysicalBox></ofd:PhysicalBox></ofd:PageArea>", page), "invalid ST_Box value: "},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Package package;
        package.add("OFD.xml", c.ofdXml);
        // An empty document text means that the fault is in OFD.xml, so no Document.xml is
        // written.
        if (!c.document.empty())
            package.add("Doc_0/Document.xml", c.document);
        OFDReader reader;
        EXPECT_EQ(openError(package, reader, dir), c.message);
    }
}

TEST(OfdReaderDocument, MissingAndMalformedPartsNameTheFile)
{
    TempDir dir;
    // One reader takes all the packages of this test in turn, so a failed open must leave it able
    // to open, and to report on, the next one.
    OFDReader reader;
    Package noOfd;
    noOfd.add("other.xml", "<x/>");
    EXPECT_EQ(openError(noOfd, reader, dir),
              "OFDReader: path is not a valid OFD file or directory: " + (dir / "pkg").string());

    TempDir second;
    Package leadingSpace;
    leadingSpace.add("OFD.xml", "<OFD><DocBody><DocRoot> Doc_0/Document.xml</DocRoot></DocBody></OFD>");
    // rfind with start position 0 can match only at the very beginning, so this compares a prefix
    // and leaves the rest of the message, such as the path, open.
    EXPECT_EQ(openError(leadingSpace, reader, second).rfind("Document.xml parse error: File was not found in ", 0), 0u);

    // A part location that names a directory is a missing part, not a file
    // of some huge size.
    TempDir directoryRoot;
    Package pointsAtDirectory = documentPackage({pageContent("")});
    // Entries are addressed by position: 0 is OFD.xml, 1 is Document.xml, 2 is PublicRes.xml and 3
    // is the first page's content. A change of that order in documentPackage would make these
    // tests overwrite the wrong part.
    pointsAtDirectory.entries[0].second = "<OFD><DocBody><DocRoot>Doc_0</DocRoot></DocBody></OFD>";
    EXPECT_EQ(openError(pointsAtDirectory, reader, directoryRoot).rfind("Document.xml parse error: File was not found in ", 0), 0u);

    TempDir third;
    Package broken = documentPackage({pageContent("")});
    broken.entries[1].second = "<ofd:Document><unclosed>";
    EXPECT_EQ(openError(broken, reader, third).rfind("Document.xml parse error: ", 0), 0u);
}

TEST(OfdReaderDocument, PrefixesPagesAndTemplates)
{
    // The comment and the foreign element must not use up an index: the pages get 0, 1 and 2. The
    // middle page has no ID, which is allowed and read as 0.
    const std::string pages = "<!-- c --><ofd:Page ID=\"7\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"
                              "<ofd:Page BaseLoc=\"Pages/Page_1/Content.xml\"/><ofd:Other/>"
                              "<ofd:Page ID=\"9\" BaseLoc=\"Pages/Page_2/Content.xml\"/>";
    // Of these four templates one entry remains. ID 0 and an empty BaseLoc are both left out, and
    // of the two entries with ID 5 the later one replaces the earlier.
    const std::string templates = "<ofd:TemplatePage ID=\"0\" BaseLoc=\"Tpl_0.xml\"/><ofd:TemplatePage ID=\"4\" BaseLoc=\"\"/>"
                                  "<ofd:TemplatePage ID=\"5\" BaseLoc=\"Tpl_a.xml\"/><ofd:TemplatePage ID=\"5\" BaseLoc=\"Tpl_b.xml\"/>";
    for (const std::string prefix : {"ofd:", "x:", ""}) {
        TempDir dir;
        std::string document = documentXml(templates, pages, prefix);
        Package package;
        package.add("OFD.xml", kOfdXml).add("Doc_0/Document.xml", document);
        OFDReader reader;
        ASSERT_EQ(openError(package, reader, dir), "") << prefix;
        // Asserted rather than expected, because pageEntry throws for an index past the end and
        // the lines below would then stop with a less telling error.
        ASSERT_EQ(reader.pageCount(), 3u);
        EXPECT_EQ(reader.pageEntry(1).index, 1u);
        EXPECT_EQ(reader.pageEntry(1).id, 0u);
        EXPECT_EQ(reader.pageEntry(2).id, 9u);
        // BaseLoc counts from the directory of Document.xml, not from the package root, hence the
        // Doc_0 in front. The content file does not exist here, so opening only works out the path
        // and does not require the page.
        EXPECT_EQ(reader.pageEntry(2).contentPath, reader.rootDirectory() / "Doc_0/Pages/Page_2/Content.xml");
        ASSERT_EQ(reader.templates().size(), 1u);
        EXPECT_EQ(reader.templates().at(5), reader.rootDirectory() / "Doc_0/Tpl_b.xml");
        EXPECT_EQ(reader.version(), "1.0");
    }
}

TEST(OfdReaderDocument, PageBoxesFromDocumentOrPage)
{
    // The box text is put in unchecked, so that the second page can carry "0 0 abc".
    const auto pageWithBox = [](const std::string& box) {
        return "<ofd:Page xmlns:ofd=\"u\"><ofd:Area><ofd:PhysicalBox>" + box + "</ofd:PhysicalBox></ofd:Area></ofd:Page>";
    };
    const std::string pages = "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"
                              "<ofd:Page ID=\"2\" BaseLoc=\"Pages/Page_1/Content.xml\"/>";
    // The expected boxes of page 0 and page 1. Page 0 has a valid box of its own and gives 100 x
    // 50 in each row; page 1 shows what the document's box alone leads to.
    struct Case {
        std::string documentBox;
        ofd::core::Box first;
        ofd::core::Box second;
    };
    // A page's own area wins over the document's; a broken one leaves the document's.
    for (const Case& c : {Case{"<ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>",
                               {0, 0, 100, 50}, {0, 0, 210, 297}},
                          Case{"", {0, 0, 100, 50}, {0, 0, 0, 0}},
                          Case{"<ofd:PageArea><ofd:PhysicalBox>0 0 0 0</ofd:PhysicalBox></ofd:PageArea>", {0, 0, 100, 50}, {0, 0, 0, 0}}}) {
        TempDir dir;
        Package package;
        package.add("OFD.xml", kOfdXml)
            .add("Doc_0/Document.xml", documentXml(c.documentBox, pages))
            .add("Doc_0/Pages/Page_0/Content.xml", pageWithBox("0 0 100 50"))
            .add("Doc_0/Pages/Page_1/Content.xml", pageWithBox("0 0 abc"));
        OFDReader reader;
        // Neither the unreadable box of page 1 nor a document box of zero size may stop the
        // opening.
        ASSERT_EQ(openError(package, reader, dir), "");
        // The boxes are compared straight after open, without a call of parsePage, so opening has
        // to read the page areas already. Width and height are the third and fourth number of the
        // box text.
        for (const auto& [index, expected] : {std::pair{0, c.first}, std::pair{1, c.second}}) {
            const ofd::core::Box& box = reader.pageEntry(std::size_t(index)).physicalBox;
            EXPECT_EQ(box.width, expected.width) << c.documentBox << " page " << index;
            EXPECT_EQ(box.height, expected.height) << c.documentBox << " page " << index;
        }
    }
}

TEST(OfdReaderResources, TablesFollowTheFilesInOrder)
{
    // Most entries differ from a normal one in a single point, such as the spelling of a flag, a
    // missing ID or a colour with too many numbers. The checks below go through them in the same
    // order.
    const std::string publicRes =
        "<ofd:Fonts><ofd:Font ID=\"5\" FontName=\"Public\"/><ofd:Font ID=\"6\" FontName=\"B1\" Bold=\"1\"/>"
        "<ofd:Font ID=\"7\" FontName=\"B2\" Bold=\"true\" Italic=\"True\"/><ofd:Font ID=\"8\" Bold=\"yes\"/>"
        "<ofd:Font FontName=\"NoId\"/></ofd:Fonts>"
        "<ofd:MultiMedias><ofd:MultiMedia ID=\"20\" Type=\"video\" Format=\"PNG\"><ofd:MediaFile>image_1.png</ofd:MediaFile>"
        "</ofd:MultiMedia><ofd:MultiMedia ID=\"21\" Type=\"Video\"/></ofd:MultiMedias>"
        "<ofd:DrawParams><ofd:DrawParam ID=\"30\" RelativeID=\"31\" Relative=\"32\" Join=\"Round\" LineWidth=\"0.5\">"
        "<ofd:FillColor Value=\"1 2 3 4 5\" Alpha=\"128\"/><ofd:StrokeColor Value=\"\"/></ofd:DrawParam>"
        "<ofd:DrawParam ID=\"31\" Relative=\"32\" Cap=\"Square\"><ofd:FillColor Value=\"9 8 x 7\"/></ofd:DrawParam>"
        "</ofd:DrawParams>";
    // The root element's name is not one the format knows, and the fonts in it still have to be
    // read. Font 5 repeats an ID of the public resources.
    const std::string documentRes =
        "<?xml version=\"1.0\"?><ofd:Whatever xmlns:ofd=\"u\"><ofd:Fonts><ofd:Font ID=\"5\" FontName=\"Document\"/>"
        "</ofd:Fonts></ofd:Whatever>";
    TempDir dir;
    // The last argument adds the second resource file to the document's common data, so both files
    // are loaded for the same tables.
    Package package = documentPackage({pageContent("")}, publicRes, 210, 297, "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>");
    package.add("Doc_0/DocumentRes.xml", documentRes).add("Doc_0/Res/image_1.png", "png bytes");
    OFDReader reader;
    ASSERT_EQ(openError(package, reader, dir), "");

    // The document resources are applied after the public ones, so for ID 5 the name "Public" is
    // replaced by "Document".
    EXPECT_EQ(reader.findFont(5)->fontName, "Document");
    // A flag is set by "1" or "true" in exactly this spelling; "True" and "yes" leave it off.
    EXPECT_TRUE(reader.findFont(6)->bold);
    EXPECT_TRUE(reader.findFont(7)->bold);
    EXPECT_FALSE(reader.findFont(7)->italic);
    EXPECT_FALSE(reader.findFont(8)->bold);
    // The font without an ID is not filed under 0, so looking up 0 finds nothing.
    EXPECT_EQ(reader.findFont(0), nullptr);

    const ofd::core::MultiMediaResource* media = reader.findMultiMedia(20);
    ASSERT_NE(media, nullptr);
    // The type is matched with its letter case: "video" is not recognised and ends as an image,
    // while "Video" below is a video.
    EXPECT_EQ(media->type, ofd::core::MultiMediaType::Image);
    // The stored path starts at the package root and already contains the Res folder, though the
    // resource file names only image_1.png.
    EXPECT_EQ(media->mediaFile, "Doc_0/Res/image_1.png");
    EXPECT_EQ(reader.findMultiMedia(21)->type, ofd::core::MultiMediaType::Video);
    const std::vector<std::uint8_t> bytes = reader.loadMultiMediaBytes(20);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "png bytes");
    // A known entry without a media file gives an empty vector rather than an exception.
    EXPECT_TRUE(reader.loadMultiMediaBytes(21).empty());

    const ofd::core::DrawParam* param = reader.findDrawParam(30);
    ASSERT_NE(param, nullptr);
    // With both attributes present RelativeID wins: 31 and not 32. Entry 31 below has only
    // Relative, which is then used.
    EXPECT_EQ(param->relative, 31u);
    EXPECT_EQ(param->join, ofd::core::LineJoin::Round);
    EXPECT_EQ(param->cap, ofd::core::LineCap::Butt);
    EXPECT_EQ(param->lineWidth, 0.5);
    ASSERT_TRUE(param->fillColor);
    // Five numbers were given and only the first four are kept, so the last component is 4 and the
    // 5 is lost.
    EXPECT_EQ(param->fillColor->componentCount, 4);
    EXPECT_EQ(param->fillColor->components[3], 4.0);
    // Alpha is stored as a fraction of 255, so 128 becomes about 0.502.
    EXPECT_DOUBLE_EQ(param->fillColor->alpha, 128.0 / 255.0);
    // A colour element without numbers still counts as a colour, with three components of zero.
    EXPECT_EQ(param->strokeColor->componentCount, 3);
    EXPECT_EQ(param->strokeColor->components[0], 0.0);
    EXPECT_EQ(reader.findDrawParam(31)->relative, 32u);
    EXPECT_EQ(reader.findDrawParam(31)->cap, ofd::core::LineCap::Square);
    // Reading "9 8 x 7" stops at the x, so the 7 behind it is not picked up and two components
    // remain.
    EXPECT_EQ(reader.findDrawParam(31)->fillColor->componentCount, 2);
}

// A resource file that does not parse is dropped as a whole. Font 1 stands complete before the
// point where the text breaks off and is still not taken over, while the document itself opens.
TEST(OfdReaderResources, BrokenResourceFileContributesNothing)
{
    TempDir dir;
    Package package = documentPackage({pageContent("")});
    package.entries[2].second = "<ofd:Res><ofd:Fonts><ofd:Font ID=\"1\"/>";
    OFDReader reader;
    ASSERT_EQ(openError(package, reader, dir), "");
    EXPECT_EQ(reader.findFont(1), nullptr);
}

// Locations in a received file must never reach files outside its package.
TEST(OfdReaderResources, LocationsOutsideThePackageCountAsMissing)
{
    TempDir dir;
    // The file really exists next to the package directory. The empty results below therefore come
    // from the check of the location and not from a missing file.
    writeBytes(dir / "secret.png", "secret");
    // Media paths start in Doc_0/Res, so three steps up lead exactly to the directory that holds
    // pkg and secret.png. The second entry gives the same file as an absolute path. The third
    // starts at the package root with "/", and the fourth uses backslashes and other letter case;
    // both of these stay inside and must be found.
    const std::string publicRes =
        "<ofd:MultiMedias>"
        "<ofd:MultiMedia ID=\"1\"><ofd:MediaFile>../../../secret.png</ofd:MediaFile></ofd:MultiMedia>"
        "<ofd:MultiMedia ID=\"2\"><ofd:MediaFile>" + (dir / "secret.png").string() + "</ofd:MediaFile></ofd:MultiMedia>"
        "<ofd:MultiMedia ID=\"3\"><ofd:MediaFile>/Doc_0/Res/inside.png</ofd:MediaFile></ofd:MultiMedia>"
        "<ofd:MultiMedia ID=\"4\"><ofd:MediaFile>..\\Res\\Inside.PNG</ofd:MediaFile></ofd:MultiMedia>"
        "</ofd:MultiMedias><ofd:Fonts><ofd:Font ID=\"9\"><ofd:FontFile>../../../secret.png</ofd:FontFile></ofd:Font></ofd:Fonts>";
    Package package = documentPackage({pageContent("")}, publicRes);
    package.add("Doc_0/Res/inside.png", "inside");
    OFDReader reader;
    ASSERT_EQ(openError(package, reader, dir), "");
    EXPECT_TRUE(reader.loadMultiMediaBytes(1).empty());
    EXPECT_TRUE(reader.loadMultiMediaBytes(2).empty());
    const auto text = [&](std::uint32_t id) {
        const std::vector<std::uint8_t> bytes = reader.loadMultiMediaBytes(id);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text(3), "inside");
    EXPECT_EQ(text(4), "inside");
    // Only the file reference is dropped. The font entry itself stays, so it can still be looked
    // up by ID.
    EXPECT_FALSE(reader.findFont(9)->fontFile.has_value());

    TempDir second;
    Package escaping = documentPackage({pageContent("")});
    // The package has its own Doc_0/Document.xml, so merely cutting off the leading ".." steps
    // would open it. The location has to be treated as missing instead.
    escaping.entries[0].second = "<OFD><DocBody><DocRoot>../../Doc_0/Document.xml</DocRoot></DocBody></OFD>";
    EXPECT_EQ(openError(escaping, reader, second).rfind("Document.xml parse error: File was not found", 0), 0u);

    TempDir third;
    Package rooted = documentPackage({pageContent("")});
    // A leading "/" in DocRoot means the package root, not the root of the file system.
    rooted.entries[0].second = "<OFD><DocBody><DocRoot>/Doc_0/Document.xml</DocRoot></DocBody></OFD>";
    EXPECT_EQ(openError(rooted, reader, third), "");
}

TEST(OfdReaderLifecycle, ExtractionDirectoriesLiveAsLongAsTheReader)
{
    TempDir dir;
    const fs::path first = documentPackage({pageContent("")}).writeZip(dir / "first.ofd");
    const fs::path second = documentPackage({pageContent(""), pageContent("")}).writeZip(dir / "second.ofd");
    fs::path firstRoot;
    // The block ends the reader's life before the last check, as its destructor is what has to
    // remove the second extraction directory.
    fs::path secondRoot;
    {
        OFDReader reader;
        reader.open(first);
        firstRoot = reader.rootDirectory();
        EXPECT_TRUE(fs::exists(firstRoot / "OFD.xml"));
        reader.open(second);
        secondRoot = reader.rootDirectory();
        EXPECT_NE(firstRoot, secondRoot);
        // Opening another file on the same reader removes the directory of the first one, so paths
        // taken from the reader earlier no longer hold.
        EXPECT_FALSE(fs::exists(firstRoot));
        EXPECT_EQ(reader.pageCount(), 2u);
        // Two pages have the indexes 0 and 1, so 2 is the first one past the end.
        EXPECT_THROW(reader.pageEntry(2), std::out_of_range);
    }
    EXPECT_FALSE(fs::exists(secondRoot));

    // A package that is already a directory is used where it lies. It belongs to the caller, so
    // close must leave it on disk, unlike an extraction directory.
    const fs::path unpacked = documentPackage({pageContent("")}).writeDirectory(dir / "unpacked");
    OFDReader reader;
    reader.open(unpacked);
    reader.close();
    EXPECT_TRUE(fs::exists(unpacked / "OFD.xml"));
    // After close the page count is an error of its own type and not 0, so a closed reader cannot
    // be taken for an empty document.
    try {
        reader.pageCount();
        ADD_FAILURE();
    } catch (const ofd::reader::OFDError& error) {
        EXPECT_STREQ(error.what(), "OFDReader: document is not open");
    }
}

TEST(OfdReaderLifecycle, WindowsMadePackagesOpen)
{
    TempDir dir;
    Package package;
    // Backslash separators and parts spelt in another letter case than the
    // XML names them.
    for (const auto& [name, bytes] : documentPackage({pageContent("")}).entries) {
        std::string windowsName = name;
        for (char& c : windowsName) {
            if (c == '/')
                c = '\\';
        }
        // Runs after the separators are changed, and the next comparison needs both steps done: it
        // looks for "DOC_0\Document.xml" with the new folder name and the backslash.
        if (windowsName.rfind("Doc_0", 0) == 0)
            windowsName.replace(0, 5, "DOC_0");
        if (windowsName == "DOC_0\\Document.xml")
            windowsName = "DOC_0\\document.XML";
        package.add(windowsName, bytes);
    }
    OFDReader reader;
    // The file extension is in capitals as well, so recognising the zip must not depend on a
    // lower-case ".ofd".
    reader.open(package.writeZip(dir / "windows.OFD"));
    EXPECT_EQ(reader.pageCount(), 1u);
    EXPECT_EQ(reader.pageEntry(0).physicalBox.width, 210.0);
}

// Some producers write the parts that Document.xml names from the package
// root, without the leading "/": the pages and resources must still be found.
TEST(OfdReaderLifecycle, PartsNamedFromThePackageRootOpen)
{
    TempDir dir;
    // Read from the directory of Document.xml, "Doc_0/Pages/Page_0/Content.xml" would mean
    // Doc_0/Doc_0/Pages, which does not exist. The test covers that for the public resources, the
    // template and the page.
    Package package = documentPackage({pageContent("<ofd:TextObject ID=\"5\" Font=\"7\"><ofd:TextCode>正文</ofd:TextCode></ofd:TextObject>",
                                                   "<ofd:Template TemplateID=\"2\"/>")},
                                      "<ofd:Fonts><ofd:Font ID=\"7\" FontName=\"宋体\"/></ofd:Fonts>");
    package.entries[1].second = documentXml(
        "<ofd:PublicRes>Doc_0/PublicRes.xml</ofd:PublicRes><ofd:TemplatePage ID=\"2\" BaseLoc=\"Doc_0/Tpls/Tpl_0/Content.xml\"/>",
        "<ofd:Page ID=\"1\" BaseLoc=\"Doc_0/Pages/Page_0/Content.xml\"/>");
    package.add("Doc_0/Tpls/Tpl_0/Content.xml",
                pageContent("<ofd:TextObject ID=\"6\"><ofd:TextCode>模板</ofd:TextCode></ofd:TextObject>"));
    OFDReader reader;
    reader.open(package.writeZip(dir / "rooted.ofd"));
    ASSERT_NE(reader.findFont(7), nullptr);
    EXPECT_EQ(reader.findFont(7)->fontName, "宋体");
    const std::vector<ofd::core::Layer> layers = reader.parsePage(0);
    // One layer comes from the template and one from the page. The template's comes first, so its
    // object 6 lies below the page's object 5.
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].objects.at(0)->id, 6u);
    EXPECT_EQ(layers[1].objects.at(0)->id, 5u);
}

// A Windows archiver stores each entry's folders in whatever letter case the
// producer used for that entry; on Windows they are the same folders.
TEST(OfdReaderLifecycle, FoldersSpeltInSeveralLetterCasesAreOne)
{
    TempDir dir;
    const Package original = documentPackage({pageContent("<ofd:TextObject ID=\"5\"><ofd:TextCode>正文</ofd:TextCode></ofd:TextObject>"
                                                          "<ofd:ImageObject ID=\"6\" ResourceID=\"50\"/>")},
                                             "<ofd:MultiMedias><ofd:MultiMedia ID=\"50\"><ofd:MediaFile>a.png</ofd:MediaFile>"
                                             "</ofd:MultiMedia></ofd:MultiMedias>");
    Package package;
    // One name for each entry of the original package, in the same order; at() throws if the
    // package ever has more entries than this list. The folder appears as DOC_0, Doc_0 and doc_0,
    // and the image is later added below "doc_0/res".
    const std::vector<std::string> spellings = {"OFD.xml", "DOC_0/Document.xml", "Doc_0/PublicRes.xml",
                                                "doc_0/PAGES/Page_0/Content.xml"};
    for (std::size_t i = 0; i < original.entries.size(); ++i)
        package.add(spellings.at(i), original.entries[i].second);
    package.add("doc_0/res/a.png", "image bytes");
    OFDReader reader;
    reader.open(package.writeZip(dir / "mixed.ofd"));
    ASSERT_EQ(reader.pageCount(), 1u);
    ASSERT_EQ(reader.parsePage(0).at(0).objects.size(), 2u);
    // The image is found only if "doc_0/res" counts as the resource folder, although the resource
    // file itself was stored under "Doc_0".
    const std::vector<std::uint8_t> bytes = reader.loadMultiMediaBytes(50);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "image bytes");
}
