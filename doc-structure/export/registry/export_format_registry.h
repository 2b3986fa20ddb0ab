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

// The fixed tables of export formats, built once and never changed, so
// they are read from any thread without locking.
namespace ExportFormatRegistry {

const QList<ExportFormatChoice>& choices();
// Exact, case-sensitive id; null when no row has it. The row lives as long
// as the process.
const ExportOutputFormat* find(const QString& id);
// "image" picks the image row named by the option "imageFormat".
const ExportOutputFormat* resolve(const QString& id, const QVariantMap& options);

} // namespace ExportFormatRegistry

bool isImageExportFormat(const QString& id);
// The Qt image-writer format of an image row id.
QString imageExportFormatName(const QString& id);

} // namespace doc::structure
