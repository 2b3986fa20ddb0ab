/*
 * Checks that choosing a preset writes its template into the text field and that typing switches
 * the choice to the custom entry.
 */
#include "doc-ui/tests/widget_test_support.h"
#include "doc-ui/widgets/namingtemplatewidget.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

TEST(NamingTemplateWidget, PresetsFillTheTextAndTypingMakesItCustom)
{
    widget_test::ensureResources();
    NamingTemplateWidget widget;
    auto* preset = widget.findChild<QComboBox*>(QStringLiteral("namingTemplatePreset"));
    auto* text = widget.findChild<QLineEdit*>(QStringLiteral("namingTemplateText"));
    ASSERT_NE(preset, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(preset->count(), 6);
    EXPECT_EQ(text->text(), QStringLiteral("{date}_{seq}"));

    preset->setCurrentIndex(4);
    EXPECT_EQ(text->text(), QStringLiteral("{date}_{barcode}_{seq}"));
    // Index 5 is the custom entry: it has no template of its own and leaves the text as it is.
    preset->setCurrentIndex(5);
    EXPECT_EQ(text->text(), QStringLiteral("{date}_{barcode}_{seq}"));

    preset->setCurrentIndex(2);
    text->setFocus();
    // Puts the cursor at the end without selecting, so the typed "_x" extends "{barcode}" instead
    // of replacing it.
    text->end(false);
    QTest::keyClicks(text, QStringLiteral("_x"));
    EXPECT_EQ(preset->currentIndex(), 5);
    EXPECT_EQ(text->text(), QStringLiteral("{barcode}_x"));
    // Text set by the program is no edit of the user's.
    preset->setCurrentIndex(1);
    EXPECT_EQ(preset->currentIndex(), 1);
    EXPECT_EQ(text->text(), QStringLiteral("{date}_{time}"));
}

} // namespace
