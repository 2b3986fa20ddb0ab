/*
 * Writes JSON piece by piece straight to a stream, with no document tree in between. JsonMembers
 * handles braces, commas and indentation, and its value methods write the key first and then pass
 * the stream to the free writers. Nesting follows C++ scope: an inner object must be destroyed
 * before its parent writes another key.
 */
#include "doc-convert-core/report/json_text.h"

#include <cmath>

namespace doc::convert {

std::string escapeJsonString(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        // The unsigned value keeps UTF-8 bytes above 0x7F from turning negative where char is
        // signed, which would make them look like control bytes.
        const auto byte = static_cast<unsigned char>(ch);
        switch (byte) {
        case 0x08:
            out += "\\b";
            break;
        case 0x09:
            out += "\\t";
            break;
        case 0x0A:
            out += "\\n";
            break;
        case 0x0C:
            out += "\\f";
            break;
        case 0x0D:
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0x0F];
            } else {
                out += ch;
            }
            break;
        }
    }
    return out;
}

void writeJsonNumber(std::ostream& out, double value)
{
    if (std::isfinite(value)) {
        out << value;
    } else {
        out << "null";
    }
}

void writeJsonNumberArray(std::ostream& out, const std::vector<double>& values)
{
    out << '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out << ',';
        }
        writeJsonNumber(out, values[i]);
    }
    out << ']';
}

void writeJsonString(std::ostream& out, std::string_view text)
{
    out << '"' << escapeJsonString(text) << '"';
}

void writeJsonStringArray(std::ostream& out, const std::vector<std::string>& messages)
{
    out << '[';
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i > 0) {
            out << ',';
        }
        writeJsonString(out, messages[i]);
    }
    out << ']';
}

// A negative indent selects the compact form. With 4, member lines start at six spaces and the
// closing brace at four.
JsonMembers::JsonMembers(std::ostream& out, int blockIndent) : m_out(out), m_indent(blockIndent)
{
    m_out << (m_indent >= 0 ? "{\n" : "{");
}

// The closing brace appears when the object leaves scope, so where that scope ends decides what is
// nested inside it.
JsonMembers::~JsonMembers()
{
    if (m_indent >= 0) {
        m_out << '\n' << std::string(std::size_t(m_indent), ' ');
    }
    m_out << '}';
}

// The comma goes before every key but the first. The name is written unescaped, so it must need no
// escaping, and one value must follow before the next key.
std::ostream& JsonMembers::key(std::string_view name)
{
    if (m_count++ > 0) {
        m_out << (m_indent >= 0 ? ",\n" : ",");
    }
    if (m_indent >= 0) {
        m_out << std::string(std::size_t(m_indent + 2), ' ');
    }
    m_out << '"' << name << "\":";
    return m_out;
}

void JsonMembers::number(std::string_view name, double value)
{
    writeJsonNumber(key(name), value);
}

void JsonMembers::integer(std::string_view name, long long value)
{
    key(name) << value;
}

void JsonMembers::flag(std::string_view name, bool value)
{
    key(name) << (value ? "true" : "false");
}

void JsonMembers::text(std::string_view name, std::string_view value)
{
    writeJsonString(key(name), value);
}

void JsonMembers::messages(std::string_view name, const std::vector<std::string>& list)
{
    writeJsonStringArray(key(name), list);
}

void writeJsonBox(std::ostream& out, const Box& box)
{
    JsonMembers m(out);
    m.number("x", box.x);
    m.number("y", box.y);
    m.number("width", box.width);
    m.number("height", box.height);
}

} // namespace doc::convert
