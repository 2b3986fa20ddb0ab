#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

class QMutex;

struct fpdf_document_t__;

// PDFium is not safe for concurrent use: every PDFium call of the process,
// from the wrapper and from the PDF writers alike, runs under this one
// non-recursive lock.
QMutex& pdfiumMutex();

// Initialises PDFium once per process; it is never shut down. Takes
// pdfiumMutex, so it must not be called while that lock is held.
void ensurePdfiumInitialized();

// True when a rendered ARGB32 page shows enough colour to keep it in colour.
bool hasSignificantColor(const QImage& image);

// A page that is one JPEG picture filling it, with nothing else drawn, as
// scanners write their pages: the picture's encoded bytes, so a small view
// of the page can be decoded at that size instead of rendering it whole.
struct PdfPagePicture {
    QByteArray jpeg;
    // Pixel size the image dictionary declares.
    QSize pixels;
    // Points, as the page is shown (its rotation applied).
    QSizeF pageSize;
    // Clockwise quarter turns the page's /Rotate asks for.
    int quarterTurns = 0;
    // Components the colour space declares: 1 grey, 3 RGB.
    int components = 0;
};

// One run of a page's own text as the page shows it: its box in points
// from the top-left corner of the page as displayed (rotation applied).
struct PdfTextLine {
    QString text;
    QRectF box;
};

// Reader of one PDF document at a time. Every operation holds pdfiumMutex
// for its whole work, so instances may be used from any thread; nothing
// reached while the lock is held may call back into a wrapper (including a
// receiver of errorOccurred connected directly).
class PdfiumWrapper : public QObject
{
    Q_OBJECT

public:
    explicit PdfiumWrapper(QObject* parent = nullptr);
    ~PdfiumWrapper() override;

    bool open(const QString& path);
    void close();
    int pageCount() const;

    // Page size in points (1/72 inch); (-1, -1) for an invalid index.
    QSizeF pageSize(int pageIndex) const;

    // Renders at dpi straight into the image buffer. gray selects an 8-bit
    // grey result, adaptive keeps colour pages in colour. Null on failure.
    QImage renderPage(int pageIndex, int dpi, bool gray = false, bool adaptive = false);

    // True when the first 200 characters hold a visible character.
    bool hasTextOnPage(int pageIndex);
    QString extractText(int pageIndex);
    // The page's text in runs with their boxes, in the order the page
    // holds them; runs of white space only are left out.
    QList<PdfTextLine> textLines(int pageIndex);

    // Pixel size of the largest image object of the page, with its share
    // of the page area; invalid when the page has no readable image.
    QSize probeDominantImage(int pageIndex, double* coverage = nullptr, int* imageCount = nullptr);

    // The page's picture when the page is nothing but one opaque JPEG
    // image (grey or RGB, upright, unclipped, covering the page, no
    // annotations; invisible text, as recognition adds, may lie over it).
    // Anything else, or anything uncertain, gives no value. The stream's
    // own dictionary (/Decode, masks) is not visible through PDFium: the
    // caller checks it.
    std::optional<PdfPagePicture> pagePicture(int pageIndex);

signals:
    void errorOccurred(QString error);

private:
    bool validIndexLocked(int pageIndex) const;
    void closeLocked();

    fpdf_document_t__* m_document = nullptr;
    int m_pageCount = 0;
};
