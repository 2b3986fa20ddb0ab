/*
 * Reads one PDF at a time through PDFium and turns its pages into images, text, positioned text
 * lines or the raw JPEG of a scanned page. PDFium calls and the document state are guarded by one
 * process-wide mutex: public methods take it, and the helpers with Locked in their names expect it
 * to be held already. Page work follows one path: lock, check the index, load the page, do the
 * work, close the page, then unlock. Failures come back as empty or null values with a reason in
 * the log, and only opening a document also emits an error signal.
 */
#include "doc-fileio/pdf/pdfiumwrapper.h"

#include "doc-fileio/document/page_image_helpers.h"
#include "doc-fileio/pdf/pdfium_api.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using doc::fileio::dotsPerMeterFromDpi;
using doc::fileio::formatMegapixels;
using doc::fileio::imageFormatName;

namespace {

// Read and written only under pdfiumMutex(), which is why a plain bool is enough. It is never set
// back to false, so the library stays initialised however many wrappers come and go.
bool g_libraryInitialized = false;

// The caller must hold pdfiumMutex(). Without it two threads could both see the flag unset and
// initialise the library twice.
void initializeLocked()
{
    if (g_libraryInitialized) {
        return;
    }
    FPDF_LIBRARY_CONFIG config{};
    // Version 2 tells PDFium that the isolate and embedder slot fields are present in the struct.
    config.version = 2;
    config.m_pUserFontPaths = nullptr;
    config.m_pIsolate = nullptr;
    config.m_v8EmbedderSlot = 0;
    FPDF_InitLibraryWithConfig(&config);
    g_libraryInitialized = true;
}

// Codes without a case of their own, FPDF_ERR_SECURITY for one, fall to the default text, which
// carries the number so that the cause can still be looked up.
QString openErrorMessage(unsigned long code)
{
    switch (code) {
    case FPDF_ERR_FILE:
        return QCoreApplication::translate("Quillo::doc-fileio/pdf/pdfiumwrapper", "无法打开文件");
    case FPDF_ERR_FORMAT:
        return QCoreApplication::translate("Quillo::doc-fileio/pdf/pdfiumwrapper", "文件格式无效");
    case FPDF_ERR_PASSWORD:
        return QCoreApplication::translate("Quillo::doc-fileio/pdf/pdfiumwrapper", "文件需要密码");
    default:
        return QCoreApplication::translate("Quillo::doc-fileio/pdf/pdfiumwrapper", "未知错误 (%1)").arg(code);
    }
}

// Pixel count of a page side at dpi; saturates instead of overflowing.
int targetPixels(double points, int dpi)
{
    // A point is 1/72 inch and fractions are cut off: a side of 595 points at 300 dpi gives
    // 2479.17, so 2479 pixels.
    const double pixels = std::trunc(points * dpi / 72.0);
    // Written as a negated comparison so that NaN lands here too. Zero or negative sizes and dpi
    // values also become 1, so the result is never below one pixel.
    if (!(pixels >= 1.0)) {
        return 1;
    }
    return pixels >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(pixels);
}

// Closes the page on every way out of a method. Declare it after the mutex lock: locals are
// destroyed in reverse order, so the page is then closed while the lock is still held. Do not copy
// it, since both copies would close the same page.
struct PageHandle {
    FPDF_PAGE page = nullptr;
    ~PageHandle()
    {
        if (page) {
            FPDF_ClosePage(page);
        }
    }
};

// Declare it after the PageHandle it was loaded from, so that it is destroyed first: a text page
// has to be closed before its page.
struct TextPageHandle {
    FPDF_TEXTPAGE text = nullptr;
    ~TextPageHandle()
    {
        if (text) {
            FPDFText_ClosePage(text);
        }
    }
};

} // namespace

// One mutex serves all wrappers because PDFium is not thread-safe, even across separate documents.
// It is not recursive, so code that holds it must not call a method that locks it again.
QMutex& pdfiumMutex()
{
    // A function-local static is created on first use, and the language makes that creation
    // thread-safe, so it does not depend on the order in which global objects are built.
    static QMutex mutex;
    return mutex;
}

void ensurePdfiumInitialized()
{
    QMutexLocker lock(&pdfiumMutex());
    initializeLocked();
}

