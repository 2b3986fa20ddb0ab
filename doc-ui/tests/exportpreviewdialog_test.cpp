/*
 * Drives the export preview dialog over a shown host widget and checks what it gives out: the page
 * on display, the parameter map, and the export and cancel signals. The helper open() builds a new
 * dialog whose page source logs each requested index and returns a blank image, so a test can tell
 * a fetched preview from a kept one. Controls are found by object name and operated as a user
 * would, then the outcome is read from parameters() or a signal spy.
 */
#include "doc-ui/widgets/exportpreviewdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ExportPreviewDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(1200, 800);
        host->show();
    }

    // Takes a zero-based current page, with -1 for none. The previous dialog is destroyed, so
    // widget pointers from it are no longer valid, but asked keeps its old entries.
    ExportPreviewDialog* open(int pages, int current, const QString& format = QStringLiteral("pdf"))
    {
        dialog = std::make_unique<ExportPreviewDialog>(
            host.get(), pages,
            [this](int index, int edge) {
                asked.append(index);
                QImage image(edge / 2, edge, QImage::Format_RGB32);
                image.fill(Qt::white);
                return image;
            },
            format, current);
        return dialog.get();
    }

    // Gives null unless a child matches both the name and the type T; the helpers below use the
    // result directly, so the names must be those the dialog sets.
    template <typename T>
    T* child(const char* name) const
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    QSpinBox* from() const { return child<QSpinBox>("PageRangeFromSpin"); }
    QSpinBox* to() const { return child<QSpinBox>("PageRangeToSpin"); }
    QAbstractButton* allPages() const { return child<QAbstractButton>("AllPagesOption"); }
    QAbstractButton* range() const { return child<QAbstractButton>("SpecifiedRangeOption"); }
    QString indicator() const { return child<QLabel>("ExportPageIndicator")->text(); }
    void press(const char* button) const { child<QPushButton>(button)->click(); }
    // Builds an expected map, unlike the overload without arguments, which returns the option
    // button.
    QVariantMap range(bool all, int first, int last) const
    {
        return {{QStringLiteral("allPages"), all}, {QStringLiteral("pageFrom"), first}, {QStringLiteral("pageTo"), last}};
    }
    // Cuts the parameters down to the three range keys and fixes their types, so that a comparison
    // ignores the format's own options.
    QVariantMap rangeOf(const QVariantMap& params) const
    {
        return range(params.value(QStringLiteral("allPages")).toBool(), params.value(QStringLiteral("pageFrom")).toInt(),
                     params.value(QStringLiteral("pageTo")).toInt());
    }

    // Declared before dialog so that it is destroyed after it; the other way round, the host would
    // delete its child and the unique_ptr would delete it again.
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ExportPreviewDialog> dialog;
    // Zero-based page indexes in the order the dialog fetched them.
    QList<int> asked;
};

// Where the range starts, and what the map says, by page count and the
// page current when the dialog opens.
TEST_F(ExportPreviewDialogTest, TheRangeStartsFromTheCurrentPageOrCoversEveryPage)
{
    struct Case {
        int pages;
        int current;
        bool rangeChecked;
        bool rangeEnabled;
        int from;
        int to;
        QString indicator;
        int shown;
    };
    // Indexes count from 0 and the boxes from 1: index 2 of 5 gives the range 3 to 3 and "3 / 5".
    // Index 9 is cut to 4, page 5. With one page or none there is nothing to choose, so the range
    // option is disabled.
    const QList<Case> cases{
        {5, -1, false, true, 1, 5, "1 / 5", 0}, // a batch
        {5, 2, true, true, 3, 3, "3 / 5", 2},
        {5, 9, true, true, 5, 5, "5 / 5", 4}, // beyond the last page
        {1, 0, false, false, 1, 1, "1 / 1", 0},
        {0, -1, false, false, 1, 1, "0 / 0", 0},
    };
    for (const Case& c : cases) {
        open(c.pages, c.current);
        SCOPED_TRACE(testing::Message() << c.pages << " pages, current " << c.current);
        EXPECT_EQ(range()->isChecked(), c.rangeChecked);
        EXPECT_EQ(allPages()->isChecked(), !c.rangeChecked);
        EXPECT_EQ(range()->isEnabled(), c.rangeEnabled);
        EXPECT_EQ(from()->value(), c.from);
        EXPECT_EQ(to()->value(), c.to);
        EXPECT_EQ(from()->isReadOnly(), !c.rangeChecked);
        EXPECT_EQ(indicator(), c.indicator);
        EXPECT_EQ(dialog->shownPageIndex(), c.shown);
        EXPECT_EQ(asked.last(), c.shown);
        // isVisibleTo asks whether the editor would show if its option did, so the answer does not
        // depend on the dialog being on screen.
        EXPECT_EQ(child<QWidget>("PageRangeEditor")->isVisibleTo(range()), c.pages >= 2);
        EXPECT_EQ(range()->property("reservedRightWidth").toInt() > 0, c.pages >= 2);
        // An empty document still reports 1 to 1, as page numbers in the map start at 1.
        const int last = std::max(c.pages, 1);
        EXPECT_EQ(rangeOf(dialog->parameters()), c.rangeChecked ? range(false, c.from, c.to) : range(true, 1, last));
        EXPECT_EQ(child<QPushButton>("ExportNextPage")->isEnabled(), c.shown < c.pages - 1);
        EXPECT_EQ(child<QPushButton>("ExportPreviousPage")->isEnabled(), c.shown > 0);
    }
    // The dialog still open is that of the last case, with zero pages, which gets the same wording
    // as a single page.
    EXPECT_EQ(range()->accessibleDescription(), QStringLiteral("当前文档只有 1 页"));
}

