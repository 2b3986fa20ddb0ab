#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace doc::structure {

// One concrete export format.
struct ExportOutputFormat {
    QString id;
    // The chooser entry that leads here: "image" for the image rows.
    QString choiceId;
    QString label;
    QString dialogFilter;
    // With its leading dot; appended to a target without suffix.
    QString extension;
    // 0 page images only, 1 a text layer, 2 page and table content.
    int recognitionLevel = 0;
    // 1 when one file can hold many pages.
    int multiPage = 0;
};

// One entry of the export format chooser.
struct ExportFormatChoice {
    QString id;
    QString shortLabel;
    QString description;
    QString iconName;
};

// The fixed tables of export formats, in the language of the translator
// installed when they are asked for; safe from any thread.
namespace ExportFormatRegistry {

const QList<ExportFormatChoice>& choices();
// Exact, case-sensitive id; null when no row has it. The row lives as long
// as the process (a language change gives new rows, the old stay valid).
const ExportOutputFormat* find(const QString& id);
// "image" picks the image row named by the option "imageFormat".
const ExportOutputFormat* resolve(const QString& id, const QVariantMap& options);

} // namespace ExportFormatRegistry

bool isImageExportFormat(const QString& id);
// The Qt image-writer format of an image row id.
QString imageExportFormatName(const QString& id);

} // namespace doc::structure