// Samples pixels on a grid and counts two grades of colour, so that a few stray tinted pixels do
// not make a page count as coloured. The limits are absolute counts and do not grow with the image
// size. A null image has no colour.
bool hasSignificantColor(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return false;
    }
    // The grid widens only for large images: a shorter side of 2479 gives 1 and every pixel is
    // read, while 5400 gives 3, so every third pixel of every third row is read.
    int step = std::min(image.width(), image.height()) / 1800;
    if (step < 2) {
        step = 1;
    }
    // Both formats store a pixel as one 32-bit QRgb, which the row cast below relies on. Taking
    // the image as it is only shares its data and copies no pixels.
    const QImage argb = (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    int strong = 0;
    int weak = 0;
    for (int y = 0; y < argb.height(); y += step) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); x += step) {
            const QRgb pixel = row[x];
            const int r = qRed(pixel);
            const int g = qGreen(pixel);
            const int b = qBlue(pixel);
            const int high = std::max({r, g, b});
            const int low = std::min({r, g, b});
            // The spread between the largest and smallest channel measures colourfulness: it is 0
            // for any pure gray, whatever its brightness.
            const int diff = high - low;
            // Strong colour: (120, 90, 90) has a spread of 30 and counts. Very dark pixels, with
            // no channel reaching 80, are left out whatever their spread. Twelve hits settle the
            // question and end the scan early.
            if (high >= 80 && diff > 27) {
                if (++strong >= 12) {
                    return true;
                }
            } else if (low <= 230 && high >= 96 && diff >= 18) {
                // With high at 96 or more, only spreads of 18 to 27 get here, so 80 hits are asked
                // for. (200, 180, 178) counts with a spread of 22, but (255, 255, 235) does not,
                // because its lowest channel is above 230: pale tints close to white are ignored.
                if (++weak >= 80) {
                    return true;
                }
            }
        }
    }
    return false;
}

// The library has to be initialised before any other PDFium call, and doing it here means the
// other methods need not check for it.
PdfiumWrapper::PdfiumWrapper(QObject* parent) : QObject(parent)
{
    ensurePdfiumInitialized();
}

PdfiumWrapper::~PdfiumWrapper()
{
    close();
}

// The previous document is closed before the new one is tried, so after a failed open the wrapper
// holds no document and its page count is 0. The old document is not kept as a fallback.
bool PdfiumWrapper::open(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&pdfiumMutex());
    closeLocked();

    const QByteArray utf8 = path.toUtf8();
    // No password is passed, so a document that needs one fails to load and is reported through
    // FPDF_ERR_PASSWORD.
    m_document = FPDF_LoadDocument(utf8.constData(), nullptr);
    const qint64 fileSize = QFileInfo(path).size();
    if (m_document) {
        m_pageCount = std::max(0, FPDF_GetPageCount(m_document));
        qDebug() << "[PdfiumWrapper] open:" << path << "pages=" << m_pageCount;
        // The path is filled in last on purpose: a file name that contains something like %1 would
        // otherwise be altered by a later arg call.
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.open elapsedMs=%1 ok=1 pages=%2 fileSize=%3 path=\"%4\"")
                                 .arg(timer.elapsed())
                                 .arg(m_pageCount)
                                 .arg(fileSize)
                                 .arg(path);
        return true;
    }

    const unsigned long code = FPDF_GetLastError();
    const QString message = openErrorMessage(code);
    qWarning() << "[PdfiumWrapper] open failed:" << path;
    qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.open elapsedMs=%1 ok=0 error=%2 fileSize=%3 path=\"%4\"")
                             .arg(timer.elapsed())
                             .arg(code)
                             .arg(fileSize)
                             .arg(path);
    emit errorOccurred(message);
    return false;
}

void PdfiumWrapper::close()
{
    qDebug() << "[PdfiumWrapper] close";
    QMutexLocker lock(&pdfiumMutex());
    closeLocked();
}

// The caller must hold pdfiumMutex(). Calling it with nothing open does no harm. No page is open
// at this point, because each method closes its page before giving up the lock, and PDFium needs
// pages closed before their document.
void PdfiumWrapper::closeLocked()
{
    if (m_document) {
        FPDF_CloseDocument(m_document);
        m_document = nullptr;
    }
    // Reset together with the document pointer, so that no index passes validIndexLocked() once
    // the document is gone.
    m_pageCount = 0;
}

int PdfiumWrapper::pageCount() const
{
    QMutexLocker lock(&pdfiumMutex());
    return m_pageCount;
}

// The caller must hold the mutex and keep it while using the index; after unlocking, another
// thread could close or replace the document.
bool PdfiumWrapper::validIndexLocked(int pageIndex) const
{
    return pageIndex >= 0 && m_document && pageIndex < m_pageCount;
}

// Returns the size in points. The two failures differ: (-1, -1) means no document or an index out
// of range, (0, 0) means PDFium could not read the size of an existing page.
QSizeF PdfiumWrapper::pageSize(int pageIndex) const
{
    QMutexLocker lock(&pdfiumMutex());
    if (!validIndexLocked(pageIndex)) {
        return QSizeF(-1, -1);
    }
    double width = 0;
    double height = 0;
    if (!FPDF_GetPageSizeByIndex(m_document, pageIndex, &width, &height)) {
        return QSizeF(0, 0);
    }
    return QSizeF(width, height);
}

