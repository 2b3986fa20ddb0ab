#include "doc-structure/export/dualpdfexporter.h"

#include "doc-convert-core/core/page_image.h"
#include "doc-domain/records/error_text.h"
#include "doc-fileio/document/output_file_transaction.h"
#include "doc-fileio/export/page_image_pixels.h"
#include "doc-fileio/export/page_tone.h"
#include "doc-fileio/pdf/pdfium_api.h"
#include "doc-fileio/pdf/pdfiumwrapper.h"
#include "doc-structure/export/truetype_subset.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutexLocker>
#include <QPainter>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <set>

namespace DocEngine {

namespace {

using doc::domain::fail;

// PDFium's save goes straight into the stage file: the finished PDF is
// never held in memory as well as the document it is made from.
struct StreamedPdf : FPDF_FILEWRITE {
    QFile* file = nullptr;
    bool failed = false;
};

int writeSavedBlock(FPDF_FILEWRITE* self, const void* data, unsigned long size)
{
    auto* out = static_cast<StreamedPdf*>(self);
    if (out->failed || out->file->write(static_cast<const char*>(data), qint64(size)) != qint64(size)) {
        out->failed = true;
        return 0;
    }
    return 1;
}

// The pages' JPEGs wait in a nameless file beside the output until the
// document is saved, and PDFium reads each back only while it writes that
// picture: a long export holds no page picture in memory but the one
// being added.
class SpilledJpegs {
public:
    bool open(const QString& besidePath)
    {
        file_.setFileTemplate(QFileInfo(besidePath).absolutePath() + QStringLiteral("/.quillo-pages-XXXXXX"));
        return file_.open();
    }
    QString errorString() const { return file_.errorString(); }

    // A read source for `jpeg`, valid while this lives; null when the
    // bytes cannot be set aside.
    FPDF_FILEACCESS* append(const QByteArray& jpeg)
    {
        if (jpeg.isEmpty() || quint64(jpeg.size()) > std::numeric_limits<unsigned long>::max()
            || !file_.seek(end_) || file_.write(jpeg) != jpeg.size()) {
            return nullptr;
        }
        pieces_.push_back({{static_cast<unsigned long>(jpeg.size()), &readBlock, nullptr}, this, end_});
        Piece& piece = pieces_.back();
        piece.access.m_Param = &piece;
        end_ += jpeg.size();
        return &piece.access;
    }

private:
    struct Piece {
        FPDF_FILEACCESS access;
        SpilledJpegs* owner;
        qint64 offset;
    };

    static int readBlock(void* param, unsigned long position, unsigned char* buffer, unsigned long size)
    {
        const auto* piece = static_cast<const Piece*>(param);
        if (quint64(position) + size > piece->access.m_FileLen) {
            return 0;
        }
        QTemporaryFile& file = piece->owner->file_;
        return file.seek(piece->offset + qint64(position))
                && file.read(reinterpret_cast<char*>(buffer), qint64(size)) == qint64(size)
            ? 1
            : 0;
    }

    QTemporaryFile file_;
    // A deque keeps each piece where PDFium's copy of its access points.
    std::deque<Piece> pieces_;
    qint64 end_ = 0;
};

// The page's raster, or null when it has none. It is the page's own
// pixels, not a copy: a page the size of a scan is held once.
QImage pageRaster(const doc::convert::PageImage& page)
{
    if (page.dpiX <= 0 || page.dpiY <= 0) {
        return {};
    }
    return doc::fileio::viewOfPageImage(page);
}

// JPEG of the page, flattened on white; empty when encoding fails.
QByteArray pageJpeg(const QImage& image)
{
    QImage flat;
    if (image.hasAlphaChannel()) {
        flat = QImage(image.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    } else {
        flat = image;
    }
    // A grey scan stays one channel: a third of the colour JPEG's data.
    QImage grey;
    if (doc::fileio::pageToneOf(flat, &grey) != doc::fileio::PageTone::Colour) {
        flat = grey;
    } else {
        flat.convertTo(QImage::Format_RGB888);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!flat.save(&buffer, "JPEG", 92)) {
        return {};
    }
    return jpeg;
}

// The source's own JPEG when it is the page's picture (same pixel size as
// the page the text was placed on), so the page image is kept byte for
// byte; otherwise the page encoded afresh.
QByteArray keptOrEncodedJpeg(const QByteArray& kept, const QImage& image)
{
    if (!kept.isEmpty()) {
        QBuffer buffer;
        buffer.setData(kept);
        buffer.open(QIODevice::ReadOnly);
        if (QImageReader(&buffer, "jpeg").size() == image.size()) {
            return kept;
        }
    }
    return pageJpeg(image);
}

QByteArray textLayerFontData()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString candidates[] = {
        QStringLiteral(":/fonts/NotoSansSC-Regular.ttf"),
        appDir + QStringLiteral("/../Resources/fonts/NotoSansSC-Regular.ttf"),
        appDir + QStringLiteral("/../../resources/fonts/NotoSansSC-Regular.ttf"),
    };
    for (const QString& candidate : candidates) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray data = file.readAll();
            // An empty file still answers, as a null font.
            return data.isNull() ? QByteArray("") : data;
        }
    }
    return {};
}

