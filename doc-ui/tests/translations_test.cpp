#include "doc-app/startup/language_manager.h"
#include "doc-ui/pages/welcomepage.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/tests/widget_test_support.h"
#include "doc-ui/widgets/canvastoolbar.h"
#include "doc-ui/widgets/filepanel.h"
#include "doc-ui/widgets/settingspopup.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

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
        QWidget window;
        window.resize(1280, 800);
        auto* welcome = new WelcomePage(&window);
        welcome->resize(window.size());
        EXPECT_TRUE(labelTexts(welcome).contains(QString::fromUtf8(c.title))) << c.title;

        showSettingsPopup(welcome);
        auto* popup = window.findChild<SettingsPopup*>();
        ASSERT_NE(popup, nullptr);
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
        ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/quillo_%1.qm").arg(QLatin1String(c.catalogue))));
        QCoreApplication::installTranslator(&translator);
        FilePanel panel;
        CanvasToolBar bar;
        EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("filePanelLocationLabel"))->text(),
                  QString::fromUtf8(c.location));
        EXPECT_EQ(bar.findChild<QPushButton*>(QStringLiteral("CanvasSaveButton"))->toolTip(), QString::fromUtf8(c.save));
        QCoreApplication::removeTranslator(&translator);
    }
}

} // namespace
