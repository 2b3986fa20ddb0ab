#pragma once

#include <QByteArray>
#include <QDate>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace doc::app {

// Suffixes are compared as given: callers lower-case them first.
bool isBrowseImageExtension(const QString& suffix);
bool isPdfExtension(const QString& suffix);
bool isOfdExtension(const QString& suffix);
// The writer format a processed image is written back in.
QByteArray imageFormatForExtension(const QString& suffix);
bool isSplitExportMode(const QVariantMap& options);

// `wanted` inside `directory`, or the first free "<base>_<n><.suffix>";
// names handed out through `usedPaths` are never handed out twice, even
// before they are written.
QString uniqueOutputPath(const QString& directory, const QString& wanted, QSet<QString>* usedPaths);
// <directory>/<complete base name><extension>, not made unique.
QString outputFilePathFor(const QString& outputDirectory, const QFileInfo& source, const QString& extension);
// <directory>/<base>_<page number padded to max(3, digits of pageCount)><extension>.
QString pageOutputPath(const QString& outputDirectory, const QFileInfo& source, const QString& extension,
                       int pageIndex, int pageCount);
// True when `name` stays one file name inside its folder: not empty, no
// separator, not "." or "..".
bool isPlainFileName(const QString& name);
// The output name of a rename batch: {seq} (startSeq + index, zero-padded
// to zeroPad digits), {date} (yyyyMMdd) and {orig} (the source's complete
// base name) filled into the template, then the source's suffix. Empty when
// the template is empty or the result would not be one plain file name.
QString expandRenameTemplate(const QVariantMap& parameters, const QFileInfo& source, int index, const QDate& date);

} // namespace doc::app
