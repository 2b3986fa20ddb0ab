#pragma once

#include <QList>
#include <QString>

namespace doc::structure {

struct ExportConversionStep {
    // 0 check the document, 1 page bitmaps, 2 text layer, 3 page and table
    // content, 4 write the output.
    int kind = 0;
    QString text;
};

// The one record that travels with an export from its planning to the
// writer that carries it out.
struct ExportConversionPlan {
    QString formatId;
    QString choiceId;
    int backendPreference = 0;
    bool saveAs = false;
    QString textEncoding = QStringLiteral("utf8");
    QString compression = QStringLiteral("lzw");
    QString colorMode = QStringLiteral("color");
    // 0 all pages into one file, 1 one file per page.
    int outputMode = 0;
    QString label;
    int recognitionLevel = 0;
    // 1 pdf, 2 ofd, 3 jpg, 4 png, 5 bmp, 6 tiff (format back end);
    // 7 txt, 8 docx, 9 dual_pdf, 10 xlsx, 11 dual_ofd (structured runner).
    int executorKind = 0;
    QList<ExportConversionStep> steps;
};

struct ExportRequest {
    QString targetPath;
    ExportConversionPlan plan;
};

} // namespace doc::structure
