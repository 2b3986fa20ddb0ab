/*
 * Repairs characters that OCR confuses with similar-looking ones, working in place on a line's
 * UTF-8 text. The four mends are independent passes without shared state: each looks for a trigger
 * character and changes it only when its neighbours fit a narrow pattern, so unsure text is left
 * alone. Offsets count bytes, so a sign such as "×" spans two, and a replacement can change the
 * text's length during a scan.
 */
#include "doc-convert-core/ocr/look_alike_signs.h"

#include "doc-convert-core/ocr/ocr_line_order.h"

#include <array>
#include <cctype>
#include <string_view>

namespace doc::convert {

namespace {

constexpr std::string_view kTimes = "\u00D7";
constexpr std::string_view kFullStop = "\u3002";
// Labels a sentence's full stop read as "o" lengthens; no domain ends in
// what they make ("como", "cno", "neto", "orgo").
constexpr std::array<std::string_view, 4> kEndLabels = {"com", "cn", "net", "org"};

// The cast matters: bytes of a UTF-8 character can be negative as plain char, which std::isalnum
// must not be given.
bool asciiAlnum(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool localCharacter(char c)
{
    return asciiAlnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}

bool domainCharacter(char c)
{
    return asciiAlnum(c) || c == '.' || c == '-';
}

} // namespace

void mendEmailAddress(std::string& text)
{
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        const auto timesAt = [&](std::size_t offset) { return text.compare(offset, kTimes.size(), kTimes) == 0; };
        std::size_t start = at;
        // Neither byte of "×" passes localCharacter, so the sign is stepped over whole. A Chinese
        // character ends the walk, which lets an address start right after one.
        while (start > 0) {
            if (localCharacter(text[start - 1])) {
                --start;
            } else if (start >= kTimes.size() && timesAt(start - kTimes.size())) {
                start -= kTimes.size();
            } else {
                break;
            }
        }
        std::size_t end = at + 1;
        while (end < text.size()) {
            if (domainCharacter(text[end])) {
                ++end;
            } else if (timesAt(end)) {
                end += kTimes.size();
            } else {
                break;
            }
        }
        std::string address = text.substr(start, end - start);
        // The dot must lie in the domain: in "a.b@c" the last dot is at 1, before the "@" at 3, so
        // the text is skipped.
        const std::size_t dot = address.rfind('.');
        if (start == at || dot == std::string::npos || dot < at - start) {
            continue;
        }
        for (std::size_t t = address.find(kTimes); t != std::string::npos; t = address.find(kTimes, t)) {
            address.replace(t, kTimes.size(), "x");
        }
        // The stop is Chinese text's: a non-Latin character before the
        // address (a space apart or not), nothing after it on the line but
        // what is not Latin.
        std::size_t before = start;
        while (before > 0 && text[before - 1] == ' ') {
            --before;
        }
        // The high bit marks a byte of any non-ASCII character, so a full-width colon before the
        // address counts as well as an ideograph.
        const bool amidChinese = before > 0 && (static_cast<unsigned char>(text[before - 1]) & 0x80) != 0;
        const bool closesLine = end == text.size() || (static_cast<unsigned char>(text[end]) & 0x80) != 0;
        const std::string_view last = std::string_view(address).substr(address.rfind('.') + 1);
        bool stop = false;
        for (const std::string_view label : kEndLabels) {
            // The label must be exactly one letter longer than a known one: "como" has 4 bytes
            // against 3 for "com".
            stop = stop || (last.size() == label.size() + 1 && last.starts_with(label) && last.back() == 'o');
        }
        if (stop && amidChinese && closesLine) {
            // Read twice ("…jx.como。"), the stop stays where it was read.
            address.pop_back();
            // At the end of the text compare sees an empty remainder, which differs from the stop,
            // so "。" is added there.
            if (text.compare(end, kFullStop.size(), kFullStop) != 0) {
                address += kFullStop;
            }
        }
        text.replace(start, end - start, address);
        // Each "×" made "x" shortens the address by a byte, so the "@" is located afresh before
        // the search goes on.
        at = start + address.find('@');
    }
}

void mendTimesBetweenFigures(std::string& text)
{
    const auto figure = [&](std::size_t at) { return figureAt(text, at); };
    for (std::size_t at = text.find('X'); at != std::string::npos; at = text.find('X', at + 1)) {
        if (at == 0) {
            continue;
        }
        const bool tight = figure(at - 1) && figure(at + 1);
        // "8 X 40" passes with figures two bytes either side; in "H91 X2E4" a figure follows the
        // "X" directly, so neither test holds.
        const bool spaced = at >= 2 && text[at - 1] == ' ' && figure(at - 2) && at + 2 < text.size() &&
                            text[at + 1] == ' ' && figure(at + 2);
        if (tight || spaced) {
            text.replace(at, 1, kTimes);
        }
    }
}

void mendZeroInWords(std::string& text)
{
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto letter = [&](char c) { return lower(c) || (c >= 'A' && c <= 'Z'); };
    for (std::size_t start = 0; start < text.size();) {
        // A word: letters and zeros, set off by anything else.
        if (!letter(text[start]) && text[start] != '0') {
            ++start;
            continue;
        }
        // Other figures end the run, so "ab10" gives the word "ab" with "1" at its end, which the
        // figured test rejects.
        std::size_t end = start;
        while (end < text.size() && (letter(text[end]) || text[end] == '0')) {
            ++end;
        }
        // Its token, up to spaces, neither an address nor beside figures.
        std::size_t tokenStart = text.rfind(' ', start);
        tokenStart = tokenStart == std::string::npos ? 0 : tokenStart + 1;
        const std::size_t tokenEnd = std::min(text.find(' ', end), text.size());
        const std::string_view token = std::string_view(text).substr(tokenStart, tokenEnd - tokenStart);
        const bool address = token.find('@') != std::string_view::npos || token.find("://") != std::string_view::npos ||
                             token.starts_with("www.");
        const bool figured = (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])) != 0) ||
                             (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0);
        if (!address && !figured) {
            for (std::size_t at = start; at < end; ++at) {
                // Skipping the word's first character also keeps the look back at text[at - 1]
                // inside the word.
                if (text[at] != '0' || at == start) {
                    continue;
                }
                const bool between = at + 1 < end && letter(text[at - 1]) && lower(text[at + 1]);
                // "Tesc0" ends after "s" and "c" and becomes "Tesco"; "A0" is too short and stays.
                const bool closing = at + 1 == end && at >= start + 2 && lower(text[at - 1]) && lower(text[at - 2]);
                if (between || closing) {
                    text[at] = 'o';
                }
            }
        }
        start = end;
    }
}

