/*
 * Runs a blocking card that lets the user tick groups of settings, resets the ticked ones in the
 * application config, and brings the general tab's controls back in line with what is then stored.
 * Data flows from the check boxes into a scope mask, from the mask into AppConfig, and from
 * AppConfig back into the controls with their signals blocked. Both the card and the closing
 * notice run nested event loops, so widgets that existed at the start are held through guarded
 * pointers and checked again before use.
 */
#include "doc-domain/config/app_config.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/appsettingsdialog.h"
#include "doc-ui/widgets/overlaydialog.h"
#include "doc-ui/widgets/settingspopup_internal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Sets a control without running the savers connected to it.
template <typename Control, typename Apply> void setQuietly(Control* control, Apply apply)
{
    // A guarded pointer whose widget has been destroyed arrives here as null, so a control that is
    // gone is skipped.
    if (!control) {
        return;
    }
    // The earlier blocking state is put back instead of a plain false, so a control that was
    // already blocked by its owner stays blocked afterwards.
    const bool previous = control->blockSignals(true);
    apply(control);
    control->blockSignals(previous);
}

} // namespace

// The row belongs to `box` and the returned check box to the row, so callers must not use the
// pointer once the card is gone. Each row starts ticked, which means that confirming the card
// untouched restores every group it offers.
QCheckBox* addResetScopeRow(QWidget* box, QBoxLayout* layout, const QString& title, const QString& description)
{
    auto* row = new QWidget(box);
    row->setStyleSheet(QStringLiteral("background:transparent; border:none;"));
    auto* rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(3);
    auto* check = new QCheckBox(title, row);
    check->setChecked(true);
    auto* label = new QLabel(description, row);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("padding-left:25px; color:#64748B; font-size:11px; background:transparent;"));
    rowLayout->addWidget(check);
    rowLayout->addWidget(label);
    layout->addWidget(row);
    return check;
}

