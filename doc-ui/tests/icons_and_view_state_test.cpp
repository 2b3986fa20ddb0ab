/*
 * Pins down how named SVG icons become coloured pixmaps and how a page record becomes a thumbnail.
 * The icon tests follow one path: the SVG text is loaded by name, its colour placeholder is
 * replaced, and the result is drawn and inspected pixel by pixel. Bad input such as an unknown
 * name, a zero size or an empty text has to yield an empty result. The last test covers plain
 * view-state helpers and the defaults of a fresh state.
 */
#include "doc-ui/pages/edit/edit_view_state.h"
#include "doc-ui/tools/tool_registry.h"
#include "doc-ui/widgets/icon_utils.h"

#include "doc-ui/tests/widget_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ResourceIcons, RecolourOpaqueRenderAtTheDevicePixelRatioAndFailQuietly)
{
    // The icons are compiled-in resources, so they must be registered before the first lookup by
    // name.
    widget_test::ensureResources();
    // Every occurrence is replaced, and the alpha of 40 is dropped: 10, 20, 30 become 0a, 14, 1e.
    EXPECT_EQ(recolorSvg(QStringLiteral("a currentColor b currentColor"), QColor(10, 20, 30, 40)),
              QStringLiteral("a #0a141e b #0a141e"));
    EXPECT_TRUE(recolorSvg(QString(), Qt::red).isEmpty());

    const QPixmap pixmap = renderIconPixmap(QStringLiteral("trash"), 18, QColor(220, 38, 38));
    ASSERT_FALSE(pixmap.isNull());
    // The size passed in is in logical pixels: at a ratio of 1.5, an 18 pixel icon is a 27 pixel
    // pixmap.
    EXPECT_EQ(pixmap.width(), qRound(18 * qApp->devicePixelRatio()));
    // Only the icon's own colour is drawn, fully opaque where the stroke is solid.
    const QImage image = pixmap.toImage();
    // Without this flag a fully transparent pixmap would pass, because the loop would have no
    // solid pixel to compare.
    bool sawStroke = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255) {
                sawStroke = true;
                EXPECT_EQ(c.rgb(), QColor(220, 38, 38).rgb());
            }
        }
    }
    EXPECT_TRUE(sawStroke);

    EXPECT_TRUE(renderIconPixmap(QStringLiteral("trash"), 0, Qt::red).isNull());
    EXPECT_TRUE(renderIconPixmap(QStringLiteral("no-such-icon"), 16, Qt::red).isNull());
    // A state icon is an object either way, so failure shows as an icon that offers no sizes.
    EXPECT_TRUE(makeStateIcon(QStringLiteral("no-such-icon"), 16, Qt::red).availableSizes().isEmpty());
    // The disabled state is drawn in the slate grey of disabled icons.
    const QIcon icon = makeStateIcon(QStringLiteral("crop"), 24, Qt::black);
    const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    // Looks for the most opaque pixel, since faint edge pixels lose colour precision. Starting at
    // alpha 0 lets the first visible pixel take over.
    QColor strongest(0, 0, 0, 0);
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x) {
            if (disabled.pixelColor(x, y).alpha() > strongest.alpha()) {
                strongest = disabled.pixelColor(x, y);
            }
        }
    }
    // Guards the colour checks below: an almost transparent icon would make them meaningless.
    EXPECT_GT(strongest.alpha(), 200);
    EXPECT_NEAR(strongest.red(), 203, 3);
    EXPECT_NEAR(strongest.green(), 213, 3);
    EXPECT_NEAR(strongest.blue(), 225, 3);
}