TEST_F(ExportPreviewDialogTest, TheRangeBoxesKeepFromBelowToAndAClickIntoThemPicksTheRange)
{
    open(5, -1);
    QSignalSpy requested(dialog.get(), &ExportPreviewDialog::exportRequested);
    // Sent straight to the box, as a mouse click would bring it; the range is not selected yet,
    // because the dialog opened without a current page.
    QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(from(), &click);
    ASSERT_TRUE(range()->isChecked());
    EXPECT_FALSE(from()->isReadOnly());
    EXPECT_FALSE(to()->isReadOnly());

    // The box just changed wins and pulls the other along. From 1 to 5: to=2 gives 1-2, from=4
    // pushes to up for 4-4, from=3 gives 3-4, to=1 pulls from down for 1-1, and to=3 ends at 1-3.
    to()->setValue(2);
    from()->setValue(4);
    EXPECT_EQ(to()->value(), 4);
    from()->setValue(3);
    to()->setValue(1);
    EXPECT_EQ(from()->value(), 1);
    to()->setValue(3);
    press("ExportPrimaryAction");
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.first().at(0).toString(), QStringLiteral("pdf"));
    EXPECT_EQ(rangeOf(requested.first().at(1).toMap()), range(false, 1, 3));

    // All pages again: the boxes are locked and no longer count.
    allPages()->click();
    EXPECT_TRUE(from()->isReadOnly());
    press("ExportPrimaryAction");
    ASSERT_EQ(requested.size(), 2);
    // The whole document is reported, 1 to 5, although the range last entered was 1 to 3.
    EXPECT_EQ(rangeOf(requested.last().at(1).toMap()), range(true, 1, 5));
}

