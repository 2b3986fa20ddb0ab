#pragma once

// A fixture image exported to Excel as a user exports it, with the
// installed models, and its one sheet read back row by row.

#include "doc-convert-core/converter/document_converter.h"
#include "doc-convert-core/tests/office_readers.h"
#include "doc-convert-core/tests/rendered_pages.h"
#include "doc-convert-core/tests/test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <string>
#include <vector>

namespace doc::convert::testing {

// The sheet's rows, a blank cell keeping its column; none, with the failure
// recorded, where the image or the export fails.
inline std::vector<std::vector<std::string>> exportedSheetRows(const std::string& fixture, double dpi)
{
    ConversionOptions options;
    options.modelsRoot = installedModelsRoot();
    options.inferenceThreads = 2;
    const QImage image(QString::fromStdString(testDataPath(fixture).string()));
    if (image.isNull()) {
        ADD_FAILURE() << "no image " << fixture;
        return {};
    }
    const TempDir dir;
    const auto path = dir.path() / "exported.xlsx";
    const OfficeConversionResult result = DocumentConverter().convertXlsx(
        {pageFromImage(image.convertToFormat(QImage::Format_RGB888), dpi)}, path, options);
    if (result.status.code != 0) {
        ADD_FAILURE() << fixture << ": " << result.status.message;
        return {};
    }
    const auto zip = readZip(path);
    if (!zip.has_value() || zip->contents.count("xl/worksheets/sheet1.xml") == 0) {
        ADD_FAILURE() << fixture << ": no sheet";
        return {};
    }
    return sheetRows(zip->contents.at("xl/worksheets/sheet1.xml"));
}

} // namespace doc::convert::testing
