#pragma once

namespace doc::app {

// Why the edited document is about to be left; the workspace refuses values
// above Exit.
enum class EditLeaveAction : int {
    Back = 0,
    ReturnToFileList = 1,
    OpenAnotherFile = 2,
    OpenAnotherFolder = 3,
    ClearCaptureSession = 4,
    Exit = 5,
};

} // namespace doc::app
