#include "doc-fileio/ofd/ofd_service.h"

namespace OfdService {

int pageCount(const QString&)
{
    return 0;
}

bool hasTextContent(const QString&)
{
    return false;
}

QImage renderPage(const QString&, int, int)
{
    return {};
}

QList<QImage> renderAllPages(const QString&, int, const std::function<bool()>&)
{
    return {};
}

QImage renderThumbnail(const QString&, int, int)
{
    return {};
}

OfdMaterializedPage materializePage(const QString&, int, int, bool* hasText, QString* text)
{
    if (hasText)
        *hasText = false;
    if (text && !text->isNull())
        *text = QString();
    return {};
}

} // namespace OfdService