// Without gray the result is RGB888. With gray it is Grayscale8, unless adaptive is also set and
// hasSignificantColor() finds colour, in which case it is RGB888 after all. Failures return a null
// image.
QImage PdfiumWrapper::renderPage(int pageIndex, int dpi, bool gray, bool adaptive)
{
    qDebug() << "[PdfiumWrapper] renderPage:" << pageIndex << "dpi=" << dpi << "gray=" << gray
             << "adaptive=" << adaptive;
    QElapsedTimer total;
    total.start();
    QMutexLocker lock(&pdfiumMutex());

    if (!validIndexLocked(pageIndex)) {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.render.end page=%1 elapsedMs=%2 ok=0 reason=invalidState dpi=%3")
                                 .arg(pageIndex)
                                 .arg(total.elapsed())
                                 .arg(dpi);
        return QImage();
    }

    QElapsedTimer step;
    step.start();
    PageHandle page{FPDF_LoadPage(m_document, pageIndex)};
    const qint64 loadPageMs = step.elapsed();
    if (!page.page) {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.render.end page=%1 elapsedMs=%2 ok=0 reason=loadPageFailed dpi=%3 loadPageMs=%4")
                                 .arg(pageIndex)
                                 .arg(total.elapsed())
                                 .arg(dpi)
                                 .arg(loadPageMs);
        return QImage();
    }

    const double widthPoints = FPDF_GetPageWidth(page.page);
    const double heightPoints = FPDF_GetPageHeight(page.page);
    const int targetWidth = targetPixels(widthPoints, dpi);
    const int targetHeight = targetPixels(heightPoints, dpi);
    // Multiplied as doubles, because two int sides can overflow an int. The plan line reckons four
    // bytes per pixel: 2479 x 3508 is 8.7 million pixels, or 33.2 MB.
    const double pixels = double(targetWidth) * double(targetHeight);
    qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.render.plan page=%1 dpi=%2 points=%3x%4 target=%5x%6 mp=%7 argbMB=%8 gray=%9 adaptive=%10 loadPageMs=%11")
                             .arg(pageIndex)
                             .arg(dpi)
                             .arg(QString::number(widthPoints, 'f', 1), QString::number(heightPoints, 'f', 1))
                             .arg(targetWidth)
                             .arg(targetHeight)
                             .arg(formatMegapixels(targetWidth, targetHeight))
                             .arg(QString::number(pixels * 4.0 / 1048576.0, 'f', 1))
                             .arg(gray ? 1 : 0)
                             .arg(adaptive ? 1 : 0)
                             .arg(loadPageMs);

    step.restart();
    // A colour page is drawn straight into 24-bit pixels: a 32-bit canvas
    // converted afterwards costs two page-sized buffers and a pass over
    // both, several times the drawing itself. Gray output keeps the 32-bit
    // canvas the colour test reads.
    const bool colourCanvas = !gray;
    // The format must match the PDFium bitmap format chosen below, byte for byte. QImage yields a
    // null image when the size is too large or the memory cannot be had.
    QImage canvas(targetWidth, targetHeight, colourCanvas ? QImage::Format_BGR888 : QImage::Format_ARGB32);
    if (!canvas.isNull()) {
        // New QImage memory is uninitialised and PDFium draws over what is there, so parts of the
        // page without content show this fill.
        canvas.fill(Qt::white);
    }
    const qint64 allocMs = step.elapsed();
    qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.render.alloc page=%1 elapsedMs=%2 imageNull=%3 bytesPerLine=%4")
                             .arg(pageIndex)
                             .arg(allocMs)
                             .arg(canvas.isNull() ? 1 : 0)
                             .arg(canvas.bytesPerLine());

    if (canvas.isNull()) {
        // Never hand PDFium a null buffer: it would draw into nowhere.
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.render.end page=%1 elapsedMs=%2 ok=0 reason=allocFailed loadPageMs=%3 allocMs=%4 output=0x0 mp=0.00 format=%5")
                                 .arg(pageIndex)
                                 .arg(total.elapsed())
                                 .arg(loadPageMs)
                                 .arg(allocMs)
                                 .arg(imageFormatName(canvas.format()));
        return QImage();
    }

    step.restart();
    // The bitmap draws straight into the canvas memory and does not own it, so the canvas must
    // stay alive and unchanged until the bitmap is destroyed. The row length has to be passed
    // because QImage pads rows to four bytes: 2479 pixels of three bytes are 7437 bytes, stored as
    // 7440.
    FPDF_BITMAP bitmap = FPDFBitmap_CreateEx(targetWidth, targetHeight,
                                             colourCanvas ? FPDFBitmap_BGR : FPDFBitmap_BGRA, canvas.bits(),
                                             int(canvas.bytesPerLine()));
    if (bitmap) {
        // Rotation 0 adds no turn to the page's own. FPDF_ANNOT draws annotations into the image
        // as well, which is why pagePicture() turns down pages that have them.
        FPDF_RenderPageBitmap(bitmap, page.page, 0, 0, targetWidth, targetHeight, 0, FPDF_ANNOT | FPDF_PRINTING);
    }
    const qint64 renderMs = step.elapsed();
    step.restart();
    if (bitmap) {
        FPDFBitmap_Destroy(bitmap);
    }
    // Closed by hand so that the time counts as cleanup. The pointer is then cleared, or the
    // handle's destructor would close the page a second time.
    FPDF_ClosePage(page.page);
    page.page = nullptr;
    const qint64 cleanupMs = step.elapsed();

    // The pointer is only tested here for whether creation had worked; the bitmap itself is
    // already destroyed. Checking after the cleanup lets both outcomes share it.
    if (!bitmap) {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.render.end page=%1 elapsedMs=%2 ok=0 reason=bitmapFailed dpi=%3")
                                 .arg(pageIndex)
                                 .arg(total.elapsed())
                                 .arg(dpi);
        return QImage();
    }

    qint64 colorDetectMs = 0;
    bool useGray = gray;
    // Colour is looked for only when gray was asked for and may be overruled, since the test goes
    // over the page's pixels and takes time.
    if (gray && adaptive) {
        step.restart();
        useGray = !hasSignificantColor(canvas);
        colorDetectMs = step.elapsed();
    }
    step.restart();
    QImage result;
    if (colourCanvas) {
        // PDFium writes blue first; swapped in place, the same buffer is
        // the RGB888 page.
        canvas.rgbSwap();
        // Changes only the format label, which QImage allows because both formats have 24 bits per
        // pixel.
        canvas.reinterpretAsFormat(QImage::Format_RGB888);
        result = std::move(canvas);
    } else {
        result = canvas.convertToFormat(useGray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    }
    const qint64 convertMs = step.elapsed();
    // Releases the 32-bit canvas of the gray path before returning; on the colour path its pixels
    // have already moved into the result.
    canvas = QImage();

    // A dpi below 1 still produces an image, of one pixel by one, but has no meaningful resolution
    // to record.
    if (!result.isNull() && dpi >= 1) {
        const int dotsPerMeter = dotsPerMeterFromDpi(dpi);
        result.setDotsPerMeterX(dotsPerMeter);
        result.setDotsPerMeterY(dotsPerMeter);
    }

    // These two pieces stay empty for colour output, so the colour test appears in the log only
    // when gray was requested.
    const QString colorDetect = gray ? QStringLiteral(" colorDetectMs=%1").arg(colorDetectMs) : QString();
    const QString grayChoice = gray ? QStringLiteral(" useGray=%1").arg(useGray ? 1 : 0) : QString();
    qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.render.end page=%1 elapsedMs=%2 ok=1 loadPageMs=%3 allocMs=%4 renderMs=%5 cleanupMs=%6%7 convertMs=%8 output=%9x%10 mp=%11 format=%12%13")
                             .arg(pageIndex)
                             .arg(total.elapsed())
                             .arg(loadPageMs)
                             .arg(allocMs)
                             .arg(renderMs)
                             .arg(cleanupMs)
                             .arg(colorDetect)
                             .arg(convertMs)
                             .arg(result.width())
                             .arg(result.height())
                             .arg(formatMegapixels(result.width(), result.height()), imageFormatName(result.format()),
                                  grayChoice);
    return result;
}

// Tells whether there is a visible character among the first 200 on the page. False also stands
// for a bad index or a page that cannot be loaded; only the log tells these apart.
bool PdfiumWrapper::hasTextOnPage(int pageIndex)
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&pdfiumMutex());
    if (!validIndexLocked(pageIndex)) {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.hasText page=%1 elapsedMs=%2 result=0 reason=invalidState")
                                 .arg(pageIndex)
                                 .arg(timer.elapsed());
        return false;
    }
    PageHandle page{FPDF_LoadPage(m_document, pageIndex)};
    if (!page.page) {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.hasText page=%1 elapsedMs=%2 result=0 reason=loadPageFailed")
                                 .arg(pageIndex)
                                 .arg(timer.elapsed());
        return false;
    }
    TextPageHandle text{FPDFText_LoadPage(page.page)};
    if (!text.text) {
        FPDF_ClosePage(page.page);
        page.page = nullptr;
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.hasText page=%1 elapsedMs=%2 result=0 reason=loadTextFailed")
                                 .arg(pageIndex)
                                 .arg(timer.elapsed());
        return false;
    }
    const int count = FPDFText_CountChars(text.text);
    // The cap bounds the cost on long pages. A negative count from PDFium stays negative here, so
    // the loop does not run and the result is false.
    const int examined = std::min(count, 200);
    bool result = false;
    for (int i = 0; i < examined; ++i) {
        const unsigned int code = FPDFText_GetUnicode(text.text, i);
        // Skips control characters and the space, all below 0x21, as well as the zero-width space
        // 0x200B and the zero-width no-break space 0xFEFF. A page holding only spaces and line
        // breaks therefore has no text.
        if (code >= 0x21 && code != 0x200B && code != 0xFEFF) {
            result = true;
            break;
        }
    }
    // The text page goes before its page, and both pointers are cleared so that the destructors
    // find nothing left to close.
    FPDFText_ClosePage(text.text);
    text.text = nullptr;
    FPDF_ClosePage(page.page);
    page.page = nullptr;
    qDebug() << "[PdfiumWrapper] hasTextOnPage:" << pageIndex << "result=" << result;
    qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.hasText page=%1 elapsedMs=%2 chars=%3 result=%4")
                             .arg(pageIndex)
                             .arg(timer.elapsed())
                             .arg(count)
                             .arg(result ? 1 : 0);
    return result;
}

