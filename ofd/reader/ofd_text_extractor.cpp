/*
 * Gathers the text of a page by walking the layers that the reader parses, in layer and object
 * order. Nothing is cached, so each query parses the page again, and what parsePage throws reaches
 * the caller.
 */
#include "ofd/reader/ofd_text_extractor.h"

#include "ofd/reader/ofd_reader.h"

namespace ofd::reader {

OFDTextExtractor::OFDTextExtractor(const OFDReader& reader)
    : reader_(reader)
{
}

void OFDTextExtractor::collectTexts(const std::vector<std::shared_ptr<core::GraphicBase>>& objects,
                                    std::vector<std::string>& target)
{
    for (const auto& object : objects) {
        if (!object)
            continue;
        // The casts rely on type() naming the object's real class.
        if (object->type() == core::GraphicType::PageBlock) {
            collectTexts(static_cast<const core::PageBlock&>(*object).children, target);
        } else if (object->type() == core::GraphicType::Text) {
            for (const core::TextCode& code : static_cast<const core::TextObject&>(*object).textCodes) {
                // The text is copied, so the result outlives the parsed layers.
                if (!code.text.empty())
                    target.push_back(code.text);
            }
        }
    }
}

std::vector<std::string> OFDTextExtractor::pageTexts(std::size_t pageIndex) const
{
    std::vector<std::string> texts;
    for (const core::Layer& layer : reader_.parsePage(pageIndex))
        collectTexts(layer.objects, texts);
    return texts;
}

bool OFDTextExtractor::hasText(std::size_t pageIndex) const
{
    for (const core::Layer& layer : reader_.parsePage(pageIndex)) {
        // A fresh list per layer lets the search end at the first layer with text.
        std::vector<std::string> texts;
        collectTexts(layer.objects, texts);
        if (!texts.empty())
            return true;
    }
    return false;
}

} // namespace ofd::reader
