/*
 * Builds the XML parts that Office packages have in common, content types and relationships, and
 * times the writing of a finished package. The builders return text, which has to be among the
 * package's files before the timed write runs.
 */
#include "doc-convert-core/office/ooxml_parts.h"

#include "doc-convert-core/office/docx_units.h"

namespace doc::convert::ooxml {

std::string contentTypesStart()
{
    return concat({kXmlDeclaration, "<Types xmlns=\"", kContentTypes, "\">",
                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>",
                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"});
}

// The elements go in verbatim, so their attribute values must be escaped beforehand.
std::string relationshipsPart(std::string_view elements)
{
    return concat({kXmlDeclaration, "<Relationships xmlns=\"", kPackageRelationships, "\">", elements,
                   "</Relationships>"});
}

std::string packageRelationshipsPart(std::string_view target)
{
    return relationshipsPart(
        concat({"<Relationship Id=\"rId1\" Type=\"", kOfficeDocumentType, "\" Target=\"", target, "\"/>"}));
}

Status writePackageTimed(const char* stageId, const std::filesystem::path& outputPath, const PackageFiles& files,
                         PerfStage& writerStage, const std::string& detail)
{
    const std::string parts = "parts=" + decimal(static_cast<int64_t>(files.size()));
    // Declared outside the block because zipStage lives just for the ZIP write, while the status
    // is returned after it.
    Status written;
    {
        PerfStage zipStage(stageId, parts);
        written = writeZipPackage(outputPath, files);
    }
    writerStage.setDetail(detail + " " + parts);
    return written;
}

} // namespace doc::convert::ooxml