// An empty string means either no text or a failure; callers cannot tell which from the result.
QString PdfiumWrapper::extractText(int pageIndex)
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&pdfiumMutex());
    // Shared exit for failures: it logs the reason and returns the empty string, while the
    // handles' destructors close what was opened.
    const auto failed = [&](const char* reason) {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.extractText page=%1 elapsedMs=%2 chars=0 reason=%3")
                                 .arg(pageIndex)
                                 .arg(timer.elapsed())
                                 .arg(QLatin1String(reason));
        return QString();
    };
    if (!validIndexLocked(pageIndex)) {
        return failed("invalidState");
    }
    PageHandle page{FPDF_LoadPage(m_document, pageIndex)};
    if (!page.page) {
        return failed("loadPageFailed");
    }
    TextPageHandle text{FPDFText_LoadPage(page.page)};
    if (!text.text) {
        return failed("loadTextFailed");
    }
    const int count = FPDFText_CountChars(text.text);
    if (count <= 0) {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.extractText page=%1 elapsedMs=%2 chars=0")
                                 .arg(pageIndex)
                                 .arg(timer.elapsed());
        return QString();
    }
    // One slot more than the character count, because FPDFText_GetText also writes a terminating
    // zero: 5 characters need 6 slots. The string below is built with the count, which leaves that
    // zero out.
    std::vector<unsigned short> buffer(size_t(count) + 1, 0);
    FPDFText_GetText(text.text, 0, count, buffer.data());
    const QString result = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), count);
    qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.extractText page=%1 elapsedMs=%2 chars=%3")
                             .arg(pageIndex)
                             .arg(timer.elapsed())
                             .arg(result.size());
    return result;
}

