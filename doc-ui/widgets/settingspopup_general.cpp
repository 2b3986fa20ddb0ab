/*
 * Builds the general page of the settings popup as a column of cards and links the preference
 * controls to AppConfig. Each of them first takes the stored value and is connected only then, so
 * opening the page saves nothing; later changes are passed on at once. Selector choices travel as
 * item data, not as row numbers. Preferences that need a restart also show a notice. The controls
 * are gathered in one GeneralSettingsControls, which a copy carries to restoreDefaultSettings()
 * when its button is clicked.
 */
#include "doc-app/startup/language_manager.h"
#include "doc-domain/config/app_config.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/overlaydialog.h"
#include "doc-ui/widgets/settingspopup.h"
#include "doc-ui/widgets/settingspopup_internal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace {

const char* const kSelectorStyle =
    "QComboBox { padding:6px 10px; border:1px solid #CBD5E1; border-radius:6px; background:#FFFFFF;"
    " font-size:13px; color:#1E293B; }"
    "QComboBox:focus { border-color:#3B82F6; }";

// The tick is an image from the Qt resources. If that path stops resolving, a checked box is still
// filled blue but has no tick.
const char* const kCheckBoxStyle =
    "QCheckBox { font-size:13px; color:#334155; background:transparent; spacing:8px; }"
    "QCheckBox::indicator { width:16px; height:16px; border-radius:4px; border:1px solid #CBD5E1;"
    " background:#FFFFFF; }"
    "QCheckBox::indicator:checked { background:#2563EB; border-color:#2563EB; image: url(:/icons/check.svg); }"
    "QCheckBox::indicator:hover { border-color:#3B82F6; }";

const char* const kClearButtonStyle =
    "QPushButton { background:#FFFFFF; color:#334155; border:1px solid #CBD5E1; border-radius:7px;"
    " padding:5px 12px; font-size:13px; }"
    "QPushButton:hover { background:#EFF6FF; color:#1D4ED8; border-color:#93C5FD; }"
    "QPushButton:disabled { background:#F1F5F9; color:#94A3B8; border-color:#E2E8F0; }";

const char* const kRestoreButtonStyle =
    "QPushButton { background:#FFFFFF; color:#334155; border:1px solid #CBD5E1; border-radius:7px;"
    " padding:5px 14px; font-size:13px; }"
    "QPushButton:hover { background:#EFF6FF; color:#1D4ED8; border-color:#93C5FD; }";

const char* const kTitleStyle = "font-size:13px; font-weight:600; color:#1E293B; background:transparent;";
const char* const kDescriptionStyle = "font-size:12px; color:#64748B; background:transparent; line-height:18px;";
const char* const kRowLabelStyle = "font-size:13px; color:#475569; background:transparent;";

// What makeCard() returns. Both pointers are borrowed: the page owns the widget and the widget
// owns the layout, so a Card can be copied or dropped freely.
struct Card {
    QWidget* widget = nullptr;
    QVBoxLayout* layout = nullptr;
};

// Creates a titled card as a child of page but does not place it; the caller adds card.widget to
// the page layout. Further content goes into card.layout and appears below the title in call
// order.
Card makeCard(QWidget* page, const QString& title, int spacing = 8)
{
    Card card;
    card.widget = new QWidget(page);
    card.widget->setObjectName(QStringLiteral("SettingsGeneralCard"));
    card.widget->setAttribute(Qt::WA_StyledBackground, true);
    // The # selector limits the rule to the card itself; a bare background rule would also reach
    // the labels and inputs inside it.
    card.widget->setStyleSheet(QStringLiteral("#SettingsGeneralCard { background:#F8FAFC; border-radius:8px; }"));
    card.layout = new QVBoxLayout(card.widget);
    card.layout->setContentsMargins(16, 14, 16, 14);
    card.layout->setSpacing(spacing);
    auto* label = new QLabel(title, card.widget);
    label->setStyleSheet(QString::fromLatin1(kTitleStyle));
    card.layout->addWidget(label);
    return card;
}

void addDescription(const Card& card, const QString& text)
{
    auto* label = new QLabel(text, card.widget);
    label->setWordWrap(true);
    label->setStyleSheet(QString::fromLatin1(kDescriptionStyle));
    card.layout->addWidget(label);
}

