/*
 * Holds the fixed list of sidebar tools and answers two queries on it: one entry by its id, or the
 * entries of a scope grouped by category. The rows are compile-time text; the first query turns
 * them into translated descriptors, and later queries read that same list. findUiTool hands out a
 * pointer into the shared list, while uiToolsForScope returns copies in an order of its own. Row
 * order matters, as it settles the order of the categories and of the entries inside them.
 */
#include "doc-ui/tools/tool_registry.h"

#include <QCoreApplication>

namespace doc::ui {

namespace {

// Mirrors UiToolDescriptor with plain pointers, so that the table can be a compile-time constant.
// The title, category and description hold source text that doubles as the key for its
// translation; id, icon and toolId are used as they stand in every language.
struct Row {
    const char* id;
    const char* title;
    const char* icon;
    const char* category;
    const char* description;
    int scopes;
    const char* toolId;
};

// QT_TRANSLATE_NOOP only marks a string for extraction and yields it unchanged, so its context has
// to match the one passed to translate in buildUiToolTable, or the lookup falls back to the source
// text. Ids must be unique, because findUiTool stops at the first match; titles may repeat, as
// with watermark-panel for a single page and watermark for batches.
constexpr Row kRows[] = {
    {"rotate-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "旋转"), "rotate",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "图像调整"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "90° 旋转、翻转、自定义角度、自动识别文字方向"), 3,
     "tool.rotate"},
    {"crop-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "裁剪"), "crop",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "图像调整"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "按比例裁去图像边缘，可将同一比例用于多张图片"), 3,
     "tool.crop"},
    {"resize-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "调整图片大小"), "resize",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "图像调整"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "按目标尺寸或比例缩放"), 3, "tool.resize"},
    {"doc-head-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "红/绿头文件"), "doc-head",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "公文优化"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "自动识别并增强公文顶部红/绿标题，尽量保护正文与印章"), 3,
     "tool.doc_head"},
    {"color-adjust-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "色相对比度"), "color-adjust",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "色彩调整"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "对比度 + 锐度 调节"), 3, "tool.color_adjust"},
    {"text-weight-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "文字粗细"), "text-weight",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "色彩调整"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "增强或减淡文字笔画"), 3, "tool.text_weight"},
    {"color-mode-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "色彩模式"), "color-mode",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "色彩调整"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "彩色/灰度/黑白/自动/白底印章/证件底纹"), 3,
     "tool.color_mode"},
    {"document-enhance-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "文档增强"), "color-mode",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "智能处理"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "提白纸面、增强文字、清理灰底和小污点"), 3,
     "tool.document_enhance"},
    {"ocr", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "文字提取"), "ocr",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "智能处理"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "无需联网，识别并提取当前页面中的文字"), 1, "tool.ocr"},
    {"document-unwarp", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "自动展平"), "deskew-auto",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "智能处理"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "自动识别页面并校正透视或弯曲变形"), 3,
     "tool.document_unwarp"},
    {"barcode", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "二维码/条码"), "barcode",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "智能处理"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "识别二维码和常见条形码，结果可一键复制"), 1,
     "tool.barcode"},
    {"round-corner", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "去圆角留白"), "round-corner",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "图像调整"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "仅识别并自然补齐证件/卡片原有圆角，直角资料保持不变"), 1,
     "tool.round_corner"},
    {"watermark-panel", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "图文水印"), "watermark",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "图像调整"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "为当前页面添加文字水印，支持字体、颜色、位置和模式调整"),
     1, "tool.watermark"},
    {"batch-unified-size", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "统一规格"), "unified-size",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "批量专属"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "将所有页面统一到同一尺寸"), 2, "batch.unified_size"},
    {"batch-blank-detect", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "检测空白页"), "blank-detect",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "批量专属"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "识别并选中疑似空白扫描页"), 2, "batch.blank_detect"},
    {"hole-fill", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "孔洞填充"), "hole-fill",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "智能处理"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "装订孔/穿孔位置自动填充纸张底色"), 3, "tool.hole_fill"},
    {"remove-watermark", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "去水印"), "watermark",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "智能处理"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "自动淡化常见浅色文字水印、平铺水印和底纹水印"), 3,
     "tool.remove_watermark"},
    {"watermark", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "图文水印"), "watermark",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "批量专属"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "批量添加文字水印"), 2, "batch.watermark"},
    {"remove-border", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "去除黑边"), "remove-border",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "智能处理"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "检测与边缘相连的扫描暗边并修复为纸张底色（不裁切尺寸）"),
     3, "tool.remove_border"},
    {"deskew", QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "自动纠偏"), "deskew-auto",
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "智能处理"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/tools/tool_registry", "霍夫线检测倾角并旋转校正"), 3, "tool.deskew_auto"},
};

QList<UiToolDescriptor> buildUiToolTable()
{
    const auto translated = [](const char* text) {
        return QCoreApplication::translate("Quillo::doc-ui/tools/tool_registry", text);
    };
    QList<UiToolDescriptor> table;
    for (const Row& row : kRows) {
        // The values are positional and must follow the field order of UiToolDescriptor. The
        // closing false is comingSoon, so no entry is marked as coming soon.
        table.append({QString::fromLatin1(row.id), translated(row.title), QString::fromLatin1(row.icon),
                      translated(row.category), translated(row.description), row.scopes,
                      QString::fromLatin1(row.toolId), false});
    }
    return table;
}

// Pointers into this list are handed out, so it must stay const and is never rebuilt; a later
// language change does not reach its texts.
const QList<UiToolDescriptor>& uiToolTable()
{
    // Built once, thread-safely, the first time anyone asks.
    static const QList<UiToolDescriptor> table = buildUiToolTable();
    return table;
}

} // namespace

// Compares ids exactly, including case, and returns null for an unknown one. The result belongs to
// the shared table and stays valid until static objects are destroyed at exit, so callers must not
// delete it.
const UiToolDescriptor* findUiTool(const QString& id)
{
    for (const UiToolDescriptor& tool : uiToolTable()) {
        if (tool.id == id) {
            return &tool;
        }
    }
    return nullptr;
}

// A match goes behind the last entry of its category already in the result, or at the end when the
// category is new. For scope 1, round-corner follows barcode in the table but lands at index 3,
// right behind rotate, crop and resize. A scope of 3 matches rows that have either bit, and 0
// gives an empty list.
QList<UiToolDescriptor> uiToolsForScope(int scope)
{
    QList<UiToolDescriptor> result;
    for (const UiToolDescriptor& tool : uiToolTable()) {
        if ((tool.scopes & scope) == 0) {
            continue;
        }
        qsizetype insertAt = -1;
        // Entries without a category are simply appended. Grouping compares translated names, so
        // two categories translated alike would merge.
        if (!tool.category.isEmpty()) {
            // Searching backwards finds the category's last entry, and inserting behind it keeps
            // table order within the category.
            for (qsizetype i = result.size() - 1; i >= 0; --i) {
                if (result.at(i).category == tool.category) {
                    insertAt = i + 1;
                    break;
                }
            }
        }
        if (insertAt < 0) {
            result.append(tool);
        } else {
            result.insert(insertAt, tool);
        }
    }
    return result;
}

} // namespace doc::ui
