#include "doc-convert-core/ocr/printed_labels.h"

#include "doc-convert-core/ocr/ocr_line_order.h"

#include <algorithm>
#include <vector>

namespace doc::convert {

namespace {

// The labels of the paper and electronic VAT invoices of four characters
// or more; shorter ones ("校验码", "收款人") are a third wrong with one
// character and are not guessed at. The longest first: "纳税人识别号" ends
// the longer one too.
constexpr std::string_view kLabels[] = {
    "统一社会信用代码/纳税人识别号", "货物或应税劳务、服务名称", "开户行及账号", "纳税人识别号", "地址、电话",
    "发票代码", "发票号码", "开票日期", "机器编号", "规格型号", "项目名称",
};
constexpr std::string_view kColons[] = {"：", ":"};

std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t length = std::min(text.size(), utf8Length(static_cast<unsigned char>(text.front())));
        out.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

// The one label `read` is a character away from; none when it is a label,
// or as near to two.
std::string_view nearestLabel(std::string_view read)
{
    const std::vector<std::string_view> letters = characters(read);
    std::string_view nearest;
    for (const std::string_view label : kLabels) {
        if (label == read) {
            return {};
        }
        const std::vector<std::string_view> printed = characters(label);
        if (printed.size() != letters.size()) {
            continue;
        }
        std::size_t differ = 0;
        for (std::size_t i = 0; i < printed.size(); ++i) {
            differ += printed[i] != letters[i] ? 1 : 0;
        }
        if (differ == 1) {
            if (!nearest.empty()) {
                return {};
            }
            nearest = label;
        }
    }
    return nearest;
}

} // namespace

void mendPrintedLabel(std::string& text)
{
    std::size_t end = text.size();
    for (const std::string_view colon : kColons) {
        end = std::min(end, text.find(colon));
    }
    const std::string_view read = std::string_view(text).substr(0, end);
    if (utf8Characters(read) < 4) {
        return;
    }
    const std::string_view label = nearestLabel(read);
    if (!label.empty()) {
        text.replace(0, end, label);
    }
}

std::size_t trailingPrintedLabel(std::string_view text)
{
    for (const std::string_view label : kLabels) {
        if (text.ends_with(label)) {
            return text.size() > label.size() ? text.size() - label.size() : std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

} // namespace doc::convert
