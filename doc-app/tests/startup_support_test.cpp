/*
 * Checks the helpers that choose the OpenCV thread count, order the application's font families
 * and load font files. The first two are compared with fixed tables of inputs and results. The
 * loading test uses real files and replaces Qt's message handler for its duration, because bad
 * fonts are reported only as warnings.
 */
#include "doc-app/startup/startup_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A third of the given count, rounded down and held between 1 and 4: 8 gives 2, 11 gives 3, and 64
// would give 21 but stops at 4. Zero and negative counts give 1.
TEST(OpenCvThreadCount, IsAThirdOfTheMachineBetweenOneAndFour)
{
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 1}, {1, 1},  {2, 1},  {5, 1},
                                         {6, 2},  {8, 2}, {11, 3}, {12, 4}, {64, 4}};
    for (const auto& [ideal, threads] : cases) {
        EXPECT_EQ(openCvThreadCountFor(ideal), threads) << ideal;
    }
}

TEST(ApplicationFontFamilies, OrderDependsOnTheLanguageAndNeverRepeats)
{
    // The inputs overlap on purpose: DejaVu Sans is in the defaults and in the sans list, Droid
    // Sans Fallback in both loaded lists, and an empty name has to vanish.
    const QStringList defaults = {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans SC"), QString()};
    const QStringList sans = {QStringLiteral("Droid Sans Fallback"), QStringLiteral("DejaVu Sans")};
    const QStringList serif = {QStringLiteral("Droid Sans Fallback"), QStringLiteral("Serif One")};

    // English puts the defaults first and the loaded families after them.
    EXPECT_EQ(applicationFontFamilies(QStringLiteral("en"), defaults, sans, serif),
              QStringList({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans SC"),
                           QStringLiteral("Droid Sans Fallback"), QStringLiteral("Serif One"),
                           QStringLiteral("Noto Serif SC")}));
    // Simplified Chinese puts the loaded families first, so their Chinese glyphs win over those of
    // the defaults.
    EXPECT_EQ(
        applicationFontFamilies(QStringLiteral("zh-CN"), defaults, sans, serif),
        QStringList({QStringLiteral("Droid Sans Fallback"), QStringLiteral("DejaVu Sans"), QStringLiteral("Serif One"),
                     QStringLiteral("Noto Sans SC"), QStringLiteral("Noto Serif SC")}));
    // Traditional Chinese leads with its own faces, and DejaVu Sans from the defaults does not
    // appear at all.
    const QStringList traditional = applicationFontFamilies(QStringLiteral("zh-TW"), defaults, {}, {});
    EXPECT_EQ(traditional, QStringList({QStringLiteral("Microsoft JhengHei UI"), QStringLiteral("Microsoft JhengHei"),
                                        QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Source Han Sans TC"),
                                        QStringLiteral("Noto Sans SC"), QStringLiteral("Noto Serif SC")}));
}

// Qt's message handler is a plain function pointer, so the hook and the list it fills have to be
// static.
class FontLoading : public ::testing::Test
{
protected:
    static void capture(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg) {
            warnings().append(message);
        }
    }
    static QStringList& warnings()
    {
        // The list outlives each test, which is why SetUp() clears it.
        static QStringList list;
        return list;
    }
    void SetUp() override
    {
        warnings().clear();
        previous_ = qInstallMessageHandler(capture);
    }
    // The handler is global to the process; left in place, it would swallow the messages of every
    // later test.
    void TearDown() override { qInstallMessageHandler(previous_); }

    QtMessageHandler previous_ = nullptr;
};

TEST_F(FontLoading, BundledFontGivesItsFamiliesAndBadFilesOnlyWarn)
{
    QTemporaryDir dir;
    const QString notAFont = dir.filePath(QStringLiteral("broken.ttf"));
    QFile file(notAFont);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a font");
    file.close();
    const QString missing = dir.filePath(QStringLiteral("NotoSerifSC-Regular.ttf"));
    const QString bundled =
        QDir(QStringLiteral(QUILLO_TEST_FONTS_DIR)).filePath(QStringLiteral("NotoSansSC-Regular.ttf"));

    // The bundled font is passed twice, yet its families may appear only once: removeDuplicates()
    // returns how many entries it removed, and that has to be 0. The two warnings follow the order
    // of the arguments.
    QStringList families = loadApplicationFonts({missing, bundled, notAFont, bundled});
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.removeDuplicates(), 0);
    ASSERT_EQ(warnings().size(), 2) << warnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(warnings().at(0), QStringLiteral("应用字体不存在: \"%1\"").arg(missing));
    EXPECT_EQ(warnings().at(1), QStringLiteral("加载应用字体失败: \"%1\"").arg(notAFont));
}

} // namespace
