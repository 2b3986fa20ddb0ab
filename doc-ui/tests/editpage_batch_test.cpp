#include "doc-ui/tests/editpage_test_support.h"

#include "doc-ui/widgets/batchtooldialog.h"
#include "doc-ui/widgets/filepanel.h"
#include "doc-ui/widgets/toolsidebar.h"

#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace doc::ui;
using edit_test::EditPageFixture;
using edit_test::waitFor;

class EditPageBatchTest : public EditPageFixture {
protected:
    QPushButton* button(QWidget* root, const QString& text)
    {
        for (QPushButton* b : root->findChildren<QPushButton*>()) {
            if (b->text() == text) {
                return b;
            }
        }
        return nullptr;
    }
};

// The checked pages, and only those, go through the tool set in the batch
// dialog; its preview already shows the edit before the user saves.
TEST_F(EditPageBatchTest, CheckedPagesRunTheToolSetInTheDialog)
{
    makePage();
    const EditViewState before = openPage(3, pdfOfPages(3));
    ASSERT_EQ(before.pages.size(), 3);
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(1);
    page->filePanel()->setCheckMode(true);
    page->filePanel()->setCheckedPageIds({before.pages.at(0).pageId, before.pages.at(2).pageId});

    QSize previewed;
    QTimer::singleShot(0, page, [&] {
        auto* dialog = page->findChild<BatchToolDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->pageCount(), 2);
        button(dialog, QStringLiteral("右转 90°"))->click();
        EXPECT_TRUE(waitFor([&] { return dialog->previewSerial() > 0 && !dialog->previewBusy(); }));
        previewed = dialog->previewImage().size();
        button(dialog, QStringLiteral("保存"))->click();
    });
    emit page->toolSidebar()->toolClicked(QStringLiteral("rotate-panel"));

    const QSize first = before.pages.at(0).pixelSize;
    EXPECT_EQ(previewed.width() > previewed.height(), first.width() < first.height());
    ASSERT_TRUE(waitFor([&] {
        const EditViewState now = workspace()->state();
        return now.pages.size() == 3 && now.pages.at(0).pixelSize == first.transposed()
               && now.pages.at(2).pixelSize == before.pages.at(2).pixelSize.transposed() && !now.saving;
    }));
    const EditViewState after = workspace()->state();
    EXPECT_EQ(after.pages.at(1).revision, before.pages.at(1).revision);
    EXPECT_EQ(after.pages.at(1).pixelSize, before.pages.at(1).pixelSize);
    EXPECT_EQ(page->findChild<BatchToolDialog*>(), nullptr);
}

TEST_F(EditPageBatchTest, CancellingTheDialogChangesNothing)
{
    makePage();
    const EditViewState before = openPage(3, pdfOfPages(2));
    page->toolSidebar()->findChild<QTabBar*>()->setCurrentIndex(1);
    page->filePanel()->setCheckMode(true);
    page->filePanel()->setCheckedPageIds({before.pages.at(1).pageId});
    QTimer::singleShot(0, page, [&] { button(page->findChild<BatchToolDialog*>(), QStringLiteral("取消"))->click(); });
    emit page->toolSidebar()->toolClicked(QStringLiteral("deskew"));
    facade_test::settle(50);
    const EditViewState after = workspace()->state();
    EXPECT_EQ(after.pages.at(1).revision, before.pages.at(1).revision);
    EXPECT_FALSE(after.dirty);
    EXPECT_EQ(page->batchProgressDialog(), nullptr);
}

// Suspected blank pages are checked, and deleted only when the user says
// so and at least one page stays.
TEST_F(EditPageBatchTest, BlankPageDetectionChecksSuspectsAndDeletesOnRequest)
{
    makePage();
    const EditViewState state = openPage(3, pdfOfPages(3));
    ASSERT_EQ(state.pages.size(), 3);
    doc::app::WorkspaceBlankPageDetectionOutcome outcome;
    outcome.operation.workspaceId = state.workspaceId;
    outcome.operation.generation = static_cast<quint64>(state.generation);
    outcome.result.checkedPages = {state.pages.at(0).pageId, state.pages.at(1).pageId, state.pages.at(2).pageId};

    // Nothing found: a notice, nothing changes.
    QStringList seen;
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    page->handleUiEvent(outcome);
    EXPECT_TRUE(seen.contains(QStringLiteral("空白页检测完成：未发现空白页（检测 3 页）"))) << seen.join(u'|').toStdString();

    // Every page blank: kept, so no empty document is left.
    outcome.result.blankPages = outcome.result.checkedPages;
    shell_test::answerOverlayLater(page->window(), QStringLiteral("delete"));
    shell_test::answerOverlayLater(page->window(), QStringLiteral("ok"), &seen);
    page->handleUiEvent(outcome);
    facade_test::settle(30);
    EXPECT_EQ(workspace()->state().pages.size(), 3);

    // "先查看" leaves the suspects checked; "删除空白页" deletes them.
    outcome.result.blankPages = {state.pages.at(1).pageId};
    shell_test::answerOverlayLater(page->window(), QStringLiteral("review"));
    page->handleUiEvent(outcome);
    EXPECT_EQ(page->filePanel()->checkedPageIds(), outcome.result.blankPages);
    EXPECT_EQ(lastStatus(), QStringLiteral("空白页检测完成：已选中 1/3 个疑似空白页，请在左侧确认"));
    EXPECT_EQ(workspace()->state().pages.size(), 3);

    shell_test::answerOverlayLater(page->window(), QStringLiteral("delete"));
    page->handleUiEvent(outcome);
    ASSERT_TRUE(waitFor([&] { return workspace()->state().pages.size() == 2; }));
    EXPECT_EQ(lastStatus(), QStringLiteral("已删除 1 个空白页"));
    EXPECT_EQ(workspace()->state().pages.at(1).pageId, state.pages.at(2).pageId);
}

} // namespace
