#include "doc-ui/pages/edit/edit_view_state.h"

#include "doc-domain/records/value_rules.h"

#include <QFileInfo>

namespace doc::ui {

QImage buildPageThumbnail(const doc::domain::PageRecord& page, const QImage& currentImage,
                          const QImage& cachedThumbnail)
{
    if (page.materializationState != static_cast<int>(doc::domain::PageMaterializationState::Materialized)
        || !doc::domain::isNonBlank(page.imageAsset.hash)) {
        return {};
    }
    const QImage& image = !currentImage.isNull() ? currentImage : cachedThumbnail;
    if (image.isNull()) {
        return {};
    }
    const QSize bound(200, 320);
    if (image.size() == image.size().boundedTo(bound)) {
        return image;
    }
    return image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString lowerCaseSuffix(const QString& source)
{
    return QFileInfo(source).suffix().toLower();
}

} // namespace doc::ui