// Boxes are in points with the origin at the top left and y growing downwards, measured on the
// page as shown, so a page's own rotation is already applied.
QList<PdfTextLine> PdfiumWrapper::textLines(int pageIndex)
{
    QMutexLocker lock(&pdfiumMutex());
    QList<PdfTextLine> lines;
    if (!validIndexLocked(pageIndex)) {
        return lines;
    }
    PageHandle page{FPDF_LoadPage(m_document, pageIndex)};
    if (!page.page) {
        return lines;
    }
    TextPageHandle text{FPDFText_LoadPage(page.page)};
    if (!text.text) {
        return lines;
    }
    // Device units of a tenth of a point, so boxes keep their fractions.
    constexpr int kScale = 10;
    double width = 0;
    double height = 0;
    FPDF_GetPageSizeByIndex(m_document, pageIndex, &width, &height);
    // A page of 612 x 792 points becomes a device area of 6120 x 7920 units, so the whole-number
    // results of FPDF_PageToDevice are precise to a tenth of a point.
    const int sizeX = int(std::lround(width * kScale));
    const int sizeY = int(std::lround(height * kScale));
    // PDF coordinates grow upwards and device coordinates downwards, so y is flipped. On an
    // unrotated 612 x 792 page with its corner at 0,0, the point (72, 720) maps to (720, 720)
    // units and comes back as (72, 72).
    const auto shown = [&](double x, double y) {
        int dx = 0;
        int dy = 0;
        FPDF_PageToDevice(page.page, 0, 0, sizeX, sizeY, 0, x, y, &dx, &dy);
        return QPointF(double(dx) / kScale, double(dy) / kScale);
    };
    // A line ends where the text page puts a line break between its
    // characters; its box is that of the characters it holds.
    QString run;
    QRectF box;
    // Lines that are blank, or whose characters gave no usable box, are dropped. Text and box are
    // always reset together, so the second half of a CR LF pair meets an empty run and adds
    // nothing.
    const auto endLine = [&] {
        run = run.trimmed();
        if (!run.isEmpty() && box.isValid()) {
            lines.append({run, box});
        }
        run.clear();
        box = QRectF();
    };
    const int count = FPDFText_CountChars(text.text);
    for (int i = 0; i < count; ++i) {
        const unsigned int code = FPDFText_GetUnicode(text.text, i);
        if (code == '\r' || code == '\n') {
            endLine();
            continue;
        }
        run += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        double left = 0;
        double right = 0;
        double bottom = 0;
        double top = 0;
        // A character without a box of real extent still adds its text, as a space may, but leaves
        // the line's box unchanged.
        if (FPDFText_GetCharBox(text.text, i, &left, &right, &bottom, &top) && right > left && top > bottom) {
            // On a rotated page the mapped corners can swap sides, which would give a negative
            // width or height; normalizing puts them in order before the boxes are joined.
            const QRectF glyph = QRectF(shown(left, top), shown(right, bottom)).normalized();
            box = box.isValid() ? box.united(glyph) : glyph;
        }
    }
    // The last line usually has no break after it, so it has to be finished here or it would be
    // lost.
    endLine();
    return lines;
}

