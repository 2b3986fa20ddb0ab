#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;
class QImageReader;

namespace doc::fileio {

// The kind a path is opened as.
enum class DocumentSourceKind : qint32 {
    Image = 0,
    ImageSequence = 1,
    MultiPageTiff = 2,
    Pdf = 3,
    Ofd = 4,
};

struct SourcePathClassification {
    DocumentSourceKind kind = DocumentSourceKind::Image; // meaningful only when supported
    bool supported = false;
};

// The kind of file that is probed and materialised.
enum class PageSourceKind : qint32 {
    Unknown = 0,
    Image = 1,
    Pdf = 2,
    Ofd = 3,
    ImageSequence = 4,
};

enum class DocumentContentMode : qint32 {
    Image = 0,
    TextDocument = 1,
    ScannedDocument = 2,
};

struct DocumentSourceTraits {
    DocumentContentMode contentMode = DocumentContentMode::Image;
    bool traitFlags[4] = {true, true, true, true};
    bool rasterPages = false;
    bool textLayer = false;
};

struct DocumentSourceInfo {
    QString path;
    PageSourceKind kind = PageSourceKind::Unknown;
    qint32 pageCount = 0;
    bool hasText = false;
    bool imageOnly = false;
    DocumentSourceTraits traits;
    // When a PDF's text probe was cut short without finding text: the
    // first page not asked yet (0 when every page needed was asked).
    qint32 textProbeResumePage = 0;
    // An error (then pageCount is 0 or kind Unknown) or, for scanned
    // documents, a notice for the user.
    QString message;
};

// Lower-case suffix without the dot, compared exactly.
bool isSupportedImageSuffix(const QString& suffix);

// By suffix only; the file is not touched.
SourcePathClassification classifyDocumentSourcePath(const QString& path);
PageSourceKind sourceKindForPath(const QString& path);

// How a whole document of a path kind is probed.
PageSourceKind pageSourceKindFor(DocumentSourceKind kind);

// Opens and probes the file as the requested kind. Never throws: every
// problem is an outcome with its message. A PDF's pages are asked for text
// in order up to the first that has some; `maxTextProbePages` > 0 stops
// after that many (each costs PDFium a page load, large for scans), and
// probePdfText asks the rest later.
DocumentSourceInfo classifyDocumentSource(PageSourceKind requested, const QString& path,
                                          qint32 maxTextProbePages = 0);

struct PdfTextProbeStep {
    bool hasText = false;
    // The first page not asked yet when the step ended without text before
    // the last page; 0 when the probe is complete.
    qint32 nextPage = 0;
};

// Asks up to `maxPages` pages (every page when < 1) from `firstPage` on for
// text, in order, as the classifier does; nothing found when the file
// cannot be opened.
PdfTextProbeStep probePdfText(const QString& path, qint32 firstPage, qint32 maxPages);

// Pages of a TIFF file: the IFD chain when it is sound, else Qt's count.
int tiffPageCount(const QString& path);

// Positions a reader on image `index` of a multi-image file.
bool jumpToImagePage(QImageReader* reader, int index);

bool readBytesAt(QIODevice& device, qint64 offset, qint64 length, QByteArray& out);
quint64 loadUInt64(const uchar* bytes, bool bigEndian);

} // namespace doc::fileio
