#pragma once

#include <QtCore/QString>

class AppComboBox;
class QBoxLayout;
class QCheckBox;
class QPushButton;
class QWidget;

// The general tab's controls that the restore flow shows restored values in.
// The two restart-only selectors are refreshed too, so that nothing on the
// tab shows a value that is no longer stored.
struct GeneralSettingsControls {
    AppComboBox* language = nullptr;
    AppComboBox* displayQuality = nullptr;
    AppComboBox* textRecognition = nullptr;
    AppComboBox* inference = nullptr;
    AppComboBox* pageDetection = nullptr;
    QCheckBox* rememberRecentFiles = nullptr;
    QCheckBox* clearCacheOnExit = nullptr;
    QPushButton* clearRecentFiles = nullptr;
};

// "选择要恢复的设置…": the restore-defaults card over `page`'s window.
void restoreDefaultSettings(QWidget* page, const GeneralSettingsControls& controls);

QCheckBox* addResetScopeRow(QWidget* box, QBoxLayout* layout, const QString& title, const QString& description);

// The entry of `selector` whose user data is `value`, else the first.
void selectEntryByValue(AppComboBox* selector, int value);

// The interface language the application would use for `preference` on this
// system: "zh-CN", "zh-TW" or "en".
QString resolvedLanguageTag(int preference);
