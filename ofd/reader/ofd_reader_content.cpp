/*
 * Builds a page's layer list from its content file and the templates it refers to. Templates are
 * parsed by the same recursive routine as the page, and their layers are placed beneath or above
 * the page's own, so the order of the returned vector is the order in which to draw. A single
 * budget object travels by reference through the whole recursion: it limits the number of template
 * parses and carries the page index for reports. Absent files yield no layers, while a content
 * file that is not well-formed throws.
 */
#include "ofd/reader/content_parser.h"
#include "ofd/reader/ofd_reader.h"
#include "ofd/reader/xml_utils.h"

#include <pugixml.hpp>

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace ofd::reader {

std::vector<core::Layer> OFDReader::parsePage(std::size_t index) const
{
    // Both checks come before pages_ is indexed. With three pages, index 2 is the last accepted
    // and 3 throws.
    requireOpen();
    if (index >= pages_.size()) {
        throw std::out_of_range("OFDReader: page index " + std::to_string(index) + " out of range (page_count="
                                + std::to_string(pages_.size()) + ")");
    }
    ContentBudget budget;
    budget.pageIndex = index;
    return parseContentFile(pages_[index].contentPath, 0, budget);
}

std::vector<core::Layer> OFDReader::parseContentFile(const fs::path& contentPath, int depth, ContentBudget& budget) const
{
    // Stops templates that refer to each other in a circle.
    if (depth > kMaxTemplateDepth)
        return {};
    const fs::file_status status = fs::status(contentPath);
    if (!fs::exists(status) || !fs::is_regular_file(status))
        return {};

    pugi::xml_document document;
    loadXmlPart(document, contentPath, "Content.xml");

    const pugi::xml_node page = findChildByLocalName(document, "Page");
    if (!page)
        return {};

    std::vector<core::Layer> background;
    std::vector<core::Layer> foreground;
    for (pugi::xml_node child = page.first_child(); child; child = child.next_sibling()) {
        if (!hasLocalName(child, "Template"))
            continue;
        // An absent TemplateID is looked up as 0, and an ID without a template is passed over.
        const auto it = templates_.find(unsignedAttribute(child, "TemplateID"));
        if (it == templates_.end())
            continue;
        // Depth alone would not bound the work: ten references on each of three levels would
        // already mean a thousand parses. The shared counter limits the total, and it also counts
        // a template that turns out to have no layers.
        if (depth + 1 > kMaxTemplateDepth || budget.templateParses >= kTemplateParseBudget)
            continue;
        ++budget.templateParses;
        std::vector<core::Layer> layers = parseContentFile(it->second, depth + 1, budget);
        const std::string_view zOrder = child.attribute("ZOrder").as_string("Background");
        // A template's layers move as one block. A foreground layer nested in a background
        // template therefore still lies beneath the page's own content.
        std::vector<core::Layer>& target = zOrder == "Foreground" ? foreground : background;
        target.insert(target.end(), std::make_move_iterator(layers.begin()), std::make_move_iterator(layers.end()));
    }

    // Objects skipped inside a template are reported under the page being parsed.
    const SkippedObjectHandler skipped = [this, &budget](std::uint32_t id, std::string_view kind, const std::string& reason) {
        reportSkippedObject(budget.pageIndex, id, kind, reason);
    };
    std::vector<core::Layer> result = std::move(background);
    if (const pugi::xml_node content = findChildByLocalName(page, "Content")) {
        for (pugi::xml_node child = content.first_child(); child; child = child.next_sibling()) {
            if (!hasLocalName(child, "Layer"))
                continue;
            core::Layer layer;
            layer.id = unsignedAttribute(child, "ID");
            // drawParam stays unset when the attribute is absent, which keeps "none" distinct from
            // ID 0.
            if (child.attribute("DrawParam"))
                layer.drawParam = unsignedAttribute(child, "DrawParam");
            // An absent or unknown Type counts as Body.
            const std::string_view type = child.attribute("Type").as_string("Body");
            layer.type = type == "Custom"       ? core::LayerType::Custom
                         : type == "Background" ? core::LayerType::Background
                         : type == "Foreground" ? core::LayerType::Foreground
                                                : core::LayerType::Body;
            parseGraphicObjects(child, layer.objects, 0, skipped);
            result.push_back(std::move(layer));
        }
    }
    result.insert(result.end(), std::make_move_iterator(foreground.begin()), std::make_move_iterator(foreground.end()));
    return result;
}

} // namespace ofd::reader
