/*
 * Builds OFD packages as plain folders for tests and checks finished archives and images.
 * writePackageDirectory ties OFD.xml, Document.xml, the resource list and the page files together
 * by fixed relative paths, and pageContent supplies the XML of one page for it. In the other
 * direction, zipEntries unpacks an archive into memory and malformedXmlEntries passes its XML
 * entries to xmllint.
 */
#include "ofd_test_support.h"

#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <zip.h>

#include <cstdlib>

namespace doc::fileio::ofdtest {
namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::writeBytes(path, bytes);
}

} // namespace

QString writePackageDirectory(const QString& directory, const QStringList& pageContents, const QString& publicRes,
                              double widthMm, double heightMm, const QMap<QString, QByteArray>& extraFiles)
{
    writeFile(directory + QStringLiteral("/OFD.xml"),
              "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" Version=\"1.1\"><ofd:DocBody>"
              "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    QString pages;
    // IDs start at 1 and folders at 0, so the page with ID 1 lies in Pages/Page_0.
    for (int i = 0; i < pageContents.size(); ++i)
        pages += QStringLiteral("<ofd:Page ID=\"%1\" BaseLoc=\"Pages/Page_%2/Content.xml\"/>").arg(i + 1).arg(i);
    writeFile(directory + QStringLiteral("/Doc_0/Document.xml"),
              QStringLiteral("<ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:CommonData><ofd:PageArea>"
                             "<ofd:PhysicalBox>0 0 %1 %2</ofd:PhysicalBox></ofd:PageArea><ofd:PublicRes>PublicRes.xml"
                             "</ofd:PublicRes></ofd:CommonData><ofd:Pages>%3</ofd:Pages></ofd:Document>")
                  .arg(widthMm, 0, 'f', 4)
                  .arg(heightMm, 0, 'f', 4)
                  .arg(pages)
                  .toUtf8());
    // The list is written even when publicRes is empty, because Document.xml names it in any case.
    // BaseLoc "Res" is why media and font files belong in Doc_0/Res.
    writeFile(directory + QStringLiteral("/Doc_0/PublicRes.xml"),
              (QStringLiteral("<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\">") + publicRes
               + QStringLiteral("</ofd:Res>"))
                  .toUtf8());
    // Page text is written as given, unchecked, so a test can pass broken XML on purpose.
    for (int i = 0; i < pageContents.size(); ++i)
        writeFile(directory + QStringLiteral("/Doc_0/Pages/Page_%1/Content.xml").arg(i), pageContents[i].toUtf8());
    for (auto it = extraFiles.begin(); it != extraFiles.end(); ++it)
        writeFile(directory + QLatin1Char('/') + it.key(), it.value());
    return directory;
}

QString pageContent(const QString& objects)
{
    return QStringLiteral("<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content><ofd:Layer ID=\"2\">") + objects
           + QStringLiteral("</ofd:Layer></ofd:Content></ofd:Page>");
}

QMap<QString, QByteArray> zipEntries(const QString& file)
{
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    // A file that cannot be opened gives an empty map, the same as an archive without entries.
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0)
            continue;
        // st.size is the uncompressed size, so the buffer has room for the whole entry.
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (entry) {
            zip_fread(entry, bytes.data(), st.size);
            zip_fclose(entry);
        }
        entries.insert(QString::fromUtf8(st.name), bytes);
    }
    // zip_discard closes the archive without writing anything back. The map holds its own copies
    // of the bytes.
    zip_discard(archive);
    return entries;
}

QStringList malformedXmlEntries(const QString& file, const QString& scratchDirectory)
{
    QStringList malformed;
    const QMap<QString, QByteArray> entries = zipEntries(file);
    int n = 0;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.key().endsWith(QStringLiteral(".xml")))
            continue;
        // Numbered names keep the folders in entry names out of the scratch directory; n also
        // counts the XML entries for the check below.
        const QString part = scratchDirectory + QStringLiteral("/part_%1.xml").arg(n++);
        writeFile(part, it.value());
        // Starting at -1 makes an entry count as malformed unless the tool run reports 0.
        int exitCode = -1;
        test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), part}, &exitCode);
        if (exitCode != 0)
            malformed.append(it.key());
    }
    // Without this marker, an unreadable archive would return an empty list and look like one with
    // only well-formed XML.
    if (n == 0)
        malformed.append(QStringLiteral("<no XML parts>"));
    return malformed;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

double meanDifference(const QImage& a, const QImage& b)
{
    // 255 is the largest possible difference, so images that cannot be compared fail a test for a
    // small one.
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        // RGB888 has three bytes per pixel. Scan lines can end in padding, so the loop stops at
        // width * 3 and not at the line length.
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    // The widening to double comes before the multiplication, so large images do not overflow int.
    // One channel off by 30 everywhere gives 10.
    return sum / (double(x.width()) * x.height() * 3.0);
}

} // namespace doc::fileio::ofdtest
