#include "doc-ui/dialogs/singletoolpreviewdialog.h"
#include "doc-ui/tests/widget_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What the flattening tool wrote into its preview and what the card must
// make of it.
struct UnwarpPreviewCase {
    const char* name;
    const char* status; // nullptr: the preview carries no status
    const char* pageCount;
    bool applyEnabled;
    const char* applyText;
    bool multipleAccepted;
    int detectedPages;
};

void PrintTo(const UnwarpPreviewCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnwarpPreviewCard : public ::testing::TestWithParam<UnwarpPreviewCase>
{
};

TEST_P(UnwarpPreviewCard, ReportsWhatThePreviewFound)
{
    const UnwarpPreviewCase& c = GetParam();
    widget_test::ensureResources();
    QWidget host;
    host.resize(900, 640);
    host.show();

    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(Qt::darkGray);
    SingleToolPreviewDialog dialog(&host, photo, QStringLiteral("document-unwarp"), QStringLiteral("自动展平"));
    auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("singleToolPreviewApply"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("singleToolPreviewCancel"));
    ASSERT_TRUE(apply && cancel);
    EXPECT_FALSE(apply->isEnabled()) << "nothing to apply before the page model has looked";

    std::optional<QVariantMap> asked;
    QObject::connect(&dialog, &SingleToolPreviewDialog::externalPreviewRequested, &dialog,
                     [&](qulonglong id, const QString& engine, const QVariantMap& options) {
                         EXPECT_EQ(engine, QStringLiteral("document-unwarp"));
                         asked = options;
                         QImage result(300, 400, QImage::Format_RGB32);
                         result.fill(Qt::white);
                         if (c.status) {
                             result.setText(QStringLiteral("_quillo_tool_status"), QString::fromUtf8(c.status));
                             result.setText(QStringLiteral("_quillo_tool_message"), QStringLiteral("说明"));
                         }
                         result.setText(QStringLiteral("_quillo_detected_page_count"),
                                        QString::fromUtf8(c.pageCount));
                         dialog.setExternalPreviewResult(id, result, QString());
                     });

    bool applyEnabled = false;
    QString applyText;
    QTimer::singleShot(0, &dialog, [&] {
        if (!widget_test::waitUntil([&] { return asked.has_value() && dialog.pendingRequestId() == 0; })) {
            cancel->click();
            return;
        }
        applyEnabled = apply->isEnabled();
        applyText = apply->text();
        (applyEnabled ? apply : cancel)->click();
    });
    const int result = dialog.exec();

    ASSERT_TRUE(asked.has_value());
    EXPECT_TRUE(asked->value(QStringLiteral("_includeDiagnostics")).toBool());
    EXPECT_EQ(applyEnabled, c.applyEnabled);
    EXPECT_EQ(applyText, QString::fromUtf8(c.applyText));
    EXPECT_EQ(result, c.applyEnabled ? 1 : 0);
    EXPECT_EQ(dialog.multiplePagesAccepted(), c.multipleAccepted);
    EXPECT_EQ(dialog.detectedPageCount(), c.detectedPages);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UnwarpPreviewCard,
    ::testing::Values(
        // An open book: the card offers to process both pages and the editor
        // then asks how they join the document.
        UnwarpPreviewCase{"OpenBook", "multiple", "2", true, "处理 2 个页面…", true, 2},
        UnwarpPreviewCase{"FlatSheet", "perspective", "1", true, "应用", false, 1},
        UnwarpPreviewCase{"CurvedSheet", "coons-textline", "1", true, "应用", false, 1},
        UnwarpPreviewCase{"NothingSafe", "unchanged", "0", false, "应用", false, 0},
        UnwarpPreviewCase{"NoDiagnostics", nullptr, "x", false, "应用", false, 0}),
    [](const ::testing::TestParamInfo<UnwarpPreviewCase>& info) { return std::string(info.param.name); });

} // namespace
