#include "doc-convert-core/ocr/printed_labels.h"

#include "doc-convert-core/ocr/ocr_line_order.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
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

template <std::size_t N>
bool isOneOf(std::string_view c, const std::string_view (&set)[N])
{
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

// The labels a VAT invoice prints a character a line down the left column
// of its boxes. "备注" is left out: of two characters, one is half of it.
constexpr std::string_view kColumnLabels[] = {"购买方信息", "销售方信息", "购买方", "销售方", "密码区"};
// Labels other forms set down a column, a character from those.
constexpr std::string_view kOtherColumnLabels[] = {"购货方", "销货方"};

// Whether the characters `read` are those of `label` with one read wrong,
// or with one more read among them (`extra`, when not null, allows that and
// is set to the index of the one too many, or to the count when none is).
bool oneCharacterAway(const std::vector<std::string_view>& read, const std::vector<std::string_view>& label,
                      std::size_t* extra)
{
    if (read.size() == label.size()) {
        std::size_t differ = 0;
        for (std::size_t i = 0; i < label.size(); ++i) {
            differ += label[i] != read[i] ? 1 : 0;
        }
        if (extra != nullptr) {
            *extra = read.size();
        }
        return differ == 1;
    }
    if (extra == nullptr || read.size() != label.size() + 1) {
        return false;
    }
    std::size_t at = 0;
    while (at < label.size() && read[at] == label[at]) {
        ++at;
    }
    if (!std::equal(label.begin() + static_cast<std::ptrdiff_t>(at), label.end(),
                    read.begin() + static_cast<std::ptrdiff_t>(at) + 1)) {
        return false;
    }
    *extra = at;
    return true;
}

// The one label of `labels` the characters `read` are a character away from
// (a character wrong, or one more where `extra` is given); none when they
// are a label, or as near to two.
template <std::size_t N>
std::string_view nearestLabel(const std::vector<std::string_view>& read, const std::string_view (&labels)[N],
                              std::size_t* extra = nullptr)
{
    std::string_view nearest;
    std::size_t nearestExtra = 0;
    for (const std::string_view label : labels) {
        const std::vector<std::string_view> printed = utf8CharacterViews(label);
        if (printed == read) {
            return {};
        }
        std::size_t at = 0;
        if (oneCharacterAway(read, printed, extra != nullptr ? &at : nullptr)) {
            if (!nearest.empty()) {
                return {};
            }
            nearest = label;
            nearestExtra = at;
        }
    }
    if (extra != nullptr) {
        *extra = nearestExtra;
    }
    return nearest;
}

constexpr std::string_view kSealLabel = "销售方：（章）";
constexpr std::string_view kSealParty = "销售方";
constexpr std::size_t kSealTail = 5;
// What a stamp's ink over the label's marks is read as, besides the marks.
constexpr std::string_view kSealMarks[] = {"：", ":", "（", "(", "）", ")", "章", "．", ".", "·",
                                           "“", "”", "\"", "'", "‘", "’", "、", "，", ","};
constexpr std::string_view kSealEvidence[] = {"（", "(", "）", ")", "章"};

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
    const std::string_view label = nearestLabel(utf8CharacterViews(read), kLabels);
    if (!label.empty()) {
        text.replace(0, end, label);
    }
}

void mendColumnLabel(OcrLine& column)
{
    const std::vector<std::string_view> read = utf8CharacterViews(column.text);
    std::size_t extra = 0;
    const std::string_view label = nearestLabel(read, kColumnLabels, &extra);
    if (label.empty() || isOneOf(column.text, kOtherColumnLabels)) {
        return;
    }
    // Each word (a piece of the column, a character or two) takes the
    // label's characters in the place of those it read.
    const std::vector<std::string_view> printed = utf8CharacterViews(label);
    std::size_t at = 0;
    std::size_t next = 0;
    for (OcrWord& word : column.words) {
        std::string mended;
        for (std::size_t k = utf8Characters(word.text); k > 0; --k, ++at) {
            if (at != extra && next < printed.size()) {
                mended += printed[next++];
            }
        }
        word.text = std::move(mended);
    }
    std::erase_if(column.words, [](const OcrWord& word) { return word.text.empty(); });
    column.text = std::string(label);
}

bool mendSealLabel(std::string& text, bool atSeal)
{
    std::string read;
    std::remove_copy(text.begin(), text.end(), std::back_inserter(read), ' ');
    if (!read.starts_with(kSealParty)) {
        return false;
    }
    const std::vector<std::string_view> tail = utf8CharacterViews(std::string_view(read).substr(kSealParty.size()));
    const auto opening = [](std::string_view c) { return c == "（" || c == "("; };
    const auto closing = [](std::string_view c) { return c == "）" || c == ")"; };
    const std::size_t colon = !tail.empty() && (tail[0] == "：" || tail[0] == ":") ? 1 : 0;
    if (tail.size() == colon + 3 && opening(tail[colon]) && tail[colon + 1] == "章" && closing(tail[colon + 2])) {
        return false;
    }
    if (tail.size() > kSealTail) {
        return false;
    }
    // One character besides the marks: a letter or figure of the seal's
    // number, or an ideograph read for 章 where 章 itself is not read
    // ("（盖章）" is another label).
    const auto notMark = [](std::string_view c) { return !isOneOf(c, kSealMarks); };
    const auto other = std::find_if(tail.begin(), tail.end(), notMark);
    const bool readsSeal = std::find(tail.begin(), tail.end(), "章") != tail.end();
    const bool oneOther = other == tail.end() ||
                          (std::count_if(tail.begin(), tail.end(), notMark) == 1 && (other->size() == 1 || !readsSeal));
    const bool evidence =
        std::any_of(tail.begin(), tail.end(), [](std::string_view c) { return isOneOf(c, kSealEvidence); });
    if (!(oneOther && evidence) && !(atSeal && tail.size() == colon)) {
        return false;
    }
    text = std::string(kSealLabel);
    return true;
}

std::size_t trailingPrintedLabel(std::string_view text)
{
    constexpr std::string_view kInvoice = "发票";
    for (const std::string_view label : kLabels) {
        if (text.ends_with(label)) {
            const std::string_view before = text.substr(0, text.size() - label.size());
            // A title ends with its "发票" before the invoice's own label
            // ("…普通发票发票号码"); "…普通发票代码" is one label, an invoice
            // list's "所属增值税电子普通发票代码".
            if (before.empty() || (label.starts_with(kInvoice) && !before.ends_with(kInvoice))) {
                return std::string_view::npos;
            }
            return before.size();
        }
    }
    return std::string_view::npos;
}

} // namespace doc::convert
