/*
 * Renders page one of small packages and compares single pixels, ink counts, whole images,
 * warnings or exceptions with what the page description demands. The helpers build up in layers: a
 * text for one object becomes page content, the content becomes a package, and the package is
 * written to disk, opened and rendered. Resource IDs tie the helpers together, with font 3 and
 * image 50 used by the objects and the resource texts alike. Most tests work at a resolution where
 * one millimetre is a whole number of pixels, so that probe points can be read off the coordinates
 * in the XML.
 */
#include "ofd/reader/ofd_reader.h"
#include "ofd/render/font_face_cache.h"
#include "ofd/render/ofd_renderer.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cmath>

using namespace ofdtest;
using ofd::reader::OFDReader;
using ofd::render::OFDRenderer;

namespace {

// One rendered page with its size in pixels. It holds no link to the reader or the package, so it
// can be used after both are gone.
struct Rendered {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;

    Rgba at(int x, int y) const { return pixelAt(pixels, width, x, y); }
    std::size_t ink(int x0, int y0, int x1, int y1) const { return inkCount(pixels, width, x0, y0, x1, y1); }
    std::size_t ink() const { return ink(0, 0, width, height); }
};

// Page 1 of an opened package or file; the reader's warnings go to warnings.
Rendered renderFile(const fs::path& file, const OFDRenderer::RenderOptions& options,
                    std::vector<std::string>* warnings = nullptr)
{
    OFDReader reader;
    // The handler is set before open, so that warnings from the opening are collected too. It
    // keeps only the pointer; the reader is local and ends before the caller's vector does.
    if (warnings)
        reader.setWarningHandler([warnings](const std::string& message) { warnings->push_back(message); });
    reader.open(file);
    OFDRenderer renderer(options);
    Rendered result;
    // The page index counts from 0, while the warnings call the same page "page 1". Width and
    // height are filled in by the call.
    result.pixels = renderer.renderPage(reader, 0, result.width, result.height);
    return result;
}

OFDRenderer::RenderOptions renderOptions(double dpi, std::vector<fs::path> fontDirectories = {}, std::uint64_t workBudget = 0)
{
    OFDRenderer::RenderOptions options;
    options.dpi = dpi;
    options.fontDirectories = std::move(fontDirectories);
    options.workBudget = workBudget;
    return options;
}

// At 25.4 dpi one page millimetre is one pixel.
Rendered render(const Package& package, double dpi = 25.4, std::vector<fs::path> fontDirectories = {},
                std::uint64_t workBudget = 0, std::vector<std::string>* warnings = nullptr)
{
    // The directory lives until the pixels have been returned. The reader inside renderFile is
    // gone by then, so the files are not removed from under it.
    TempDir dir;
    return renderFile(package.writeDirectory(dir / "pkg"), renderOptions(dpi, std::move(fontDirectories), workBudget),
                      warnings);
}

Rendered renderObjects(const std::string& objects, const std::string& publicRes = {}, const std::string& layerAttributes = {})
{
    std::string content = pageContent(objects);
    // The searched text is 17 characters long, so the attributes go in directly after the layer's
    // ID. This depends on pageContent writing the layer tag in exactly this form.
    if (!layerAttributes.empty())
        content.replace(content.find("<ofd:Layer ID=\"2\"") + 17, 0, " " + layerAttributes);
    return render(documentPackage({content}, publicRes, 100, 100));
}

// The boundary covers the whole 100 x 100 mm page and starts at its corner, so coordinates in the
// path data are page coordinates. The children, such as colours, go before the data.
std::string path(const std::string& data, const std::string& attributes = {}, const std::string& children = {})
{
    return "<ofd:PathObject Boundary=\"0 0 100 100\" " + attributes + ">" + children + "<ofd:AbbreviatedData>" + data
           + "</ofd:AbbreviatedData></ofd:PathObject>";
}

// The edges lie at 10 and 90, so at one pixel per millimetre (50, 50) is well inside and x = 10 is
// the centre of the left outline.
const std::string kSquare = "M 10 10 L 90 10 L 90 90 L 10 90 Z";

std::string imagePackageRes(const std::string& file)
{
    return "<ofd:MultiMedias><ofd:MultiMedia ID=\"50\" Type=\"Image\"><ofd:MediaFile>" + file
           + "</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>";
}

// Left half red, right half blue.
const std::string kHalvesPng = pngBytes(8, 8, [](int x, int) { return x < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });

// The image part is added under the name that the resource entry gives, and png may be any bytes,
// so the same package serves for images that cannot be decoded.
Package imagePackage(const std::string& attributes, const std::string& png = kHalvesPng)
{
    Package package = documentPackage({pageContent("<ofd:ImageObject ResourceID=\"50\" " + attributes + "/>")},
                                      imagePackageRes("img.png"), 100, 100);
    package.add("Doc_0/Res/img.png", png);
    return package;
}

Rendered renderImage(const std::string& attributes, const std::string& png = kHalvesPng)
{
    return render(imagePackage(attributes, png));
}

// With an empty fontFile the element is left out altogether, which gives a font that is known by
// name only.
std::string fontRes(const std::string& fontFile, const std::string& fontName = "Embedded")
{
    std::string res = "<ofd:Fonts><ofd:Font ID=\"3\" FontName=\"" + fontName + "\">";
    if (!fontFile.empty())
        res += "<ofd:FontFile>" + fontFile + "</ofd:FontFile>";
    return res + "</ofd:Font></ofd:Fonts>";
}

// font.ttf is put into the package even if res names another file. A resource that points to
// "missing.ttf" therefore tests the reference and not an absent part. The resolution is four
// pixels per millimetre, so the page is 400 pixels wide.
Rendered renderText(const std::string& textObject, std::vector<fs::path> fontDirectories = {},
                    const std::string& res = fontRes("font.ttf"))
{
    Package package = documentPackage({pageContent(textObject)}, res, 100, 100);
    package.add("Doc_0/Res/font.ttf", readBytes(testFontFile()));
    return render(package, 25.4 * 4, std::move(fontDirectories));
}

// The bounds are inclusive. Without any ink maxX stays -1, so tests check maxX >= 0 before they
// use the other values.
struct InkBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

InkBox inkBox(const Rendered& r)
{
    InkBox box;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const Rgba p = r.at(x, y);
            // Any shade other than pure white counts, including the pale pixels of smoothed edges.
            // The box can therefore be a pixel larger than the exact shape, which is why
            // comparisons allow a tolerance.
            if (p.r == 255 && p.g == 255 && p.b == 255)
                continue;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
    }
    return box;
}

} // namespace

