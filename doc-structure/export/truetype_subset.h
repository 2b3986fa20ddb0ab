#pragma once

#include <QByteArray>

#include <set>

namespace DocEngine {

// A TrueType (glyf) font cut down to the glyphs of the given characters, for
// embedding: .notdef, the characters' glyphs and the parts of composite
// glyphs, renumbered from 0; a cmap of just those characters, horizontal
// metrics, hinting tables and names, the PostScript name tagged "ABCDEF+" as
// PDF marks a subset. Empty when the data is no single TrueType font with
// outlines in glyf (a collection, CFF outlines) or is malformed: the caller
// then embeds the whole font.
QByteArray subsetTrueTypeFont(const QByteArray& font, const std::set<char32_t>& characters);

} // namespace DocEngine