TEST_F(ExportPreviewDialogTest, PagesStepAndOnlyTheLastEightPreviewsAreKept)
{
    open(10, -1);
    press("ExportPreviousPage"); // nothing before the first page
    EXPECT_EQ(dialog->shownPageIndex(), 0);
    // Opening has already fetched index 0; eight steps lead to index 8, shown as "9 / 10", with
    // one fetch per page.
    for (int i = 1; i < 9; ++i) {
        press("ExportNextPage");
    }
    EXPECT_EQ(indicator(), QStringLiteral("9 / 10"));
    EXPECT_EQ(asked, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    press("ExportLastPage");
    EXPECT_EQ(indicator(), QStringLiteral("10 / 10"));
    EXPECT_FALSE(child<QPushButton>("ExportNextPage")->isEnabled());
    // Clicking a disabled button does nothing, so the index stays at 9.
    press("ExportNextPage");
    EXPECT_EQ(dialog->shownPageIndex(), 9);

    // Ten pages fetched: the first two have been dropped, the rest are kept.
    asked.clear();
    // Indexes 2 to 9 are the eight kept, and these seven steps go from 9 down to 2, so no page is
    // fetched again.
    for (int i = 8; i >= 2; --i) {
        press("ExportPreviousPage");
    }
    EXPECT_TRUE(asked.isEmpty());
    // Jumps over index 1, so index 0 is the single new fetch.
    press("ExportFirstPage");
    EXPECT_EQ(asked, QList<int>({0}));
    EXPECT_FALSE(child<QPushButton>("ExportFirstPage")->isEnabled());
}

TEST_F(ExportPreviewDialogTest, EachFormatCarriesItsOwnOptions)
{
    struct Case {
        const char* format;
        const char* title;
        QStringList keys;
    };
    const QStringList rangeKeys{QStringLiteral("allPages"), QStringLiteral("pageFrom"), QStringLiteral("pageTo")};
    // The range keys come on top of these; a format without options of its own, like the last one,
    // carries just the range.
    const QList<Case> cases{
        {"txt", "导出为  |  TXT(OCR)", {"languages", "exportMode", "encoding"}},
        {"docx", "导出为  |  DOCX(版式)", {"languages", "pageArea", "exportMode", "ocrPreference"}},
        {"pdf", "导出为  |  PDF", {"quality", "pageArea", "exportMode", "pdfFormat"}},
        {"ofd", "导出为  |  OFD", {"quality", "pageArea", "exportMode"}},
        {"image", "导出为  |  图片", {"quality", "imageFormat", "bitDepth", "colorMode", "compression"}},
        {"webp", "导出为  |  WEBP", {}},
    };
    for (const Case& c : cases) {
        open(3, -1, QString::fromLatin1(c.format));
        SCOPED_TRACE(c.format);
        EXPECT_EQ(child<QLabel>("ExportTitle")->text(), QString::fromUtf8(c.title));
        QStringList expected = c.keys + rangeKeys;
        QStringList keys = dialog->parameters().keys();
        // Sorted on both sides so that a missing or extra key fails the test but the order does
        // not.
        expected.sort();
        keys.sort();
        EXPECT_EQ(keys, expected);
    }

    // Images: only a multi-page TIFF asks how to split, and the shown
    // page's controls give the values.
    open(3, -1, QStringLiteral("image"));
    QComboBox* format = nullptr;
    // Told apart from the other combo boxes by the data of its first item.
    for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
        if (combo->itemData(0).toString() == QLatin1String("jpg")) {
            format = combo;
        }
    }
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(dialog->parameters().value(QStringLiteral("quality")), QStringLiteral("high"));
    // The options page follows the format index, and the map is read from that page. Index 3 adds
    // exportMode, index 2 drops it again, and bitDepth changes from 24 to 32 between indexes 2 and
    // 1.
    format->setCurrentIndex(3);
    EXPECT_EQ(dialog->parameters().value(QStringLiteral("exportMode")), QStringLiteral("merge"));
    EXPECT_EQ(dialog->findChild<QStackedWidget*>(QStringLiteral("ExportImageOptions"))->currentIndex(), 3);
    format->setCurrentIndex(2);
    EXPECT_FALSE(dialog->parameters().contains(QStringLiteral("exportMode")));
    EXPECT_EQ(dialog->parameters().value(QStringLiteral("bitDepth")).toInt(), 24);
    format->setCurrentIndex(1);
    EXPECT_EQ(dialog->parameters().value(QStringLiteral("bitDepth")).toInt(), 32);
    // A missing key yields an invalid QVariant, so this checks that images carry no languages.
    EXPECT_EQ(dialog->parameters().value(QStringLiteral("languages")), QVariant());
}

TEST_F(ExportPreviewDialogTest, TheCardFollowsItsParentAndEscapeCancels)
{
    struct Case {
        QSize parent;
        QRect card;
    };
    // Side margins are 24 in both cases: 1000 - 48 = 952 and 800 - 48 = 752. The top and bottom
    // margins are 40 at the larger size (760 - 80 = 680) and 24 at the smaller one (600 - 48 =
    // 552).
    const QList<Case> cases{
        {{1000, 760}, {24, 40, 952, 680}},
        {{800, 600}, {24, 24, 752, 552}},
    };
    open(2, -1);
    for (const Case& c : cases) {
        host->resize(c.parent);
        // Checked right after the resize with no event loop in between, so the dialog has to
        // follow its parent at once.
        EXPECT_EQ(dialog->geometry(), QRect(QPoint(), c.parent));
        EXPECT_EQ(child<QWidget>("ExportCard")->geometry(), c.card);
    }
    // Narrow: the options go below the preview, at most half the card.
    QWidget* options = child<QWidget>("ExportParametersScroll")->parentWidget();
    // Half of the card height of 552 set by the last case.
    EXPECT_EQ(options->maximumHeight(), 276);
    // Wide again, the options are limited in width instead of height.
    host->resize(1200, 800);
    EXPECT_EQ(options->maximumWidth(), 320);

    // Without a parent the dialog picks its own size, with 40 around the card: 1040 - 80 = 960 and
    // 760 - 80 = 680. The page source is an empty function, so the canvas shows its no-page text
    // although the page count is 1.
    ExportPreviewDialog alone(nullptr, 1, {}, QStringLiteral("pdf"), 0);
    EXPECT_EQ(alone.size(), QSize(1040, 760));
    EXPECT_EQ(alone.findChild<QWidget*>(QStringLiteral("ExportCard"))->geometry(), QRect(40, 40, 960, 680));
    EXPECT_EQ(alone.findChild<QLabel*>(QStringLiteral("PreviewCanvas"))->text(), QStringLiteral("（无可用页面）"));

    QSignalSpy cancelled(dialog.get(), &ExportPreviewDialog::cancelled);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &escape);
    // Cancelling only emits the signal here; the dialog stays usable, and the close button below
    // can cancel a second time.
    EXPECT_EQ(cancelled.size(), 1);
    press("ExportClose");
    EXPECT_EQ(cancelled.size(), 2);
}

} // namespace
