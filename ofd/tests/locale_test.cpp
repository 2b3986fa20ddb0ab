/*
 * Checks that numbers are read and written with a decimal point even when the C library expects a
 * comma. The fixture builds and selects a German locale, and the test then parses, renders and
 * writes under it. At the end it switches back to the C locale and renders the same package again,
 * expecting identical pixels. The locale belongs to the whole process, so the fixture restores it
 * after each test.
 */
#include "ofd/reader/ofd_reader.h"
#include "ofd/reader/content_parser.h"
#include "ofd/render/ofd_renderer.h"
#include "ofd/writer/ofd_writer.h"
#include "ofd/writer/xml_text.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using namespace ofdtest;

namespace {

struct RenderedPage {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    ofd::core::Box textBoundary;
};

// Renders page 0 at one pixel per millimetre and parses it again for the text position. If a layer
// holds several text objects, the last one's boundary is kept; objects inside page blocks are not
// visited.
RenderedPage renderAndRead(const fs::path& package)
{
    ofd::reader::OFDReader reader;
    reader.open(package);
    ofd::render::OFDRenderer::RenderOptions options;
    options.dpi = 25.4;
    options.fontDirectories = {};
    ofd::render::OFDRenderer renderer(options);
    RenderedPage page;
    page.pixels = renderer.renderPage(reader, 0, page.width, page.height);
    for (const auto& layer : reader.parsePage(0)) {
        for (const auto& object : layer.objects) {
            if (object->type() == ofd::core::GraphicType::Text)
                page.textBoundary = object->boundary;
        }
    }
    return page;
}

// A desktop session with a German locale: the C library reads and writes
// "1,5" there, and Qt programs run under the user's LC_NUMERIC.
class CommaDecimalLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The locale is compiled into the temporary directory, so it need not be installed on the
        // machine. Where localedef is missing or fails, the test is skipped.
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (locales_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "localedef cannot build de_DE here";
        // The C library looks for locales under LOCPATH, so the variable has to be set before
        // setlocale is called.
        setenv("LOCPATH", locales_.path().c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "de_DE.UTF-8 cannot be selected";
        // Under a comma locale strtod stops at the point and returns 1. Without this check the
        // test could pass with the locale having no effect.
        ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << "the locale should read a comma";
    }

    // GoogleTest also calls this after a skip in SetUp, so the locale and the environment are
    // restored in that case too.
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }

    TempDir locales_;
};

} // namespace

TEST_F(CommaDecimalLocale, NumbersReadAndWriteTheSameAsInTheCLocale)
{
    TempDir dir;
    const std::string objects =
        "<ofd:PathObject Boundary=\"0.5 0.5 90 70\" CTM=\"0.5 0 0 0.5 10.5 10.5\" LineWidth=\"1.5\" Fill=\"true\">"
        "<ofd:FillColor Value=\"10.5 20.5 30.5\" Alpha=\"127.5\"/><ofd:AbbreviatedData>M 0.5 0.5 L 80.5 0.5 L 80.5 60.5 Z"
        "</ofd:AbbreviatedData></ofd:PathObject>"
        "<ofd:TextObject Boundary=\"1.25 2.5 3.75 4.5\" Size=\"3.5\"><ofd:TextCode X=\"0.5\" Y=\"1.5\" DeltaX=\"g 2 1.5\">abc"
        "</ofd:TextCode></ofd:TextObject>";
    Package package = documentPackage({pageContent(objects)}, "", 100.5, 80.5);
    const fs::path unpacked = package.writeDirectory(dir / "pkg");

    const RenderedPage german = renderAndRead(unpacked);
    // The page is 100.5 by 80.5 mm. Had the fractions been lost at the point, the size would be
    // 100 by 80.
    EXPECT_EQ(german.width, 101);
    EXPECT_EQ(german.height, 81);
    EXPECT_EQ(german.textBoundary.x, 1.25);
    EXPECT_EQ(german.textBoundary.height, 4.5);
    EXPECT_EQ(ofd::reader::parseDeltaList("g 2 1.5 0.25", 3), (std::vector<double>{1.5, 1.5, 0.25}));
    EXPECT_EQ(ofd::writer::formatNumber(12.5), "12.5");
    EXPECT_EQ(ofd::writer::formatBox({0, 16.825, 9.525, 3.175}), "0 16.825 9.525 3.175");

    // What the writer puts down reads back with its fractions.
    const fs::path written = dir / "written.ofd";
    {
        // The block ends the writer's life before the file is opened for reading.
        ofd::writer::OFDWriter writer(written);
        ofd::writer::PageContent page;
        page.layout = ofd::writer::PageLayout(100.5, 80.25);
        ofd::writer::TextItem text;
        text.text = "x";
        text.x = 10.75;
        text.y = 20.5;
        page.texts.push_back(text);
        writer.addPage(std::move(page));
        writer.close();
    }
    ofd::reader::OFDReader reader;
    reader.open(written);
    EXPECT_EQ(reader.pageEntry(0).physicalBox.height, 80.25);
    EXPECT_EQ(reader.parsePage(0).at(0).objects.at(0)->boundary.x, 10.75);

    std::setlocale(LC_ALL, "C");
    const RenderedPage c = renderAndRead(unpacked);
    // Comparing every byte catches a lost fraction in any number that affects the drawing, such as
    // the matrix, the colour, the alpha or the line width.
    EXPECT_EQ(c.pixels, german.pixels);
}
