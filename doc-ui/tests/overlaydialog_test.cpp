/*
 * Runs the in-window dialogs in their own event loop and checks their results, their geometry and
 * what happens when the parent goes away. exec() blocks, so whatever a test does to a dialog is
 * scheduled beforehand through whileShown or answerOverlayLater and runs inside that loop. Sizes
 * and styles are copied out there and compared after exec() has returned. OverlayDialog is made on
 * the heap and deletes itself after running, while AppSettingsDialog lives on the stack and can be
 * run again.
 */
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/widgets/appinputs.h"
#include "doc-ui/widgets/appsettingsdialog.h"
#include "doc-ui/widgets/overlaydialog.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace shell_test;

namespace {

class InWindowDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget_test::ensureResources();
        host = new QWidget;
        host->resize(800, 600);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    }
    // The QPointer turns null if the host is already gone, and deleting null does nothing.
    void TearDown() override { delete host.data(); }

    // Runs `during` inside the dialog's loop once it shows, then `finish`.
    static void whileShown(QWidget* root, std::function<void()> during)
    {
        // A child of root, so the timer dies with it, and polling every 10 ms means that the
        // dialog need not be up when this is called.
        auto* timer = new QTimer(root);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, root, [timer, root, during] {
            if (!root->findChild<QWidget*>(QStringLiteral("OverlayCard"))
                && !root->findChild<QWidget*>(QStringLiteral("AppSettingsCard"))) {
                return;
            }
            // A finished dialog may still be a child while its deferred delete is pending, so a
            // card found by name can be an old one. The visible card is the one now running.
            for (QWidget* card : root->findChildren<QWidget*>()) {
                if ((card->objectName() == QLatin1String("OverlayCard")
                     || card->objectName() == QLatin1String("AppSettingsCard"))
                    && card->isVisible()) {
                    // Stopped before the callback, which may spin the event loop; otherwise a
                    // further tick could run it a second time.
                    timer->stop();
                    timer->deleteLater();
                    during();
                    return;
                }
            }
        });
        timer->start();
    }

    OverlayDialog* makeDialog(const QString& message = QStringLiteral("确定要退出软件吗？"))
    {
        // No test deletes the result: the dialog does so after exec(), so reading it later than
        // that needs a QPointer.
        auto* dialog = new OverlayDialog(host);
        dialog->setTitle(QStringLiteral("确认退出"));
        dialog->setMessage(message);
        dialog->addButton(QStringLiteral("取消"), QStringLiteral("cancel"), true);
        dialog->addButton(QStringLiteral("退出"), QStringLiteral("quit"), false);
        return dialog;
    }

    QPointer<QWidget> host;
};

TEST_F(InWindowDialogTest, ClickReturnsTheButtonIdAndEscapeANullString)
{
    answerOverlayLater(host, QStringLiteral("quit"));
    EXPECT_EQ(makeDialog()->exec(), QStringLiteral("quit"));

    OverlayDialog* dialog = makeDialog();
    QPointer<OverlayDialog> alive(dialog);
    // Captures the pointer by value and sends the key straight to the dialog, so the outcome
    // doesn't depend on which widget has the focus.
    whileShown(host, [dialog] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
    });
    const QString result = dialog->exec();
    // Null, not just empty: this is how callers tell a dismissed dialog from a button's id.
    EXPECT_TRUE(result.isNull());
    // Deleted after it ran, as callers never delete it themselves.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(InWindowDialogTest, ButtonsSitRightAlignedInTheOrderAdded)
{
    OverlayDialog* dialog = makeDialog();
    QRect cancel;
    QRect quit;
    QRect card;
    QString styleOfCancel;
    whileShown(host, [&] {
        auto* cancelButton = overlayButton(host, QStringLiteral("cancel"));
        auto* quitButton = overlayButton(host, QStringLiteral("quit"));
        // Both buttons and the card's rect() use the card's coordinates, so the edges can be
        // compared directly.
        cancel = cancelButton->geometry();
        quit = quitButton->geometry();
        card = cancelButton->parentWidget()->rect();
        styleOfCancel = cancelButton->styleSheet();
        quitButton->click();
    });
    dialog->exec();
    EXPECT_LT(cancel.right(), quit.left());
    // The last button ends 24 px from the card's right edge; comparing right() with right() keeps
    // QRect's off-by-one out of it.
    EXPECT_EQ(quit.right(), card.right() - 24);
    EXPECT_EQ(cancel.height(), 32);
    EXPECT_TRUE(styleOfCancel.contains(QLatin1String("#3B82F6")));
}