// Call under pdfiumMutex.
FPDF_FONT loadTextLayerFont(FPDF_DOCUMENT document, const QByteArray& fontData)
{
    if (fontData.isNull()) {
        qWarning() << "[DualPdfExporter] CJK font not found, falling back to Helvetica";
        return FPDFText_LoadStandardFont(document, "Helvetica");
    }
    return FPDFText_LoadFont(document, reinterpret_cast<const unsigned char*>(fontData.constData()),
                             static_cast<unsigned int>(fontData.size()), FPDF_FONT_TRUETYPE, 1);
}

// Call under pdfiumMutex. `jpeg` (may be null) must stay readable until the
// document is saved.
bool addPageImage(FPDF_DOCUMENT document, FPDF_PAGE page, const QImage& image, FPDF_FILEACCESS* jpeg,
                  double widthPt, double heightPt)
{
    if (jpeg) {
        FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
        if (!object) {
            return false;
        }
        if (FPDFImageObj_LoadJpegFile(nullptr, 0, object, jpeg)) {
            FPDFPageObj_Transform(object, widthPt, 0, 0, heightPt, 0, 0);
            FPDFPage_InsertObject(page, object);
            return true;
        }
        FPDFPageObj_Destroy(object);
    }
    FPDF_PAGEOBJECT object = FPDFPageObj_NewImageObj(document);
    if (!object) {
        return false;
    }
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    FPDF_BITMAP bitmap
        = FPDFBitmap_CreateEx(argb.width(), argb.height(), FPDFBitmap_BGRA, argb.bits(), int(argb.bytesPerLine()));
    if (!bitmap) {
        FPDFPageObj_Destroy(object);
        return false;
    }
    const bool set = FPDFImageObj_SetBitmap(nullptr, 0, object, bitmap);
    FPDFBitmap_Destroy(bitmap);
    if (!set) {
        FPDFPageObj_Destroy(object);
        return false;
    }
    FPDFPageObj_Transform(object, widthPt, 0, 0, heightPt, 0, 0);
    FPDFPage_InsertObject(page, object);
    return true;
}

// The text layer's two fonts: the CJK TrueType for what it covers, and the
// standard Helvetica for Latin text, which the CJK fallback font installed
// here has no glyphs for (its Latin would read back as nothing).
struct TextLayerFonts {
    FPDF_FONT cjk = nullptr;
    FPDF_FONT latin = nullptr;
};

bool isLatinText(char32_t c)
{
    return (c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff);
}

