#include "doc-ui/shell/mainwindow.h"

#include "doc-ui/pages/edit/editpage.h"
#include "quillotool/standins/capture_pages.h"

void MainWindow::enterScannerCapture()
{
    // Going to capture drops whatever waited for the editor; an approval
    // arriving later finds no record and opens nothing.
    pendingOpen.reset();
    pendingCaptureInsert.reset();
    scannerCapturePage->leaveInsertMode();
    showPage(ScannerCapturePageId);
}

void MainWindow::enterCameraCapture()
{
    pendingOpen.reset();
    pendingCaptureInsert.reset();
    cameraCapturePage->leaveInsertMode();
    showPage(CameraCapturePageId);
}

void MainWindow::beginCaptureInsert(const doc::ui::WorkspaceInsertAnchor& anchor, bool camera)
{
    QString error;
    if (!editPage->validateCaptureInsertAnchor(anchor, &error)) {
        if (!error.isEmpty()) {
            updateStatusBar(error);
        }
        return;
    }
    pendingCaptureInsert = anchor;
    if (camera) {
        cameraCapturePage->enterInsertMode(anchor.insertIndex);
        showPage(CameraCapturePageId);
    } else {
        scannerCapturePage->enterInsertMode(anchor.insertIndex);
        showPage(ScannerCapturePageId);
    }
}
