/*
 * Drives the tool previews of the edit page, from the request in the sidebar to the edit that
 * reaches the workspace. Requests made in the wrong place are either ignored or answered with a
 * status text. A preview card is opened and over within the signal that asks for it, so each test
 * arms a timer beforehand that waits for the preview and presses a button from inside. After that
 * the workspace state and the presenter's events show whether an edit was made.
 */
#include "doc-ui/dialogs/singletoolpreviewdialog.h"
#include "doc-ui/pages/edit/edit_workspace_image_tool_binder.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/tests/editpage_test_support.h"
#include "doc-ui/widgets/toolsidebar.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace doc::ui;
using edit_test::EditPageFixture;
using edit_test::waitFor;

class ImageToolBinderTest : public EditPageFixture {
protected:
    // Runs `during` on the open preview card once it shows a finished
    // preview, then presses the card's button `buttonName`.
    void whenPreviewShown(const QString& buttonName, std::function<void(SingleToolPreviewDialog*)> during = {})
    {
        // Owned by the page, so a timer that never finishes goes away with it.
        auto* timer = new QTimer(page);
        timer->setInterval(10);
        // Shared, because the count must outlive this function and the lambda, which is not
        // mutable, could not change a plain copy.
        auto ticks = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, page, [this, timer, ticks, buttonName, during] {
            SingleToolPreviewDialog* dialog = page->imageToolBinder()->previewDialog();
            auto* image = dialog ? dialog->findChild<QLabel*>(QStringLiteral("PreviewCanvas")) : nullptr;
            // No pending request is not enough, as that can also hold before a preview was asked
            // for; the canvas must have a picture too.
            const bool shown = image && dialog->pendingRequestId() == 0 && !image->pixmap().isNull();
            // Gives up after 1000 ticks of 10 ms, about ten seconds. An open card is still handled
            // and its button pressed then, so a missing preview does not leave the test waiting
            // for ever.
            if (!shown && ++*ticks < 1000) {
                return;
            }
            // Stopped before the callback and the click, since either may process events and a
            // further tick would press the button twice. Deletion is deferred because the timer's
            // own signal is still being handled.
            timer->stop();
            timer->deleteLater();
            if (!dialog) {
                return;
            }
            if (during) {
                during(dialog);
            }
            dialog->findChild<QPushButton*>(buttonName)->click();
        });
        timer->start();
    }
};

TEST_F(ImageToolBinderTest, ToolsRunOnlyOnTheSingleTabOfAUsablePage)
{
    makePage();
    ToolSidebar* sidebar = page->toolSidebar();
    // Away from the first tab the request is dropped without even a status text, whereas on the
    // first tab, with no document open, it is refused with one.
    sidebar->findChild<QTabBar*>()->setCurrentIndex(1);
    const qsizetype said = statuses.size();
    page->imageToolBinder()->runToolPreview(QStringLiteral("deskew"));
    EXPECT_EQ(statuses.size(), said);
    EXPECT_EQ(page->imageToolBinder()->previewDialog(), nullptr);

    sidebar->findChild<QTabBar*>()->setCurrentIndex(0);
    page->imageToolBinder()->runToolPreview(QStringLiteral("deskew"));
    EXPECT_EQ(lastStatus(), QStringLiteral("当前页面暂时不能使用自动纠偏"));
    // Ids outside the preview panels belong to the page's own click handler.
    const qsizetype before = statuses.size();
    page->imageToolBinder()->runToolPreview(QStringLiteral("ocr"));
    EXPECT_EQ(statuses.size(), before);
}

TEST_F(ImageToolBinderTest, APreviewedToolIsAppliedToThePageItWasOpenedOn)
{
    makePage();
    const EditViewState before = openPage(0, writeImage(QStringLiteral("page.png"), 400, 300));
    QSignalSpy events(workspace(), &EditWorkspacePresenter::uiEvent);

    // Closing the card applies nothing.
    whenPreviewShown(QStringLiteral("SecondaryBtn"));
    emit page->toolSidebar()->toolClicked(QStringLiteral("color-mode-panel"));
    EXPECT_EQ(page->imageToolBinder()->previewDialog(), nullptr);
    // Leaves time for an edit wrongly started by closing the card to show up before its absence is
    // checked.
    facade_test::settle(50);
    EXPECT_EQ(workspace()->state().currentTarget, before.currentTarget);
    EXPECT_FALSE(workspace()->state().dirty);

    int appliedTo = 0;
    whenPreviewShown(QStringLiteral("PrimaryBtn"),
                     [&](SingleToolPreviewDialog* dialog) { appliedTo = dialog->sourceImageSize().width(); });
    emit page->toolSidebar()->toolClicked(QStringLiteral("color-mode-panel"));
    // Set only inside the callback, so a positive width proves that the card opened and had a
    // source image.
    EXPECT_GT(appliedTo, 0);
    ASSERT_TRUE(waitFor([&] {
        const EditViewState state = workspace()->state();
        return state.dirty && state.currentTarget.revision != before.currentTarget.revision && !state.applyRunning;
    }));
    // The outcome event can reach the page a pass of the event loop after the
    // workspace state does.
    const auto sawApply = [&] {
        // Other events may come before the outcome, so all of them are searched, and get_if passes
        // over those that hold another type.
        for (const QList<QVariant>& event : events) {
            const auto outcome = event.at(0).value<EditUiEvent>();
            const auto* edit = std::get_if<doc::app::WorkspaceImageEditOutcome>(&outcome);
            if (edit && edit->operationKind == static_cast<int>(doc::app::OperationKind::ImageApply)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(waitFor(sawApply));
}

} // namespace
