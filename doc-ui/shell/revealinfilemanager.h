#pragma once

#include <QString>

// Shows a file selected in the desktop's file manager, or opens a folder in
// it. True when the file manager was started; callers word the failure.
bool revealInFileManager(const QString& path);
