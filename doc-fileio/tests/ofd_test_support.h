#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

namespace doc::fileio::ofdtest {

// Writes an unpacked OFD package: OFD.xml, a document of one page area
// (millimetres), the given public resources and one Content.xml per page.
// Extra files are written as given, by package-relative name.
QString writePackageDirectory(const QString& directory, const QStringList& pageContents, const QString& publicRes = {},
                              double widthMm = 210.0, double heightMm = 297.0,
                              const QMap<QString, QByteArray>& extraFiles = {});

// A Content.xml with one layer of the given objects.
QString pageContent(const QString& objects);

// Every entry of an archive, read with libzip.
QMap<QString, QByteArray> zipEntries(const QString& file);

// Runs xmllint --noout on every XML entry; returns the names that fail.
QStringList malformedXmlEntries(const QString& file, const QString& scratchDirectory);

QByteArray pngBytes(const QImage& image);

// Mean absolute difference per channel of two images of one size, as RGB.
double meanDifference(const QImage& a, const QImage& b);

} // namespace doc::fileio::ofdtest
