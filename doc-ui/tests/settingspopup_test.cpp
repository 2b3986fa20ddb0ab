/*
 * Drives the settings and help popups with real clicks and checks the outcome in the widgets, in
 * AppConfig and in the stored INI file. SettingsPopupTest resets the shared configuration and
 * shows a window; RestoreDefaultsTest builds on it with a helper that works the restore card from
 * a timer. In-window dialogs run their own event loop inside the click that opens them, so an
 * answer has to be armed before that click. Closed popups go away by deferred deletion, so tests
 * that close one flush that queue before looking again.
 */
#include "doc-domain/config/app_config.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/helppopup.h"
#include "doc-ui/widgets/settingspopup.h"

#include <QCheckBox>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QSettings>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace shell_test;

namespace {

// The settings file itself, read apart from AppConfig: what a restart sees.
QString storedValue(const char* key)
{
    // The scope and both names must match the place AppConfig writes to. A missing key comes back
    // as an empty string, not as an error.
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"), QStringLiteral("QuilloTool"));
    return file.value(QString::fromLatin1(key)).toString();
}

// GoogleTest builds a new fixture, and so a new window, for each test, but AppConfig is a
// singleton and carries its values from one test to the next. SetUp therefore has to put back the
// settings the tests rely on.
class SettingsPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyProgramLook();
        AppConfig& config = AppConfig::instance();
        // The recent list is emptied separately below, because restoring defaults leaves it alone,
        // as the general scope test checks.
        config.resetGroups(AppConfig::ResetScope::General | AppConfig::ResetScope::Personalization);
        config.setRememberRecentFiles(true);
        config.clearRecentFiles();
        window.resize(1280, 800);
        window.show();
        // A fatal failure here skips the test body. The window must really be on screen:
        // overlayButton() takes visible buttons only, and a child of a hidden window is not
        // visible.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Opens the popup and remembers it for openTab(), named() and card(), which all dereference
    // `popup` and so need this call first. findChild() returns the first match, so after closing a
    // popup the deferred deletion must be flushed before opening again, or the dying one could be
    // found.
    SettingsPopup* open()
    {
        showSettingsPopup(&window);
        popup = window.findChild<SettingsPopup*>();
        return popup;
    }
    void openTab(int row) { popup->findChild<QListWidget*>(QStringLiteral("SettingsNavigation"))->setCurrentRow(row); }
    // Finds a child by object name and type, at any depth; with the default T any widget of that
    // name matches. The result is null if either does not fit, so the names used here have to stay
    // in step with the popup's.
    template <typename T = QWidget> T* named(const char* name)
    {
        return popup->findChild<T*>(QString::fromLatin1(name));
    }
    QWidget* card() { return named("SettingsCard"); }