TEST_F(InWindowDialogTest, CardWidthFollowsThePreferenceAndTheParent)
{
    struct Case {
        QSize parent;
        int preferred;
        int cardWidth;
        int cardX;
    };
    // The width is kept between 320 and the parent's width less 40, and the lower bound wins. So
    // 100 becomes 320, and 620 in a 500 px parent becomes 460. In 300 px the limit would be 260,
    // yet the card stays at 320 and starts at (300 - 320) / 2 = -10.
    const Case cases[] = {
        {{800, 600}, 100, 320, 240},
        {{500, 400}, 620, 460, 20},
        {{300, 400}, 520, 320, -10},
        {{800, 600}, 520, 520, 140},
    };
    for (const Case& c : cases) {
        host->resize(c.parent);
        OverlayDialog* dialog = makeDialog();
        dialog->setCardWidth(c.preferred);
        QRect card;
        QRect cover;
        whileShown(host, [&] {
            card = host->findChild<QWidget*>(QStringLiteral("OverlayCard"))->geometry();
            cover = dialog->geometry();
            overlayButton(host, QStringLiteral("cancel"))->click();
        });
        dialog->exec();
        EXPECT_EQ(card.width(), c.cardWidth) << c.preferred;
        EXPECT_EQ(card.x(), c.cardX) << c.preferred;
        // The dialog itself covers the whole parent, whatever the width of its card.
        EXPECT_EQ(cover, QRect(QPoint(0, 0), c.parent));
    }
}

TEST_F(InWindowDialogTest, BlankMessageHidesTheMessageAreaAndLongOnesScroll)
{
    OverlayDialog* blank = makeDialog(QStringLiteral("  \n "));
    // Starts as true, so the check fails if the callback never ran.
    bool messageVisible = true;
    whileShown(host, [&] {
        messageVisible =
            host->findChild<QWidget*>(QStringLiteral("OverlayCard"))->findChild<QScrollArea*>()->isVisible();
        overlayButton(host, QStringLiteral("cancel"))->click();
    });
    blank->exec();
    EXPECT_FALSE(messageVisible);

    // A low host and 60 lines of text: the message area stops at 220 px and scrolls, and the card
    // must leave 48 px of the host's 300 free, so it may reach 252.
    host->resize(800, 300);
    OverlayDialog* longer = makeDialog(QStringLiteral("第一行\n").repeated(60));
    int areaHeight = 0;
    int cardHeight = 0;
    whileShown(host, [&] {
        QWidget* card = host->findChild<QWidget*>(QStringLiteral("OverlayCard"));
        areaHeight = card->findChild<QScrollArea*>()->height();
        cardHeight = card->height();
        overlayButton(host, QStringLiteral("cancel"))->click();
    });
    longer->exec();
    EXPECT_LE(areaHeight, 220);
    EXPECT_LE(cardHeight, 300 - 48);
}

TEST_F(InWindowDialogTest, ButtonsCanBeDisabledBeforeAndWhileItRuns)
{
    OverlayDialog* dialog = makeDialog();
    // Set before exec(), so the state has to be remembered until the button is shown.
    dialog->setButtonEnabled(QStringLiteral("quit"), false);
    bool createdDisabled = false;
    bool enabledLater = false;
    whileShown(host, [&] {
        createdDisabled = !overlayButton(host, QStringLiteral("quit"))->isEnabled();
        dialog->setButtonEnabled(QStringLiteral("quit"), true);
        enabledLater = overlayButton(host, QStringLiteral("quit"))->isEnabled();
        // click() does nothing on a disabled button, so the result "quit" also shows that enabling
        // it took effect.
        overlayButton(host, QStringLiteral("quit"))->click();
    });
    EXPECT_EQ(dialog->exec(), QStringLiteral("quit"));
    EXPECT_TRUE(createdDisabled);
    EXPECT_TRUE(enabledLater);
}

TEST_F(InWindowDialogTest, DimmedAreaSwallowsClicksAndResizingRecentres)
{
    int underneathClicks = 0;
    auto* underneath = new QPushButton(QStringLiteral("below"), host);
    // Covers x 5 to 64 and y 5 to 34, so the click at (20, 20) below lands above this button and
    // outside the centred card.
    underneath->setGeometry(5, 5, 60, 30);
    underneath->show();
    QObject::connect(underneath, &QPushButton::clicked, [&] { ++underneathClicks; });

    OverlayDialog* dialog = makeDialog();
    QRect before;
    QRect after;
    bool stillShown = false;
    whileShown(host, [&] {
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(20, 20));
        stillShown = dialog->isVisible();
        before = host->findChild<QWidget*>(QStringLiteral("OverlayCard"))->geometry();
        host->resize(1000, 700);
        // Read right after the resize, without waiting, so the card has to be moved within the
        // resize itself.
        after = host->findChild<QWidget*>(QStringLiteral("OverlayCard"))->geometry();
        overlayButton(host, QStringLiteral("cancel"))->click();
    });
    dialog->exec();
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(underneathClicks, 0);
    // Half of the new width of 1000: the card's middle sits at the middle of the host.
    EXPECT_EQ(after.x() + after.width() / 2, 500);
    EXPECT_NE(before.center(), after.center());
}