TEST(OfdRenderer, PageSizeAndBackground)
{
    const Rendered a4 = render(documentPackage({pageContent("")}), 150.0);
    // 210 mm at 150 dpi is 210 / 25.4 * 150 = 1240.2 and 297 mm gives 1753.9, so the size is
    // rounded to the nearest pixel.
    EXPECT_EQ(a4.width, 1240);
    EXPECT_EQ(a4.height, 1754);
    EXPECT_TRUE(std::all_of(a4.pixels.begin(), a4.pixels.end(), [](std::uint8_t b) { return b == 255; }));

    const Rendered sliver = render(documentPackage({pageContent("")}, "", 0.1, 50));
    // A width of 0.1 mm would round to 0 pixels at this resolution; the page still gets one
    // column.
    EXPECT_EQ(sliver.width, 1);
    EXPECT_EQ(sliver.height, 50);

    // The origin of the physical box does not move the content.
    Package shifted = documentPackage({pageContent(path(kSquare, "Fill=\"true\"", "<ofd:FillColor Value=\"0 0 0\"/>"))}, "", 100, 100);
    // Copied before the box is edited, so the two packages differ in the origin alone. The
    // replacement below hits the first "0 0 100 100" in Document.xml, which has 11 characters.
    Package plain = shifted;
    shifted.entries[1].second.replace(shifted.entries[1].second.find("0 0 100 100"), 11, "10 10 100 100");
    EXPECT_EQ(render(shifted).pixels, render(plain).pixels);

    // At 25.4 dpi this would be a million by a million pixels. The page has to be refused with an
    // exception rather than drawn at some other size.
    Package huge = documentPackage({pageContent("")}, "", 1e6, 1e6);
    EXPECT_THROW(render(huge), std::runtime_error);
}

TEST(OfdRenderer, PathStylesFollowDrawParameterChains)
{
    // Entry 4 takes its fill from entry 1 through RelativeID, and entry 3 names itself as its
    // parent, which must not loop for ever. Entry 2 sets nothing but the width.
    const std::string res =
        "<ofd:DrawParams><ofd:DrawParam ID=\"1\"><ofd:FillColor Value=\"255 0 0\"/></ofd:DrawParam>"
        "<ofd:DrawParam ID=\"2\" LineWidth=\"4\"/>"
        "<ofd:DrawParam ID=\"3\" Relative=\"3\"><ofd:StrokeColor Value=\"0 128 0\"/></ofd:DrawParam>"
        "<ofd:DrawParam ID=\"4\" RelativeID=\"1\" LineWidth=\"6\"><ofd:StrokeColor Value=\"0 0 255\"/></ofd:DrawParam></ofd:DrawParams>";
    struct Case {
        std::string name;
        std::string object;
        std::string layer;
        Rgba inside;
        Rgba edge;
        // Width of the outline in pixels; 0 means that the case does not set one and that the
        // looser check for a thin line applies.
        int edgeThickness;
    };
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255}, red{255, 0, 0, 255}, green{0, 128, 0, 255},
        blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
    // The object's own colour comes first, then the chain of its DrawParam, then that of the
    // layer. In the third case both chains would give red, but the object says yellow, while width
    // 6 and the blue outline still come from entry 4. An object that asks for a fill without any
    // colour stays empty inside and gets the black default outline.
    const std::vector<Case> cases = {
        {"fill without colour is only stroked", path(kSquare, "Fill=\"true\""), "", white, black, 0},
        {"layer fill, object width", path(kSquare, "Fill=\"true\" DrawParam=\"2\""), "DrawParam=\"1\"", red, black, 4},
        {"own fill beats the chains", path(kSquare, "Fill=\"true\" DrawParam=\"4\"", "<ofd:FillColor Value=\"255 255 0\"/>"),
         "DrawParam=\"1\"", yellow, blue, 6},
        {"inherited fill through Relative", path(kSquare, "Fill=\"true\" Stroke=\"false\" DrawParam=\"4\""), "", red, red, 0},
        {"self-referencing chain ends", path(kSquare, "DrawParam=\"3\""), "", white, green, 0},
    };
    for (const Case& c : cases) {
        const Rendered r = renderObjects(c.object, res, c.layer);
        EXPECT_EQ(r.at(50, 50), c.inside) << c.name;
        if (c.edgeThickness > 0) {
            // The outline is centred on x = 10. With width 4 it covers 8 to 12, so 9 and 11 must
            // have its colour and 6 must be white; with width 6 the probes are 8, 12 and 5.
            EXPECT_EQ(r.at(10 - c.edgeThickness / 2 + 1, 50), c.edge) << c.name;
            EXPECT_EQ(r.at(10 + c.edgeThickness / 2 - 1, 50), c.edge) << c.name;
            EXPECT_EQ(r.at(10 - c.edgeThickness / 2 - 2, 50), white) << c.name;
        } else {
            // The default line is only known to be thin, so this asks for something at the edge
            // and nothing two pixels further out. In the case without a stroke the edge pixel is
            // the fill itself.
            EXPECT_NE(r.at(10, 50), white) << c.name;
            EXPECT_EQ(r.at(8, 50), white) << c.name;
        }
    }
}

