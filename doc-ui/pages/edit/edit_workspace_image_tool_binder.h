#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ToolSidebar;

namespace doc::ui {

class EditWorkspacePresenter;

// Opens and runs the single-page image tools of the tool sidebar: their
// parameter panels, previews and applies. It receives each tool click
// before the edit page, which routes output, recognition and batches.
class EditWorkspaceImageToolBinder : public QObject {
    Q_OBJECT

public:
    EditWorkspaceImageToolBinder(ToolSidebar* sidebar, EditWorkspacePresenter* presenter, QObject* parent = nullptr);

signals:
    void statusMessage(const QString& message);

private:
    void onToolClicked(const QString& toolId);

    QPointer<ToolSidebar> m_sidebar;
    QPointer<EditWorkspacePresenter> m_presenter;
};

} // namespace doc::ui
