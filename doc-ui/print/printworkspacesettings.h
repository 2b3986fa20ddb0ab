#pragma once

#include <QList>
#include <QPageSize>
#include <QPrinter>
#include <QSizeF>
#include <QString>

// How a page is placed on the sheet; stored as int in the settings record.
enum class PrintScaleMode : int {
    FitToPaperLongEdge = 0,
    FitToPrintableArea = 1,
    ActualSize = 2,
    FitToPaper = 3,
};

enum class PrintOrientationChoice : int {
    Automatic = 0,
    Portrait = 1,
    Landscape = 2,
};

enum class PrintColorChoice : int {
    KeepOriginal = 0,
    Grayscale = 1,
};

// What the user chose in the print dialog.
struct PrintWorkspaceSettings {
    QString printerName;
    int copyCount = 1;
    bool usePageRange = false;
    int fromPage = 1;
    int toPage = 1;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    int orientation = static_cast<int>(PrintOrientationChoice::Automatic);
    int scaleMode = static_cast<int>(PrintScaleMode::FitToPaper);
    int colorMode = static_cast<int>(PrintColorChoice::KeepOriginal);
    int duplexMode = QPrinter::DuplexNone;
};

bool supportsColorAndGrayscale(const QList<QPrinter::ColorMode>& modes);
bool supportsGrayscaleOnly(const QList<QPrinter::ColorMode>& modes);
// A printer that only knows grayscale prints grayscale whatever was chosen.
QPrinter::ColorMode resolvePrinterColorMode(int colorChoice, const QList<QPrinter::ColorMode>& supported);
// Never above 600: finer rendering only costs memory on any printer.
int choosePrintRenderDpi(const QList<int>& supportedResolutions);
// The DPI at which a page of `pageSizePoints` stays within `maxPixels`.
int fitRenderDpiToPixelBudget(const QSizeF& pageSizePoints, int dpi, qint64 maxPixels);
