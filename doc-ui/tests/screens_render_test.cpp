#include "doc-ui/pages/welcomepage.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/widgets/helppopup.h"
#include "doc-ui/widgets/overlaydialog.h"
#include "doc-ui/widgets/settingspopup.h"

#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace shell_test;

namespace {

// The screens a user meets first, rendered at a desktop size. With
// QUILLO_RENDER_DIR set the images are also written there to be looked at.
class ScreensRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyProgramLook();
        QCoreApplication::setApplicationVersion(QStringLiteral("3.8.2"));
        window.resize(1280, 800);
        window.setCentralWidget(welcome = new WelcomePage);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QImage grab(const char* name)
    {
        QApplication::processEvents();
        const QImage image = window.grab().toImage();
        const QString directory = qEnvironmentVariable("QUILLO_RENDER_DIR");
        if (!directory.isEmpty()) {
            image.save(QDir(directory).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        }
        return image;
    }

    QMainWindow window;
    WelcomePage* welcome = nullptr;
};

TEST_F(ScreensRenderTest, WelcomePageShowsItsCardsOnTheBackdrop)
{
    const QImage image = grab("welcome");
    auto* openCard = welcome->findChild<QWidget*>(QStringLiteral("openCard"));
    ASSERT_NE(openCard, nullptr);
    const QPoint cardInside = openCard->mapTo(&window, QPoint(openCard->width() / 2, 12));
    // The card is nearly white over a tinted backdrop.
    EXPECT_GT(qGray(image.pixel(cardInside)), 235);
    EXPECT_NE(image.pixel(5, window.height() - 5), image.pixel(window.width() - 5, 60));
}

TEST_F(ScreensRenderTest, SmallWindowGetsTheCompactWelcome)
{
    window.resize(1024, 600);
    const QImage image = grab("welcome-compact");
    auto* content = welcome->findChild<QWidget*>(QStringLiteral("welcomeContent"));
    ASSERT_NE(content, nullptr);
    EXPECT_LE(content->height(), 300);
    EXPECT_GE(content->geometry().top(), 0);
    EXPECT_FALSE(image.isNull());
}

TEST_F(ScreensRenderTest, SettingsPopupTabsRender)
{
    showSettingsPopup(welcome);
    auto* popup = window.findChild<SettingsPopup*>();
    ASSERT_NE(popup, nullptr);
    auto* tabs = popup->findChild<QListWidget*>(QStringLiteral("SettingsNavigation"));
    ASSERT_NE(tabs, nullptr);
    const char* names[] = {"settings-shortcuts", "settings-general", "settings-device", "settings-log",
                           "settings-about"};
    for (int row = 0; row < tabs->count(); ++row) {
        tabs->setCurrentRow(row);
        const QImage image = grab(names[row]);
        if (row == 1) {
            auto* scroll = qobject_cast<QScrollArea*>(popup->findChild<QStackedWidget*>()->currentWidget());
            ASSERT_NE(scroll, nullptr);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            grab("settings-general-end");
        }
        auto* card = popup->findChild<QWidget*>(QStringLiteral("SettingsCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->size(), QSize(760, 560));
        // The header stays white above every tab.
        EXPECT_EQ(image.pixelColor(card->geometry().topLeft() + QPoint(card->width() / 2, 20)).lightness(), 255)
            << names[row];
    }
}

TEST_F(ScreensRenderTest, RestoreDefaultsCardRenders)
{
    showSettingsPopup(welcome);
    auto* popup = window.findChild<SettingsPopup*>();
    ASSERT_NE(popup, nullptr);
    popup->findChild<QListWidget*>(QStringLiteral("SettingsNavigation"))->setCurrentRow(1);
    bool primaryEnabled = false;
    auto* timer = new QTimer(&window);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, &window, [&, timer] {
        auto* primary = window.findChild<QPushButton*>(QStringLiteral("AppSettingsPrimary"));
        if (!primary || !primary->isVisible()) {
            return;
        }
        timer->stop();
        primaryEnabled = primary->isEnabled();
        grab("restore-defaults");
        window.findChild<QPushButton*>(QStringLiteral("AppSettingsSecondary"))->click();
    });
    timer->start();
    popup->findChild<QPushButton*>(QStringLiteral("SettingsRestoreDefaults"))->click();
    EXPECT_TRUE(primaryEnabled);
}

TEST_F(ScreensRenderTest, OverlayDialogAndHelpRender)
{
    answerOverlayLater(&window, QStringLiteral("cancel"), nullptr, [this] { grab("overlay-dialog"); });
    auto* dialog = new OverlayDialog(&window);
    dialog->setTitle(QStringLiteral("确认退出"));
    dialog->setMessage(QStringLiteral("确定要退出软件吗？"));
    dialog->addButton(QStringLiteral("取消"), QStringLiteral("cancel"), true);
    dialog->addButton(QStringLiteral("退出"), QStringLiteral("quit"), false);
    EXPECT_EQ(dialog->exec(), QStringLiteral("cancel"));

    showHelpPopup(welcome);
    grab("help");
}

} // namespace
