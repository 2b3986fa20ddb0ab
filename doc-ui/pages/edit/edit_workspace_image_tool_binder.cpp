#include "doc-ui/pages/edit/edit_workspace_image_tool_binder.h"

#include "doc-ui/pages/edit/edit_workspace_presenter.h"

#include <QCoreApplication>
#include "doc-ui/widgets/toolsidebar.h"

namespace doc::ui {

EditWorkspaceImageToolBinder::EditWorkspaceImageToolBinder(ToolSidebar* sidebar, EditWorkspacePresenter* presenter,
                                                           QObject* parent)
    : QObject(parent)
    , m_sidebar(sidebar)
    , m_presenter(presenter)
{
    if (sidebar) {
        connect(sidebar, &ToolSidebar::toolClicked, this, &EditWorkspaceImageToolBinder::onToolClicked);
    }
}

void EditWorkspaceImageToolBinder::onToolClicked(const QString& toolId)
{
    if (!m_sidebar || m_sidebar->mode() == QLatin1String("batch")) {
        return;
    }
    if (toolId == QLatin1String("__export__") || toolId == QLatin1String("__print__") || toolId == QLatin1String("ocr")
        || toolId == QLatin1String("barcode")) {
        return;
    }
    // The tool panels, previews and applies of the single-page tools are
    // not part of this page yet; say so instead of doing nothing.
    emit statusMessage(QCoreApplication::translate("doc::ui::EditWorkspaceImageToolBinder", "该工具的参数面板尚未接入"));
}

} // namespace doc::ui
