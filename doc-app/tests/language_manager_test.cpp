/*
 * Checks how a language preference turns into a locale, a short tag and installed translators. Two
 * table tests cover resolveUiLocale and uiLanguageTag on their own, while the fixture tests run
 * UiLanguageManager against the live application object. The fixture tests touch process-wide
 * state (translators, the default QLocale, registered resources), so what they change has to be
 * put back before the next test.
 */
#include "doc-app/startup/language_manager.h"
#include "resources/resources.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTranslator>

#include <gtest/gtest.h>

// Qt's resource compiler defines these at global scope, so they are declared ahead of the
// anonymous namespace. Declared inside it, they would name other functions and fail to link.
int qInitResources_resources_translations();
int qCleanupResources_resources_translations();

namespace {

using Language = AppConfig::UiLanguage;

// The source text is itself Simplified Chinese, and translate() returns the source when no
// translator knows it. Getting this string back therefore means either Simplified Chinese or no
// catalogue at all.
QString translatedSample()
{
    return QCoreApplication::translate("Quillo::quillotool/main", "初始化编辑工作区失败");
}

TEST(ResolveUiLocale, ExplicitChoicesAndSystemLanguages)
{
    struct Case {
        Language preference;
        QStringList system;
        QString locale;
    };
    // An explicit choice ignores the system list. Under System a script outranks a territory, so
    // zh-Hans-HK gives zh_CN although zh-MO gives zh_TW. An entry that decides nothing is passed
    // over: zh-yue, then en-GB, gives en_US. Without any usable entry the result is zh_CN, and the
    // out-of-range value 9 follows the system list.
    const Case cases[] = {
        {Language::SimplifiedChinese, {QStringLiteral("en-US")}, QStringLiteral("zh_CN")},
        {Language::TraditionalChinese, {}, QStringLiteral("zh_TW")},
        {Language::English, {QStringLiteral("zh-CN")}, QStringLiteral("en_US")},
        {Language::System, {QStringLiteral("zh-Hant-TW"), QStringLiteral("en-US")}, QStringLiteral("zh_TW")},
        {Language::System, {QStringLiteral("zh_HK")}, QStringLiteral("zh_TW")},
        {Language::System, {QStringLiteral("zh-MO")}, QStringLiteral("zh_TW")},
        {Language::System, {QStringLiteral("zh-Hans-HK")}, QStringLiteral("zh_CN")},
        {Language::System, {QStringLiteral("zh-yue"), QStringLiteral("en-GB")}, QStringLiteral("en_US")},
        {Language::System, {QStringLiteral("ZH")}, QStringLiteral("zh_CN")},
        {Language::System, {QStringLiteral("zh-SG")}, QStringLiteral("zh_CN")},
        {Language::System, {QStringLiteral("english"), QStringLiteral("en")}, QStringLiteral("en_US")},
        {Language::System, {QStringLiteral("fr-FR"), QStringLiteral("de-DE")}, QStringLiteral("zh_CN")},
        {Language::System, {}, QStringLiteral("zh_CN")},
        {static_cast<Language>(9), {QStringLiteral("zh-TW")}, QStringLiteral("zh_TW")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveUiLocale(c.preference, c.system).name(), c.locale)
            << c.system.join(QLatin1Char(',')).toStdString();
    }
}

TEST(UiLanguageTag, TraditionalScriptOrTerritoryGivesTraditional)
{
    struct Case {
        QLocale locale;
        const char* tag;
    };
    // Traditional script wins even with Singapore as territory, and languages with no catalogue,
    // such as Japanese, get zh-CN rather than en.
    const Case cases[] = {
        {QLocale(QLocale::Chinese, QLocale::HongKong), "zh-TW"},
        {QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Singapore), "zh-TW"},
        {QLocale(QStringLiteral("zh_TW")), "zh-TW"},
        {QLocale(QLocale::Chinese, QLocale::Macao), "zh-TW"},
        {QLocale(QStringLiteral("zh_CN")), "zh-CN"},
        {QLocale(QStringLiteral("en_GB")), "en"},
        {QLocale(QStringLiteral("ja_JP")), "zh-CN"},
        {QLocale(QStringLiteral("fr_FR")), "zh-CN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uiLanguageTag(c.locale), QString::fromLatin1(c.tag)) << c.locale.name().toStdString();
    }
}

class LanguageManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { doc::resources::ensureResourcesLinked(); }
    // The default QLocale outlives a test, so it is reset here to keep one test's choice from
    // leaking into the next.
    void TearDown() override { QLocale::setDefault(QLocale(QStringLiteral("zh_CN"))); }
};

