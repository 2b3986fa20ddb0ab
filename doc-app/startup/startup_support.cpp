/*
 * Works out start-up settings: an OpenCV thread count, the families in loaded font files and the
 * font order for a language. Both font lists are built through addFamilies, so a family named
 * twice keeps its first, higher place.
 */
#include "doc-app/startup/startup_support.h"

#include "doc-app/startup/startup_log.h"

#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>

#include <algorithm>

namespace {

void addFamilies(QStringList& list, const QStringList& families)
{
    for (const QString& family : families) {
        if (!family.isEmpty() && !list.contains(family)) {
            list.append(family);
        }
    }
}

} // namespace

int openCvThreadCountFor(int idealThreadCount)
{
    // A third of the logical processors, kept within 1 to 4: 2 gives 1, 8 gives 2, 16 gives 5 and
    // is cut to 4. Zero or negative input counts as one.
    const int logical = idealThreadCount < 2 ? 1 : idealThreadCount;
    return std::min(4, std::max(1, logical / 3));
}

QStringList loadApplicationFonts(const QStringList& paths)
{
    QStringList families;
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path)) {
            qCWarning(lcQuilloApp) << "应用字体不存在:" << path;
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(path);
        // A failed font is skipped so that the remaining files still load.
        if (id < 0) {
            qCWarning(lcQuilloApp) << "加载应用字体失败:" << path;
            continue;
        }
        // One font file can supply several families.
        addFamilies(families, QFontDatabase::applicationFontFamilies(id));
    }
    return families;
}

QStringList applicationFontFamilies(const QString& languageTag, const QStringList& defaultFamilies,
                                    const QStringList& sansFamilies, const QStringList& serifFamilies)
{
    QStringList families;
    // Other tags get no extra families in front and begin with the sans list.
    if (languageTag == QLatin1String("zh-TW")) {
        addFamilies(families, {QStringLiteral("Microsoft JhengHei UI"), QStringLiteral("Microsoft JhengHei"),
                               QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Source Han Sans TC")});
    } else if (languageTag == QLatin1String("en")) {
        addFamilies(families, defaultFamilies);
    }
    addFamilies(families, sansFamilies);
    addFamilies(families, serifFamilies);
    addFamilies(families, {QStringLiteral("Noto Sans SC"), QStringLiteral("Noto Serif SC")});
    return families;
}
