#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace doc::fileio::test {

// One picture placed on a fixture page: a solid image of `pixels` drawn over
// `rect` (points, origin bottom left).
struct FixtureImage {
    QSize pixels;
    QRectF rect;
    QColor color = Qt::darkGray;
};

struct FixturePage {
    QSizeF points{612, 792};
    QString text;
    QList<FixtureImage> images;
};

// A test with its own temporary folder.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Files of a folder, hidden ones included, sorted by name.
    QStringList entries(const QString& folder) const;

    QTemporaryDir dir;
};

// An RGB888 image of one colour.
QImage solidImage(int width, int height, const QColor& color);

// Writes a PDF through PDFium's editing interface. Returns false when any
// PDFium call failed.
bool writeEditedPdf(const QString& path, const QList<FixturePage>& pages);

// A page of Helvetica text whose first `invisibleCount` characters map to
// U+200B, U+FEFF and control characters, followed by `visible`. Written by
// hand because PDFium's editor drops or replaces such characters.
bool writeInvisiblePrefixPdf(const QString& path, int invisibleCount, const QByteArray& visible);

inline FixturePage textPage(const QString& text, QSizeF points = {612, 792})
{
    FixturePage page;
    page.points = points;
    page.text = text;
    return page;
}

// Serialises numbered objects (1 .. n, object 1 the catalog) with a
// correct cross-reference table.
QByteArray rawPdf(const QList<QByteArray>& objects);

// Three 200 x 200 point pages whose middle one cannot be loaded.
bool writeBrokenMiddlePagePdf(const QString& path);

// A text PDF written by Qt's own PDF writer, one line of text per page.
bool writeQtPdf(const QString& path, const QStringList& pageTexts);

// Runs a program to completion; returns its standard output.
QString runTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr,
                const QByteArray& input = {});

// PDFs shipped by Debian packages under /usr/share/doc, at most `limit` of
// them spread evenly over the sorted list, compressed ones unpacked into
// `scratchDir`.
QStringList systemPdfs(const QString& scratchDir, int limit = 40);

// Collects every Qt log message while alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // The first line containing `needle`, or empty.
    QString find(const QString& needle) const;
    int count(const QString& needle) const;
};

// Writes `bytes` to a new file at path.
bool writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);

} // namespace doc::fileio::test
