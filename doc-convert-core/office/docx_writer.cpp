/*
 * Assembles a DOCX package in memory and writes it out as the last step. The document builder runs
 * first, because its relationships and footer count decide what the content types and relationship
 * parts declare. An empty document or a failed build returns before the package writer is called.
 */
#include "doc-convert-core/office/docx_writer.h"

#include "doc-convert-core/office/docx_document.h"
#include "doc-convert-core/office/ooxml_parts.h"
#include "doc-convert-core/office/docx_units.h"
#include "doc-convert-core/office/package_writer.h"
#include "doc-convert-core/perf/perf_stage.h"

#include <string>
#include <vector>

namespace doc::convert {

using namespace ooxml;

Status writeDocx(const DocumentAnalysis& document, const std::filesystem::path& outputPath,
                 const AnalyzeOptions& options)
{
    const std::string pages = "pages=" + decimal(static_cast<int64_t>(document.pages.size()));
    PerfStage writeStage("docx.write", pages);
    if (document.pages.empty()) {
        return {1, "document is empty"};
    }

    PackageFiles files;
    std::vector<std::string> relationships;
    int footerCount = 0;
    std::string documentXml;
    Status built;
    {
        // The block ends this stage before packaging starts, so the two are timed apart.
        PerfStage buildStage("docx.build_document_xml");
        built = buildDocxDocumentXml(document, files, relationships, footerCount, options, documentXml);
        buildStage.setDetail("xmlBytes=" + decimal(static_cast<int64_t>(documentXml.size())) +
                             " relationships=" + decimal(static_cast<int64_t>(relationships.size())));
    }
    if (!built.ok()) {
        return built;
    }

    bool hasImage = false;
    std::string relationshipText;
    for (const std::string& element : relationships) {
        // The closing quote matters: it matches a relationship type ending in /image, but not a
        // target such as media/image1.png.
        hasImage = hasImage || (element.size() > 6 && element.find("/image\"") != std::string::npos);
        relationshipText += element;
    }

    std::string contentTypes = contentTypesStart();
    if (hasImage) {
        contentTypes += "<Default Extension=\"png\" ContentType=\"image/png\"/>";
    }
    contentTypes += "<Override PartName=\"/word/document.xml\" "
                    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
    // Footer parts are numbered from 1, so a count of 2 declares footer1.xml and footer2.xml;
    // these names must match the parts the builder adds to files.
    for (int i = 1; i <= footerCount; ++i) {
        contentTypes += concat({"<Override PartName=\"/word/footer", decimal(i),
                                ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml."
                                "footer+xml\"/>"});
    }
    contentTypes += "</Types>";
    files["[Content_Types].xml"] = toBytes(contentTypes);
    files["_rels/.rels"] = toBytes(packageRelationshipsPart("word/document.xml"));
    files["word/_rels/document.xml.rels"] = toBytes(relationshipsPart(relationshipText));
    files["word/document.xml"] = toBytes(documentXml);
    // The XML is already in files as bytes. Clearing alone would keep the capacity, so
    // shrink_to_fit asks for the buffer back before the package is written.
    documentXml.clear();
    documentXml.shrink_to_fit();

    return writePackageTimed("docx.write_zip_package", outputPath, files, writeStage, pages);
}

} // namespace doc::convert