// A hole drawn in the same direction as its outline, and text marked as
// neither filled nor stroked, as text layers over scans are written.
TEST(OfdRenderer, FillRulesAndUnfilledText)
{
    // Both squares run the same way round, so the centre is enclosed twice. NonZero fills it, as 2
    // is not 0, and Even-Odd leaves it open. The first row shows that a path without a rule
    // behaves like NonZero.
    const std::string frame = "M 10 10 L 90 10 L 90 90 L 10 90 Z M 30 30 L 70 30 L 70 70 L 30 70 Z";
    const std::string black = "<ofd:FillColor Value=\"0 0 0\"/>";
    struct PathCase {
        std::string rule;
        Rgba centre;
    };
    for (const PathCase& c : std::vector<PathCase>{{"", {0, 0, 0, 255}}, {"Rule=\"NonZero\"", {0, 0, 0, 255}},
                                                   {"Rule=\"Even-Odd\"", {255, 255, 255, 255}}}) {
        const Rendered r = renderObjects(path(frame, "Fill=\"true\" Stroke=\"false\" " + c.rule, black));
        EXPECT_EQ(r.at(50, 50), c.centre) << c.rule;
        // The ring between the two squares is enclosed once and is black under either rule, so a
        // white centre cannot come from a path that was not drawn at all.
        EXPECT_EQ(r.at(20, 50), (Rgba{0, 0, 0, 255})) << c.rule;
    }

    struct TextCase {
        std::string attributes;
        bool inked;
        Rgba colour;
    };
    // Text is filled when no attribute says otherwise, while paths need Fill="true". Both colours
    // are present in each case, so it is the flags that decide: without fill and stroke no pixel
    // may change.
    for (const TextCase& c : std::vector<TextCase>{{"", true, {0, 0, 255, 255}},
                                                   {"Fill=\"false\"", false, {}},
                                                   {"Fill=\"false\" Stroke=\"true\"", true, {255, 0, 0, 255}}}) {
        const Rendered r = renderText("<ofd:TextObject Boundary=\"10 20 80 20\" Font=\"3\" Size=\"10\" " + c.attributes
                                      + "><ofd:FillColor Value=\"0 0 255\"/><ofd:StrokeColor Value=\"255 0 0\"/>"
                                        "<ofd:TextCode X=\"0\" Y=\"10\">中文</ofd:TextCode></ofd:TextObject>");
        if (!c.inked) {
            EXPECT_EQ(r.ink(), 0u) << c.attributes;
            continue;
        }
        const InkBox box = inkBox(r);
        ASSERT_GE(box.maxX, 0) << c.attributes;
        // Counts pixels of exactly the expected colour. Blended edge pixels do not match, so more
        // than 50 of them means that solid parts of the glyphs have the right colour.
        std::size_t solid = 0;
        for (int y = box.minY; y <= box.maxY; ++y) {
            for (int x = box.minX; x <= box.maxX; ++x)
                solid += r.at(x, y) == c.colour ? 1 : 0;
        }
        EXPECT_GT(solid, 50u) << c.attributes;
    }
}

TEST(OfdRenderer, ColourComponents)
{
    struct Case {
        std::string value;
        std::string alpha;
        Rgba expected;
    };
    // One number is a grey, and four are read as cyan, magenta, yellow and black: "255 0 0 0"
    // gives 0, 255, 255. Values out of range wrap by 256 instead of being clamped, so 300 becomes
    // 44, -1 becomes 255 and 256 becomes 0. Black with alpha 128 over white leaves 255 - 128 =
    // 127.
    for (const Case& c : std::vector<Case>{{"10 20 30", "", {10, 20, 30, 255}},
                                           {"128", "", {128, 128, 128, 255}},
                                           {"0 0 0 255", "", {0, 0, 0, 255}},
                                           {"255 0 0 0", "", {0, 255, 255, 255}},
                                           {"300 -1 256", "", {44, 255, 0, 255}},
                                           {"0 0 0", " Alpha=\"128\"", {127, 127, 127, 255}}}) {
        const Rendered r = renderObjects(path(kSquare, "Fill=\"true\" Stroke=\"false\"",
                                              "<ofd:FillColor Value=\"" + c.value + "\"" + c.alpha + "/>"));
        EXPECT_EQ(r.at(50, 50), c.expected) << c.value << c.alpha;
    }
    // A gradient fill is drawn in the mean of its stops rather than black.
    const Rendered gradient = renderObjects(path(kSquare, "Fill=\"true\" Stroke=\"false\"",
                                                 "<ofd:FillColor><ofd:AxialShd StartPoint=\"0 0\" EndPoint=\"80 0\">"
                                                 "<ofd:Segment Position=\"0\"><ofd:Color Value=\"255 0 0\"/></ofd:Segment>"
                                                 "<ofd:Segment Position=\"1\"><ofd:Color Value=\"0 0 255\"/></ofd:Segment>"
                                                 "</ofd:AxialShd></ofd:FillColor>"));
    // The mean of the two stops is 127.5 in red and in blue, cut down to 127. The same colour is
    // used wherever the gradient would have changed it.
    EXPECT_EQ(gradient.at(50, 50), (Rgba{127, 0, 127, 255}));
}

