#pragma once

#include "doc-domain/config/app_config.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class QCoreApplication;
class QTranslator;

// Turns the language preference into a locale and a tag ("zh-CN", "zh-TW" or
// "en"), installs the program's own catalogue and Qt's base translation for
// it, and makes the locale the default. Simplified Chinese needs no
// catalogue: the source texts are written in it.
class UiLanguageManager
{
public:
    UiLanguageManager();
    ~UiLanguageManager();

    UiLanguageManager(const UiLanguageManager&) = delete;
    UiLanguageManager& operator=(const UiLanguageManager&) = delete;

    // False when the catalogue of the wanted language could not be loaded and
    // the interface fell back to Simplified Chinese.
    bool apply(QCoreApplication* application, AppConfig::UiLanguage preference);

    QString languageTag() const { return languageTag_; }
    QLocale locale() const { return locale_; }

    bool installQtBaseTranslation(const QLocale& locale, const QString& tag);

private:
    std::unique_ptr<QTranslator> projectTranslator_;
    std::unique_ptr<QTranslator> qtTranslator_;
    QLocale locale_;
    QString languageTag_;
};

// `systemLanguages` as QLocale::uiLanguages() gives them, in order.
QLocale resolveUiLocale(AppConfig::UiLanguage preference, const QStringList& systemLanguages);
QString uiLanguageTag(const QLocale& locale);
bool loadProjectTranslation(QTranslator& translator, const QString& tag);
