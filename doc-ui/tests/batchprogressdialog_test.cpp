/*
 * Drives a progress overlay through its public calls and checks the child widgets that show the
 * result. One test feeds it current and total pairs and reads back the bar's range, its value and
 * the percent text. The other resizes the parent page and checks that the overlay and its card
 * follow, then counts the cancel signals.
 */
#include "doc-ui/dialogs/batchprogressdialog.h"

#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QProgressBar* barOf(BatchProgressDialog& dialog)
{
    return dialog.findChild<QProgressBar*>();
}

QFrame* cardOf(BatchProgressDialog& dialog)
{
    return dialog.findChild<QFrame*>(QStringLiteral("Card"));
}

} // namespace

TEST(BatchProgressDialog, ShowsTheShareDoneAndGoesBusyWithoutATotal)
{
    QWidget page;
    BatchProgressDialog dialog(&page);
    EXPECT_TRUE(dialog.isHidden()) << "its owner shows it";
    struct Case {
        int current;
        int total;
        int minimum;
        int maximum;
        int value;
        const char* percent;
    };
    // A total of zero or less gives the range 0 to 0, which QProgressBar draws as busy; value -1
    // means the bar's value is not checked. Otherwise current is clamped, so -3 of 10 shows 0 and
    // 15 of 10 shows 10. The percentage is cut, not rounded: 2 of 3 is 66.67 and reads 66%.
    const Case cases[] = {
        {5, 0, 0, 0, -1, "\u2026"}, {5, -1, 0, 0, -1, "\u2026"}, {-3, 10, 0, 10, 0, "0%"},
        {15, 10, 0, 10, 10, "100%"}, {1, 3, 0, 3, 1, "33%"},      {2, 3, 0, 3, 2, "66%"},
    };
    for (const Case& c : cases) {
        dialog.setProgress(c.current, c.total);
        EXPECT_EQ(barOf(dialog)->minimum(), c.minimum) << c.current << '/' << c.total;
        EXPECT_EQ(barOf(dialog)->maximum(), c.maximum) << c.current << '/' << c.total;
        if (c.value >= 0) {
            EXPECT_EQ(barOf(dialog)->value(), c.value) << c.current << '/' << c.total;
        }
        EXPECT_EQ(dialog.percentText(), QString::fromUtf8(c.percent)) << c.current << '/' << c.total;
    }
    // Leaving the busy state starts again at 0 of 100 and does not bring back the 2 of 3 set last.
    dialog.setIndeterminate(true);
    dialog.setIndeterminate(false);
    EXPECT_EQ(barOf(dialog)->maximum(), 100);
    EXPECT_EQ(barOf(dialog)->value(), 0);
    EXPECT_EQ(dialog.percentText(), QStringLiteral("0%"));
}

TEST(BatchProgressDialog, CoversItsParentWithACentredCard)
{
    QWidget page;
    page.resize(400, 600);
    page.show();
    BatchProgressDialog dialog(&page, QStringLiteral("正在导出"), false);
    EXPECT_EQ(cardOf(dialog)->width(), 360);
    EXPECT_TRUE(dialog.findChild<QPushButton*>()->isHidden());
    for (const auto& [width, card] : {std::pair{900, 720}, std::pair{500, 436}, std::pair{400, 360}}) {
        page.resize(width, 600);
        EXPECT_EQ(dialog.geometry(), QRect(0, 0, width, 600));
        EXPECT_EQ(cardOf(dialog)->width(), card) << width;
        // Integer halves: a 500 wide page with a 436 card puts it at x = 32.
        EXPECT_EQ(cardOf(dialog)->x(), (width - card) / 2) << width;
    }
    page.resize(900, 200);
    EXPECT_LE(cardOf(dialog)->height(), 180);

    dialog.setCancelVisible(true);
    QSignalSpy cancelled(&dialog, &BatchProgressDialog::cancelRequested);
    // A disabled button ignores click(), so two signals show that the button stays usable after
    // the first cancel.
    dialog.findChild<QPushButton*>()->click();
    dialog.findChild<QPushButton*>()->click();
    EXPECT_EQ(cancelled.size(), 2);
}
