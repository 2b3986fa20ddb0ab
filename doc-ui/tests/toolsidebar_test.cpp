/*
 * Checks how tools are looked up by id and scope, and how the sidebar widget reports clicks, mode
 * changes and processing changes. The table test needs no widget, while the fixture tests drive a
 * fresh sidebar through its child widgets and read the results from signal spies. Row clicks are
 * emitted by hand on the list, so they reach the sidebar's own guards even while the list is
 * disabled. The last test shows a real window with the English catalogue installed and measures
 * the titles as laid out, so its result depends on the look and width set at its start.
 */
#include "doc-ui/tools/tool_registry.h"
#include "doc-ui/widgets/toolsidebar.h"

#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/tests/widget_test_support.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

using doc::ui::findUiTool;
using doc::ui::uiToolsForScope;

// Reduces the descriptors to their ids in the order given, so that one list comparison checks both
// membership and order.
QStringList ids(const QList<doc::ui::UiToolDescriptor>& tools)
{
    QStringList result;
    for (const auto& tool : tools) {
        result.append(tool.id);
    }
    return result;
}

TEST(UiToolTable, LookupsAreExactAndScopesGroupByCategory)
{
    // Stops the test on null, because the next line dereferences the same lookup.
    ASSERT_NE(findUiTool(QStringLiteral("rotate-panel")), nullptr);
    EXPECT_EQ(findUiTool(QStringLiteral("rotate-panel"))->toolId, QStringLiteral("tool.rotate"));
    EXPECT_EQ(findUiTool(QStringLiteral("watermark"))->toolId, QStringLiteral("batch.watermark"));
    // The lookup key is the panel id, not the toolId it maps to: "rotate-panel" is found,
    // "tool.rotate" is not. An empty key and a key in different case also give null.
    EXPECT_EQ(findUiTool(QStringLiteral("tool.rotate")), nullptr);
    EXPECT_EQ(findUiTool(QString()), nullptr);
    EXPECT_EQ(findUiTool(QStringLiteral("Rotate-Panel")), nullptr);

    EXPECT_EQ(ids(uiToolsForScope(1)),
              QStringList({"rotate-panel", "crop-panel", "resize-panel", "round-corner", "watermark-panel",
                           "doc-head-panel", "color-adjust-panel", "text-weight-panel", "color-mode-panel",
                           "document-enhance-panel", "ocr", "document-unwarp", "barcode", "hole-fill",
                           "remove-watermark", "remove-border", "deskew"}));
    EXPECT_EQ(ids(uiToolsForScope(2)),
              QStringList({"rotate-panel", "crop-panel", "resize-panel", "doc-head-panel", "color-adjust-panel",
                           "text-weight-panel", "color-mode-panel", "document-enhance-panel", "document-unwarp",
                           "hole-fill", "remove-watermark", "remove-border", "deskew", "batch-unified-size",
                           "batch-blank-detect", "watermark"}));
    EXPECT_TRUE(uiToolsForScope(0).isEmpty());
    // The count matches the union of the two scopes above: 17 + 16 tools, less the 13 that stand
    // in both lists, is 20.
    EXPECT_EQ(uiToolsForScope(3).size(), 20);
}

// Gives each test its own sidebar and reaches its parts by widget type, without help from the
// sidebar's interface.
class ToolSidebarTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test::ensureResources(); }

    QListWidget* list() { return sidebar.findChild<QListWidget*>(); }
    // Found by position: export has to come before print among the sidebar's push buttons. Another
    // button placed ahead of them would shift both lookups.
    QPushButton* exportButton() { return sidebar.findChildren<QPushButton*>().at(0); }
    QPushButton* printButton() { return sidebar.findChildren<QPushButton*>().at(1); }

    // Searches the rows of the tab that is showing and returns null if the id is not listed there.
    // Tests look an item up again for each use instead of keeping the pointer across a tab change
    // or rebuild.
    QListWidgetItem* itemFor(const QString& id)
    {
        for (int i = 0; i < list()->count(); ++i) {
            if (list()->item(i)->data(Qt::UserRole).toString() == id) {
                return list()->item(i);
            }
        }
        return nullptr;
    }

    ToolSidebar sidebar;
};

TEST_F(ToolSidebarTest, ListsGroupsAndRefusesClicksUntilEnabled)
{
    EXPECT_FALSE(list()->isEnabled());
    EXPECT_FALSE(exportButton()->isEnabled());
    EXPECT_FALSE(printButton()->isEnabled());
    // Four group headers above seventeen tools.
    EXPECT_EQ(list()->count(), 17 + 4);
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("图像调整"));
    // A header row has no item flags at all, so it can be neither selected nor enabled.
    EXPECT_EQ(list()->item(0)->flags(), Qt::NoItemFlags);

    QSignalSpy clicked(&sidebar, &ToolSidebar::toolClicked);
    // A disabled list would swallow a real mouse click. Emitting its signal directly tests that
    // the sidebar itself refuses the click too.
    emit list()->itemClicked(itemFor(QStringLiteral("ocr")));
    EXPECT_TRUE(clicked.isEmpty());
    sidebar.setToolsEnabled(true);
    sidebar.setOutputActionsEnabled(true, false);
    emit list()->itemClicked(itemFor(QStringLiteral("ocr")));
    // A click on a header must add nothing, which is why the count below is 2 (the tool and the
    // export button) and not 3.
    emit list()->itemClicked(list()->item(0));
    exportButton()->click();
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("ocr"));
    // Export travels through the same signal as the tools, under a reserved id that receivers must
    // tell apart from tool ids.
    EXPECT_EQ(clicked.at(1).at(0).toString(), QStringLiteral("__export__"));
    EXPECT_FALSE(printButton()->isEnabled());
}