TEST(OfdRenderer, CurvesArcsAndTransforms)
{
    // The CTM attribute is written only when a matrix is given, so the other shapes are drawn
    // without any.
    const auto filled = [](const std::string& data, const std::string& ctm = {}) {
        return renderObjects(path(data, "Fill=\"true\" Stroke=\"false\"" + (ctm.empty() ? "" : " CTM=\"" + ctm + "\""),
                                  "<ofd:FillColor Value=\"0 0 0\"/>"));
    };
    // A disc of radius 40 drawn with two arcs: about pi * 40^2 pixels,
    // not the nothing a pair of chords would give.
    const Rendered disc = filled("M 10 50 A 40 40 0 1 1 90 50 A 40 40 0 1 1 10 50 Z");
    // Adds up how dark each pixel is, so that a half-covered edge pixel counts as one half. The
    // sum comes close to the true area of about 5026.5, which a count of touched pixels would
    // exceed.
    double covered = 0.0;
    for (int y = 0; y < disc.height; ++y) {
        for (int x = 0; x < disc.width; ++x)
            covered += (255 - disc.at(x, y).r) / 255.0;
    }
    EXPECT_NEAR(covered, 3.14159265 * 1600, 15.0);
    EXPECT_EQ(disc.at(50, 50), (Rgba{0, 0, 0, 255}));
    // This point is about 52 pixels from the centre and the radius is 40, so it lies outside the
    // disc but inside the square around it.
    EXPECT_EQ(disc.at(13, 13), (Rgba{255, 255, 255, 255}));

    const Rendered curve = filled("M 10 90 C 10 10 90 10 90 90 Z");
    // The area under this curve is 3840 and the box of its control points has 6400. A straight
    // chord would enclose nothing, and following the control points would fill the whole box.
    EXPECT_GT(curve.ink(), 3000u);
    EXPECT_LT(curve.ink(), 6400u);

    // A 40 x 10 bar turned a quarter clockwise about the origin, then moved right.
    const Rendered turned = filled("M 0 0 L 40 0 L 40 10 L 0 10 Z", "0 1 -1 0 60 20");
    const InkBox box = inkBox(turned);
    EXPECT_NEAR(box.minX, 50, 1);
    EXPECT_NEAR(box.maxX, 59, 1);
    EXPECT_NEAR(box.minY, 20, 1);
    EXPECT_NEAR(box.maxY, 59, 1);
}

// A package written the way the format defines the path letters (S starts
// a figure, C closes it) draws exactly what the same figures draw written
// with M and Z; every figure shows, stroked and filled.
TEST(OfdRenderer, PathLettersAsTheFormatDefinesThem)
{
    // None of these figures uses C with numbers, so the letter stands for closing throughout and
    // can be exchanged for Z one by one.
    const std::vector<std::string> figures = {
        "S 0 0 L 100 0 L 100 50 L 0 50 C",
        "S 10 10 B 20 -10 40 30 50 10 L 50 30 C",
        "S 10 10 A 15 10 30 1 1 40 10 C",
        "S 0 0 Q 20 -20 40 0 L 40 20 C",
        "S 0 0 L 10 0 L 10 10 C S 15 0 L 25 0 L 25 10 C M 30 0 L 40 0 L 35 10 C",
    };
    const std::vector<std::string> boundaries = {"5 5 100 100", "40 5 60 40", "5 60 50 30", "55 60 40 30", "5 40 50 20"};
    // Builds the same page in either spelling. The red part of the fill is 40 times the index,
    // from 0 to 160, so a probe tells which figure it has hit.
    const auto package = [&](bool standard) {
        std::string objects;
        for (std::size_t i = 0; i < figures.size(); ++i) {
            std::string data = figures[i];
            if (!standard) {
                for (char& c : data)
                    c = c == 'S' ? 'M' : c == 'C' ? 'Z' : c;
            }
            objects += "<ofd:PathObject ID=\"" + std::to_string(i + 1) + "\" Boundary=\"" + boundaries[i]
                       + "\" Fill=\"true\" LineWidth=\"1.5\" Join=\"Round\"><ofd:FillColor Value=\"" + std::to_string(40 * i)
                       + " 90 200\"/><ofd:AbbreviatedData>" + data + "</ofd:AbbreviatedData></ofd:PathObject>";
        }
        return documentPackage({pageContent(objects)}, "", 100, 100);
    };
    TempDir dir;
    std::vector<std::string> warnings;
    const Rendered standard = renderFile(package(true).writeZip(dir / "standard.ofd"), renderOptions(150.0), &warnings);
    const Rendered plain = renderFile(package(false).writeZip(dir / "plain.ofd"), renderOptions(150.0), &warnings);
    // A figure that is left out would give a warning, and two pages that lack the same figure
    // would still have equal pixels, so this check comes before the comparison.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(standard.pixels, plain.pixels);
    // Each figure is there: the rectangle's fill, the curve, the arc, the
    // quadratic and the three small figures of one path, each filled.
    const double s = 150.0 / 25.4;
    // Converts page millimetres to pixels: 30 mm times 5.9055 is 177.2, cut to pixel 177. Figures
    // lie at their boundary's origin, so (85, 25) on the page is (45, 20) in the second figure.
    const auto at = [&](double xMm, double yMm) { return standard.at(int(xMm * s), int(yMm * s)); };
    EXPECT_EQ(at(30, 30), (Rgba{0, 90, 200, 255}));
    EXPECT_EQ(at(85, 25), (Rgba{40, 90, 200, 255}));
    EXPECT_EQ(at(30, 68), (Rgba{80, 90, 200, 255}));
    EXPECT_EQ(at(80, 65), (Rgba{120, 90, 200, 255}));
    // Less the boundary's 5 mm these are x = 9, 24 and 35, one in each of the three small figures,
    // at 3 mm below their top.
    for (const double x : {14.0, 29.0, 40.0})
        EXPECT_EQ(at(x, 43), (Rgba{160, 90, 200, 255})) << x;
    // Between the small figures nothing but the rectangle behind them.
    EXPECT_EQ(at(17, 42), (Rgba{0, 90, 200, 255}));
}