// Finds the image that takes up the largest area of the page and returns its size in pixels, or an
// invalid QSize if there is none. Both output pointers may be null. They are zeroed before the
// first check, so an early return leaves them at 0. Only the page's top-level objects are looked
// at, not images nested in form objects.
QSize PdfiumWrapper::probeDominantImage(int pageIndex, double* coverage, int* imageCount)
{
    QElapsedTimer timer;
    timer.start();
    if (coverage) {
        *coverage = 0;
    }
    if (imageCount) {
        *imageCount = 0;
    }
    QMutexLocker lock(&pdfiumMutex());
    if (!validIndexLocked(pageIndex)) {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.imageProbe page=%1 elapsedMs=%2 ok=0 reason=invalidState")
                                 .arg(pageIndex)
                                 .arg(timer.elapsed());
        return QSize();
    }
    PageHandle page{FPDF_LoadPage(m_document, pageIndex)};
    if (!page.page) {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.imageProbe page=%1 elapsedMs=%2 ok=0 reason=loadPageFailed")
                                 .arg(pageIndex)
                                 .arg(timer.elapsed());
        return QSize();
    }

    const double width = FPDF_GetPageWidth(page.page);
    const double height = FPDF_GetPageHeight(page.page);
    const double pageArea = (width > 0 && height > 0) ? width * height : 0.0;
    const int objects = FPDFPage_CountObjects(page.page);
    int images = 0;
    QSize best;
    double bestArea = 0;
    for (int i = 0; i < objects; ++i) {
        FPDF_PAGEOBJECT object = FPDFPage_GetObject(page.page, i);
        if (!object || FPDFPageObj_GetType(object) != FPDF_PAGEOBJ_IMAGE) {
            continue;
        }
        // Counted before the size is read, so the image count includes images that are then
        // skipped for lack of a usable size.
        ++images;
        unsigned int pixelWidth = 0;
        unsigned int pixelHeight = 0;
        // The pixel size is asked for directly first, and the metadata is the second source when
        // that fails or gives a zero side.
        if (!FPDFImageObj_GetImagePixelSize(object, &pixelWidth, &pixelHeight) || pixelWidth == 0
            || pixelHeight == 0) {
            FPDF_IMAGEOBJ_METADATA metadata{};
            if (!FPDFImageObj_GetImageMetadata(object, page.page, &metadata) || metadata.width == 0
                || metadata.height == 0) {
                continue;
            }
            pixelWidth = metadata.width;
            pixelHeight = metadata.height;
        }
        // QSize holds ints, so a side beyond the int range would turn negative in the cast below.
        if (pixelWidth > unsigned(std::numeric_limits<int>::max())
            || pixelHeight > unsigned(std::numeric_limits<int>::max())) {
            continue;
        }
        float left = 0, bottom = 0, right = 0, top = 0;
        double area = 0;
        if (FPDFPageObj_GetBounds(object, &left, &bottom, &right, &top)) {
            area = std::abs(double(right) - double(left)) * std::abs(double(top) - double(bottom));
        }
        if (!(area > 0)) {
            area = double(pixelWidth) * double(pixelHeight);
        }
        // Strictly greater, so of two images with equal area the earlier one on the page wins.
        if (area > bestArea) {
            bestArea = area;
            best = QSize(int(pixelWidth), int(pixelHeight));
        }
    }
    FPDF_ClosePage(page.page);
    page.page = nullptr;

    // The share of the largest image alone, not of all images together: a 595 x 421 image on a 595
    // x 842 page gives 0.5. It is not clamped, and a page without area gives 0 instead of a
    // division by zero.
    const double share = pageArea > 0 ? bestArea / pageArea : 0.0;
    if (coverage) {
        *coverage = share;
    }
    if (imageCount) {
        *imageCount = images;
    }
    qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.imageProbe page=%1 elapsedMs=%2 ok=1 objects=%3 images=%4 dominant=%5x%6 coverage=%7")
                             .arg(pageIndex)
                             .arg(timer.elapsed())
                             .arg(objects)
                             .arg(images)
                             .arg(best.isValid() ? best.width() : -1)
                             .arg(best.isValid() ? best.height() : -1)
                             .arg(QString::number(share, 'f', 3));
    return best;
}

