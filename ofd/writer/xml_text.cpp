/*
 * Turns values into text for the package's XML: strings are escaped, doubles become short decimals
 * that do not depend on the locale, a box becomes four such decimals, and a file extension becomes
 * a format name. The functions share no state, so they can be called in any order.
 */
#include "ofd/writer/xml_text.h"

#include "ofd/writer/page_content.h"

#include <array>
#include <charconv>

namespace ofd::writer {

std::string escapeXml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Bytes of multi-byte UTF-8 characters are 0x80 or above and pass through whole. The cast
        // is needed because a signed char would make them negative and so less than 0x20.
        default:
            // XML 1.0 has no way to write the other control characters; a
            // part holding one would not open anywhere else.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += ' ';
            else
                out += c;
            break;
        }
    }
    return out;
}

std::string formatNumber(double value)
{
    // Large enough for any double in fixed notation.
    std::array<char, 400> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 4);
    std::string text(buffer.data(), ec == std::errc() ? end : buffer.data());
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos)
        return text;
    // 12.5000 keeps everything up to the 5; in 3.0000 the last character that is not a zero is the
    // point itself, which goes too. Zeros before the point are never reached, so 100.0000 gives
    // 100.
    const std::size_t last = text.find_last_not_of('0');
    text.erase(last == dot ? dot : last + 1);
    return text;
}

std::string formatBox(const Box& box)
{
    return formatNumber(box.x) + " " + formatNumber(box.y) + " " + formatNumber(box.width) + " " + formatNumber(box.height);
}

std::string imageFormatFromExtension(const std::string& extension)
{
    if (extension.empty())
        return "JPEG";
    std::string upper = extension;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    if (upper == ".JPG" || upper == ".JPEG")
        return "JPEG";
    if (upper == ".PNG")
        return "PNG";
    if (upper == ".BMP")
        return "BMP";
    if (upper == ".GIF")
        return "GIF";
    if (upper == ".TIF" || upper == ".TIFF")
        return "TIFF";
    // The string is not empty here, so substr(1) cannot throw; ".webp" gives "WEBP".
    return upper.substr(1);
}

} // namespace ofd::writer