// A malformed path or an image that cannot be decoded leaves exactly the
// page without it, and the reader is told which object it was.
TEST(OfdRenderer, ObjectsThatCannotBeDrawnAreLeftOutAndReported)
{
    const std::string good = path(kSquare, "ID=\"1\" Fill=\"true\"", "<ofd:FillColor Value=\"0 128 0\"/>")
                             + "<ofd:TextObject ID=\"2\" Boundary=\"10 20 80 20\" Font=\"3\" Size=\"10\">"
                               "<ofd:TextCode X=\"0\" Y=\"10\">中文</ofd:TextCode></ofd:TextObject>";
    // Stands after the bad objects on the page, so it shows that drawing goes on once an object
    // has been skipped.
    const std::string more = path("S 20 70 L 80 70", "ID=\"4\" LineWidth=\"2\"");
    // Three different faults: a line with only one number, an image whose bytes are no image, and
    // a resource ID that is not defined.
    const std::string bad = path("M 5 5 L 50", "ID=\"5\"") + "<ofd:ImageObject ID=\"6\" ResourceID=\"50\" Boundary=\"0 0 50 50\"/>"
                            + "<ofd:ImageObject ID=\"7\" ResourceID=\"51\" Boundary=\"0 0 50 50\"/>";
    const auto package = [&](const std::string& objects) {
        Package p = documentPackage({pageContent(objects)}, fontRes("font.ttf") + imagePackageRes("img.png"), 100, 100);
        p.add("Doc_0/Res/font.ttf", readBytes(testFontFile())).add("Doc_0/Res/img.png", "not an image");
        return p;
    };
    std::vector<std::string> warnings;
    const Rendered withBad = render(package(good + bad + more), 25.4 * 2, {}, 0, &warnings);
    const Rendered without = render(package(good + more), 25.4 * 2);
    // Equality of all pixels also rules out traces of a skipped object, such as the first part of
    // the broken path.
    EXPECT_EQ(withBad.pixels, without.pixels);
    EXPECT_EQ(withBad.at(100, 60), (Rgba{0, 128, 0, 255}));
    EXPECT_GT(withBad.ink(20, 40, 180, 80), 500u);
    EXPECT_EQ(withBad.at(100, 140), (Rgba{0, 0, 0, 255}));
    // The warnings come in drawing order, one for each skipped object, and carry the page counted
    // from 1, the kind of object, its ID and the cause.
    EXPECT_EQ(warnings, (std::vector<std::string>{"page 1: path object 5 skipped: PathParser: L missing coords",
                                                  "page 1: image object 6 skipped: image data of resource 50 cannot be decoded",
                                                  "page 1: image object 7 skipped: no image data for resource 51"}));
}

TEST(OfdRenderer, ImagesAreDecodedWithinTheImageMemoryLimit)
{
    TempDir dir;
    // The side is also the name of the directory, so the two packages do not share files. Warnings
    // add up in the caller's vector from one call to the next.
    const auto draw = [&](int side, std::vector<std::string>& warnings) {
        const std::string png = pngBytes(side, side, [](int, int) { return Rgba{0, 0, 255, 255}; });
        OFDRenderer::RenderOptions options = renderOptions(25.4);
        options.maxImageBytes = 1 << 20;
        return renderFile(imagePackage("ID=\"8\" Boundary=\"0 0 100 100\"", png).writeDirectory(dir / std::to_string(side)),
                          options, &warnings);
    };
    // Four channels decoded and four drawn from: 8 bytes a pixel.
    std::vector<std::string> warnings;
    // 362 x 362 x 8 = 1,048,352 bytes just fits into the limit of 1,048,576, while 363 x 363 x 8 =
    // 1,054,152 does not.
    EXPECT_EQ(draw(362, warnings).at(50, 50), (Rgba{0, 0, 255, 255}));
    // Has to come before the second draw, which adds its own warning to the same vector.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(draw(363, warnings).ink(), 0u);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "page 1: image object 8 skipped: image of 363x363 pixels exceeds the image memory limit of 1 MiB"}));
}

TEST(OfdRenderer, ImagesFillTheirBoundaryOrFollowTheirMatrix)
{
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    struct Case {
        std::string name;
        std::string attributes;
        std::vector<std::pair<std::pair<int, int>, Rgba>> probes;
    };
    // The boundary covers x from 10 to 50 and y from 20 to 60, so red meets blue at x = 30. A
    // matrix maps the unit square into the boundary's coordinates, which is why a scale of 40
    // gives the same picture as no matrix. "0 40 -40 0 40 0" sends (x, y) to (40 - 40y, 40x), so
    // the left half of the image takes the upper 20 mm. In the last case only the right, blue half
    // reaches the page.
    const std::vector<Case> cases = {
        {"boundary", "Boundary=\"10 20 40 40\"", {{{15, 40}, red}, {{45, 40}, blue}, {{5, 40}, white}, {{55, 40}, white}}},
        {"unit square matrix", "Boundary=\"10 20 40 40\" CTM=\"40 0 0 40 0 0\"", {{{15, 40}, red}, {{45, 40}, blue}, {{55, 40}, white}}},
        {"zero matrix falls back", "Boundary=\"10 20 40 40\" CTM=\"0 0 0 0 0 0\"", {{{15, 40}, red}, {{45, 40}, blue}}},
        // Turned a quarter clockwise: the left (red) half ends on top.
        {"turned", "Boundary=\"10 20 40 40\" CTM=\"0 40 -40 0 40 0\"", {{{30, 25}, red}, {{30, 55}, blue}, {{5, 40}, white}}},
        {"partly off the page", "Boundary=\"-20 -20 40 40\"", {{{5, 5}, blue}, {{25, 5}, white}}},
    };
    // The probes keep away from the line between the two colours, as pixels there may be a blend
    // of both when the 8 x 8 image is enlarged.
    for (const Case& c : cases) {
        const Rendered r = renderImage(c.attributes);
        for (const auto& [point, colour] : c.probes)
            EXPECT_EQ(r.at(point.first, point.second), colour) << c.name << " at " << point.first << "," << point.second;
    }
}

