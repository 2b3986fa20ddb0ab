/*
 * Builds one complete invoice package in memory, writes it as a ZIP file and takes it through
 * opening, text extraction and rendering. The checks then look at single pixels and at the amount
 * of ink in rectangles, each derived from millimetre positions in the XML at four pixels per
 * millimetre. Moving anything in invoicePackage therefore means recomputing the pixel coordinates
 * in the test. The page draws on the template, the resource files, the embedded font and the seal
 * image, so a failure in one of them shows up as a missing area.
 */
#include "ofd/reader/ofd_reader.h"
#include "ofd/reader/ofd_text_extractor.h"
#include "ofd/render/ofd_renderer.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ofdtest;

namespace {

// A red ring on a transparent background, as seal images are stored.
std::string sealPng()
{
    return pngBytes(200, 200, [](int x, int y) {
        // The centre 99.5 lies between pixels 99 and 100, which makes the ring symmetrical in an
        // image 200 pixels wide. The ring covers radii from 80 to 95 and everything else has alpha
        // 0.
        const double r = std::hypot(x - 99.5, y - 99.5);
        return (r > 80 && r < 95) ? Rgba{220, 0, 0, 255} : Rgba{0, 0, 0, 0};
    });
}

// An invoice laid out the way issuing systems write them: a template page
// with the frame and headings, resources in files named by other producers'
// conventions (a root-relative BaseLoc, a Chinese media name, backslashes in
// an entry name), draw parameters that inherit, an embedded font, a seal
// turned by its CTM and a note written upwards.
Package invoicePackage()
{
    // The template's layer names draw parameter 21, which holds nothing but a reference to 20, so
    // the frame gets its 0.5 mm line and dark red only through inheritance. The seal's CTM is a
    // scale by 40 mm with a turn of 15 degrees: 40 times the cosine is 38.637 and 40 times the
    // sine is 10.353. The note's CTM maps (x, y) to (y, 60 - x), so growing x moves up the page.
    // Document.xml also names an annotation file that is never added, and opening has to cope with
    // that.
    Package package;
    package.add("OFD.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" "
                           "Version=\"1.1\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>x</ofd:DocID></ofd:DocInfo>"
                           "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot><ofd:Signatures>Doc_0/Signs/Signatures.xml"
                           "</ofd:Signatures></ofd:DocBody></ofd:OFD>");
    package.add("Doc_0/Document.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\">"
                "<ofd:CommonData><ofd:MaxUnitID>99</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 140</ofd:PhysicalBox>"
                "</ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes><ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>"
                "<ofd:TemplatePage ID=\"2\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/></ofd:CommonData>"
                "<ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages>"
                "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations></ofd:Document>");
    package.add("Doc_0/PublicRes.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\">"
                "<ofd:Fonts><ofd:Font ID=\"10\" FontName=\"宋体\" FamilyName=\"宋体\"><ofd:FontFile>font_10.ttf</ofd:FontFile>"
                "</ofd:Font></ofd:Fonts><ofd:DrawParams><ofd:DrawParam ID=\"20\" LineWidth=\"0.5\"><ofd:StrokeColor "
                "Value=\"128 0 0\"/><ofd:FillColor Value=\"128 0 0\"/></ofd:DrawParam><ofd:DrawParam ID=\"21\" Relative=\"20\"/>"
                "</ofd:DrawParams></ofd:Res>");
    package.add("Doc_0/DocumentRes.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" "
                "BaseLoc=\"/Doc_0/Res\"><ofd:MultiMedias><ofd:MultiMedia ID=\"30\" Type=\"Image\" Format=\"PNG\">"
                "<ofd:MediaFile>印章.png</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>");
    package.add("Doc_0/Res/font_10.ttf", readBytes(testFontFile()));
    package.add("Doc_0/Res/印章.png", sealPng());
    package.add("Doc_0\\Tpls\\Tpl_0\\Content.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content>"
                "<ofd:Layer ID=\"3\" DrawParam=\"21\">"
                "<ofd:PathObject ID=\"4\" Boundary=\"0 0 210 140\"><ofd:AbbreviatedData>M 5 20 L 205 20 L 205 135 L 5 135 Z"
                "</ofd:AbbreviatedData></ofd:PathObject>"
                "<ofd:TextObject ID=\"5\" Boundary=\"80 4 60 12\" Font=\"10\" Size=\"8\"><ofd:TextCode X=\"0\" Y=\"9\" "
                "DeltaX=\"g 3 10\">电子发票</ofd:TextCode></ofd:TextObject></ofd:Layer></ofd:Content></ofd:Page>");
    package.add("Doc_0/Pages/Page_0/Content.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">"
                "<ofd:Template TemplateID=\"2\" ZOrder=\"Background\"/><ofd:Content><ofd:Layer ID=\"6\">"
                "<ofd:TextObject ID=\"7\" Boundary=\"20 60 40 10\" Font=\"10\" Size=\"5\"><ofd:FillColor Value=\"0 0 0\"/>"
                "<ofd:TextCode X=\"0\" Y=\"5\">合计 ¥100.00</ofd:TextCode></ofd:TextObject>"
                "<ofd:TextObject ID=\"8\" Boundary=\"195 30 10 60\" Font=\"10\" Size=\"5\" CTM=\"0 -1 1 0 0 60\">"
                "<ofd:TextCode X=\"0\" Y=\"5\">备注说明</ofd:TextCode></ofd:TextObject>"
                "<ofd:PageBlock ID=\"9\"><ofd:ImageObject ID=\"10\" ResourceID=\"30\" Boundary=\"150 80 40 40\" "
                "CTM=\"38.637 10.353 -10.353 38.637 5.176 -5.176\"/></ofd:PageBlock></ofd:Layer></ofd:Content></ofd:Page>");
    package.add("Doc_0/Signs/Signatures.xml", "<ofd:Signatures xmlns:ofd=\"http://www.ofdspec.org/2016\"/>");
    return package;
}

} // namespace

