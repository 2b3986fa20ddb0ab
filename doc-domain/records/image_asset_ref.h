#pragma once

#include "doc-domain/records/value_rules.h"

#include <QMetaType>
#include <QSize>
#include <QString>

namespace doc::domain {

// A stored page image as every record refers to it: the store names the
// file by the content hash; the rest is what was known when it was written.
struct ImageAssetRef {
    QString hash;
    QString path;
    QSize size;
    int dpi = 300;

    bool isValid() const { return isNonBlank(hash); }

    friend bool operator==(const ImageAssetRef& a, const ImageAssetRef& b)
    {
        return a.hash == b.hash && a.path == b.path && a.size == b.size && a.dpi == b.dpi;
    }
};

} // namespace doc::domain

Q_DECLARE_METATYPE(doc::domain::ImageAssetRef)
