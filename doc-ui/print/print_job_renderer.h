#pragma once

#include "doc-ui/print/printworkspacesettings.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

enum class PrintJobPageKind : int {
    Snapshot = 0,
    Image = 1,
    Pdf = 2,
    Ofd = 3,
};

// One page of a print job: a page of a source file, or a workspace page that
// renders itself when asked, so a job never holds all its pages at once.
struct PrintJobPage {
    int kind = static_cast<int>(PrintJobPageKind::Snapshot);
    // Printed unchanged when set on a snapshot page.
    QImage image;
    QImage previewImage;
    QString sourcePath;
    // Page of a PDF or OFD, or frame of a multi-image file.
    int sourcePageIndex = -1;
    // One-based, as the user knows the page.
    int documentPageNumber = 0;
    // Points; known only when both sides are positive.
    QSizeF pageSizePoints = QSizeF(-1.0, -1.0);
    // maxEdge > 0: a preview within maxEdge x maxEdge; 0: the page at dpi.
    std::function<QImage(int maxEdge, int dpi, QString* error)> renderer;
};

enum class PlatformPrintStatus : int {
    Submitted = 0,
    Cancelled = 1,
    Failed = 2,
};

struct PlatformPrintOutcome {
    int status = static_cast<int>(PlatformPrintStatus::Failed);
    PrintWorkspaceSettings settings;
    bool settingsAccepted = false;
    int renderDpi = 300;
};

inline constexpr qint64 kMaxPrintImagePixels = 40'000'000;
inline constexpr int kPrintPreviewDpi = 120;
inline constexpr int kSnapshotPreviewEdge = 320;
inline constexpr int kMaxPrintPreviewEdge = 1600;

QList<PrintJobPage> buildPrintJobPagesFromFiles(const QStringList& paths, QString* error);
bool validatePrintJobPages(const QList<PrintJobPage>& pages, QString* error);
QImage renderPrintPageImage(const PrintJobPage& page, int dpi, QString* error);
QImage renderPrintPreviewImage(const QList<PrintJobPage>& pages, int index);

QImage limitPrintImagePixels(const QImage& image, const QSizeF& pageSizePoints, int dpi);
// Gives the image the resolution at which it covers the physical page.
void applyPrintImageResolution(QImage& image, const QSizeF& pageSizePoints, int dpi);
QImage flattenPrintImageAlpha(const QImage& image);
QSizeF physicalSizeFromResolution(const QImage& image);

// The pages of the chosen range; the audit reports the same selection.
QList<PrintJobPage> selectPrintPages(const QList<PrintJobPage>& pages, const PrintWorkspaceSettings& settings);
// Paints the selected pages on a printer whose paper, copies, colour and
// duplex are already set.
bool printJobPages(QPrinter& printer, const QList<PrintJobPage>& pages, const PrintWorkspaceSettings& settings,
                   int renderDpi, QString* error);
// The print dialog over `host`'s window, then the system printer.
PlatformPrintOutcome runWindowsPrint(const QList<PrintJobPage>& pages, const QString& documentName, QWidget* host,
                                     int initialPageIndex, QString* error);
