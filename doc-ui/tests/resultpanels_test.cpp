/*
 * Drives the barcode and OCR result panels through their child widgets and checks the clipboard,
 * the signals and the visibility. Each test fills a panel, copies from it and then closes it, so
 * later checks build on the state left by earlier ones. Both tests go through the application's
 * one clipboard, so each copy overwrites the last.
 */
#include "doc-ui/widgets/barcoderesultpanel.h"
#include "doc-ui/widgets/ocrresultpanel.h"

#include "doc-ui/tests/widget_test_support.h"

#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

doc::recognition::RecognizedBarcode code(const QString& text)
{
    return {text, QStringLiteral("QRCode"), QRectF(0, 0, 10, 10)};
}

TEST(BarcodeResultPanelTest, ListsResultsCopiesThemAndEmptiesOnClose)
{
    widget_test::ensureResources();
    BarcodeResultPanel panel;
    EXPECT_TRUE(panel.isHidden());
    auto* copyAll = panel.findChild<QPushButton*>(QStringLiteral("BarcodeResultCopyAllButton"));
    auto* close = panel.findChild<QPushButton*>(QStringLiteral("BarcodeResultCloseButton"));
    auto* list = panel.findChild<QListWidget*>();
    EXPECT_FALSE(copyAll->isEnabled());

    QSignalSpy activated(&panel, &BarcodeResultPanel::resultActivated);
    panel.setResults({code(QStringLiteral("first")), code(QStringLiteral("second")), code(QStringLiteral("third"))});
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(list->count(), 3);
    // Setting results also selects the first one, which accounts for one activation with index 0.
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 0);

    // Indexes just outside 0 to 2 are ignored, and so is the index that is already current. Only
    // the move to 2 raises the count.
    panel.setCurrentIndex(-1);
    panel.setCurrentIndex(3);
    panel.setCurrentIndex(0);
    EXPECT_EQ(activated.count(), 1);
    panel.setCurrentIndex(2);
    EXPECT_EQ(activated.count(), 2);

    copyAll->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first\nsecond\nthird"));
    // Emitting the list's signal directly stands for a double click on row 1 without needing mouse
    // coordinates.
    emit list->itemDoubleClicked(list->item(1));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("second"));

    QSignalSpy closed(&panel, &BarcodeResultPanel::closeRequested);
    // The check runs inside the click, while the signal is being delivered, so it proves that the
    // results are cleared before listeners hear of the close.
    QObject::connect(&panel, &BarcodeResultPanel::closeRequested,
                     [&panel]() { EXPECT_TRUE(panel.results().isEmpty()); });
    close->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(panel.isHidden());
}

TEST(OcrResultPanelTest, CopiesTheEditedTextAndIgnoresBlankResults)
{
    widget_test::ensureResources();
    OcrResultPanel panel;
    auto* edit = panel.findChild<QPlainTextEdit*>();
    QPushButton* copy = nullptr;
    // The button is found by its exact label, including the leading space.
    for (QPushButton* button : panel.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral(" 复制")) {
            copy = button;
        }
    }
    ASSERT_NE(copy, nullptr);
    panel.setResult(QStringLiteral("  \n "), 0);
    EXPECT_FALSE(copy->isEnabled());
    // Text typed after a blank result does not enable copying; that takes a result with content.
    edit->setPlainText(QStringLiteral("typed"));
    EXPECT_FALSE(copy->isEnabled());

    panel.setResult(QStringLiteral("line one\nline two"), 2);
    EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("OcrMeta"))->text(), QStringLiteral("2 行"));
    // Copying reads the current editor text and trims both ends, so neither the recognized lines
    // nor the outer whitespace reach the clipboard.
    edit->setPlainText(QStringLiteral("  edited text \n"));
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("edited text"));

    QSignalSpy closed(&panel, &OcrResultPanel::closeRequested);
    // Every button except copy is clicked, and together they must request the close exactly once.
    for (QPushButton* button : panel.findChildren<QPushButton*>()) {
        if (button != copy) {
            button->click();
        }
    }
    EXPECT_EQ(closed.count(), 1);
}

} // namespace
