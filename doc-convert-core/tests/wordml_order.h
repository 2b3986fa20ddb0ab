/*
 * Walks a parsed XML part from its root and collects a text for each broken rule. Two tables built
 * on first use drive the walk: one gives the ordered slots for an element's children, the other
 * the attributes an element must carry. For each element the walk checks attributes first, then
 * the order of the children, and then descends into them. Names are compared as text with their
 * prefix, so a part that bound other prefixes to the same namespaces would not match the tables.
 */
#pragma once

// A small checker of WordprocessingML's content models for the elements the
// DOCX writer uses: children in the schema's sequence, each at most once unless
// the schema repeats it, and the attributes the schema requires. Word repairs or
// drops what breaks them (bold, footers, cell margins) where LibreOffice, which
// the other tests open packages with, tolerates them.

#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

namespace doc::convert::testing {

namespace wordml_detail {

// One slot of a sequence: the names it accepts (a choice) and whether it repeats.
struct Slot {
    // The order of the names means nothing; whichever of them appears takes the slot. With w:start
    // and w:left in one slot that does not repeat, having both in one element is a fault.
    std::vector<std::string> names;
    // In a repeating slot the names may also mix freely, as paragraphs and tables do in a body.
    bool repeats = false;
};

inline Slot one(std::string name)
{
    return {{std::move(name)}, false};
}

inline Slot many(std::vector<std::string> names)
{
    return {std::move(names), true};
}

// The position in the list becomes the slot index, and that index is the only record of the
// required order.
inline std::vector<Slot> sequence(std::initializer_list<const char*> names)
{
    std::vector<Slot> places;
    for (const char* name : names) {
        places.push_back(one(name));
    }
    return places;
}

// Takes both lists by value, so the caller's lists stay as they are; the slots of the second list
// come after those of the first.
inline std::vector<Slot> with(std::vector<Slot> places, std::vector<Slot> more)
{
    places.insert(places.end(), more.begin(), more.end());
    return places;
}

// Maps an element's name to its slots. An element without an entry may have any children in any
// order, though its descendants are still checked. When the writer starts to use a new child
// element, the name must be added here at its place in the sequence, or the checker reports it as
// not allowed.
inline const std::map<std::string, std::vector<Slot>>& contentModels()
{
    // Declared before the models because their initialiser uses it.
    static const std::vector<std::string> blocks = {"w:p", "w:tbl"};
    static const std::map<std::string, std::vector<Slot>> models = {
        {"w:document", sequence({"w:background", "w:body"})},
        {"w:body", {many(blocks), one("w:sectPr")}},
        {"w:ftr", {many(blocks)}},
        {"w:p", {one("w:pPr"), many({"w:r"})}},
        {"w:pPr", sequence({"w:pStyle", "w:keepNext", "w:keepLines", "w:pageBreakBefore", "w:framePr",
                            "w:widowControl", "w:numPr", "w:suppressLineNumbers", "w:pBdr", "w:shd", "w:tabs",
                            "w:suppressAutoHyphens", "w:kinsoku", "w:wordWrap", "w:overflowPunct",
                            "w:topLinePunct", "w:autoSpaceDE", "w:autoSpaceDN", "w:bidi", "w:adjustRightInd",
                            "w:snapToGrid", "w:spacing", "w:ind", "w:contextualSpacing", "w:mirrorIndents",
                            "w:suppressOverlap", "w:jc", "w:textDirection", "w:textAlignment",
                            "w:textboxTightWrap", "w:outlineLvl", "w:divId", "w:cnfStyle", "w:rPr", "w:sectPr",
                            "w:pPrChange"})},
        {"w:tabs", {many({"w:tab"})}},
        {"w:r", {one("w:rPr"), many({"w:t", "w:br", "w:tab", "w:drawing"})}},
        {"w:rPr", sequence({"w:rStyle", "w:rFonts", "w:b", "w:bCs", "w:i", "w:iCs", "w:caps", "w:smallCaps",
                            "w:strike", "w:dstrike", "w:outline", "w:shadow", "w:emboss", "w:imprint",
                            "w:noProof", "w:snapToGrid", "w:vanish", "w:webHidden", "w:color", "w:spacing", "w:w",
                            "w:kern", "w:position", "w:sz", "w:szCs", "w:highlight", "w:u", "w:effect", "w:bdr",
                            "w:shd", "w:fitText", "w:vertAlign", "w:rtl", "w:cs", "w:em", "w:lang",
                            "w:eastAsianLayout", "w:specVanish", "w:oMath"})},
        {"w:tbl", {one("w:tblPr"), one("w:tblGrid"), many({"w:tr"})}},
        {"w:tblPr", sequence({"w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual", "w:tblStyleRowBandSize",
                              "w:tblStyleColBandSize", "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd",
                              "w:tblBorders", "w:shd", "w:tblLayout", "w:tblCellMar", "w:tblLook"})},
        {"w:tblGrid", {many({"w:gridCol"})}},
        {"w:tr", {one("w:tblPrEx"), one("w:trPr"), many({"w:tc"})}},
        // Row properties are a choice in any order.
        {"w:trPr", {many({"w:cnfStyle", "w:divId", "w:gridBefore", "w:gridAfter", "w:wBefore", "w:wAfter",
                          "w:cantSplit", "w:trHeight", "w:tblHeader", "w:tblCellSpacing", "w:jc", "w:hidden"})}},
        {"w:tc", {one("w:tcPr"), many(blocks)}},
        {"w:tcPr", sequence({"w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders", "w:shd",
                             "w:noWrap", "w:tcMar", "w:textDirection", "w:tcFitText", "w:vAlign", "w:hideMark"})},
        {"w:tcBorders", {one("w:top"), {{"w:start", "w:left"}}, one("w:bottom"), {{"w:end", "w:right"}},
                         one("w:insideH"), one("w:insideV"), one("w:tl2br"), one("w:tr2bl")}},
        {"w:tcMar", {one("w:top"), {{"w:start", "w:left"}}, one("w:bottom"), {{"w:end", "w:right"}}}},
        {"w:sectPr", with({many({"w:headerReference", "w:footerReference"})},
                          sequence({"w:footnotePr", "w:endnotePr", "w:type", "w:pgSz", "w:pgMar", "w:paperSrc",
                                    "w:pgBorders", "w:lnNumType", "w:pgNumType", "w:cols", "w:formProt",
                                    "w:vAlign", "w:noEndnote", "w:titlePg", "w:textDirection", "w:bidi",
                                    "w:rtlGutter", "w:docGrid", "w:printerSettings"}))},
        {"w:cols", {many({"w:col"})}},
        {"w:drawing", {many({"wp:anchor", "wp:inline"})}},
        {"wp:anchor", with(sequence({"wp:simplePos", "wp:positionH", "wp:positionV", "wp:extent", "wp:effectExtent"}),
                           {{{"wp:wrapNone", "wp:wrapSquare", "wp:wrapTight", "wp:wrapThrough",
                              "wp:wrapTopAndBottom"}},
                            one("wp:docPr"), one("wp:cNvGraphicFramePr"), one("a:graphic")})},
    };
    return models;
}

// Attributes the schema requires, per element (w:tab as a tab stop, in w:tabs).
inline const std::map<std::string, std::vector<std::string>>& requiredAttributes()
{
    // A key is an element name, or parent/name where the rule depends on the parent. A w:tab
    // inside w:tabs is a tab stop and needs w:val and w:pos, while a w:tab inside a run is a tab
    // character and needs neither.
    static const std::map<std::string, std::vector<std::string>> required = {
        {"w:shd", {"w:val"}},         {"w:jc", {"w:val"}},        {"w:vAlign", {"w:val"}},
        {"w:color", {"w:val"}},       {"w:sz", {"w:val"}},        {"w:szCs", {"w:val"}},
        {"w:gridSpan", {"w:val"}},    {"w:trHeight", {"w:val"}},  {"w:footerReference", {"w:type", "r:id"}},
        {"w:tabs/w:tab", {"w:val", "w:pos"}},
    };
    return required;
}

// Climbs to the root and puts each name in front, giving for example /w:document/w:body/w:p. The
// path has no positions, so two paragraphs of one body read the same. The climb stops at the
// document node, which is not an element.
inline std::string pathOf(const pugi::xml_node& node)
{
    std::string path;
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        path = "/" + std::string(n.name()) + path;
    }
    return path;
}

inline void check(const pugi::xml_node& node, std::vector<std::string>& faults)
{
    const std::string name = node.name();
    // The root's parent is the document node, so the root gets an empty parent name.
    const std::string parent = node.parent().type() == pugi::node_element ? node.parent().name() : "";
    const auto& required = requiredAttributes();
    for (const std::string& key : {name, parent + "/" + name}) {
        if (const auto it = required.find(key); it != required.end()) {
            for (const std::string& attribute : it->second) {
                // An attribute that is present with an empty value counts as present; only a
                // missing one is reported.
                if (!node.attribute(attribute.c_str())) {
                    faults.push_back(pathOf(node) + " lacks " + attribute);
                }
            }
        }
    }

    const auto& models = contentModels();
    if (const auto it = models.find(name); it != models.end()) {
        const std::vector<Slot>& places = it->second;
        std::size_t at = 0;     // the slot the previous child took
        bool taken = false;     // whether a child took slot `at` already
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            // The number of slots stands for no slot found. The search ends at the first slot that
            // accepts the name.
            std::size_t slot = places.size();
            for (std::size_t k = 0; k < places.size() && slot == places.size(); ++k) {
                for (const std::string& accepted : places[k].names) {
                    if (accepted == child.name()) {
                        slot = k;
                    }
                }
            }
            // Take w:rPr, where w:b is slot 2 and w:i slot 4. For w:i followed by w:b, slot 2 is
            // less than 4, so w:b comes after a later sibling. For w:b twice in a row, the slots
            // are equal and the second occurs twice. For w:b, w:i, w:b the last is reported as out
            // of order, not as a repeat.
            if (slot == places.size()) {
                faults.push_back(pathOf(child) + " is not allowed in " + name);
            } else if (taken && slot < at) {
                faults.push_back(pathOf(child) + " comes after a later sibling");
            } else if (taken && slot == at && !places[slot].repeats) {
                faults.push_back(pathOf(child) + " occurs twice");
            } else {
                // Only an accepted child moves the position. A misplaced one leaves it alone, so
                // the children after it are still measured against the last good one. The flag is
                // needed because the position starts at 0; without it, a first child in slot 0
                // such as w:pPr would count as a repeat.
                at = slot;
                taken = true;
            }
        }
    }
    // Goes down into every child element, including those just reported and those without a model,
    // so one fault does not hide others further down.
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element) {
            check(child, faults);
        }
    }
}

} // namespace wordml_detail

// The faults of one WordprocessingML part (document or footer), each as the
// element's path and what is wrong; empty when the part follows the schema.
inline std::vector<std::string> wordmlOrderFaults(const std::string& partXml)
{
    pugi::xml_document document;
    // A part that cannot be parsed gives a single fault and no walk, so an empty result always
    // means that the part was parsed.
    if (!document.load_buffer(partXml.data(), partXml.size())) {
        return {"the part is not well-formed XML"};
    }
    std::vector<std::string> faults;
    wordml_detail::check(document.document_element(), faults);
    return faults;
}

} // namespace doc::convert::testing
