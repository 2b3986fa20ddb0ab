#pragma once

#include "doc-convert-core/layout/box.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace doc::convert {

// The JSON string escape of the report writers, byte by byte and without the
// quotes: \b \t \n \f \r, \" and \\, other bytes below 0x20 as \u00XX;
// every other byte (UTF-8 included) unchanged.
std::string escapeJsonString(std::string_view text);

// A number in the stream's format; null for infinities and NaN, which JSON
// cannot hold.
void writeJsonNumber(std::ostream& out, double value);

// [a,b,c] in the stream's number format.
void writeJsonNumberArray(std::ostream& out, const std::vector<double>& values);

// ["a","b"] with escaped texts.
void writeJsonStringArray(std::ostream& out, const std::vector<std::string>& messages);

// {"x":…,"y":…,"width":…,"height":…} in the stream's number format.
void writeJsonBox(std::ostream& out, const Box& box);
// A quoted, escaped JSON string.
void writeJsonString(std::ostream& out, std::string_view text);

// The members of one JSON object, written in order; the braces are written
// by the constructor and the destructor. Compact ({"a":1,"b":"x"}) by
// default; given the indentation of the line that opens it, each member goes
// on its own line two spaces deeper and the closing brace back at that
// indentation.
class JsonMembers {
public:
    explicit JsonMembers(std::ostream& out, int blockIndent = -1);
    ~JsonMembers();
    JsonMembers(const JsonMembers&) = delete;
    JsonMembers& operator=(const JsonMembers&) = delete;

    // Writes the key and returns the stream for its value.
    std::ostream& key(std::string_view name);
    void number(std::string_view name, double value);
    void integer(std::string_view name, long long value);
    void flag(std::string_view name, bool value);
    void text(std::string_view name, std::string_view value);
    void messages(std::string_view name, const std::vector<std::string>& list);

    // The indentation of a block's member lines.
    int memberIndent() const { return m_indent + 2; }

private:
    std::ostream& m_out;
    int m_indent;
    int m_count = 0;
};

} // namespace doc::convert