TEST_F(LanguageManagerTest, CataloguesAreEmbeddedForBothLanguages)
{
    for (const char* tag : {"zh-TW", "en"}) {
        QTranslator translator;
        EXPECT_TRUE(loadProjectTranslation(translator, QString::fromLatin1(tag))) << tag;
        EXPECT_FALSE(translator.isEmpty()) << tag;
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/i18n/quillo_zh_TW.qm")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/i18n/quillo_en.qm")));
    QTranslator none;
    // False here means there is nothing to load, not an error: apply() with Simplified Chinese
    // still returns true in the next test.
    EXPECT_FALSE(loadProjectTranslation(none, QStringLiteral("zh-CN")));
}

TEST_F(LanguageManagerTest, ApplyInstallsTheChosenCatalogueAndReplacesTheLastOne)
{
    UiLanguageManager manager;
    EXPECT_EQ(manager.languageTag(), QStringLiteral("zh-CN"));

    EXPECT_TRUE(manager.apply(QCoreApplication::instance(), Language::English));
    EXPECT_EQ(manager.languageTag(), QStringLiteral("en"));
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_EQ(translatedSample(), QStringLiteral("Setting up the edit workspace failed"));
    // Qt's built-in texts are already English, so no base catalogue is installed for this tag.
    EXPECT_FALSE(manager.installQtBaseTranslation(manager.locale(), manager.languageTag()));

    EXPECT_TRUE(manager.apply(QCoreApplication::instance(), Language::TraditionalChinese));
    EXPECT_EQ(manager.languageTag(), QStringLiteral("zh-TW"));
    EXPECT_EQ(translatedSample(), QStringLiteral("初始化編輯工作區失敗"));
    EXPECT_EQ(QCoreApplication::translate("Quillo::doc-domain/logging/runtime_log", "请选择保存位置。"),
              QStringLiteral("請選擇儲存位置。"));
    // Qt's own texts come from its base catalogue (Debian's qt6-translations-l10n).
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("確定"));

    EXPECT_TRUE(manager.apply(QCoreApplication::instance(), Language::SimplifiedChinese));
    EXPECT_EQ(manager.languageTag(), QStringLiteral("zh-CN"));
    // The source text only comes back if the Traditional catalogue was removed; left installed, it
    // would still answer this lookup.
    EXPECT_EQ(translatedSample(), QStringLiteral("初始化编辑工作区失败"));
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    // Qt's source text is "OK", so this result needs a base catalogue, even though the project has
    // none for Simplified Chinese.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
}

TEST_F(LanguageManagerTest, MissingCatalogueFallsBackToSimplifiedChinese)
{
    // Unregistering the resources makes the catalogue files vanish from the :/i18n paths, which
    // forces the load to fail.
    qCleanupResources_resources_translations();
    UiLanguageManager manager;
    const bool applied = manager.apply(QCoreApplication::instance(), Language::TraditionalChinese);
    // Registered again before any check runs, so later tests find the catalogues whatever the
    // outcome here.
    qInitResources_resources_translations();

    // The failure is reported, yet the tag, default locale and texts must all agree on Simplified
    // Chinese instead of staying half switched.
    EXPECT_FALSE(applied);
    EXPECT_EQ(manager.languageTag(), QStringLiteral("zh-CN"));
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(translatedSample(), QStringLiteral("初始化编辑工作区失败"));
}

} // namespace