TEST(OfdRenderer, ImageAlphaCountsTwice)
{
    // The two columns are stretched to 50 mm each, with their centres at 25 and 75. The probes at
    // 10 and 90 lie beyond the centres, so that one column does not mix with the other. Applying
    // the alpha once would give 127 instead of 191, as for the translucent fill in
    // ColourComponents.
    const std::string translucent = pngBytes(2, 2, [](int x, int) { return x == 0 ? Rgba{0, 0, 0, 128} : Rgba{0, 0, 0, 0}; });
    const Rendered r = renderImage("Boundary=\"0 0 100 100\"", translucent);
    // mul(128, 128) = 64 of 255 towards black.
    EXPECT_EQ(r.at(10, 50), (Rgba{191, 191, 191, 255}));
    EXPECT_EQ(r.at(90, 50), (Rgba{255, 255, 255, 255}));
}

TEST(OfdRenderer, UndecodableOrOversizedImagesAreSkipped)
{
    // The first two claim 100000 and 20000 pixels a side but contain no picture data. At four
    // bytes a pixel even the smaller one would need 1.6 GB, so it has to be turned down by its
    // size.
    for (const std::string& bytes : {pngHeaderOnly(100000, 100000), pngHeaderOnly(20000, 20000), std::string("not an image")}) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> warnings;
        const Rendered r = render(imagePackage("ID=\"3\" Boundary=\"0 0 100 100\"", bytes), 25.4, {}, 0, &warnings);
        EXPECT_EQ(r.ink(), 0u);
        // The limit covers writing, opening and rendering together. It is wide enough for a slow
        // machine and still fails if the claimed pixels are really worked through.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        ASSERT_EQ(warnings.size(), 1u);
        // Only the start is compared, as the cause after it differs between an oversized image and
        // bytes that are no image.
        EXPECT_EQ(warnings[0].rfind("page 1: image object 3 skipped: ", 0), 0u) << warnings[0];
    }
    // Here the resource entry exists but its file does not. The page must come out empty, without
    // an exception.
    Package missing = documentPackage({pageContent("<ofd:ImageObject ResourceID=\"50\" Boundary=\"0 0 100 100\"/>")},
                                      imagePackageRes("absent.png"), 100, 100);
    EXPECT_EQ(render(missing).ink(), 0u);
}

TEST(OfdRenderer, EmbeddedFontTextLandsOnItsBaseline)
{
    // 4 pixels per millimetre; text 10 mm high on a baseline 30 mm down.
    const Rendered r = renderText("<ofd:TextObject ID=\"1\" Boundary=\"10 20 80 20\" Font=\"3\" Size=\"10\">"
                                  "<ofd:TextCode X=\"0\" Y=\"10\">中文AB</ofd:TextCode></ofd:TextObject>");
    const InkBox box = inkBox(r);
    ASSERT_GE(box.maxX, 0);
    // The boundary starts at 10 mm, which is pixel 40, and the first glyph may begin up to 2 mm
    // later. The baseline is 20 + 10 = 30 mm, pixel 120, with 4 pixels allowed below it.
    // Characters are 40 pixels high, so ink beyond x = 130 means that the run goes on after the
    // first two.
    EXPECT_GE(box.minX, 40);
    EXPECT_LT(box.minX, 48);
    EXPECT_LE(box.maxY, 30 * 4 + 4);
    EXPECT_GE(box.minY, 20 * 4 - 4);
    EXPECT_GT(box.maxX, 40 + 3 * 30);
    EXPECT_EQ(r.at(box.minX, box.minY).a, 255);

    // Without the embedded file and without system fonts nothing is drawn.
    const Rendered none = renderText("<ofd:TextObject Boundary=\"10 20 80 20\" Font=\"3\" Size=\"10\">"
                                     "<ofd:TextCode X=\"0\" Y=\"10\">中文</ofd:TextCode></ofd:TextObject>",
                                     {}, fontRes("missing.ttf"));
    // The package does contain font.ttf, but no resource names it, and it must not be used by
    // chance.
    EXPECT_EQ(none.ink(), 0u);
    const Rendered transparent = renderText("<ofd:TextObject Boundary=\"10 20 80 20\" Font=\"3\" Size=\"10\"><ofd:FillColor "
                                            "Value=\"0 0 0\" Alpha=\"0\"/><ofd:TextCode X=\"0\" Y=\"10\">中文</ofd:TextCode></ofd:TextObject>");
    EXPECT_EQ(transparent.ink(), 0u);
}