    // Picks `value` in a selector the way a user does: popup, click.
    void choose(AppComboBox* selector, int value)
    {
        // The list must be open before its row is measured, since visualRect() depends on a
        // finished layout and gives viewport coordinates. The row is found by item data, so the
        // order and wording of the entries do not matter; the value must exist in the selector.
        selector->showPopup();
        auto* list = selector->findChild<QListView*>(QStringLiteral("AppComboBoxPopupList"));
        const QModelIndex index = selector->model()->index(selector->findData(value), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    QWidget window;
    // Becomes null by itself when the popup is destroyed, which is how the closing test notices
    // the deletion.
    QPointer<SettingsPopup> popup;
};

// All checks follow directly on resize(), with no event loop turn between, so the popup has to lay
// itself out again while the window is being resized.
TEST_F(SettingsPopupTest, CardFollowsTheWindowAndTurnsTabsIntoAStrip)
{
    struct Case {
        QSize window;
        QSize card;
        bool strip;
    };
    // The card is 760 x 560 at most and otherwise keeps 48 pixels in all free each way: 808 - 48 =
    // 760 still fits in full, 700 - 48 = 652 does not. The last two rows pin the switch to the
    // strip: a 640 pixel card keeps the side list, 639 turns it.
    const Case cases[] = {
        {{1280, 800}, {760, 560}, false}, {{808, 608}, {760, 560}, false}, {{700, 500}, {652, 452}, false},
        {{688, 500}, {640, 452}, false},  {{687, 500}, {639, 452}, true},
    };
    ASSERT_NE(open(), nullptr);
    for (const Case& c : cases) {
        window.resize(c.window);
        EXPECT_EQ(popup->geometry(), QRect(QPoint(0, 0), c.window));
        EXPECT_EQ(card()->size(), c.card) << c.window.width();
        EXPECT_EQ(card()->geometry().center(), QRect(QPoint(0, 0), c.window).center()) << c.window.width();
        auto* tabs = named<QListWidget>("SettingsNavigation");
        EXPECT_EQ(tabs->flow() == QListView::LeftToRight, c.strip) << c.window.width();
        // QWIDGETSIZE_MAX is Qt's value for no limit, so going back to the side list must also
        // lift the strip's height of 50.
        EXPECT_EQ(tabs->maximumHeight(), c.strip ? 50 : QWIDGETSIZE_MAX);
    }
}

TEST_F(SettingsPopupTest, PressOnTheDimmedAreaClosesOnTheCardDoesNot)
{
    ASSERT_NE(open(), nullptr);
    // The click is delivered to the popup itself even where the card covers it, so the popup must
    // tell the areas apart by position. The top left pixel is the card's outermost one and still
    // counts as inside.
    QTest::mouseClick(popup, Qt::LeftButton, {}, card()->geometry().topLeft());
    QTest::mouseClick(popup, Qt::LeftButton, {}, card()->geometry().center());
    ASSERT_FALSE(popup.isNull());
    EXPECT_TRUE(popup->isVisible());
    // In a 1280 x 800 window the card begins at about (260, 120), so this point lies well outside
    // it.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(5, 5));
    // Deferred deletions normally wait for control to return to the event loop; this runs them
    // now, so the null check needs no waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST_F(SettingsPopupTest, EveryOpeningStartsOnTheShortcutsTabWithFreshValues)
{
    ASSERT_NE(open(), nullptr);
    // Leaves the first tab so that the index check after reopening cannot pass by a remembered
    // page.
    openTab(3);
    named<QPushButton>("SettingsCardClose")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Changed while no popup exists, so the check box can show it only if the new popup reads the
    // configuration again.
    AppConfig::instance().setClearTempCacheOnExit(false);
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(named<QStackedWidget>("SettingsPages")->currentIndex(), 0);
    EXPECT_FALSE(named<QCheckBox>("SettingsClearCacheOnExit")->isChecked());
}

// The language is only stored: the running interface keeps its language and
// the notice says a restart applies it.
TEST_F(SettingsPopupTest, LanguageChoicePersistsThroughTheSettingsFile)
{
    ASSERT_NE(open(), nullptr);
    openTab(1);
    auto* language = named<AppComboBox>("SettingsLanguageSelector");
    EXPECT_EQ(language->currentData().toInt(), 0);
    EXPECT_TRUE(language->itemText(0).startsWith(QStringLiteral("跟随系统")));

    struct Step {
        int value;
        const char* stored;
    };
    // Starts at 2 because 0 is already current and picking the current language brings no notice;
    // each step therefore changes the value. The file holds a text code rather than the number: 2
    // is stored as "zh-TW". Ending on 0 sets up the repeated choice below.
    for (const Step& step : {Step{2, "zh-TW"}, Step{3, "en"}, Step{1, "zh-CN"}, Step{0, "system"}}) {
        QStringList notice;
        answerOverlayLater(&window, QStringLiteral("ok"), &notice);
        choose(language, step.value);
        ASSERT_TRUE(widget_test::waitUntil([&] { return !notice.isEmpty(); })) << step.stored;
        EXPECT_TRUE(notice.contains(QStringLiteral("界面语言已保存")));
        EXPECT_EQ(int(AppConfig::instance().uiLanguagePreference()), step.value);
        EXPECT_EQ(storedValue("ui/language"), QString::fromLatin1(step.stored));
    }
    // The current language again: nothing written, no notice.
    choose(language, 0);
    // Gives a notice that might open late the time to appear before its absence is checked.
    QTest::qWait(60);
    EXPECT_EQ(overlayButton(&window, QStringLiteral("ok")), nullptr);
}

TEST_F(SettingsPopupTest, SelectorsShowStoredValuesAndSaveAtOnce)
{
    // Puts values into the file without going through AppConfig's setters, and sync() writes them
    // out before the popup reads them. "klingon" is no known language, so the selector must fall
    // back to its first entry.
    QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"), QStringLiteral("QuilloTool"));
    file.setValue(QStringLiteral("raster/quality"), 0);
    file.setValue(QStringLiteral("ui/language"), QStringLiteral("klingon"));
    file.sync();
    ASSERT_NE(open(), nullptr);
    auto* display = named<AppComboBox>("SettingsDisplayQualitySelector");
    // 0 means 150 DPI like 1; nothing is written until someone picks.
    EXPECT_EQ(display->currentText(), QStringLiteral("标准（150 DPI）"));
    // Showing 0 as the standard entry must not rewrite it as 1 in the file.
    EXPECT_EQ(storedValue("raster/quality"), QStringLiteral("0"));
    EXPECT_EQ(named<AppComboBox>("SettingsLanguageSelector")->currentIndex(), 0);

    choose(display, 2);
    EXPECT_EQ(storedValue("raster/quality"), QStringLiteral("2"));
    // Display quality is saved without a restart notice, unlike the recognition setting below.
    QTest::qWait(60);
    EXPECT_EQ(overlayButton(&window, QStringLiteral("ok")), nullptr);

    QStringList notice;
    answerOverlayLater(&window, QStringLiteral("ok"), &notice);
    choose(named<AppComboBox>("SettingsOcrSelector"), 0);
    ASSERT_TRUE(widget_test::waitUntil([&] { return !notice.isEmpty(); }));
    EXPECT_TRUE(notice.contains(QStringLiteral("新的文字识别设置将在重启软件后生效。")));
    EXPECT_EQ(int(AppConfig::instance().readOcrQuality()), 0);
}

TEST_F(SettingsPopupTest, RecentFilesCanBeClearedOrNoLongerKept)
{
    // The clear button is enabled according to the list, so an entry must exist before the popup
    // opens.
    AppConfig::instance().addRecentFile(QStringLiteral("/docs/a.pdf"));
    ASSERT_NE(open(), nullptr);
    auto* clear = named<QPushButton>("SettingsClearRecent");
    EXPECT_TRUE(clear->isEnabled());

    // click() returns once the confirmation has been answered, so the list can be checked right
    // after it without waiting.
    answerOverlayLater(&window, QStringLiteral("cancel"));
    clear->click();
    EXPECT_EQ(AppConfig::instance().recentFiles().size(), 1);
    EXPECT_TRUE(clear->isEnabled());

    answerOverlayLater(&window, QStringLiteral("clear"));
    clear->click();
    EXPECT_TRUE(AppConfig::instance().recentFiles().isEmpty());
    EXPECT_FALSE(clear->isEnabled());

    // Added while the popup is open. Unticking the box must empty the list at once, not merely
    // stop new entries; ticking it again brings nothing back, so the clear button stays disabled.
    AppConfig::instance().addRecentFile(QStringLiteral("/docs/b.pdf"));
    auto* remember = named<QCheckBox>("SettingsRememberRecent");
    remember->click();
    EXPECT_TRUE(AppConfig::instance().recentFiles().isEmpty());
    EXPECT_FALSE(clear->isEnabled());
    remember->click();
    EXPECT_TRUE(AppConfig::instance().rememberRecentFiles());
    EXPECT_FALSE(clear->isEnabled());
}

// Adds the restore card to the fixture. The card blocks inside the click that opens it, so its
// check boxes can be reached only from a callback that runs meanwhile.
class RestoreDefaultsTest : public SettingsPopupTest
{
protected:
    // Opens the restore card and runs `onCard` in it before pressing `button`.
    QStringList restore(const char* button, std::function<void(QWidget*)> onCard = {})
    {
        QStringList notice;
        auto* timer = new QTimer(&window);
        timer->setInterval(10);
        // Polls every 10 ms, because the card does not exist when the timer starts. It goes on
        // until the card's primary button is visible, which also passes over a hidden button of
        // that name.
        QObject::connect(timer, &QTimer::timeout, &window, [this, timer, button, onCard] {
            auto* primary = window.findChild<QPushButton*>(QStringLiteral("AppSettingsPrimary"));
            if (!primary || !primary->isVisible()) {
                return;
            }
            // Stopped before the callback and the click, so that no event loop started by them can
            // enter this handler again.
            timer->stop();
            timer->deleteLater();
            // The card is two parents above its button; the callback gets null if the button sits
            // in another top-level window.
            QWidget* card = primary->window() == &window ? primary->parentWidget()->parentWidget() : nullptr;
            if (onCard) {
                onCard(card);
            }
            window.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
        timer->start();
        answerOverlayLater(&window, QStringLiteral("ok"), &notice);
        // Returns only after the card has closed, so both the timer and the answer to the
        // following notice have to be running by now.
        named<QPushButton>("SettingsRestoreDefaults")->click();
        return notice;
    }
    // The order is that of the boxes in the card, and tests address them by position: index 0 is
    // the general scope.
    QList<QCheckBox*> scopes(QWidget* card)
    {
        return card->findChild<QWidget*>(QStringLiteral("RestoreScopeBox"))->findChildren<QCheckBox*>();
    }
};

TEST_F(RestoreDefaultsTest, SaveIsOnlyPossibleWithAScope)
{
    ASSERT_NE(open(), nullptr);
    // Both flags start with the opposite of the expected value, so a callback that did not run
    // fails the test.
    bool enabledWithNone = true;
    bool enabledWithOne = false;
    restore("AppSettingsSecondary", [&](QWidget* card) {
        auto* primary = window.findChild<QPushButton*>(QStringLiteral("AppSettingsPrimary"));
        for (QCheckBox* scope : scopes(card)) {
            scope->setChecked(false);
        }
        // Read while the card is open, since the button belongs to the card; the checks wait until
        // it has closed.
        enabledWithNone = primary->isEnabled();
        scopes(card).at(2)->setChecked(true);
        enabledWithOne = primary->isEnabled();
    });
    EXPECT_FALSE(enabledWithNone);
    EXPECT_TRUE(enabledWithOne);
}

TEST_F(RestoreDefaultsTest, CancelWritesNothing)
{
    // Stores a value other than the one a restore gives, so a write despite cancelling would show.
    AppConfig::instance().setOcrQuality(AppConfig::OcrQuality::Low);
    ASSERT_NE(open(), nullptr);
    restore("AppSettingsSecondary");
    QTest::qWait(60);
    EXPECT_EQ(int(AppConfig::instance().readOcrQuality()), 0);
    EXPECT_EQ(overlayButton(&window, QStringLiteral("ok")), nullptr);
}

TEST_F(RestoreDefaultsTest, CaptureScopesLeaveTheGeneralTabAlone)
{
    AppConfig& config = AppConfig::instance();
    config.setCaptureValue(QStringLiteral("scannerCapture/dpi"), 600);
    config.setRasterQuality(AppConfig::RasterQuality::High);
    ASSERT_NE(open(), nullptr);
    // Only the general scope is unticked; the test relies on the capture scopes being ticked when
    // the card opens.
    const QStringList notice =
        restore("AppSettingsPrimary", [this](QWidget* card) { scopes(card).at(0)->setChecked(false); });
    ASSERT_TRUE(widget_test::waitUntil([&] { return !notice.isEmpty(); }));
    EXPECT_TRUE(notice.contains(QStringLiteral("所选设置已恢复。相关设置将在重新进入相应页面或重启软件后生效。")));
    // An invalid value means the key is gone from the store, not that a default was written in its
    // place.
    EXPECT_FALSE(config.captureValue(QStringLiteral("scannerCapture/dpi")).isValid());
    EXPECT_EQ(int(config.rasterQuality()), 2);
    EXPECT_EQ(named<AppComboBox>("SettingsDisplayQualitySelector")->currentData().toInt(), 2);
}

TEST_F(RestoreDefaultsTest, GeneralScopeShowsTheDefaultsWithoutSaveNotices)
{
    AppConfig& config = AppConfig::instance();
    // Stores values that differ from what the popup must show after the restore, so the checks
    // below cannot pass on untouched settings.
    config.setRasterQuality(AppConfig::RasterQuality::Performance);
    config.setOcrQuality(AppConfig::OcrQuality::Low);
    config.setUiLanguagePreference(AppConfig::UiLanguage::English);
    config.setInferenceResourceProfile(AppConfig::InferenceResourceProfile::HighPerformance);
    config.setClearTempCacheOnExit(false);
    config.addRecentFile(QStringLiteral("/docs/kept.pdf"));
    ASSERT_NE(open(), nullptr);
    QStringList notice = restore("AppSettingsPrimary");
    ASSERT_TRUE(widget_test::waitUntil([&] { return !notice.isEmpty(); }));
    // English was stored on a system whose language is not English.
    const bool englishSystem = QLocale::system().uiLanguages().value(0).startsWith(QLatin1String("en"));
    if (!englishSystem) {
        EXPECT_TRUE(notice.contains(QStringLiteral("所选设置已恢复。界面语言和文字识别设置将在重启软件后生效。")));
    }
    EXPECT_EQ(named<AppComboBox>("SettingsDisplayQualitySelector")->currentText(),
              QStringLiteral("超清（300 DPI，默认）"));
    EXPECT_EQ(named<AppComboBox>("SettingsOcrSelector")->currentText(), QStringLiteral("识别效果优先（推荐）"));
    EXPECT_EQ(named<AppComboBox>("SettingsLanguageSelector")->currentIndex(), 0);
    EXPECT_EQ(named<AppComboBox>("SettingsInferenceSelector")->currentText(), QStringLiteral("自动（推荐）"));
    EXPECT_TRUE(named<QCheckBox>("SettingsClearCacheOnExit")->isChecked());
    EXPECT_TRUE(named<QCheckBox>("SettingsRememberRecent")->isChecked());
    // The recent list survives every scope.
    EXPECT_EQ(config.recentFiles(), QStringList{QStringLiteral("/docs/kept.pdf")});
    EXPECT_TRUE(named<QPushButton>("SettingsClearRecent")->isEnabled());
    // The restore sets the selectors from code; that must not count as a user's choice and raise
    // one save notice after another.
    QTest::qWait(60);
    EXPECT_EQ(overlayButton(&window, QStringLiteral("ok")), nullptr);

    // Restoring again with the language already at its default: the
    // recognition message.
    notice = restore("AppSettingsPrimary");
    ASSERT_TRUE(widget_test::waitUntil([&] { return !notice.isEmpty(); }));
    EXPECT_TRUE(notice.contains(QStringLiteral(
        "所选设置已恢复。文字识别设置将在重启软件后生效；其他设置请重新进入相应页面或重启软件后使用。")));
}

TEST(HelpPopup, NarrowCardTurnsSectionsIntoATabStrip)
{
    // Set before the popup is built, because the about text quotes the version.
    QCoreApplication::setApplicationVersion(QStringLiteral("3.8.2"));
    QWidget window;
    window.resize(1000, 700);
    window.show();
    showHelpPopup(&window);
    auto* popup = window.findChild<HelpPopup*>();
    ASSERT_NE(popup, nullptr);
    auto* card = popup->findChild<QWidget*>(QStringLiteral("HelpCard"));
    EXPECT_EQ(card->size(), QSize(720, 520));
    auto* sections = popup->findChild<QListWidget*>();
    EXPECT_EQ(sections->flow(), QListView::TopToBottom);
    // Only the width changes: 600 - 48 = 552, the same free space as around the settings card, and
    // narrow enough for the strip.
    window.resize(600, 700);
    EXPECT_EQ(card->width(), 552);
    EXPECT_EQ(sections->flow(), QListView::LeftToRight);
    EXPECT_EQ(sections->height(), 50);

    QTest::mouseClick(popup, Qt::LeftButton, {}, card->geometry().center());
    EXPECT_TRUE(popup->isVisible());
    bool aboutShowsVersion = false;
    for (const QLabel* label : popup->findChildren<QLabel*>()) {
        // Collected over all labels, since the test does not depend on where the about text sits.
        aboutShowsVersion |= label->text().startsWith(QStringLiteral("Vellumo v3.8.2"));
    }
    EXPECT_TRUE(aboutShowsVersion);
}

} // namespace
