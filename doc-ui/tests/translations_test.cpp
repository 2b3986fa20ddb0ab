#include "doc-ui/widgets/canvastoolbar.h"
#include "doc-ui/widgets/filepanel.h"

#include "doc-ui/tests/widget_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The canvas widgets translate under their file's module context or, for
// the tool strip, under its class name; both must reach the catalogues.
TEST(CanvasTranslations, WidgetsSpeakTraditionalChineseAndEnglish)
{
    widget_test::ensureResources();
    struct Case {
        const char* catalogue;
        const char* location;
        const char* save;
    };
    const Case cases[] = {{"en", "Page preview", "Save (Ctrl+S)"}, {"zh_TW", "頁面預覽", "儲存 (Ctrl+S)"}};
    for (const Case& c : cases) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/quillo_%1.qm").arg(QLatin1String(c.catalogue))));
        QCoreApplication::installTranslator(&translator);
        FilePanel panel;
        CanvasToolBar bar;
        EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("filePanelLocationLabel"))->text(),
                  QString::fromUtf8(c.location));
        EXPECT_EQ(bar.findChild<QPushButton*>(QStringLiteral("CanvasSaveButton"))->toolTip(), QString::fromUtf8(c.save));
        QCoreApplication::removeTranslator(&translator);
    }
}

} // namespace
