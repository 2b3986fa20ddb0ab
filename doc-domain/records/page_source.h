#pragma once

#include <QString>

namespace doc::domain {

// Where a workspace page came from.
struct PageSource {
    QString path;
    int pageIndex = -1;

    friend bool operator==(const PageSource& a, const PageSource& b)
    {
        return a.path == b.path && a.pageIndex == b.pageIndex;
    }
};

} // namespace doc::domain