// Call under pdfiumMutex.
void addInvisibleTextLine(FPDF_DOCUMENT document, FPDF_PAGE page, const TextLayerFonts& fonts,
                          const QString& rawText, const doc::convert::PositionedTextLine& line, int imageWidth,
                          int imageHeight, double widthPt, double heightPt)
{
    const QString text = rawText.trimmed();
    if (text.isEmpty()) {
        return;
    }
    const double sx = widthPt / imageWidth;
    const double sy = heightPt / imageHeight;
    const double top = heightPt - sy * line.y;
    const double bottom = heightPt - sy * (line.y + line.height);
    const double boxHeight = top - bottom;
    if (!(boxHeight > 0)) {
        return;
    }
    const float fontSize = float(std::clamp(0.85 * boxHeight, 1.0, 72.0));

    // Runs of one font each, with their natural advance.
    struct Run {
        FPDF_FONT font = nullptr;
        QString text;
        double advance = 0.0;
    };
    std::vector<Run> runs;
    for (const char32_t c : text.toUcs4()) {
        FPDF_FONT font = isLatinText(c) && fonts.latin ? fonts.latin : fonts.cjk;
        // A space joins the run it is in rather than starting one.
        if (c == U' ' && !runs.empty()) {
            font = runs.back().font;
        }
        if (runs.empty() || runs.back().font != font) {
            runs.push_back({font, {}, 0.0});
        }
        runs.back().text += QString::fromUcs4(&c, 1);
        float width = 0;
        if (FPDFFont_GetGlyphWidth(font, static_cast<unsigned int>(c), fontSize, &width) && std::isfinite(width)
            && width > 0) {
            runs.back().advance += width;
        }
    }
    double natural = 0.0;
    for (const Run& run : runs) {
        natural += run.advance;
    }
    const double boxWidth = sx * line.width;
    const double scale = boxWidth > 0 && std::isfinite(natural) && natural > 0 ? boxWidth / natural : 1.0;
    double x = sx * line.x;
    for (const Run& run : runs) {
        FPDF_PAGEOBJECT object = FPDFPageObj_CreateTextObj(document, run.font, fontSize);
        if (!object) {
            return;
        }
        FPDFText_SetText(object, reinterpret_cast<FPDF_WIDESTRING>(run.text.utf16()));
        // Invisible text (render mode 3): present for search and copy, never
        // painted, also by viewers and printers that ignore transparency.
        if (!FPDFTextObj_SetTextRenderMode(object, FPDF_TEXTRENDERMODE_INVISIBLE)) {
            FPDFPageObj_SetFillColor(object, 0, 0, 0, 0);
            FPDFPageObj_SetStrokeColor(object, 0, 0, 0, 0);
        }
        FPDFPageObj_Transform(object, scale, 0, 0, 1, x, bottom);
        FPDFPage_InsertObject(page, object);
        x += run.advance * scale;
    }
}

// One page's text, kept until every page is known.
struct PendingTextLayer {
    int pageIndex = 0;
    std::vector<doc::convert::PositionedTextLine> lines;
    int imageWidth = 0;
    int imageHeight = 0;
    double widthPt = 0.0;
    double heightPt = 0.0;
};

// Loads the text-layer fonts, the CJK one cut down to the characters of
// `pages`, and puts each page's invisible text on it. False when no font loads.
bool addTextLayers(FPDF_DOCUMENT document, const std::vector<PendingTextLayer>& pages, TextLayerFonts* fonts)
{
    const QByteArray fontData = textLayerFontData();
    std::set<char32_t> used;
    for (const PendingTextLayer& page : pages) {
        for (const doc::convert::PositionedTextLine& line : page.lines) {
            for (const char32_t c : QString::fromStdString(line.text).toUcs4()) {
                used.insert(c);
            }
        }
    }
    QByteArray embedded = fontData.isEmpty() ? fontData : subsetTrueTypeFont(fontData, used);
    if (embedded.isEmpty() && !fontData.isEmpty()) {
        qWarning() << "[DualPdfExporter] the CJK font cannot be subset, embedding it whole";
        embedded = fontData;
    }
    QMutexLocker lock(&pdfiumMutex());
    fonts->cjk = loadTextLayerFont(document, embedded);
    if (!fonts->cjk) {
        return false;
    }
    fonts->latin = fontData.isNull() ? nullptr : FPDFText_LoadStandardFont(document, "Helvetica");
    for (const PendingTextLayer& pending : pages) {
        FPDF_PAGE page = FPDF_LoadPage(document, pending.pageIndex);
        if (!page) {
            qWarning() << "[DualPdfExporter] cannot reopen page" << pending.pageIndex << "for its text";
            continue;
        }
        for (const doc::convert::PositionedTextLine& line : pending.lines) {
            addInvisibleTextLine(document, page, *fonts, QString::fromStdString(line.text), line, pending.imageWidth,
                                 pending.imageHeight, pending.widthPt, pending.heightPt);
        }
        FPDFPage_GenerateContent(page);
        FPDF_ClosePage(page);
    }
    return true;
}

