/*
 * Builds PDF fixtures by three routes, runs external programs and records Qt log messages for
 * tests. Hand-written PDFs are given as a list of object bodies, pass through rawPdf for numbering
 * and offsets, and reach the disk through writeBytes. The PDFium route keeps one lock from the
 * creation of the document to its closing and streams the saved bytes through a callback into a
 * QFile. Log capture keeps its lines and the displaced handler in file-level globals, so two
 * LogCapture objects must not be alive at the same time.
 */
#include "doc-fileio/tests/test_support.h"

#include "doc-fileio/pdf/pdfium_api.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <algorithm>
#include <vector>

namespace doc::fileio::test {

namespace {

// Derives from PDFium's callback struct so that writeBlock can cast the pointer it gets back and
// reach the file. The file is borrowed and must stay open until the save call returns.
struct FileSink : FPDF_FILEWRITE {
    QFile* file = nullptr;
};

// PDFium reads 1 as success and 0 as failure, so a short write is reported as a failure too.
int writeBlock(FPDF_FILEWRITE* self, const void* data, unsigned long size)
{
    auto* sink = static_cast<FileSink*>(self);
    return sink->file->write(static_cast<const char*>(data), qint64(size)) == qint64(size) ? 1 : 0;
}

// The image object belongs to this function until FPDFPage_InsertObject hands it to the page,
// which is why only the failure path destroys it.
bool addImage(FPDF_DOCUMENT document, FPDF_PAGE page, const FixtureImage& picture)
{
    QImage pixels(picture.pixels, QImage::Format_ARGB32);
    if (pixels.isNull()) {
        return false;
    }
    pixels.fill(picture.color);
    // The bitmap does not copy the pixels but points into the QImage's buffer, so the image must
    // outlive the bitmap. On a little-endian machine Format_ARGB32 lies in memory as B, G, R, A,
    // which is the layout requested here.
    FPDF_BITMAP bitmap = FPDFBitmap_CreateEx(pixels.width(), pixels.height(), FPDFBitmap_BGRA, pixels.bits(),
                                             int(pixels.bytesPerLine()));
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    const bool ok = bitmap && object && FPDFImageObj_SetBitmap(&page, 1, object, bitmap);
    if (bitmap) {
        FPDFBitmap_Destroy(bitmap);
    }
    if (!ok) {
        if (object) {
            FPDFPageObj_Destroy(object);
        }
        return false;
    }
    // An image object covers the unit square, so the matrix scales it to the rectangle's size and
    // then moves its lower left corner to x, y. With x 100, y 200, width 300 and height 150, the
    // corner (1, 1) lands on (400, 350).
    FPDFPageObj_Transform(object, picture.rect.width(), 0, 0, picture.rect.height(), picture.rect.x(), picture.rect.y());
    FPDFPage_InsertObject(page, object);
    return true;
}

bool addText(FPDF_DOCUMENT document, FPDF_PAGE page, const QString& text)
{
    FPDF_PAGEOBJECT object = FPDFPageObj_NewTextObj(document, "Helvetica", 12.0f);
    if (!object) {
        return false;
    }
    // PDFium takes zero-terminated UTF-16, so the buffer has one extra element that stays 0: "AB"
    // needs three.
    std::vector<unsigned short> wide(size_t(text.size()) + 1, 0);
    for (int i = 0; i < text.size(); ++i) {
        wide[size_t(i)] = text.at(i).unicode();
    }
    if (!FPDFText_SetText(object, wide.data())) {
        FPDFPageObj_Destroy(object);
        return false;
    }
    // The text starts at this fixed point whatever the page size, so a page less than 400 points
    // high would not show it.
    FPDFPageObj_Transform(object, 1, 0, 0, 1, 36, 400);
    FPDFPage_InsertObject(page, object);
    return true;
}

// Guards g_logLines, because Qt calls the message handler on whichever thread logs.
QMutex g_logMutex;
QStringList g_logLines;
QtMessageHandler g_previousHandler = nullptr;

// Messages are stored without type or context and are not passed on to the previous handler, so
// they do not reach the usual output during a capture.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&g_logMutex);
    g_logLines.append(message);
}

} // namespace