// Nothing is written until the card is confirmed; from there the order is fixed: note the old
// language, reset, refresh the controls, then tell the user. `page` must not be null, since its
// window is looked up at once.
void restoreDefaultSettings(QWidget* page, const GeneralSettingsControls& controls)
{
    QWidget* window = page->window();
    // `window` stays a raw pointer, so after the card has run it is used only once this guard
    // shows that the page is still there.
    const QPointer<QWidget> pageGuard(page);
    // The controls belong to the page; a popup closed under the card takes
    // them along.
    const QPointer<AppComboBox> language(controls.language);
    const QPointer<AppComboBox> displayQuality(controls.displayQuality);
    const QPointer<AppComboBox> textRecognition(controls.textRecognition);
    const QPointer<AppComboBox> inference(controls.inference);
    const QPointer<AppComboBox> pageDetection(controls.pageDetection);
    const QPointer<QCheckBox> rememberRecent(controls.rememberRecentFiles);
    const QPointer<QCheckBox> clearCache(controls.clearCacheOnExit);
    const QPointer<QPushButton> clearRecent(controls.clearRecentFiles);

    // Owned here for the flow's duration, unless the window takes it down.
    const QPointer<AppSettingsDialog> cardGuard(new AppSettingsDialog(
        QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "恢复默认设置"), window ? window : page));
    // Covers each return below. If the window has already deleted the card as its child, the
    // guarded pointer is null and the delete does nothing, so the card is not freed twice.
    const auto destroyCard = qScopeGuard([&cardGuard] { delete cardGuard.data(); });
    AppSettingsDialog& card = *cardGuard;
    card.setPreferredSize(QSize(580, 510));
    card.setPrimaryButtonText(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "恢复所选设置"));

    auto* intro = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                                         "选择需要恢复的范围。恢复后无法撤销；采集页面中的设置会在"
                                                         "重新进入页面或重启应用后生效。"),
                             card.contentWidget());
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color:#64748B; font-size:12px;"));
    card.contentLayout()->addWidget(intro);

    auto* box = new QWidget(card.contentWidget());
    box->setObjectName(QStringLiteral("RestoreScopeBox"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one box, so the border and radius are not inherited by the rows and
    // labels inside it.
    box->setStyleSheet(QStringLiteral("#RestoreScopeBox { background:#F8FAFC; border:1px solid #E2E8F0;"
                                      " border-radius:8px; }"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 14, 16, 14);
    boxLayout->setSpacing(12);
    struct Scope {
        QString title;
        QString description;
        AppConfig::ResetScope flag;
    };
    // The order matters: row i of this table belongs to check box i, and the code below takes
    // index 0 as the general group and index 4 as personalization. Moving or inserting an entry
    // means updating those two indexes and the array sizes.
    const std::array<Scope, 5> scopeTable = {{
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "常规设置"),
         QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                     "文档显示质量、文字识别、处理速度、导出和隐私设置。"),
         AppConfig::ResetScope::General},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "高拍仪设置"),
         QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                     "设备选择、页面模式、色彩处理、裁切、展平和自定义处理。"),
         AppConfig::ResetScope::CameraCapture},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "扫描仪设置"),
         QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                     "设备选择、来源、分辨率、色彩、亮度和扫描后处理。"),
         AppConfig::ResetScope::ScannerCapture},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "保存与导出"),
         QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                     "采集保存目录、格式、命名规则、快速保存和默认导出质量。"),
         AppConfig::ResetScope::SaveAndExport},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "界面个性化"),
         QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                     "窗口布局、画布工具样式和已关闭的操作提示。"),
         AppConfig::ResetScope::Personalization},
    }};
    std::array<QCheckBox*, 5> scopes{};
    for (size_t i = 0; i < scopeTable.size(); ++i) {
        scopes[i] = addResetScopeRow(box, boxLayout, scopeTable[i].title, scopeTable[i].description);
    }
    QCheckBox* general = scopes[0];
    QCheckBox* personal = scopes[4];
    card.contentLayout()->addWidget(box);
    // The card is taller than the form; the spare room goes below it.
    card.contentLayout()->addStretch();

    if (auto* primary = card.findChild<QPushButton*>(QStringLiteral("AppSettingsPrimary"))) {
        // The check box pointers are captured by value, and the button is the connection's
        // context, so the handler stops with the button. With all five boxes cleared the button is
        // disabled; ticking one enables it again.
        const auto updatePrimary = [primary, scopes] {
            primary->setEnabled(
                std::any_of(scopes.cbegin(), scopes.cend(), [](const QCheckBox* scope) { return scope->isChecked(); }));
        };
        for (QCheckBox* scope : scopes) {
            QObject::connect(scope, &QCheckBox::toggled, primary, updatePrimary);
        }
        // Toggled fires only on a change, so the starting state has to be worked out once by hand.
        updatePrimary();
    }

    // The guard is tested after exec() returns, because the card can be destroyed while its loop
    // runs. Past this point the check boxes in `scopes` can be read.
    if (card.exec() != 1 || !cardGuard) {
        return;
    }

    AppConfig& config = AppConfig::instance();
    // Read before the reset, which may overwrite the preference.
    const int currentPreference = int(config.uiLanguagePreference());
    // Resolved tags are compared rather than preferences: an explicit "zh-CN" on a system that
    // resolves to "zh-CN" changes nothing visible, while "en" on the same system does.
    const QString currentTag = resolvedLanguageTag(currentPreference);
    const QString defaultTag = resolvedLanguageTag(int(AppConfig::UiLanguage::System));

    AppConfig::ResetScopes mask;
    for (size_t i = 0; i < scopes.size(); ++i) {
        // Ticking the first and third rows, for example, gives General | ScannerCapture.
        if (scopes[i]->isChecked()) {
            mask |= scopeTable[i].flag;
        }
    }
    config.resetGroups(mask);

    if (personal->isChecked()) {
        // Removing a key in QSettings also removes everything stored beneath it, so each hint
        // under this prefix goes; sync() writes that out at once.
        QSettings defaults;
        defaults.remove(QStringLiteral("ui/toolHint"));
        defaults.sync();
    }

    const bool generalRestored = general->isChecked();
    if (generalRestored) {
        // Values are read back from the config after the reset, so the controls show what is
        // stored and no second list of defaults has to be kept here.
        const std::array<std::pair<AppComboBox*, int>, 5> selectors = {{
            {language.data(), int(config.uiLanguagePreference())},
            {displayQuality.data(), int(config.rasterQuality())},
            {textRecognition.data(), int(config.readOcrQuality())},
            {inference.data(), int(config.inferenceResourceProfile())},
            {pageDetection.data(), int(config.readPageDetectionQuality())},
        }};
        for (const auto& [selector, value] : selectors) {
            // Signals stay blocked, or each refreshed selector would trigger its saver. The
            // init-capture is there because a structured binding cannot be captured directly
            // before C++20.
            setQuietly(selector, [value = value](AppComboBox* control) { selectEntryByValue(control, value); });
        }
        const std::array<std::pair<QCheckBox*, bool>, 2> checks = {{
            {rememberRecent.data(), config.rememberRecentFiles()},
            {clearCache.data(), config.clearTempCacheOnExit()},
        }};
        for (const auto& [check, value] : checks) {
            setQuietly(check, [value = value](QCheckBox* control) { control->setChecked(value); });
        }
        if (clearRecent) {
            // Follows the stored list after the reset: with no recent files left there is nothing
            // to clear.
            clearRecent->setEnabled(!config.recentFiles().isEmpty());
        }
    }

    QString message;
    // The language is mentioned only when the general group was restored and the resolved tag
    // really differs, as from "en" to "zh-CN".
    if (generalRestored && currentTag != defaultTag) {
        message =
            QCoreApplication::translate("SettingsPopup", "所选设置已恢复。界面语言和文字识别设置将在重启软件后生效。");
    } else if (generalRestored) {
        message = QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                              "所选设置已恢复。文字识别设置将在重启软件后生效；其他设置请重新进入"
                                              "相应页面或重启软件后使用。");
    } else {
        message = QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                              "所选设置已恢复。相关设置将在重新进入相应页面或重启软件后生效。");
    }
    // The settings are already reset here; a vanished page only means that no notice is shown.
    if (!pageGuard) {
        return;
    }
    auto* notice = new OverlayDialog(window ? window : page);
    notice->setTitle(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "已恢复默认设置"));
    notice->setMessage(message);
    notice->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "知道了"),
                      QStringLiteral("ok"), true);
    notice->exec();
}
