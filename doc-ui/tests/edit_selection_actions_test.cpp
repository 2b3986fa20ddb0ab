/*
 * Checks what the page does with a selected area: copying it, cropping to it or dropping it. The
 * binder is called directly with rectangles in fractions of the page, so no mouse drag blurs the
 * limits being tested. Copies and refusals answer at once through a signal or the status text,
 * while a crop is handed to the workspace and awaited there.
 */
#include "doc-ui/pages/edit/edit_workspace_annotation_binder.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/tests/editpage_test_support.h"
#include "doc-ui/widgets/imageviewer.h"

#include <gtest/gtest.h>

namespace {

using namespace doc::ui;
using edit_test::EditPageFixture;
using edit_test::waitFor;

class SelectionActionsTest : public EditPageFixture {
};

TEST_F(SelectionActionsTest, CopiesCropsAndCancelsWorkOnTheBoundPageOnly)
{
    makePage();
    // The odd width makes half a page fall between two columns, and the state is kept to recognise
    // the new revision after the crop.
    const EditViewState before = openPage(0, writeImage(QStringLiteral("odd.png"), 101, 60));
    EditWorkspaceAnnotationBinder* binder = page->annotationBinder();
    ImageViewer* viewer = page->imageViewer();

    // Half of 101 columns rounds to 51 from 51: only the 50 inside are copied.
    QSignalSpy copied(binder, &EditWorkspaceAnnotationBinder::clipboardImageReady);
    binder->applySelectionAction(ImageViewer::SelectionCopy, QRectF(0.5, 0.0, 0.5, 1.0));
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.at(0).at(0).value<QImage>().size(), QSize(50, 60));
    EXPECT_EQ(lastStatus(), QStringLiteral("已复制选区到剪贴板（50×60）"));

    // The canvas has left the selection mode before the refusal is told.
    viewer->setSelectionActionMode(ImageViewer::SelectionCrop);
    // 0.1 + 0.9 + 1e-6 passes the right edge by a millionth, far more than the tolerance of 1e-9,
    // and is refused. The zero width further down is refused with the same text.
    binder->applySelectionAction(ImageViewer::SelectionCrop, QRectF(0.1, 0.1, 0.9 + 1e-6, 0.5));
    EXPECT_EQ(lastStatus(), QStringLiteral("操作失败：选区无效"));
    EXPECT_EQ(viewer->selectionActionMode(), ImageViewer::SelectionActionNone);
    binder->applySelectionAction(ImageViewer::SelectionCrop, QRectF(0.1, 0.1, 0.0, 0.5));
    EXPECT_EQ(lastStatus(), QStringLiteral("操作失败：选区无效"));

    // A cancelled action returns the strip to its select tool silently.
    QSignalSpy activated(page->canvasToolBar(), &CanvasToolBar::toolActivated);
    binder->onSelectionActionCancelled(ImageViewer::SelectionEraseOutside);
    EXPECT_EQ(lastStatus(), QStringLiteral("已取消外擦除"));
    EXPECT_EQ(page->canvasToolBar()->activeTool(), CanvasToolBar::Select);
    // The tool changes without toolActivated, so listeners do not take the return to Select for a
    // choice by the user.
    EXPECT_TRUE(activated.isEmpty());

    // The document is a single image, hence one page, and merging is refused before any selection
    // starts.
    binder->enterMergeSelection(CanvasToolBar::MergeLeftRight);
    EXPECT_EQ(lastStatus(), QStringLiteral("至少需要两页文档才可执行页面合并"));

    // Within the page's 1e-9 tolerance the crop goes to the workspace.
    binder->applySelectionAction(ImageViewer::SelectionCrop, QRectF(0.0, 0.0, 0.5 + 0.5 + 1e-10, 0.5));
    EXPECT_EQ(lastStatus(), QStringLiteral("正在执行裁剪..."));
    ASSERT_TRUE(waitFor([&] {
        const EditViewState state = workspace()->state();
        return state.currentTarget.revision != before.currentTarget.revision && !state.applyRunning;
    }));
    // Half of 60 rows leaves 30. The width stays 101, so the excess of 1e-10 adds no column.
    EXPECT_EQ(workspace()->state().pages.at(0).pixelSize, QSize(101, 30));
}

} // namespace
