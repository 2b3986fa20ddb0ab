#include "doc-fileio/assets/asset_hash.h"

#include <QRegularExpression>

namespace doc::fileio {

QString normalizeAssetHash(const QString& hash)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString trimmed = hash.trimmed();
    if (!pattern.match(trimmed).hasMatch()) {
        return {};
    }
    return trimmed.toLower();
}

} // namespace doc::fileio