TEST(OfdInvoice, OpensReadsAndRendersEveryPart)
{
    TempDir dir;
    const fs::path file = invoicePackage().writeZip(dir / "电子发票.ofd");
    ofd::reader::OFDReader reader;
    reader.open(file);
    ASSERT_EQ(reader.pageCount(), 1u);
    // The template is in the background, so its headline comes before the page's own texts.
    EXPECT_EQ(ofd::reader::OFDTextExtractor(reader).pageTexts(0),
              (std::vector<std::string>{"电子发票", "合计 ¥100.00", "备注说明"}));

    ofd::render::OFDRenderer::RenderOptions options;
    // A resolution of 25.4 dpi is one pixel per millimetre, so this gives four, and the page of
    // 210 by 140 mm becomes 840 by 560 pixels.
    options.dpi = 25.4 * 4;
    // With no font directories given, the glyphs are left to the font embedded in the package.
    options.fontDirectories = {};
    ofd::render::OFDRenderer renderer(options);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> pixels = renderer.renderPage(reader, 0, width, height);
    ASSERT_EQ(width, 840);
    ASSERT_EQ(height, 560);

    // The frame from the template, stroked in the inherited dark red.
    EXPECT_EQ(pixelAt(pixels, width, 400, 80), (Rgba{128, 0, 0, 255}));
    // The left edge of the frame runs at 5 mm, which is pixel 20. Its 0.5 mm are two pixels, from
    // 19 to 21, so this pixel is fully covered and shows the plain colour without blending.
    EXPECT_EQ(pixelAt(pixels, width, 20, 300), (Rgba{128, 0, 0, 255}));
    // Headline from the template, total from the page.
    EXPECT_GT(inkCount(pixels, width, 320, 16, 560, 64), 200u);
    // The rectangle is the text's Boundary times four: 20 60 40 10 in millimetres spans 80 to 240
    // across and 240 to 280 down.
    EXPECT_GT(inkCount(pixels, width, 80, 240, 240, 280), 200u);
    // The seal: red ring pixels inside its turned square, the centre untouched.
    std::size_t red = 0;
    // The unturned seal would fill 600 to 760 by 320 to 480. The scanned area is larger because
    // the corners of the turned square reach beyond that.
    for (int y = 300; y < 520; ++y) {
        for (int x = 560; x < 800; ++x) {
            const Rgba p = pixelAt(pixels, width, x, y);
            // The thresholds leave room for ring pixels that are slightly blended at the edges.
            red += (p.r > 180 && p.g < 60 && p.b < 60) ? 1 : 0;
        }
    }
    // The ring's radii of 80 and 95 image pixels become 64 and 76 on the page, an area of about
    // 5300 pixels, so 2000 leaves a wide margin.
    EXPECT_GT(red, 2000u);
    // This point is a few pixels from the seal's centre and well inside the ring, where the image
    // is transparent and the white page has to show through.
    EXPECT_EQ(pixelAt(pixels, width, 680, 400), (Rgba{255, 255, 255, 255}));
    // The upward note occupies a tall, narrow strip.
    EXPECT_GT(inkCount(pixels, width, 770, 120, 820, 360), 200u);
    // The area left of the strip at the same height must stay blank, so the note really runs
    // upwards and not across the page.
    EXPECT_EQ(inkCount(pixels, width, 600, 120, 760, 200), 0u);
}
