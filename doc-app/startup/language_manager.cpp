/*
 * Resolves the interface language from a preference or the system's language list and installs the
 * matching translators. The main path runs through apply: the preference becomes one of three
 * locales, the locale becomes a tag, and the tag selects the project catalogue. If that catalogue
 * fails to load, locale and tag both return to Simplified Chinese before the default locale,
 * layout direction and Qt's own texts are set, so these follow the language really shown.
 */
#include "doc-app/startup/language_manager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTranslator>
#include <QtGui/QGuiApplication>

namespace {

Q_LOGGING_CATEGORY(lcI18n, "quillotool.i18n", QtInfoMsg)

const QString kSimplifiedTag = QStringLiteral("zh-CN");

// The added hyphen keeps a prefix from matching inside a longer word: "en" accepts "en" and
// "en-us" but not "enm". The comparison is case-sensitive, so tag and prefixes must both be lower
// case.
bool matchesPrefix(const QString& tag, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes) {
        if (tag == prefix || tag.startsWith(prefix + QLatin1Char('-'))) {
            return true;
        }
    }
    return false;
}

} // namespace

QLocale resolveUiLocale(AppConfig::UiLanguage preference, const QStringList& systemLanguages)
{
    switch (preference) {
    case AppConfig::UiLanguage::SimplifiedChinese:
        return QLocale(QStringLiteral("zh_CN"));
    case AppConfig::UiLanguage::TraditionalChinese:
        return QLocale(QStringLiteral("zh_TW"));
    case AppConfig::UiLanguage::English:
        return QLocale(QStringLiteral("en"));
    case AppConfig::UiLanguage::System:
        break;
    }
    static const QStringList english = {QStringLiteral("en")};
    static const QStringList traditional = {QStringLiteral("zh-hant"), QStringLiteral("zh-tw"), QStringLiteral("zh-hk"),
                                            QStringLiteral("zh-mo")};
    static const QStringList simplified = {QStringLiteral("zh-hans"), QStringLiteral("zh-cn"), QStringLiteral("zh-sg")};
    // The first supported entry wins. With {"fr-FR", "zh_HK", "en-US"}, "fr-fr" matches nothing,
    // "zh-hk" returns zh_TW, and the English entry is not reached.
    for (const QString& language : systemLanguages) {
        const QString tag = QString(language).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
        if (matchesPrefix(tag, english)) {
            return QLocale(QStringLiteral("en"));
        }
        if (matchesPrefix(tag, traditional)) {
            return QLocale(QStringLiteral("zh_TW"));
        }
        // Plain "zh" counts only on its own: "zh-yue" is not Mandarin text.
        if (tag == QLatin1String("zh") || matchesPrefix(tag, simplified)) {
            return QLocale(QStringLiteral("zh_CN"));
        }
    }
    // An empty list or one without a supported language ends here.
    return QLocale(QStringLiteral("zh_CN"));
}

QString uiLanguageTag(const QLocale& locale)
{
    if (locale.language() == QLocale::English) {
        return QStringLiteral("en");
    }
    // Script or territory alone is enough. Other languages drop through to the Simplified tag.
    if (locale.language() == QLocale::Chinese
        && (locale.script() == QLocale::TraditionalHanScript || locale.territory() == QLocale::Taiwan
            || locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macao)) {
        return QStringLiteral("zh-TW");
    }
    return kSimplifiedTag;
}

bool loadProjectTranslation(QTranslator& translator, const QString& tag)
{
    // Catalogue names use an underscore, so "zh-TW" loads ":/i18n/quillo_zh_TW.qm".
    const QString catalogue = QString(tag).replace(QLatin1Char('-'), QLatin1Char('_'));
    return translator.load(QStringLiteral(":/i18n/quillo_%1.qm").arg(catalogue));
}

UiLanguageManager::UiLanguageManager()
    : projectTranslator_(std::make_unique<QTranslator>())
    , qtTranslator_(std::make_unique<QTranslator>())
    , locale_(QStringLiteral("zh_CN"))
    , languageTag_(kSimplifiedTag)
{}

UiLanguageManager::~UiLanguageManager() = default;

bool UiLanguageManager::apply(QCoreApplication* application, AppConfig::UiLanguage preference)
{
    // Simplified Chinese loads no project catalogue, so without this removal a second call that
    // switches to it would leave the previous language's translator active.
    QCoreApplication::removeTranslator(projectTranslator_.get());
    QCoreApplication::removeTranslator(qtTranslator_.get());

    locale_ = resolveUiLocale(preference, QLocale::system().uiLanguages());
    languageTag_ = uiLanguageTag(locale_);

    bool inEffect = true;
    if (languageTag_ != kSimplifiedTag) {
        if (!loadProjectTranslation(*projectTranslator_, languageTag_)) {
            qCWarning(lcI18n).noquote() << QStringLiteral("项目翻译目录加载失败，回退简体中文: %1").arg(languageTag_);
            locale_ = QLocale(QStringLiteral("zh_CN"));
            languageTag_ = kSimplifiedTag;
            inEffect = false;
        } else if (!projectTranslator_->isEmpty()) {
            QCoreApplication::installTranslator(projectTranslator_.get());
        }
    }

    QLocale::setDefault(locale_);
    // Layout direction belongs to QGuiApplication, so a plain core application skips it.
    if (qobject_cast<QGuiApplication*>(application)) {
        QGuiApplication::setLayoutDirection(locale_.textDirection());
    }
    // The result is not used: missing Qt texts are logged but do not turn the chosen language into
    // a failure.
    installQtBaseTranslation(locale_, languageTag_);
    qCInfo(lcI18n).noquote() << QStringLiteral("界面语言已解析为 %1").arg(languageTag_);
    return inEffect;
}

bool UiLanguageManager::installQtBaseTranslation(const QLocale& locale, const QString& tag)
{
    // Qt's source texts are English already. False here means that nothing was installed, not that
    // a load failed.
    if (tag == QLatin1String("en")) {
        return false;
    }
    const QDir applicationDir(QCoreApplication::applicationDirPath());
    const QStringList candidates = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        applicationDir.filePath(QStringLiteral("resources/translations")),
        applicationDir.filePath(QStringLiteral("../translations")),
        applicationDir.filePath(QStringLiteral("../Resources/translations")),
        applicationDir.filePath(QStringLiteral("../resources/translations")),
    };
    for (const QString& directory : candidates) {
        // An empty directory would make the load search relative to the working directory.
        if (directory.isEmpty()) {
            continue;
        }
        if (qtTranslator_->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), directory)) {
            QCoreApplication::installTranslator(qtTranslator_.get());
            return true;
        }
    }
    qCWarning(lcI18n).noquote() << QStringLiteral("未找到 Qt 基础翻译目录，项目界面语言保持 %1").arg(tag);
    return false;
}