std::string roundedNumber(double value)
{
    return std::to_string(static_cast<long long>(std::llround(value)));
}

// Lines with one key are one line said twice.
QByteArray lineKey(const doc::convert::PositionedTextLine& line)
{
    return QByteArray::fromStdString(line.text + "|" + roundedNumber(line.x) + "," + roundedNumber(line.y) + ","
                                     + roundedNumber(line.width) + "," + roundedNumber(line.height));
}

bool oversized(const doc::convert::PositionedTextLine& line, double w, double h)
{
    return !(line.width <= 1.05 * w && line.height <= 0.25 * h);
}

// Appends page `copied.pageIndex` of the source as it is; the source is
// opened once per export.
bool copySourcePage(FPDF_DOCUMENT document, std::map<QString, FPDF_DOCUMENT>& sources, const CopiedPdfPage& copied)
{
    QMutexLocker lock(&pdfiumMutex());
    auto found = sources.find(copied.path);
    if (found == sources.end()) {
        FPDF_DOCUMENT source = FPDF_LoadDocument(QFile::encodeName(copied.path).constData(), nullptr);
        if (!source) {
            return false;
        }
        found = sources.emplace(copied.path, source).first;
    }
    const int at = FPDF_GetPageCount(document);
    return copied.pageIndex >= 0 && copied.pageIndex < FPDF_GetPageCount(found->second)
        && FPDF_ImportPagesByIndex(document, found->second, &copied.pageIndex, 1, at);
}

} // namespace

PositionedTextValidation validatePositionedTextDocument(const doc::convert::PositionedTextDocument& document)
{
    PositionedTextValidation result;
    if (document.pages.empty()) {
        result.issues.push_back("document has no pages");
        return result;
    }
    for (const doc::convert::PositionedTextPage& page : document.pages) {
        PositionedTextPageValidation entry;
        entry.pageIndex = page.pageIndex;
        entry.imageValid = page.image.width > 0 && page.image.height > 0 && page.image.dpiX > 0 && page.image.dpiY > 0;
        entry.lineCount = int(page.lines.size());
        if (!entry.imageValid) {
            entry.issues.push_back("page image is missing or invalid");
        } else {
            const double w = page.image.width;
            const double h = page.image.height;
            QSet<QByteArray> seen;
            for (const doc::convert::PositionedTextLine& line : page.lines) {
                if (line.text.empty()) {
                    ++entry.emptyLines;
                    continue;
                }
                // Written as the conditions a good box meets, so NaN fails them.
                if (!(line.width > 0 && line.height > 0)) {
                    ++entry.tinyBoxes;
                    continue;
                }
                if (!(line.x >= -2 && line.y >= -2 && line.x + line.width <= w + 2 && line.y + line.height <= h + 2)) {
                    ++entry.outOfBoundsLines;
                }
                if (!(line.width >= 1 && line.height >= 1)) {
                    ++entry.tinyBoxes;
                }
                if (oversized(line, w, h)) {
                    ++entry.oversizedBoxes;
                }
                const QByteArray bytes = lineKey(line);
                if (seen.contains(bytes)) {
                    ++entry.duplicateLines;
                } else {
                    seen.insert(bytes);
                }
            }
            const struct {
                int count;
                const char* text;
            } counts[] = {
                {entry.emptyLines, "contains empty positioned text lines: "},
                {entry.outOfBoundsLines, "contains out-of-bounds positioned text lines: "},
                {entry.tinyBoxes, "contains tiny/empty bounding boxes: "},
                {entry.oversizedBoxes, "contains oversized text bounding boxes: "},
                {entry.duplicateLines, "contains duplicate positioned text lines: "},
            };
            for (const auto& count : counts) {
                if (count.count > 0) {
                    entry.issues.push_back(count.text + std::to_string(count.count));
                }
            }
        }
        result.lineCount += entry.lineCount;
        result.invalidImagePages += entry.imageValid ? 0 : 1;
        result.pagesWithoutLines += entry.lineCount == 0 ? 1 : 0;
        if (!entry.issues.empty()) {
            ++result.pagesWithIssues;
            for (const std::string& issue : entry.issues) {
                result.issues.push_back("page " + std::to_string(entry.pageIndex + 1) + ": " + issue);
            }
        }
        result.pages.push_back(std::move(entry));
    }
    result.pageCount = int(document.pages.size());
    return result;
}