// Adds a label and a combo box in one row and returns the combo box, which the card's widget owns.
// Each entry pairs a shown text with the number to save, so rows can be reordered without changing
// what is stored. With styled false the combo box gets no style sheet of its own here.
AppComboBox* addSelector(const Card& card, const QString& rowLabel, const QList<QPair<QString, int>>& entries,
                         bool styled)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    auto* label = new QLabel(rowLabel, card.widget);
    label->setStyleSheet(QString::fromLatin1(kRowLabelStyle));
    auto* selector = new AppComboBox(card.widget);
    selector->setMinimumWidth(280);
    if (styled) {
        selector->setStyleSheet(QString::fromLatin1(kSelectorStyle));
    }
    // The first item added already moves the current index to 0 and signals it, so handlers may be
    // connected only after this method has returned and the stored value is selected.
    for (const auto& [text, value] : entries) {
        selector->addItem(text, value);
    }
    row->addWidget(label);
    row->addWidget(selector);
    row->addStretch(1);
    card.layout->addLayout(row);
    return selector;
}

// Blocks until the dialog is answered. With a single button the returned id tells nothing new and
// is ignored.
void showNotice(QWidget* page, const QString& title, const QString& message)
{
    QWidget* window = page->window();
    auto* dialog = new OverlayDialog(window ? window : page);
    dialog->setTitle(title);
    dialog->setMessage(message);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "知道了"),
                      QStringLiteral("ok"), true);
    dialog->exec();
}

// Stores a changed preference that only a restart applies, then says so.
void connectRestartSetting(AppComboBox* selector, QWidget* page, std::function<int()> read,
                           std::function<void(int)> write, const QString& title, const QString& message)
{
    // The lambda copies the functions and texts, because these parameters are gone when the signal
    // arrives. With page as context object, Qt drops the connection once the page is destroyed.
    QObject::connect(selector, &QComboBox::currentIndexChanged, page, [=](int index) {
        const int value = selector->itemData(index).toInt();
        // Compares with the stored value, not with the previous row: when code moves the selector
        // to a value already stored, nothing is written and no notice opens. A new value is
        // written before the notice starts to block.
        if (value == read()) {
            return;
        }
        write(value);
        showNotice(page, title, message);
    });
}

} // namespace

// Selects the row whose item data equals value, wherever it stands. In the text recognition box,
// whose rows hold 1 and then 0, value 0 selects row 1. A value that no row holds gives -1 from
// findData() and falls back to row 0. Once a handler is connected, a change of row made here
// reaches it like a user's choice.
void selectEntryByValue(AppComboBox* selector, int value)
{
    const int index = selector->findData(value);
    selector->setCurrentIndex(index >= 0 ? index : 0);
}

// Finds the language tag a stored preference leads to, given the system's own language list. The
// int has to be a valid AppConfig::UiLanguage value, as the cast does not check it.
QString resolvedLanguageTag(int preference)
{
    return uiLanguageTag(
        resolveUiLocale(static_cast<AppConfig::UiLanguage>(preference), QLocale::system().uiLanguages()));
}