namespace {

// How far a picture's edge may lie from the page's edge, in points: writers
// round the page and the picture's placement differently.
double edgeTolerance(double side)
{
    // The fixed 1.5 points apply to sides up to 300 points and half a percent beyond that: a side
    // of 200 gets 1.5, one of 595 gets 2.975.
    return std::max(1.5, side * 0.005);
}

// Without exactly, the rectangle may reach past the page as far as it likes; with it, each edge
// must lie within the tolerance on both sides. On a page from 0 to 595, a left edge at -10 passes
// the first test but fails the second, and one at 4 fails both.
bool coversPage(double left, double bottom, double right, double top, const FS_RECTF& page, bool exactly)
{
    const double dx = edgeTolerance(double(page.right) - double(page.left));
    const double dy = edgeTolerance(double(page.top) - double(page.bottom));
    const bool covers = left <= page.left + dx && bottom <= page.bottom + dy && right >= page.right - dx
        && top >= page.top - dy;
    if (!exactly) {
        return covers;
    }
    return covers && left >= page.left - dx && bottom >= page.bottom - dy && right <= page.right + dx
        && top <= page.top + dy;
}

// A clip that leaves the whole page visible: every clip path's bounds hold
// the page. Curved or unreadable clips count as cutting it.
bool clipKeepsPage(FPDF_PAGEOBJECT object, const FS_RECTF& page)
{
    FPDF_CLIPPATH clip = FPDFPageObj_GetClipPath(object);
    if (!clip) {
        return true;
    }
    // An object that is not clipped still has a clip handle, one without
    // paths: counted as -1.
    const int paths = FPDFClipPath_CountPaths(clip);
    // A count of -1 or 0 skips the loop, and the object counts as unclipped.
    for (int path = 0; path < paths; ++path) {
        const int segments = FPDFClipPath_CountPathSegments(clip, path);
        if (segments <= 0) {
            return false;
        }
        // The bounds start inside out, so the first point sets all four. The upper ones need
        // lowest(), because min() of a double is the smallest positive value, not the most
        // negative.
        double left = std::numeric_limits<double>::max();
        double bottom = left;
        double right = std::numeric_limits<double>::lowest();
        double top = right;
        for (int index = 0; index < segments; ++index) {
            float x = 0;
            float y = 0;
            FPDF_PATHSEGMENT segment = FPDFClipPath_GetPathSegment(clip, path, index);
            if (!segment || !FPDFPathSegment_GetPoint(segment, &x, &y)) {
                return false;
            }
            left = std::min(left, double(x));
            right = std::max(right, double(x));
            bottom = std::min(bottom, double(y));
            top = std::max(top, double(y));
        }
        if (!coversPage(left, bottom, right, top, page, false)) {
            return false;
        }
    }
    return true;
}

// Asks for the length first and then for the name. The length includes the terminating zero, so
// DCTDecode reports 10 bytes and is cut to 9 characters, without which the comparison in
// pagePicture() would fail. No name, or one longer than 64 bytes, gives an empty array.
QByteArray imageFilter(FPDF_PAGEOBJECT image, int index)
{
    const unsigned long length = FPDFImageObj_GetImageFilter(image, index, nullptr, 0);
    if (length == 0 || length > 64) {
        return {};
    }
    QByteArray name(qsizetype(length), '\0');
    FPDFImageObj_GetImageFilter(image, index, name.data(), length);
    name.truncate(qstrnlen(name.constData(), name.size()));
    return name;
}

} // namespace

