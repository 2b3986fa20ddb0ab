/*
 * Finds pages by id in one linear search, giving the first match or -1, which the pointer lookups
 * turn into null.
 */
#include "doc-domain/records/workspace_snapshot.h"

namespace doc::domain {

int WorkspaceSnapshot::indexOfPage(const PageId& id) const
{
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (pages.at(i).id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const PageRecord* WorkspaceSnapshot::findPage(const PageId& id) const
{
    const int index = indexOfPage(id);
    return index < 0 ? nullptr : &pages.at(index);
}

PageRecord* WorkspaceSnapshot::findPageForEdit(const PageId& id)
{
    const int index = indexOfPage(id);
    // The pointer leads into this snapshot's own list and holds until that list next changes.
    return index < 0 ? nullptr : &pages[index];
}

int indexOfPageId(const WorkspaceSnapshot& snapshot, const PageId& id)
{
    return snapshot.indexOfPage(id);
}

} // namespace doc::domain