// Once a step fails, `ok` short-circuits the remaining ones, while the open page and the document
// are still closed. The target is opened only after all pages were built, so a failed build leaves
// an existing file untouched.
bool writeEditedPdf(const QString& path, const QList<FixturePage>& pages)
{
    ensurePdfiumInitialized();
    // PDFium is not thread-safe. addImage and addText take no lock themselves and rely on this
    // one.
    QMutexLocker lock(&pdfiumMutex());
    FPDF_DOCUMENT document = FPDF_CreateNewDocument();
    if (!document) {
        return false;
    }
    bool ok = true;
    for (int i = 0; ok && i < pages.size(); ++i) {
        const FixturePage& wanted = pages.at(i);
        FPDF_PAGE page = FPDFPage_New(document, i, wanted.points.width(), wanted.points.height());
        if (!page) {
            ok = false;
            break;
        }
        for (const FixtureImage& image : wanted.images) {
            ok = ok && addImage(document, page, image);
        }
        if (!wanted.text.isEmpty()) {
            ok = ok && addText(document, page, wanted.text);
        }
        // Inserted objects reach the page's content stream only through this call. Without it, or
        // with it after the page is closed, the saved page would lack them.
        ok = ok && FPDFPage_GenerateContent(page);
        FPDF_ClosePage(page);
    }
    if (ok) {
        QFile file(path);
        ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (ok) {
            FileSink sink;
            sink.version = 1;
            sink.WriteBlock = &writeBlock;
            sink.file = &file;
            // QFile buffers its writes, so the flush brings a late disk error into the result.
            ok = FPDF_SaveAsCopy(document, &sink, 0) && file.flush();
            file.close();
        }
    }
    FPDF_CloseDocument(document);
    return ok;
}

// `visible` goes unescaped into a PDF literal string and the character map covers only codes 20 to
// 7E, so it must be printable ASCII without backslashes or unbalanced parentheses.
bool writeInvisiblePrefixPdf(const QString& path, int invisibleCount, const QByteArray& visible)
{
    static const char* const codes[] = {"01", "02", "1F"};
    QByteArray hex;
    for (int i = 0; i < invisibleCount; ++i) {
        // The codes repeat in turn, one byte for each character: a count of 4 gives 01021F01, and
        // 0 gives an empty hex string.
        hex += codes[i % 3];
    }
    const QByteArray content = "BT /F1 12 Tf 36 400 Td <" + hex + "> Tj (" + visible + ") Tj ET";
    const QByteArray cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Fixture def /CMapType 2 def\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "3 beginbfchar <01> <200B> <02> <FEFF> <1F> <001F> endbfchar\n"
        "1 beginbfrange <20> <7E> <0020> endbfrange\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    // References such as "4 0 R" rely on the position in this list, since rawPdf numbers the first
    // entry 1. Reordering entries means renumbering the references.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>",
        "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream",
    };
    return writeBytes(path, rawPdf(objects));
}

QByteArray rawPdf(const QList<QByteArray>& objects)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number. The first is
        // 9, the length of the header line.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Entry 0 is the mandatory head of the free list, hence one row more than there are objects.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets) {
        // Readers find a row by multiplication, so each must be exactly 20 bytes: ten digits, then
        // ten more characters including the trailing space and newline.
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// /Kids lists objects 3, 5 and 4, so the last object here becomes page index 1, while /Count still
// promises three pages.
bool writeBrokenMiddlePagePdf(const QString& path)
{
    // The middle entry of the page tree is a number, not a page.
    return writeBytes(path, rawPdf({
                                "<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R 5 0 R 4 0 R] /Count 3 >>",
                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                                "42",
                            }));
}

