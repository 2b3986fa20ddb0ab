#pragma once

#include <QString>

namespace doc::app {

// Name filters of the open and insert file dialogs.
QString openFileDialogFilter();
QString insertFileDialogFilter();

} // namespace doc::app
