/*
 * Checks that one click on a format option confirms it without a further step, and that the close
 * button reports a cancel and no format.
 */
#include "doc-ui/widgets/exportformatpopover.h"

#include "doc-ui/tests/widget_test_support.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ExportFormatPopoverTest, OneClickConfirmsAFormatAndCloseOnlyCancels)
{
    widget_test::ensureResources();
    ExportFormatPopover popover;
    const QList<QRadioButton*> options = popover.findChildren<QRadioButton*>();
    ASSERT_EQ(options.size(), 8);
    QStringList ids;
    for (QRadioButton* option : options) {
        ids.append(option->property("formatId").toString());
    }
    // Order counts here too: the clicks below take the first and last entries as docx and image.
    EXPECT_EQ(ids, QStringList({"docx", "xlsx", "ofd", "dual_ofd", "pdf", "dual_pdf", "txt", "image"}));
    EXPECT_TRUE(options.first()->isChecked());

    QSignalSpy confirmed(&popover, &ExportFormatPopover::formatConfirmed);
    QSignalSpy cancelled(&popover, &ExportFormatPopover::cancelled);
    // This option is already checked, so the click does not toggle it, yet it must still confirm;
    // a popover listening to toggled would stay silent.
    options.first()->click();
    options.last()->click();
    ASSERT_EQ(confirmed.count(), 2);
    EXPECT_EQ(confirmed.at(0).at(0).toString(), QStringLiteral("docx"));
    EXPECT_EQ(confirmed.at(1).at(0).toString(), QStringLiteral("image"));
    EXPECT_TRUE(cancelled.isEmpty());

    popover.findChild<QPushButton*>(QStringLiteral("ExportFormatPopoverClose"))->click();
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(confirmed.count(), 2);
}

} // namespace
