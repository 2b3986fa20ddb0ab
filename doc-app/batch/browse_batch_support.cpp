/*
 * Sorts files into kinds by their suffix and builds the names that batch outputs are written
 * under. The functions keep no state of their own and write nothing: the path builders only join
 * strings, while uniqueOutputPath also looks at the disk. The set of names already handed out
 * belongs to the caller, so one set has to go through a whole batch to keep its names apart. A
 * rename template is filled in first and then checked as one plain file name.
 */
#include "doc-app/batch/browse_batch_support.h"

#include <QDir>

#include <algorithm>

namespace doc::app {

bool isBrowseImageExtension(const QString& suffix)
{
    static const QSet<QString> suffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("webp"),
                                        QStringLiteral("tif"), QStringLiteral("tiff")};
    return suffixes.contains(suffix);
}

bool isPdfExtension(const QString& suffix)
{
    return suffix == QLatin1String("pdf");
}

bool isOfdExtension(const QString& suffix)
{
    return suffix == QLatin1String("ofd");
}

QByteArray imageFormatForExtension(const QString& suffix)
{
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return "JPEG";
    }
    if (suffix == QLatin1String("bmp")) {
        return "BMP";
    }
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        return "TIFF";
    }
    if (suffix == QLatin1String("webp")) {
        return "WEBP";
    }
    if (suffix == QLatin1String("gif")) {
        return "GIF";
    }
    // Every other suffix, an empty one included, is written as PNG.
    return "PNG";
}

bool isSplitExportMode(const QVariantMap& options)
{
    // A missing mode reads as an empty string and so counts as not split.
    return options.value(QStringLiteral("exportMode")).toString() == QLatin1String("split");
}

QString uniqueOutputPath(const QString& directory, const QString& wanted, QSet<QString>* usedPaths)
{
    const QDir dir(directory);
    const QFileInfo wantedInfo(wanted);
    const QString suffix = wantedInfo.suffix().isEmpty() ? QString() : QLatin1Char('.') + wantedInfo.suffix();
    QString candidate = dir.absoluteFilePath(wanted);
    // With a.b.pdf taken the next tries are a.b_1.pdf and a.b_2.pdf, since only the last suffix is
    // split off. A null usedPaths leaves the disk as the only check.
    for (int n = 1;; ++n) {
        const bool taken = QFileInfo::exists(candidate) || (usedPaths && usedPaths->contains(candidate));
        if (!taken) {
            break;
        }
        candidate = dir.absoluteFilePath(
            QStringLiteral("%1_%2%3").arg(wantedInfo.completeBaseName()).arg(n).arg(suffix));
    }
    if (usedPaths) {
        usedPaths->insert(candidate);
    }
    return candidate;
}

QString outputFilePathFor(const QString& outputDirectory, const QFileInfo& source, const QString& extension)
{
    return QDir(outputDirectory).filePath(source.completeBaseName() + extension);
}

QString pageOutputPath(const QString& outputDirectory, const QFileInfo& source, const QString& extension,
                       int pageIndex, int pageCount)
{
    // 12 pages give width 3, so the first page ends in _001; 1500 pages give width 4 and _0001.
    // One width per document keeps its names in page order when sorted.
    const int width = std::max(3, static_cast<int>(QString::number(std::max(pageCount, 1)).size()));
    return QDir(outputDirectory)
        .filePath(QStringLiteral("%1_%2%3")
                      .arg(source.completeBaseName())
                      .arg(pageIndex + 1, width, 10, QLatin1Char('0'))
                      .arg(extension));
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

QString expandRenameTemplate(const QVariantMap& parameters, const QFileInfo& source, int index, const QDate& date)
{
    QString name = parameters.value(QStringLiteral("template")).toString().trimmed();
    if (name.isEmpty()) {
        return {};
    }
    const int start = parameters.value(QStringLiteral("startSeq"), 1).toInt();
    // The padding is a minimum width: with zeroPad 3, startSeq 5 and index 2 give 007, while 1234
    // keeps its four digits.
    const int pad = std::clamp(parameters.value(QStringLiteral("zeroPad"), 3).toInt(), 1, 8);
    name.replace(QLatin1String("{seq}"), QStringLiteral("%1").arg(start + index, pad, 10, QLatin1Char('0')));
    name.replace(QLatin1String("{date}"), date.toString(QStringLiteral("yyyyMMdd")));
    // The source name goes in last, so a {seq} or {date} that is part of it stays as text.
    name.replace(QLatin1String("{orig}"), source.completeBaseName());
    if (!source.suffix().isEmpty()) {
        name += QLatin1Char('.') + source.suffix();
    }
    // The finished name is checked, not the template alone: {date}/{orig} holds a separator and so
    // gives an empty result.
    return isPlainFileName(name) ? name : QString();
}

} // namespace doc::app