TEST(OfdRenderer, GlyphTransformsDeltasAndTurnedText)
{
    // The code argument begins inside the opening tag, so it has to bring the closing ">" itself.
    // This lets a case add attributes such as DeltaX in front of it.
    const auto text = [](const std::string& code, const std::string& extra = {}, const std::string& attributes = {}) {
        return renderText("<ofd:TextObject Boundary=\"0 0 100 100\" Font=\"3\" Size=\"8\" " + attributes + ">" + extra
                          + "<ofd:TextCode X=\"10\" Y=\"20\" " + code + "</ofd:TextCode></ofd:TextObject>");
    };
    // The glyph of "文" drawn in place of "中" through its glyph index.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, testFontFile().c_str(), 0, &face), 0);
    // The index depends on the font file, so it is asked from the same file that renderText embeds
    // instead of being written here as a number. 0x6587 is the code point of 文, and index 0 would
    // mean that the font lacks it.
    const FT_UInt wen = FT_Get_Char_Index(face, 0x6587);
    // The face goes before the library that it was made from.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    ASSERT_NE(wen, 0u);
    const Rendered zhong = text(">中");
    const Rendered wenText = text(">文");
    const Rendered mapped = text(">中", "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"1\"><ofd:Glyphs>" + std::to_string(wen)
                                            + "</ofd:Glyphs></ofd:CGTransform>");
    EXPECT_GT(zhong.ink(), 100u);
    // Makes sure that the two characters look different; otherwise the next comparison would hold
    // even if the transform were ignored.
    EXPECT_NE(zhong.pixels, wenText.pixels);
    EXPECT_EQ(mapped.pixels, wenText.pixels);

    // DeltaX puts the second character 40 mm after the first.
    const InkBox single = inkBox(text(">一"));
    const InkBox spaced = inkBox(text("DeltaX=\"40\">一一"));
    EXPECT_EQ(spaced.minX, single.minX);
    // At four pixels per millimetre, 40 mm are 160 pixels. The distance replaces the normal
    // advance and is not added to it, or the right edge would lie further out.
    EXPECT_NEAR(spaced.maxX, single.maxX + 4 * 40, 1);

    // Turned a quarter: the run goes down the page and each glyph turns with it.
    const InkBox flat = inkBox(text(">一一一一"));
    // The matrix maps (x, y) to (60 - y, x), so the baseline at y = 20 becomes a vertical line at
    // x = 40 and the run goes down from y = 10.
    const InkBox turned = inkBox(text(">一一一一", {}, "CTM=\"0 1 -1 0 60 0\""));
    EXPECT_GT(flat.maxX - flat.minX, 4 * (flat.maxY - flat.minY));
    // 一 is one flat stroke, so a turned run is tall and very narrow. If the glyphs were moved but
    // not turned, the box would be about a glyph wide, up to 32 pixels, and the factor of 4 would
    // not be reached.
    EXPECT_GT(turned.maxY - turned.minY, 4 * (turned.maxX - turned.minX));
}

TEST(OfdRenderer, SystemFontsAreFoundByNameOrFallback)
{
    TempDir fonts;
    // The font lies two levels down, so the search has to go into subdirectories.
    fs::create_directories(fonts / "truetype/sub");
    fs::copy_file(testFontFile(), fonts / "truetype/sub/DroidSansFallbackFull.ttf");
    // Not a font at all: the lookup goes by file name and does not open the file. The text file
    // below has a fitting name and the wrong extension, so it must not be found.
    writeBytes(fonts / "NotoSansCJKsc-Regular.otf", "not really a font");
    writeBytes(fonts / "simsun.txt", "");

    // Spaces, hyphens, underscores and letter case do not count, and the file name may go on after
    // the wanted name, as with "-Regular" here and "Full" below.
    EXPECT_EQ(ofd::render::findFontFileInDirectory(fonts.path(), "Noto Sans CJK SC"), fonts / "NotoSansCJKsc-Regular.otf");
    EXPECT_EQ(ofd::render::findFontFileInDirectory(fonts.path(), "droid_sans-fallback"),
              fonts / "truetype/sub/DroidSansFallbackFull.ttf");
    EXPECT_TRUE(ofd::render::findFontFileInDirectory(fonts.path(), "SimSun").empty());
    // A directory that does not exist is the same as one without a match: an empty path and no
    // exception.
    EXPECT_TRUE(ofd::render::findFontFileInDirectory(fonts / "absent", "x").empty());
    // No file is called 宋体, so a fallback is taken. It is the Droid font, although the file with
    // the Noto name is there too.
    EXPECT_EQ(ofd::render::findSystemFontFile("宋体", "", {fonts.path()}), fonts / "truetype/sub/DroidSansFallbackFull.ttf");

    // No embedded file: the fallback names find the system font.
    const std::string textObject = "<ofd:TextObject Boundary=\"10 20 80 20\" Font=\"3\" Size=\"10\">"
                                   "<ofd:TextCode X=\"0\" Y=\"10\">中文</ofd:TextCode></ofd:TextObject>";
    EXPECT_GT(renderText(textObject, {fonts.path()}, fontRes("missing.ttf", "宋体")).ink(), 100u);
}

TEST(OfdRenderer, CharactersMissingFromTheFontComeFromAFallback)
{
    // The reference font is looked for at a fixed place, and the test is skipped on machines that
    // do not have it.
    const fs::path latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(latin))
        GTEST_SKIP() << "no DejaVu Sans here";
    // The CJK font has no digits; the font named "unifont" has them.
    TempDir fonts;
    fs::copy_file(testFontFile(), fonts / "DroidSansFallbackFull.ttf");
    // The Latin font is copied under a name that the fallback search knows, which makes the
    // outcome independent of the fonts installed on the machine.
    fs::copy_file(latin, fonts / "unifont.ttf");
    const std::string digits = "<ofd:TextObject Boundary=\"10 20 80 20\" Font=\"3\" Size=\"10\">"
                               "<ofd:TextCode X=\"0\" Y=\"10\">2024</ofd:TextCode></ofd:TextObject>";
    // The reference page embeds the Latin font directly. The other two must reach the same glyphs
    // by way of the fallback.
    Package direct = documentPackage({pageContent(digits)}, fontRes("latin.ttf"), 100, 100);
    direct.add("Doc_0/Res/latin.ttf", readBytes(latin));
    const Rendered expected = render(direct, 25.4 * 4);
    ASSERT_GT(expected.ink(), 100u);
    // First a font known by name only, for which the Droid file stands in, then an embedded font.
    // Both lack the digits. Equal pixels mean that the spacing between the digits matches as well,
    // not just their shapes.
    EXPECT_EQ(renderText(digits, {fonts.path()}, fontRes("", "宋体")).pixels, expected.pixels);
    EXPECT_EQ(renderText(digits, {fonts.path()}).pixels, expected.pixels);
}

