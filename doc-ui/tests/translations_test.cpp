/*
 * Builds the visible parts of the program under each interface language and compares their texts
 * with fixed expectations. The language is put in place first and the widgets are created
 * afterwards, because the texts are read back right after construction. The shell and edit page
 * tests go through the language manager, while the canvas test loads catalogues directly. Labels
 * are mostly compared as a set of texts, so the checks survive changes of layout but not of
 * wording.
 */
#include "doc-app/startup/language_manager.h"
#include "doc-ui/dialogs/singletoolpreviewdialog.h"
#include "doc-ui/pages/edit/edit_workspace_image_tool_binder.h"
#include "doc-ui/pages/welcomepage.h"
#include "doc-ui/print/print_service.h"
#include "doc-ui/tests/editpage_test_support.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/tests/widget_test_support.h"
#include "doc-ui/tools/tool_invocation_builder.h"
#include "doc-ui/widgets/canvastoolbar.h"
#include "doc-ui/widgets/exportpreviewdialog.h"
#include "doc-ui/widgets/filepanel.h"
#include "doc-ui/widgets/settingspopup.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Collects the text of each label below the root at any depth, hidden ones included. Callers test
// with contains(), so the order does not matter.
QStringList labelTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        texts.append(label->text());
    }
    return texts;
}

// What a user who picked English or Traditional Chinese sees after the
// restart: the welcome page and the settings popup in that language,
// including the texts the popup translates under its own class name.
TEST(ShellTranslations, WelcomeAndSettingsSpeakTheChosenLanguage)
{
    widget_test::ensureResources();
    // Expected texts are UTF-8 literals and pass through QString::fromUtf8 before they are
    // compared.
    struct Case {
        AppConfig::UiLanguage language;
        const char* title;
        const char* settingsTab;
        const char* languageCard;
    };
    const Case cases[] = {
        {AppConfig::UiLanguage::English, "Start working on documents", "General", "Interface language"},
        {AppConfig::UiLanguage::TraditionalChinese, "開始處理文件", "一般", "介面語言"},
        {AppConfig::UiLanguage::SimplifiedChinese, "开始处理文档", "常规", "界面语言"},
    };
    for (const Case& c : cases) {
        UiLanguageManager languages;
        languages.apply(QCoreApplication::instance(), c.language);
        // A new window for each language owns the welcome page created below and deletes it at the
        // end of the iteration, so no widget from the previous language is left to be found.
        QWidget window;
        window.resize(1280, 800);
        auto* welcome = new WelcomePage(&window);
        welcome->resize(window.size());
        EXPECT_TRUE(labelTexts(welcome).contains(QString::fromUtf8(c.title))) << c.title;

        showSettingsPopup(welcome);
        // Searched from the window and not from the welcome page, so the popup may be parented to
        // either of them.
        auto* popup = window.findChild<SettingsPopup*>();
        ASSERT_NE(popup, nullptr);
        // Reads the second row of the popup's list, so reordering the settings sections would
        // break this check.
        EXPECT_EQ(popup->findChild<QListWidget*>()->item(1)->text(), QString::fromUtf8(c.settingsTab));
        EXPECT_TRUE(labelTexts(popup).contains(QString::fromUtf8(c.languageCard))) << c.languageCard;
    }
}

// The canvas widgets translate under their file's module context or, for
// the tool strip, under its class name; both must reach the catalogues.
TEST(CanvasTranslations, WidgetsSpeakTraditionalChineseAndEnglish)
{
    widget_test::ensureResources();
    struct Case {
        const char* catalogue;
        const char* location;
        const char* save;
    };
    const Case cases[] = {{"en", "Page preview", "Save (Ctrl+S)"}, {"zh_TW", "頁面預覽", "儲存 (Ctrl+S)"}};
    for (const Case& c : cases) {
        QTranslator translator;
        // The catalogue name fills the placeholder: "zh_TW" loads ":/i18n/quillo_zh_TW.qm". A
        // catalogue that does not load ends the test here, before any text is compared.
        ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/quillo_%1.qm").arg(QLatin1String(c.catalogue))));
        // Has to come before the two widgets are built, since their texts are checked with no
        // event loop turn in between.
        QCoreApplication::installTranslator(&translator);
        FilePanel panel;
        CanvasToolBar bar;
        EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("filePanelLocationLabel"))->text(),
                  QString::fromUtf8(c.location));
        EXPECT_EQ(bar.findChild<QPushButton*>(QStringLiteral("CanvasSaveButton"))->toolTip(), QString::fromUtf8(c.save));
        // Removed before the next round, so that a text absent from the next catalogue cannot be
        // answered by this one.
        QCoreApplication::removeTranslator(&translator);
    }
}

// The edit page and the export and print paths it starts, in each language
// a user can pick: texts of the page itself, of the tool and annotation
// binders (which once translated under their class names), of the tool
// checks and tool dialogs, the export preview and the print service.
struct EditPageCase {
    // The values are filled in by position in the list at the end, so the field order here and the
    // order there must stay the same.
    AppConfig::UiLanguage language;
    const char* emptyTitle;
    // Status message expected when a tool is used while no document is open.
    const char* openFirst;
    // Title of the panel id "watermark", which is the batch tool; the single page tool has the id
    // "watermark-panel".
    const char* batchWatermark;
    const char* cropFailure;
    const char* toolApply;
    // Expected label for the output quality in the resize dialog, for example "Output quality",
    // not a label for a width.
    const char* resizeWidth;
    const char* previewTitle;
    // Label of the page range section in the export preview.
    const char* previewPage;
    const char* nothingToPrint;
};