void mendPoundSign(std::string& text)
{
    constexpr std::string_view kPound = "\u00A3";
    const auto figure = [&](std::size_t at) { return figureAt(text, at); };
    for (std::size_t at = text.find('f'); at != std::string::npos; at = text.find('f', at + 1)) {
        const bool opens = at == 0 || text[at - 1] == ' ' || text[at - 1] == '(' || text[at - 1] == ':';
        if (!opens || !figure(at + 1)) {
            continue;
        }
        // The amount's figures: one to three, groups of three after commas,
        // perhaps its pence.
        std::size_t end = at + 1;
        // Stops after three figures, so "f1234.50" is left with a figure at `end` and matches
        // neither commas nor pence.
        while (figure(end) && end - at <= 3) {
            ++end;
        }
        bool grouped = false;
        while (end < text.size() && text[end] == ',' && figure(end + 1) && figure(end + 2) && figure(end + 3)) {
            end += 4;
            grouped = true;
        }
        const bool pence = end < text.size() && text[end] == '.' && figure(end + 1) && figure(end + 2) &&
                           !figure(end + 3);
        // A figure left after the last group spoils the amount: "f1,2345" takes "1,234", meets "5"
        // and stays. "f15,000" ends cleanly and is changed.
        if ((grouped || pence) && !figure(end)) {
            text.replace(at, 1, kPound);
        }
    }
}

} // namespace doc::convert