TEST(OfdRenderer, HostileSizesFinishQuickly)
{
    const std::string res = fontRes("font.ttf");
    // Some products here leave the range of double: 1e308 times 1e308 is infinite, as is 1e300
    // squared. The others give finite but enormous sizes, so work must depend on what falls on the
    // page and not on the size of the object.
    const std::vector<std::string> objects = {
        "<ofd:ImageObject ResourceID=\"50\" Boundary=\"0 0 100 100\" CTM=\"1e9 0 0 1e9 -1e8 -1e8\"/>",
        "<ofd:ImageObject ResourceID=\"50\" Boundary=\"-1e12 -1e12 2e12 2e12\"/>",
        "<ofd:ImageObject ResourceID=\"50\" Boundary=\"0 0 100 100\" CTM=\"1e300 1e300 1e300 -1e300 0 0\"/>",
        "<ofd:TextObject Boundary=\"0 0 100 100\" Font=\"3\" Size=\"1000000\"><ofd:TextCode X=\"0\" Y=\"50\">中</ofd:TextCode></ofd:TextObject>",
        "<ofd:TextObject Boundary=\"0 0 100 100\" Font=\"3\" Size=\"10\" CTM=\"1e7 0 0 1e7 0 0\"><ofd:TextCode X=\"0\" Y=\"0\">中文</ofd:TextCode></ofd:TextObject>",
        "<ofd:TextObject Boundary=\"0 0 100 100\" Font=\"3\" Size=\"1e6\" CTM=\"0 1e6 -1e6 0 0 0\"><ofd:TextCode>中</ofd:TextCode></ofd:TextObject>",
        path("M -1e12 -1e12 C 1e12 -1e12 1e12 1e12 -1e12 1e12 Z", "Fill=\"true\"", "<ofd:FillColor Value=\"0 0 0\"/>"),
        path("M 0 0 L 100 100 L 0 100 Z", "LineWidth=\"1e9\" Join=\"Round\""),
        path("M 0 0 L 1e308 1e308", "CTM=\"1e308 0 0 1e308 0 0\""),
    };
    for (const std::string& object : objects) {
        Package package = documentPackage({pageContent(object)}, res + imagePackageRes("img.png"), 100, 100);
        package.add("Doc_0/Res/font.ttf", readBytes(testFontFile())).add("Doc_0/Res/img.png", kHalvesPng);
        const auto start = std::chrono::steady_clock::now();
        // What is drawn is left open; the page only has to finish in time and without an
        // exception. At 150 dpi it has about 590 x 590 pixels.
        EXPECT_NO_THROW(render(package, 150.0));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << object;
    }
}

TEST(OfdRenderer, WorkBeyondTheBudgetFailsThePage)
{
    std::string objects;
    for (int i = 0; i < 50; ++i)
        objects += "<ofd:ImageObject ResourceID=\"50\" Boundary=\"0 0 100 100\"/>";
    Package package = documentPackage({pageContent(objects)}, imagePackageRes("img.png"), 100, 100);
    package.add("Doc_0/Res/img.png", kHalvesPng);
    // Each image is counted with 10064 units: the 100 x 100 pixels it covers and 64 more. Fifty of
    // them come to 503,200, so a budget one above that lets the page through.
    EXPECT_NO_THROW(render(package, 25.4, {}, 50 * 10064 + 1));
    try {
        // 201,280 units are enough for twenty of the fifty images. The page then fails as a whole;
        // it is not returned half drawn, and the remaining images are not skipped with a warning.
        render(package, 25.4, {}, 20 * 10064);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "OFDRenderer: page is too complex to render");
    }
}

// Long thin strokes cost their length, not their bounding boxes; a path
// that crosses the page thousands of times costs its length before it is drawn.
TEST(OfdRenderer, StrokesAreChargedForTheirLength)
{
    // Each diagonal has a bounding box of 10,000 pixels, so 200 of them would be charged 2,000,000
    // by area and break the budget. By length they are about 141 pixels each, or some 28,000
    // together.
    std::string hatching;
    for (int i = 0; i < 200; ++i)
        hatching += path("M 0 0 L 100 100");
    std::string zigzag = "M 0 0";
    // The path starts at 0 0, so the first step, with i = 0, goes to the far corner and each
    // further one crosses the page again. 20,000 crossings of about 141 pixels come to 2.8
    // million, far over the budget, although they cover the same few pixels.
    for (int i = 0; i < 20000; ++i)
        zigzag += i % 2 ? " L 0 0" : " L 100 100";
    // One budget for both pages, so the difference in the outcome comes from the length of the
    // strokes alone.
    constexpr std::uint64_t kBudget = 500000;
    const Rendered hatched = render(documentPackage({pageContent(hatching)}, "", 100, 100), 25.4, {}, kBudget);
    // The point lies on the diagonal, so the cheap page was really drawn and not just accepted.
    EXPECT_NE(hatched.at(50, 50), (Rgba{255, 255, 255, 255}));
    try {
        render(documentPackage({pageContent(path(zigzag))}, "", 100, 100), 25.4, {}, kBudget);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "OFDRenderer: page is too complex to render");
    }
}