// Hands out a page's JPEG data as stored, without rendering, when that one picture is all the page
// shows. Each check rules out something the bare JPEG could not reproduce; the first one that
// fails ends the attempt with nullopt and a logged reason. A refusal is an ordinary answer, so no
// error signal is emitted.
std::optional<PdfPagePicture> PdfiumWrapper::pagePicture(int pageIndex)
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&pdfiumMutex());
    const auto refuse = [&](const char* reason) -> std::optional<PdfPagePicture> {
        qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.pagePicture page=%1 elapsedMs=%2 ok=0 reason=%3")
                                 .arg(pageIndex)
                                 .arg(timer.elapsed())
                                 .arg(QLatin1String(reason));
        return std::nullopt;
    };
    if (!validIndexLocked(pageIndex)) {
        return refuse("invalidState");
    }
    PageHandle page{FPDF_LoadPage(m_document, pageIndex)};
    if (!page.page) {
        return refuse("loadPageFailed");
    }
    if (FPDFPage_GetAnnotCount(page.page) != 0) {
        return refuse("annotations");
    }
    FS_RECTF box{};
    // The negated comparisons also turn down NaN edges. The box must have real extent because the
    // later checks measure the picture against it.
    if (!FPDF_GetPageBoundingBox(page.page, &box) || !(box.right > box.left) || !(box.top > box.bottom)) {
        return refuse("pageBox");
    }
    FPDF_PAGEOBJECT picture = nullptr;
    const int objects = FPDFPage_CountObjects(page.page);
    for (int i = 0; i < objects; ++i) {
        FPDF_PAGEOBJECT object = FPDFPage_GetObject(page.page, i);
        const int type = object ? FPDFPageObj_GetType(object) : FPDF_PAGEOBJ_UNKNOWN;
        // Invisible text leaves no mark on the page, so a scan with a hidden text layer still
        // qualifies.
        if (type == FPDF_PAGEOBJ_TEXT && FPDFTextObj_GetTextRenderMode(object) == FPDF_TEXTRENDERMODE_INVISIBLE) {
            continue;
        }
        // Anything else visible, a second image or an object that could not be fetched ends the
        // search.
        if (type != FPDF_PAGEOBJ_IMAGE || picture) {
            return refuse("otherObjects");
        }
        picture = object;
    }
    if (!picture) {
        return refuse("noImage");
    }
    // DCTDecode is the PDF name for JPEG. It must be the only filter: with another one around it,
    // the raw bytes would not be a JPEG file by themselves.
    if (FPDFImageObj_GetImageFilterCount(picture) != 1 || imageFilter(picture, 0) != "DCTDecode") {
        return refuse("notJpeg");
    }
    if (FPDFPageObj_HasTransparency(picture) || FPDFPageObj_CountMarks(picture) != 0) {
        return refuse("transparencyOrMarks");
    }
    // PDF draws an image as a unit square placed by this matrix: a and d are its width and height
    // on the page, e and f its lower left corner, and b and c the skew or rotation.
    FS_MATRIX matrix{};
    if (!FPDFPageObj_GetMatrix(picture, &matrix)) {
        return refuse("matrix");
    }
    // Upright and unflipped: the image's first row at the top of the page.
    const double skew = 1e-3 * std::max(std::abs(double(matrix.a)), std::abs(double(matrix.d)));
    if (!(matrix.a > 0) || !(matrix.d > 0) || std::abs(double(matrix.b)) > skew
        || std::abs(double(matrix.c)) > skew) {
        return refuse("placement");
    }
    if (!coversPage(matrix.e, matrix.f, double(matrix.e) + matrix.a, double(matrix.f) + matrix.d, box, true)) {
        return refuse("coverage");
    }
    if (!clipKeepsPage(picture, box)) {
        return refuse("clip");
    }
    FPDF_IMAGEOBJ_METADATA metadata{};
    // 65535 is the largest side a JPEG header can hold, since it stores each in 16 bits.
    if (!FPDFImageObj_GetImageMetadata(picture, page.page, &metadata) || metadata.width == 0
        || metadata.height == 0 || metadata.width > 65535 || metadata.height > 65535) {
        return refuse("metadata");
    }
    // An ICC colour space can have different numbers of channels, so the bit depth decides: 8 bits
    // mean one component, 24 mean three. A CMYK picture with 32 bits matches neither and is
    // refused.
    int components = 0;
    if ((metadata.colorspace == FPDF_COLORSPACE_DEVICEGRAY || metadata.colorspace == FPDF_COLORSPACE_ICCBASED)
        && metadata.bits_per_pixel == 8) {
        components = 1;
    } else if ((metadata.colorspace == FPDF_COLORSPACE_DEVICERGB || metadata.colorspace == FPDF_COLORSPACE_ICCBASED)
               && metadata.bits_per_pixel == 24) {
        components = 3;
    } else {
        return refuse("colourSpace");
    }
    const unsigned long length = FPDFImageObj_GetImageDataRaw(picture, nullptr, 0);
    if (length == 0 || length > unsigned(std::numeric_limits<int>::max())) {
        return refuse("data");
    }
    PdfPagePicture result;
    result.jpeg.resize(qsizetype(length));
    // The second call must report the same length as the first; any other value means the buffer
    // does not hold the complete picture.
    if (FPDFImageObj_GetImageDataRaw(picture, result.jpeg.data(), length) != length) {
        return refuse("data");
    }
    // PDFium reports the page's rotation in clockwise quarter turns, so 90 degrees is 1; a value
    // outside 0 to 3 signals an error.
    const int rotation = FPDFPage_GetRotation(page.page);
    if (rotation < 0 || rotation > 3) {
        return refuse("rotation");
    }
    result.pixels = QSize(int(metadata.width), int(metadata.height));
    // The page size is the one shown after rotation, while the pixel size is that of the unturned
    // JPEG. An upright picture on a page with one quarter turn thus comes with a page size wider
    // than it is high, and the turns have to be applied to make the two agree.
    result.pageSize = QSizeF(FPDF_GetPageWidth(page.page), FPDF_GetPageHeight(page.page));
    result.quarterTurns = rotation;
    result.components = components;
    qInfo().noquote() << QStringLiteral("[PERF][pdfOpen] pdfium.pagePicture page=%1 elapsedMs=%2 ok=1 pixels=%3x%4 bytes=%5 turns=%6")
                             .arg(pageIndex)
                             .arg(timer.elapsed())
                             .arg(result.pixels.width())
                             .arg(result.pixels.height())
                             .arg(result.jpeg.size())
                             .arg(rotation);
    return result;
}