// Serves both the failure output and the test name suffix. GoogleTest wants suffixes that are
// unique and made of letters, digits or underscores, so a further language needs its own case
// instead of falling into the default.
std::string languageName(AppConfig::UiLanguage language)
{
    switch (language) {
    case AppConfig::UiLanguage::English:
        return "English";
    case AppConfig::UiLanguage::TraditionalChinese:
        return "TraditionalChinese";
    default:
        return "SimplifiedChinese";
    }
}

// Keeps the test names readable instead of a dump of the case's bytes.
void PrintTo(const EditPageCase& c, std::ostream* out)
{
    *out << languageName(c.language);
}

// Adds the parameter to an existing fixture. WithParamInterface is used because the base class
// already brings in the GoogleTest base.
class EditPageTranslations : public edit_test::EditPageFixture,
                             public ::testing::WithParamInterface<EditPageCase> {};

TEST_P(EditPageTranslations, EditPageExportAndPrintSpeakTheChosenLanguage)
{
    widget_test::ensureResources();
    const EditPageCase& c = GetParam();
    UiLanguageManager languages;
    // Comes before makePage() so that the page is built in the chosen language. A failed switch
    // ends the test, since the later comparisons would mean nothing.
    ASSERT_TRUE(languages.apply(QCoreApplication::instance(), c.language));
    makePage();

    EXPECT_TRUE(labelTexts(page->emptyStateWidget()).contains(QString::fromUtf8(c.emptyTitle)));

    // No document has been opened, so activating the crop tool must end in the status message and
    // not in a crop.
    emit page->canvasToolBar()->toolActivated(CanvasToolBar::Crop);
    EXPECT_EQ(lastStatus(), QString::fromUtf8(c.openFirst));

    EXPECT_EQ(doc::ui::imageToolTitle(QStringLiteral("watermark")), QString::fromUtf8(c.batchWatermark));
    QString error;
    // The engine id is right and the options are empty, so the refusal comes from the selection
    // check in buildCrop. For Simplified Chinese the expected text equals the source literal
    // there.
    EXPECT_FALSE(doc::ui::buildToolInvocation(QStringLiteral("crop-panel"), QStringLiteral("crop"), {}, {}, &error));
    EXPECT_EQ(error, QString::fromUtf8(c.cropFailure));

    SingleToolPreviewDialog tool(window.get(), QImage(40, 30, QImage::Format_RGB32), QStringLiteral("resize-panel"),
                                 QStringLiteral("resize"));
    EXPECT_EQ(tool.findChild<QPushButton*>(QStringLiteral("PrimaryBtn"))->text(),
              QString::fromUtf8(c.toolApply));
    EXPECT_TRUE(labelTexts(&tool).contains(QString::fromUtf8(c.resizeWidth))) << c.resizeWidth;

    // The page source ignores the page index and returns a blank square of the requested edge,
    // which is enough for a dialog whose labels alone are checked.
    auto* preview = new ExportPreviewDialog(
        window.get(), 2, [](int, int edge) { return QImage(edge, edge, QImage::Format_RGB32); }, QStringLiteral("pdf"),
        0);
    const QStringList previewTexts = labelTexts(preview);
    EXPECT_TRUE(previewTexts.contains(QString::fromUtf8(c.previewTitle))) << previewTexts.join(u'|').toStdString();
    EXPECT_TRUE(previewTexts.contains(QString::fromUtf8(c.previewPage))) << previewTexts.join(u'|').toStdString();
    // The window is the parent and would delete the dialog later; deleting it here ends it before
    // the print check. The texts were copied out above.
    delete preview;

    PrintService print;
    QSignalSpy printErrors(&print, &PrintService::printError);
    // An empty snapshot has to report its error during the call itself, because no event loop runs
    // before the spy is read.
    print.printSnapshot({}, QStringLiteral("doc"), 0);
    ASSERT_EQ(printErrors.size(), 1);
    EXPECT_EQ(printErrors.first().first().toString(), QString::fromUtf8(c.nothingToPrint));
}

// Runs the test once per language and names each run with languageName, so a failure shows the
// language and not an index.
INSTANTIATE_TEST_SUITE_P(
    Languages, EditPageTranslations,
    ::testing::Values(
        EditPageCase{AppConfig::UiLanguage::English, "No document to edit", "Please open an image or document first",
                     "Batch text watermark", "Please set a valid crop area", "Apply", "Output quality",
                     "Export as  |  PDF", "Page range", "Nothing to print"},
        EditPageCase{AppConfig::UiLanguage::TraditionalChinese, "暫無可編輯的文件", "請先開啟一張圖片或文件",
                     "批次文字浮水印", "請設定有效的裁切區域", "套用", "輸出品質", "匯出為  |  PDF", "頁面範圍",
                     "沒有可列印的內容"},
        EditPageCase{AppConfig::UiLanguage::SimplifiedChinese, "暂无可编辑的文档", "请先打开一张图片或文档",
                     "批量文字水印", "请设置有效的裁剪区域", "应用", "输出质量", "导出为  |  PDF", "页面范围",
                     "无可打印的内容"}),
    [](const ::testing::TestParamInfo<EditPageCase>& info) { return languageName(info.param.language); });

} // namespace