// Returns a page without a parent, which setupUi() hands to a scroll area. The cards fill the
// controls struct one after another and the restore card copies it last, so a new control has to
// be added above that card.
QWidget* SettingsPopup::createGeneralPage()
{
    AppConfig& config = AppConfig::instance();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("SettingsGeneralPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);
    auto* heading = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "常规"), page);
    heading->setStyleSheet(QStringLiteral("font-size:15px; font-weight:600; color:#1E293B;"));
    layout->addWidget(heading);

    GeneralSettingsControls controls;

    // Interface language.
    const QString systemTag = resolvedLanguageTag(int(AppConfig::UiLanguage::System));
    // Names the language that following the system would give, each in its own script and
    // therefore untranslated. Only zh-TW and en are matched exactly; any other tag appears as
    // Simplified Chinese.
    const QString systemName = systemTag == QLatin1String("zh-TW") ? QStringLiteral("繁體中文")
                               : systemTag == QLatin1String("en")  ? QStringLiteral("English")
                                                                   : QStringLiteral("简体中文");
    // tr() looks texts up under the class's own context, while the other cards pass an explicit
    // context string, so translations of this card's texts belong to a different context.
    const Card language = makeCard(page, tr("界面语言"));
    addDescription(language, tr("更改界面语言将在重新启动应用后生效。"));
    // The numbers are cast to AppConfig::UiLanguage when saved and have to match its values. The
    // first row doubles as the fallback of selectEntryByValue().
    controls.language = addSelector(language, tr("语言:"),
                                    {{tr("跟随系统（%1）").arg(systemName), 0},
                                     {QStringLiteral("简体中文"), 1},
                                     {QStringLiteral("繁體中文"), 2},
                                     {QStringLiteral("English"), 3}},
                                    false);
    controls.language->setObjectName(QStringLiteral("SettingsLanguageSelector"));
    selectEntryByValue(controls.language, int(config.uiLanguagePreference()));
    // Takes the same steps as connectRestartSetting(): skip a value already stored, save, then
    // tell the user. The selector is captured separately because controls is a local struct.
    connect(controls.language, &QComboBox::currentIndexChanged, page, [page, selector = controls.language](int index) {
        const int value = selector->itemData(index).toInt();
        if (value == int(AppConfig::instance().uiLanguagePreference())) {
            return;
        }
        AppConfig::instance().setUiLanguagePreference(static_cast<AppConfig::UiLanguage>(value));
        showNotice(page, tr("界面语言已保存"), tr("请重新启动应用以使用新的界面语言。当前文档不会被关闭。"));
    });
    layout->addWidget(language.widget);

    // Document display quality: takes effect with the next document, no notice.
    const Card display =
        makeCard(page, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "文档显示质量"));
    addDescription(display, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                                        "影响 PDF/OFD 等文档打开后的预览清晰度。修改后从下一次打开"
                                                        "文档开始生效。"));
    // The values start at 1. A stored number outside 1 to 3 is shown as the first row, the 150 DPI
    // entry, but is not overwritten until the user picks another row.
    controls.displayQuality =
        addSelector(display, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "预设:"),
                    {{QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "标准（150 DPI）"), 1},
                     {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "高清（200 DPI）"), 2},
                     {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "超清（300 DPI，默认）"), 3}},
                    true);
    controls.displayQuality->setObjectName(QStringLiteral("SettingsDisplayQualitySelector"));
    selectEntryByValue(controls.displayQuality, int(config.rasterQuality()));
    // Saves without comparing first, which is enough here because no notice has to be held back.
    connect(controls.displayQuality, &QComboBox::currentIndexChanged, page,
            [selector = controls.displayQuality](int index) {
                AppConfig::instance().setRasterQuality(
                    static_cast<AppConfig::RasterQuality>(selector->itemData(index).toInt()));
            });
    layout->addWidget(display.widget);

    // Text recognition quality.
    const Card ocr =
        makeCard(page, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "文字识别效果"));
    addDescription(ocr,
                   QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                               "影响文字识别和需要识别文字的导出结果。修改后需重启软件才能生效。"));
    // The recommended choice comes first, so row and value are swapped: row 0 holds 1 and row 1
    // holds 0. Saving the index instead of the item data would store the opposite choice.
    controls.textRecognition =
        addSelector(ocr, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "预设:"),
                    {{QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "识别效果优先（推荐）"), 1},
                     {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "识别速度优先"), 0}},
                    true);
    controls.textRecognition->setObjectName(QStringLiteral("SettingsOcrSelector"));
    selectEntryByValue(controls.textRecognition, int(config.readOcrQuality()));
    // The two small functions convert between the enum and int, which lets connectRestartSetting()
    // serve preferences of different enum types. They fetch AppConfig::instance() whenever they
    // run.
    connectRestartSetting(
        controls.textRecognition, page, [] { return int(AppConfig::instance().readOcrQuality()); },
        [](int value) { AppConfig::instance().setOcrQuality(static_cast<AppConfig::OcrQuality>(value)); },
        QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "文字识别设置已保存"),
        QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "新的文字识别设置将在重启软件后生效。"));
    layout->addWidget(ocr.widget);

    // AI inference resources.
    const Card inference =
        makeCard(page, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "AI 推理资源占用"));
    addDescription(inference, QCoreApplication::translate(
                                  "Quillo::doc-ui/widgets/settingspopup",
                                  "适用于 OCR 和书籍页面识别，只调整 CPU 线程、推理内存复用和模型释放策略，不降低识别"
                                  "效果。低配置电脑建议选择“低内存”。修改后重启软件生效。"));
    // One pointer under two names: the local one serves the lines below, the member goes along to
    // restoreDefaultSettings().
    AppComboBox* inferenceSelector = controls.inference =
        addSelector(inference, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "预设:"),
                    {{QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "自动（推荐）"), 0},
                     {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "低内存"), 1},
                     {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "均衡"), 2},
                     {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "高性能"), 3}},
                    true);
    inferenceSelector->setObjectName(QStringLiteral("SettingsInferenceSelector"));
    selectEntryByValue(inferenceSelector, int(config.inferenceResourceProfile()));
    connectRestartSetting(
        inferenceSelector, page, [] { return int(AppConfig::instance().inferenceResourceProfile()); },
        [](int value) {
            AppConfig::instance().setInferenceResourceProfile(static_cast<AppConfig::InferenceResourceProfile>(value));
        },
        QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "AI 推理资源设置已保存"),
        QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "新的资源策略将在重启软件后生效。"));
    layout->addWidget(inference.widget);

    // Page recognition quality.
    const Card pages =
        makeCard(page, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "页面识别效果"));
    addDescription(pages, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                                      "影响书籍双页识别、单页裁切和展平效果。速度优先为默认设置；"
                                                      "修改后需重启软件才能生效。"));
    // As in the text recognition box, 1 stands for quality and 0 for speed. Only the row order
    // differs, so here row and value agree.
    AppComboBox* pageSelector = controls.pageDetection =
        addSelector(pages, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "预设:"),
                    {{QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "速度优先（默认）"), 0},
                     {QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "效果优先"), 1}},
                    true);
    pageSelector->setObjectName(QStringLiteral("SettingsPageDetectionSelector"));
    selectEntryByValue(pageSelector, int(config.readPageDetectionQuality()));
    connectRestartSetting(
        pageSelector, page, [] { return int(AppConfig::instance().readPageDetectionQuality()); },
        [](int value) {
            AppConfig::instance().setPageDetectionQuality(static_cast<AppConfig::PageDetectionQuality>(value));
        },
        QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "页面识别设置已保存"),
        QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "新的页面识别设置将在重启软件后生效。"));
    layout->addWidget(pages.widget);

    // Recent files and privacy.
    const Card privacy =
        makeCard(page, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "最近文件与隐私"), 12);
    controls.rememberRecentFiles = new QCheckBox(
        QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "记录最近打开文件"), privacy.widget);
    controls.rememberRecentFiles->setObjectName(QStringLiteral("SettingsRememberRecent"));
    controls.rememberRecentFiles->setStyleSheet(QString::fromLatin1(kCheckBoxStyle));
    // Set before toggled is connected further down. In the other order a stored true would emit
    // toggled and call the setter while the page is still being built.
    controls.rememberRecentFiles->setChecked(config.rememberRecentFiles());
    privacy.layout->addWidget(controls.rememberRecentFiles);
    addDescription(privacy, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                                        "关闭后不再显示和写入最近打开记录；已有记录会同时清空。"));

    auto* recentRow = new QWidget(privacy.widget);
    auto* recentLayout = new QHBoxLayout(recentRow);
    recentLayout->setContentsMargins(0, 2, 0, 2);
    recentLayout->setSpacing(10);
    auto* recentLabel =
        new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "最近打开记录"), recentRow);
    recentLabel->setStyleSheet(QStringLiteral("font-size:13px; color:#334155; background:transparent;"));
    controls.clearRecentFiles =
        new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "清除记录"), recentRow);
    controls.clearRecentFiles->setObjectName(QStringLiteral("SettingsClearRecent"));
    controls.clearRecentFiles->setCursor(Qt::PointingHandCursor);
    controls.clearRecentFiles->setMinimumSize(92, 30);
    controls.clearRecentFiles->setStyleSheet(QString::fromLatin1(kClearButtonStyle));
    // With no entries there is nothing to clear. The same test runs again after a toggle and after
    // a clear, so the button follows the stored list.
    controls.clearRecentFiles->setEnabled(!config.recentFiles().isEmpty());
    recentLayout->addWidget(recentLabel);
    recentLayout->addStretch();
    recentLayout->addWidget(controls.clearRecentFiles);
    privacy.layout->addWidget(recentRow);

    controls.clearCacheOnExit = new QCheckBox(
        QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "退出时清理缓存"), privacy.widget);
    controls.clearCacheOnExit->setObjectName(QStringLiteral("SettingsClearCacheOnExit"));
    controls.clearCacheOnExit->setStyleSheet(QString::fromLatin1(kCheckBoxStyle));
    controls.clearCacheOnExit->setChecked(config.clearTempCacheOnExit());
    privacy.layout->addWidget(controls.clearCacheOnExit);
    addDescription(privacy, QCoreApplication::translate(
                                "Quillo::doc-ui/widgets/settingspopup",
                                "退出后删除页面、编辑历史和采集缓存，不影响原文档及已保存文件；未保存的采集内容"
                                "不会保留。其他实例运行时暂缓清理。"));
    layout->addWidget(privacy.widget);

    QPushButton* clearButton = controls.clearRecentFiles;
    // According to the card's text, switching the option off also empties the list, so the list is
    // read again rather than derived from remember. Switching it on while the list is empty leaves
    // the button disabled.
    connect(controls.rememberRecentFiles, &QCheckBox::toggled, page, [clearButton](bool remember) {
        AppConfig::instance().setRememberRecentFiles(remember);
        clearButton->setEnabled(!AppConfig::instance().recentFiles().isEmpty());
    });
    connect(clearButton, &QPushButton::clicked, page, [page, clearButton] {
        // Turns null if the button is destroyed while the dialog waits for an answer; a plain
        // pointer would then dangle. For the same reason page is used only before exec().
        const QPointer<QPushButton> guard(clearButton);
        QWidget* window = page->window();
        auto* dialog = new OverlayDialog(window ? window : page);
        dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "清除最近打开记录"));
        dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                                       "清除后，欢迎页不再显示这些最近打开项。此操作不会删除原文件。"));
        dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "清除"),
                          QStringLiteral("clear"), true);
        dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "取消"),
                          QStringLiteral("cancel"), false);
        // Only the id of the confirming button goes on. Cancelling, or any other result, leaves
        // the list as it is.
        if (dialog->exec() != QLatin1String("clear")) {
            return;
        }
        // Runs even if the page is gone by now, because the user has confirmed and the list
        // belongs to AppConfig. Only the button update depends on the guard.
        AppConfig::instance().clearRecentFiles();
        if (guard) {
            guard->setEnabled(!AppConfig::instance().recentFiles().isEmpty());
        }
    });
    // Stores the choice only; no cache is removed at this point.
    connect(controls.clearCacheOnExit, &QCheckBox::toggled, page,
            [](bool clear) { AppConfig::instance().setClearTempCacheOnExit(clear); });

    // Restoring defaults.
    const Card restore =
        makeCard(page, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "恢复默认设置"));
    addDescription(restore, QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup",
                                                        "可按范围恢复高拍仪、扫描仪及其他已保存的设置。"
                                                        "文档和最近打开记录不会被删除。"));
    auto* restoreRow = new QHBoxLayout;
    restoreRow->setContentsMargins(0, 4, 0, 0);
    auto* restoreButton = new QPushButton(
        QCoreApplication::translate("Quillo::doc-ui/widgets/settingspopup", "选择要恢复的设置…"), restore.widget);
    restoreButton->setObjectName(QStringLiteral("SettingsRestoreDefaults"));
    restoreButton->setCursor(Qt::PointingHandCursor);
    restoreButton->setMinimumHeight(32);
    restoreButton->setStyleSheet(QString::fromLatin1(kRestoreButtonStyle));
    restoreRow->addStretch();
    restoreRow->addWidget(restoreButton);
    restore.layout->addLayout(restoreRow);
    // The struct of pointers is copied because the local one ends with this method. The copy is
    // made at this line, so a control assigned further down would not be in it.
    connect(restoreButton, &QPushButton::clicked, page, [page, controls] { restoreDefaultSettings(page, controls); });
    layout->addWidget(restore.widget);
    // Takes up spare height, so the cards stay together at the top of a tall page.
    layout->addStretch();
    return page;
}
