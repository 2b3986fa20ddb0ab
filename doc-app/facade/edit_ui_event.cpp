/*
 * Registers the event variant with Qt on the first call and returns the same id afterwards.
 */
#include "doc-app/facade/edit_ui_event.h"

namespace doc::ui {

int registerEditUiEventType()
{
    static const int id = qRegisterMetaType<EditUiEvent>("doc::ui::EditUiEvent");
    return id;
}

} // namespace doc::ui