int dropUnplaceableLines(doc::convert::PositionedTextPage* page)
{
    if (page == nullptr || !(page->image.width > 0 && page->image.height > 0)) {
        return 0;
    }
    const double w = page->image.width;
    const double h = page->image.height;
    QSet<QByteArray> seen;
    const auto before = page->lines.size();
    std::erase_if(page->lines, [&](const doc::convert::PositionedTextLine& line) {
        const QByteArray key = lineKey(line);
        if (oversized(line, w, h) || seen.contains(key)) {
            return true;
        }
        seen.insert(key);
        return false;
    });
    return int(before - page->lines.size());
}

bool DualPdfExporter::exportToFile(const doc::convert::PositionedTextDocument& document, const QString& path,
                                   QString* error, const KeptPageJpeg& keptJpeg, const CopiedPageOf& copiedPage)
{
    const std::size_t count = document.pages.size();
    return exportToFile(
        count,
        [&document, count](std::size_t index, doc::convert::PositionedTextPage* page) -> doc::convert::Status {
            if (!page || index >= count) {
                return {1, "fixed text layer page index is out of range"};
            }
            *page = document.pages[index];
            return {};
        },
        path, error, keptJpeg, copiedPage);
}

bool DualPdfExporter::exportToFile(std::size_t pageCount, const PositionedPageProvider& pageProvider,
                                   const QString& path, QString* error, const KeptPageJpeg& keptJpeg,
                                   const CopiedPageOf& copiedPage)
{
    if (pageCount == 0 || !pageProvider) {
        return fail(error, QCoreApplication::translate("Quillo::doc-structure/export/dualpdfexporter", "无页面可导出"));
    }
    ensurePdfiumInitialized();

    // A short write or a failed close is a failure, never a truncated PDF
    // reported as written.
    // The message names the file, so the user knows which output failed;
    // the system's reason goes to the log.
    const auto writeFailed = [&path, error](const QString& reason) {
        qWarning().noquote() << "[DualPdfExporter] cannot write" << path << ":" << reason;
        return fail(error, QCoreApplication::translate("Quillo::doc-structure/export/dualpdfexporter", "无法写入文件：%1")
                               .arg(QDir::toNativeSeparators(path)));
    };
    SpilledJpegs spilled;
    if (!spilled.open(path)) {
        return writeFailed(spilled.errorString());
    }

    // PDFium is driven only under the process-wide lock, which is never held
    // while the provider runs: it recognises pages and may itself read PDFs.
    FPDF_DOCUMENT document = nullptr;
    TextLayerFonts fonts;
    {
        QMutexLocker lock(&pdfiumMutex());
        document = FPDF_CreateNewDocument();
        if (!document) {
            return fail(
                error,
                QCoreApplication::translate("Quillo::doc-structure/export/dualpdfexporter", "创建 PDF 文档失败"));
        }
    }
    // Sources of copied pages stay open until the document is saved.
    std::map<QString, FPDF_DOCUMENT> sources;
    const auto closeAll = [&] {
        QMutexLocker lock(&pdfiumMutex());
        for (const auto& source : sources) {
            FPDF_CloseDocument(source.second);
        }
        if (fonts.latin) {
            FPDFFont_Close(fonts.latin);
        }
        if (fonts.cjk) {
            FPDFFont_Close(fonts.cjk);
        }
        FPDF_CloseDocument(document);
    };
    // The text goes on once every page is known, so the embedded font holds
    // only the glyphs the document uses.
    std::vector<PendingTextLayer> pendingText;

    int written = 0;
    for (std::size_t index = 0; index < pageCount; ++index) {
        doc::convert::PositionedTextPage page;
        page.image.dpiX = 300;
        page.image.dpiY = 300;
        const doc::convert::Status status = pageProvider(index, &page);
        if (!status.ok()) {
            closeAll();
            return fail(error, QString::fromStdString(status.message));
        }
        const CopiedPdfPage copied = copiedPage ? copiedPage(index) : CopiedPdfPage();
        if (!copied.path.isEmpty()) {
            if (!copySourcePage(document, sources, copied)) {
                closeAll();
                return fail(error, QCoreApplication::translate("Quillo::doc-structure/export/dualpdfexporter",
                                                               "无法从源 PDF 复制页面：%1")
                                       .arg(QDir::toNativeSeparators(copied.path)));
            }
            ++written;
            continue;
        }
        const QImage image = pageRaster(page.image);
        if (image.isNull()) {
            qWarning() << "[DualPdfExporter] fixed text layer page" << page.pageIndex << "has no image, skipping";
            continue;
        }
        const double dpiX = page.image.dpiX > 0 ? page.image.dpiX : 300.0;
        const double dpiY = page.image.dpiY > 0 ? page.image.dpiY : dpiX;
        const double widthPt = page.image.widthPt > 0 ? page.image.widthPt : image.width() * 72.0 / dpiX;
        const double heightPt = page.image.heightPt > 0 ? page.image.heightPt : image.height() * 72.0 / dpiY;
        FPDF_FILEACCESS* jpeg
            = spilled.append(keptOrEncodedJpeg(keptJpeg ? keptJpeg(index, page.image) : QByteArray(), image));

        QMutexLocker lock(&pdfiumMutex());
        FPDF_PAGE pdfPage = FPDFPage_New(document, FPDF_GetPageCount(document), widthPt, heightPt);
        if (!pdfPage) {
            qWarning() << "[DualPdfExporter] failed to create fixed text layer page" << page.pageIndex;
            continue;
        }
        if (!addPageImage(document, pdfPage, image, jpeg, widthPt, heightPt)) {
            qWarning() << "[DualPdfExporter] failed to add image for fixed text layer page" << page.pageIndex;
        }
        if (!page.lines.empty()) {
            pendingText.push_back({FPDF_GetPageCount(document) - 1, std::move(page.lines), image.width(),
                                   image.height(), widthPt, heightPt});
        }
        FPDFPage_GenerateContent(pdfPage);
        FPDF_ClosePage(pdfPage);
        ++written;
    }
    if (written == 0) {
        closeAll();
        return fail(error,
                    QCoreApplication::translate("Quillo::doc-structure/export/dualpdfexporter", "没有可写出的页面"));
    }
    if (!addTextLayers(document, pendingText, &fonts)) {
        closeAll();
        return fail(error, QCoreApplication::translate("Quillo::doc-structure/export/dualpdfexporter", "加载字体失败"));
    }
    // Written into a stage beside `path` and renamed over it once whole, so
    // a failure part of the way leaves `path` as it was.
    doc::fileio::StagedOutput output(path);
    QFile file(output.stagePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        closeAll();
        return writeFailed(file.errorString());
    }
    StreamedPdf saved;
    saved.version = 1;
    saved.WriteBlock = &writeSavedBlock;
    saved.file = &file;
    bool ok = false;
    {
        QMutexLocker lock(&pdfiumMutex());
        ok = FPDF_SaveAsCopy(document, &saved, 0);
    }
    closeAll();
    const bool complete = ok && !saved.failed && file.flush();
    const QString reason = file.errorString();
    file.close();
    if (saved.failed || (ok && (!complete || file.error() != QFileDevice::NoError))) {
        return writeFailed(file.error() != QFileDevice::NoError ? file.errorString() : reason);
    }
    if (!ok) {
        return fail(error, QCoreApplication::translate("Quillo::doc-structure/export/dualpdfexporter", "PDF 保存失败"));
    }
    QString published;
    if (!output.publish(&published)) {
        return fail(error, published);
    }
    return true;
}

} // namespace DocEngine