// A page that closes while its question waits takes the dialog with it; the
// caller gets a null answer instead of a dangling dialog.
TEST_F(InWindowDialogTest, ParentDestroyedWhileWaitingEndsTheWait)
{
    auto* page = new QWidget(host);
    page->resize(400, 300);
    page->show();
    auto* dialog = new OverlayDialog(page);
    dialog->setTitle(QStringLiteral("标题"));
    dialog->addButton(QStringLiteral("确定"), QStringLiteral("ok"), true);
    // Fires inside the dialog's loop 50 ms later. The page takes the dialog along as its child, so
    // exec() must return without touching its own members, and the test doesn't use the pointer
    // afterwards.
    QTimer::singleShot(50, page, [page] { page->deleteLater(); });
    EXPECT_TRUE(dialog->exec().isNull());
}

TEST_F(InWindowDialogTest, SettingsCardSizesItselfWithinItsParent)
{
    struct Case {
        QSize parent;
        QSize preferred;
        int cardWidth;
        int cardX;
        int cardHeight;
    };
    // Without a preference the card is 540 wide, and 300 is raised to 420, even in a 400 px
    // parent, where x becomes (400 - 420) / 2 = -10. A preferred height of 500 leaves 500 - 120 =
    // 380 for the content. In a parent 500 high the content is held to 500 - 168 = 332, so the
    // card is 332 + 120 = 452.
    const Case cases[] = {
        {{1200, 800}, {0, 0}, 540, 330, 240},
        {{1200, 800}, {300, 0}, 420, 390, 240},
        {{400, 300}, {0, 0}, 420, -10, 240},
        {{1200, 800}, {600, 500}, 600, 300, 500},
        // The 380 px content area the preference asks for is capped at H - 168.
        {{1200, 500}, {600, 500}, 600, 300, 452},
    };
    for (const Case& c : cases) {
        host->resize(c.parent);
        AppSettingsDialog dialog(QStringLiteral("设置"), host);
        // A zero means no preference: with a height both sizes are set, with a width alone just
        // the width, and otherwise the defaults stay.
        if (c.preferred.height() > 0) {
            dialog.setPreferredSize(c.preferred);
        } else if (c.preferred.width() > 0) {
            dialog.setPreferredWidth(c.preferred.width());
        }
        QRect card;
        whileShown(host, [&] {
            card = dialog.findChild<QWidget*>(QStringLiteral("AppSettingsCard"))->geometry();
            dialog.reject();
        });
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_EQ(card.width(), c.cardWidth) << c.parent.width() << "x" << c.parent.height();
        EXPECT_EQ(card.x(), c.cardX);
        EXPECT_EQ(card.height(), c.cardHeight);
    }
}

TEST_F(InWindowDialogTest, SettingsCardReturnsOneOnlyForSave)
{
    AppSettingsDialog dialog(QStringLiteral("恢复默认设置"), host);
    const auto press = [&](const char* name) {
        // Scheduled anew for each run, as the timer of whileShown fires its callback once. The
        // same dialog object is used throughout, so a result left over from the run before would
        // show.
        whileShown(host, [&dialog, name] { dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click(); });
        return dialog.exec();
    };
    EXPECT_EQ(press("AppSettingsPrimary"), 1);
    EXPECT_EQ(press("AppSettingsSecondary"), 0);
    EXPECT_EQ(press("AppSettingsClose"), 0);
    // A second save after a cancel starts again from 0 and ends at 1.
    EXPECT_EQ(press("AppSettingsPrimary"), 1);
    whileShown(host, [&dialog] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
    });
    EXPECT_EQ(dialog.exec(), 0);

    QString shownTitle;
    // The title is changed while the card is up, so the label has to follow and not just take its
    // text at the start.
    whileShown(host, [&dialog, &shownTitle] {
        dialog.setWindowTitle(QStringLiteral("新标题"));
        shownTitle = dialog.findChild<QLabel*>(QStringLiteral("AppSettingsTitle"))->text();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(shownTitle, QStringLiteral("新标题"));
}

TEST(AppSpinBoxes, ShareOneHeightAndMinimumWidth)
{
    AppSpinBox whole;
    AppDoubleSpinBox decimal;
    // The two types share no nearer base than QAbstractSpinBox that this loop needs, so the casts
    // give the list one element type.
    for (QAbstractSpinBox* box : {static_cast<QAbstractSpinBox*>(&whole), static_cast<QAbstractSpinBox*>(&decimal)}) {
        // Shown first, so that style and size hints are applied before the height and width are
        // read.
        box->show();
        EXPECT_EQ(box->height(), 36);
        EXPECT_GE(box->width(), 180);
        EXPECT_TRUE(box->isAccelerated());
    }
}

} // namespace