bool writeQtPdf(const QString& path, const QStringList& pageTexts)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    // At 72 dots per inch one painter unit is one point.
    writer.setResolution(72);
    // Declared after the writer so that an early return ends the painter before the writer is
    // destroyed.
    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 18));
    for (int i = 0; i < pageTexts.size(); ++i) {
        // Beginning to paint already opens the first page, so three texts need two newPage calls.
        // An empty text leaves its page blank.
        if (i > 0 && !writer.newPage()) {
            return false;
        }
        if (!pageTexts.at(i).isEmpty()) {
            painter.drawText(QPointF(30, 80), pageTexts.at(i));
        }
    }
    return painter.end();
}

// Standard error is not part of the result. A crashed program is reported as exit code -1.
QString runTool(const QString& program, const QStringList& arguments, int* exitCode, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    if (!input.isEmpty()) {
        process.waitForStarted();
        process.write(input);
    }
    // Signals end of input; a program that reads its input to the end would otherwise wait until
    // the timeout.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    if (exitCode) {
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList systemPdfs(const QString& scratchDir, int limit)
{
    QStringList found;
    QDirIterator it(QStringLiteral("/usr/share/doc"), {QStringLiteral("*.pdf"), QStringLiteral("*.pdf.gz")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found.append(it.next());
    }
    // Directory iteration has no guaranteed order, so sorting makes the selection repeatable.
    found.sort();
    // A documentation-heavy machine holds thousands; an even spread over the
    // sorted list keeps the run short and still reaches every kind of package.
    QStringList picked;
    const qsizetype count = std::min<qsizetype>(found.size(), limit);
    for (qsizetype k = 0; k < count; ++k) {
        // Ten files with a limit of 4 give indexes 0, 2, 5 and 7. As count never exceeds the
        // number of files, no index repeats, and with no files the loop body and its division are
        // not reached.
        picked.append(found[k * found.size() / count]);
    }
    QStringList result;
    for (const QString& path : picked) {
        if (path.endsWith(QLatin1String(".pdf"))) {
            result.append(path);
            continue;
        }
        // Strips only the last suffix: guide.pdf.gz becomes guide.pdf.
        const QString target = QDir(scratchDir).filePath(QFileInfo(path).completeBaseName());
        int code = -1;
        QProcess gzip;
        gzip.setStandardOutputFile(target);
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
        gzip.waitForFinished(60000);
        code = gzip.exitStatus() == QProcess::NormalExit ? gzip.exitCode() : -1;
        // An archive that fails to unpack or comes out empty is dropped, so the result can hold
        // fewer than `limit` paths.
        if (code == 0 && QFileInfo(target).size() > 0) {
            result.append(target);
        }
    }
    return result;
}

LogCapture::LogCapture()
{
    // Clearing and installing under one lock means a message from another thread waits and is then
    // kept, not cleared away.
    QMutexLocker lock(&g_logMutex);
    g_logLines.clear();
    g_previousHandler = qInstallMessageHandler(&captureMessage);
}

LogCapture::~LogCapture()
{
    // The handler goes back before the list is cleared, otherwise messages logged between the two
    // steps would stay behind. A null pointer restores Qt's default handler.
    qInstallMessageHandler(g_previousHandler);
    QMutexLocker lock(&g_logMutex);
    g_logLines.clear();
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&g_logMutex);
    // Returns a copy, so callers can walk it without the lock while logging goes on.
    return g_logLines;
}

QString LogCapture::find(const QString& needle) const
{
    QMutexLocker lock(&g_logMutex);
    for (const QString& line : g_logLines) {
        if (line.contains(needle)) {
            return line;
        }
    }
    return QString();
}

// Counts matching lines, not occurrences: a line holding `needle` twice adds 1.
int LogCapture::count(const QString& needle) const
{
    QMutexLocker lock(&g_logMutex);
    int n = 0;
    for (const QString& line : g_logLines) {
        n += line.contains(needle) ? 1 : 0;
    }
    return n;
}

QStringList TempDirTest::entries(const QString& folder) const
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QImage solidImage(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(color);
    return image;
}

// Replaces existing content. Empty `bytes` leave an empty file and count as success.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give an empty array.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace doc::fileio::test
