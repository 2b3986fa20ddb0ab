#pragma once

#include <QList>
#include <QString>

namespace doc::ui {

// One tool of the edit page's tool sidebar. `id` is what the sidebar emits
// and what the tool panels and invocation builders are keyed by; `toolId`
// is the registered image tool it stands for.
struct UiToolDescriptor {
    QString id;
    QString title;
    QString icon;
    QString category;
    QString description;
    // 1 single page, 2 batch, 3 both.
    int scopes = 0;
    QString toolId;
    bool comingSoon = false;
};

// The table is built on first use, in the interface language of that moment.
const UiToolDescriptor* findUiTool(const QString& id);
// The entries offered in a scope, each category's entries kept together in
// the order the categories first appear.
QList<UiToolDescriptor> uiToolsForScope(int scope);

} // namespace doc::ui
