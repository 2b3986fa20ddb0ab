#include "doc-convert-core/ocr/amount_in_words.h"

#include <array>
#include <string_view>

namespace doc::convert {

namespace {

// The capital numerals and units, each three bytes of UTF-8 as 参 and 叁 are.
constexpr std::array<std::string_view, 20> kCapitals = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖",
                                                        "拾", "佰", "仟", "万", "亿", "圆", "元", "角", "分", "整"};
constexpr std::string_view kMisread = "参";
constexpr std::string_view kThree = "叁";
constexpr std::size_t kCharBytes = 3;

bool capitalAt(const std::string& text, std::size_t at)
{
    if (at + kCharBytes > text.size()) {
        return false;
    }
    const std::string_view character(text.data() + at, kCharBytes);
    for (const std::string_view capital : kCapitals) {
        if (character == capital) {
            return true;
        }
    }
    return false;
}

} // namespace

void mendAmountInWords(std::string& text)
{
    std::size_t at = text.find(kMisread);
    if (at == std::string::npos) {
        return;
    }
    std::size_t capitals = 0;
    for (const std::string_view capital : kCapitals) {
        for (std::size_t k = text.find(capital); k != std::string::npos; k = text.find(capital, k + kCharBytes)) {
            ++capitals;
        }
    }
    if (capitals < 3) {
        return;
    }
    for (; at != std::string::npos; at = text.find(kMisread, at + kCharBytes)) {
        if ((at >= kCharBytes && capitalAt(text, at - kCharBytes)) || capitalAt(text, at + kCharBytes)) {
            text.replace(at, kCharBytes, kThree);
        }
    }
}

} // namespace doc::convert