TEST_F(ToolSidebarTest, ProcessingDisablesEverythingUntilItEnds)
{
    sidebar.setToolsEnabled(true);
    sidebar.setOutputActionsEnabled(true, true);
    QSignalSpy processing(&sidebar, &ToolSidebar::processingStateChanged);
    sidebar.setProcessing(true);
    // Repeating the same state must not emit again, so the count stays at 1 until processing
    // really ends.
    sidebar.setProcessing(true);
    EXPECT_EQ(processing.count(), 1);
    EXPECT_FALSE(list()->isEnabled());
    EXPECT_FALSE(exportButton()->isEnabled());
    QSignalSpy clicked(&sidebar, &ToolSidebar::toolClicked);
    emit list()->itemClicked(itemFor(QStringLiteral("deskew")));
    EXPECT_TRUE(clicked.isEmpty());
    sidebar.setProcessing(false);
    EXPECT_EQ(processing.count(), 2);
    // Ending the processing state brings back what was enabled before it, with no new call to the
    // two enabling setters.
    EXPECT_TRUE(list()->isEnabled());
    EXPECT_TRUE(printButton()->isEnabled());
}

TEST_F(ToolSidebarTest, TheBatchTabListsBatchToolsAndRebuildsKeepTheCurrentTool)
{
    QSignalSpy mode(&sidebar, &ToolSidebar::modeChanged);
    // The sidebar starts on the single page tab, so this reset changes nothing and must stay
    // silent.
    sidebar.resetToSinglePageTab();
    EXPECT_TRUE(mode.isEmpty());
    sidebar.findChild<QTabBar*>()->setCurrentIndex(1);
    ASSERT_EQ(mode.count(), 1);
    EXPECT_EQ(mode.at(0).at(0).toString(), QStringLiteral("batch"));
    EXPECT_EQ(sidebar.mode(), QStringLiteral("batch"));
    // The tab switch replaces the rows: "ocr" belongs to scope 1 alone, "batch-blank-detect" to
    // scope 2 alone.
    EXPECT_EQ(itemFor(QStringLiteral("ocr")), nullptr);
    ASSERT_NE(itemFor(QStringLiteral("batch-blank-detect")), nullptr);

    list()->setCurrentItem(itemFor(QStringLiteral("hole-fill")));
    sidebar.rebuildToolList();
    ASSERT_NE(list()->currentItem(), nullptr);
    // Compares the id and not the item pointer, so the check holds even if the rebuild creates new
    // items.
    EXPECT_EQ(list()->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("hole-fill"));
    sidebar.resetToSinglePageTab();
    EXPECT_EQ(sidebar.mode(), QStringLiteral("single"));
}

} // namespace

// A tool title either fits its row or ends in "…" and gives the whole
// title in the row's tool tip. English has titles that must be cut at the
// sidebar's width. The tool table is translated once per run, as the
// program picks its language once, so this run is English throughout.
TEST(ToolSidebarTitles, TitlesThatDoNotFitEndInAnEllipsisAndShowWholeAsATip)
{
    // Fonts and style decide how wide a title is, so the look has to be in place before anything
    // is measured.
    shell_test::applyProgramLook();
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/quillo_en.qm")));
    QCoreApplication::installTranslator(&translator);
    // As tall as in the 1280 x 800 window, where the list scrolls.
    ToolSidebar sidebar;
    sidebar.resize(208, 640);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    auto* list = sidebar.findChild<QListWidget*>();
    int elided = 0;
    for (int tab = 0; tab < 2; ++tab) {
        sidebar.findChild<QTabBar*>()->setCurrentIndex(tab);
        // Runs the event loop for a moment so the rows are laid out and their titles cut before
        // they are measured.
        QTest::qWait(50);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            // Group headers carry no id and have no title to check.
            if (item->data(Qt::UserRole).toString().isEmpty()) {
                continue;
            }
            // The row keeps the uncut title in its accessible text, which serves as the reference
            // for what the label shows.
            const QString full = item->data(Qt::AccessibleTextRole).toString();
            const QList<QLabel*> labels = list->itemWidget(item)->findChildren<QLabel*>();
            ASSERT_GE(labels.size(), 2);
            // The title is the second label in the row widget, so the order in which the row
            // creates its labels matters here.
            const QLabel* title = labels.at(1);
            const QString shown = title->text();
            SCOPED_TRACE(full.toStdString());
            EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), title->contentsRect().width());
            if (shown != full) {
                ++elided;
                EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
                // Without its last character, the ellipsis, a cut title must be a plain prefix of
                // the whole one: "Docum…" would be checked as "Docum".
                EXPECT_TRUE(full.startsWith(shown.chopped(1)));
                EXPECT_TRUE(item->toolTip().startsWith(full));
            } else {
                // A tip that opens with the whole title on a line of its own is kept for cut
                // titles. A title that fits must not repeat itself there.
                EXPECT_FALSE(item->toolTip().startsWith(full + QLatin1Char('\n')));
            }
        }
    }
    // The counter runs over both tabs, so a title cut in each of them counts twice. The minimum
    // also keeps the test from passing when nothing was cut.
    EXPECT_GE(elided, 3); // "Red/green letterhead", "Contrast and sharpness", "Document enhancement"
    QCoreApplication::removeTranslator(&translator);
}
