#pragma once

#include "doc-convert-core/core/status.h"
#include "doc-convert-core/office/package_writer.h"
#include "doc-convert-core/perf/perf_stage.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace doc::convert::ooxml {

// ECMA-376 transitional namespaces and relationship types.
inline constexpr const char* kWordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kWordDrawing = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* kDrawingMain = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kDrawingPicture = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* kSpreadsheetMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* kOfficeDocumentType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kFooterType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
inline constexpr const char* kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* kWorksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* kStylesType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// The declaration, the Types element and the two defaults every package has
// (relationships and XML); the caller adds the rest and "</Types>".
std::string contentTypesStart();

// A relationships part holding the given Relationship elements.
std::string relationshipsPart(std::string_view elements);

// "_rels/.rels": the one relationship to the main part at `target`.
std::string packageRelationshipsPart(std::string_view target);

// Writes the package inside the perf stage `stageId` ("parts=N") and then
// sets the writer's own stage to `detail` followed by the same parts count.
Status writePackageTimed(const char* stageId, const std::filesystem::path& outputPath, const PackageFiles& files,
                         PerfStage& writerStage, const std::string& detail);

} // namespace doc::convert::ooxml