// Every named icon of the set is a resource that draws something in the
// colour it is given; the tool table names only icons of the set.
TEST(ResourceIcons, EveryNamedIconExistsAndTakesItsColour)
{
    widget_test::ensureResources();
    const QStringList names = {
        "auto-orient", "back", "barcode", "batch-pages", "blank-detect", "blur", "check", "chevron-double-left",
        "chevron-double-right", "chevron-left", "chevron-right", "close", "color-adjust", "color-mode",
        "combine-pages", "copy", "crop", "crop-invert-cut", "crop-invert-fill", "cursor-select", "deskew-auto",
        "doc-head", "export", "filter-format", "fit", "flip-h", "flip-v", "help", "hole-fill", "merge-left-right",
        "merge-top-bottom", "mosaic", "ocr", "open-file", "open-folder", "pencil", "plus", "print", "redo",
        "remove-border", "rename", "reset-original", "resize", "rotate", "rotate-left", "rotate-right",
        "round-corner", "save-disk", "scan", "select-invert", "selection", "selection-clear", "selection-copy",
        "selection-mask", "settings", "shape-arrow", "shape-ellipse", "shape-rect", "shape-star", "shape-triangle",
        "single-page", "spin-down", "spin-up", "split-left-right", "split-top-bottom", "sticker", "text-tool",
        "text-weight", "trash", "undo", "unified-size", "view-grid", "view-list", "watermark", "win-maximize",
        "win-restore", "zoom-in", "zoom-out"};
    // Adding or removing an icon in the list means changing this count as well.
    ASSERT_EQ(names.size(), 78);
    // These two carry their own colours, so the placeholder must be absent and the requested
    // colour is not checked.
    const QStringList fixedColour = {"spin-up", "spin-down"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString svg = loadIconSvg(name);
        // An assertion here ends the whole test, so later names stay unchecked; the trace above
        // tells which name failed.
        ASSERT_FALSE(svg.isEmpty());
        const bool recoloured = !fixedColour.contains(name);
        EXPECT_EQ(svg.contains(QStringLiteral("currentColor")), recoloured);
        if (recoloured) {
            EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 24 24\"")));
        }
        const QImage image = renderIconPixmap(name, 24, QColor(200, 10, 10)).toImage();
        ASSERT_FALSE(image.isNull());
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts pixels more than half opaque, which shows that the icon draws something
                // visible even when its colour is fixed.
                if (c.alpha() > 128) {
                    ++drawn;
                    if (recoloured && c.alpha() == 255) {
                        // Blended edges may be off by a rounding step.
                        EXPECT_LE(std::abs(c.red() - 200) + std::abs(c.green() - 10) + std::abs(c.blue() - 10), 3)
                            << x << "," << y;
                    }
                }
            }
        }
        EXPECT_GT(drawn, 10);
    }
    // A tool whose icon is missing from the list fails here, so a new tool icon has to be added to
    // the names above.
    for (const doc::ui::UiToolDescriptor& tool : doc::ui::uiToolsForScope(3)) {
        EXPECT_TRUE(names.contains(tool.icon)) << tool.icon.toStdString();
    }
}

TEST(EditViewState, PageThumbnailsNeedAReadyPageAndStaySmall)
{
    doc::domain::PageRecord page;
    page.imageAsset.hash = QStringLiteral("0123");
    const QImage big(400, 400, QImage::Format_RGB32);
    const QImage small(150, 300, QImage::Format_RGB32);
    // The page has a hash but is not yet materialized, so even a usable small image gives no
    // thumbnail.
    EXPECT_TRUE(doc::ui::buildPageThumbnail(page, QImage(), small).isNull());

    page.materializationState = static_cast<int>(doc::domain::PageMaterializationState::Materialized);
    // Equal cache keys mean the very same image data came back: the small image is passed through
    // unscaled although it is 300 pixels high.
    EXPECT_EQ(doc::ui::buildPageThumbnail(page, QImage(), small).cacheKey(), small.cacheKey());
    // The big image wins when both are given, and is scaled down from 400 x 400 to 200 x 200.
    EXPECT_EQ(doc::ui::buildPageThumbnail(page, big, small).size(), QSize(200, 200));
    EXPECT_TRUE(doc::ui::buildPageThumbnail(page, QImage(), QImage()).isNull());
    // A hash of blanks counts as no hash, whatever the state and the images say.
    page.imageAsset.hash = QStringLiteral("  ");
    EXPECT_TRUE(doc::ui::buildPageThumbnail(page, big, small).isNull());

    EXPECT_EQ(doc::ui::lowerCaseSuffix(QStringLiteral("/a/b/Scan.JPG")), QStringLiteral("jpg"));
    // A session name has no dot, so it has no suffix.
    EXPECT_TRUE(doc::ui::lowerCaseSuffix(QStringLiteral("capture-session:1234")).isEmpty());

    const doc::ui::EditViewState empty;
    // An index of -1 stands for no current page, so code that indexes the page list must test for
    // it first.
    EXPECT_EQ(empty.currentPageIndex, -1);
    EXPECT_TRUE(empty.editable);
    // This is the invalid size a default QSizeF holds, which differs from an empty canvas of 0 x
    // 0.
    EXPECT_EQ(empty.annotationLayer.canvasSize, QSizeF(-1, -1));
    EXPECT_FALSE(empty.currentTarget.isComplete());
}

} // namespace
