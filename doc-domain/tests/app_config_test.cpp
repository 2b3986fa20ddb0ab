/*
 * Checks AppConfig from outside by writing a settings file, building a config over it and reading
 * back what the getters return or what the setters left on disk. Tests work on one user-scope INI
 * file that the fixture empties first, so two of them must not run at the same time. A second
 * config object over the same file stands for a restart, which is how values fixed at construction
 * are told from values read afresh. A second fixture points TMPDIR at a private folder to check
 * the removal of temporary caches, and the last test runs readers against a writer.
 */
#include "doc-domain/config/app_config.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include <unistd.h>

struct AppConfigTestAccess {
    // A fresh object over the same settings file, as a new program start
    // would build it; `idealThreads` > 0 pretends another machine.
    static std::unique_ptr<AppConfig> create(int idealThreads = 0)
    {
        std::unique_ptr<AppConfig> config(new AppConfig);
        // With 0 the real processor count stays in place, so a test that expects a certain profile
        // or thread count has to pass its own number.
        if (idealThreads > 0) {
            // The lambda captures the number by value because it is called long after this
            // function has returned.
            config->idealThreadCount_ = [idealThreads] { return idealThreads; };
        }
        return config;
    }
};

namespace {

using Profile = AppConfig::InferenceResourceProfile;

// Has to name the same format, scope, organisation and application as AppConfig, or the tests
// would inspect another file. QSettings objects on one file share their state within a process, so
// a change shows up here even before it is written to disk; fileOnDisk() is the check for the
// latter.
QSettings rawSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"),
                     QStringLiteral("QuilloTool"));
}

// Asking QSettings for the path keeps the platform's configuration folder out of the tests.
QString settingsFilePath()
{
    return rawSettings().fileName();
}

// What another process would find in the file right now.
QString fileOnDisk()
{
    QFile file(settingsFilePath());
    // Reads the bytes directly, past the state QSettings shares in memory. A file that cannot be
    // opened reads as empty text.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class AppConfigTest : public ::testing::Test
{
protected:
    // Also called by hand from the table-driven tests, since googletest runs it once per test and
    // not once per row.
    void SetUp() override
    {
        QSettings settings = rawSettings();
        settings.clear();
        settings.sync();
    }

    // Plants a raw value past AppConfig's setters, so that keys can hold numbers or text that no
    // setter would write.
    static void store(const QString& key, const QVariant& value)
    {
        QSettings settings = rawSettings();
        settings.setValue(key, value);
        settings.sync();
    }
};

TEST_F(AppConfigTest, FreshProfileGivesDefaults)
{
    // SetUp may leave an empty file behind; removing it covers a start where no file exists at
    // all.
    QFile::remove(settingsFilePath());
    auto config = AppConfigTestAccess::create();
    EXPECT_EQ(config->rasterDpi(), 300);
    EXPECT_EQ(config->rasterQuality(), AppConfig::RasterQuality::Ultra);
    EXPECT_FALSE(config->prefersFastOcr());
    EXPECT_EQ(config->readOcrQuality(), AppConfig::OcrQuality::High);
    EXPECT_TRUE(config->prefersFastPageDetection());
    EXPECT_EQ(config->uiLanguagePreference(), AppConfig::UiLanguage::System);
    EXPECT_TRUE(config->rememberRecentFiles());
    EXPECT_TRUE(config->clearTempCacheOnExit());
    // The LL suffix keeps the product in 64 bits: 2048 * 1024 * 1024 is 2147483648, one more than
    // a 32-bit int can hold.
    EXPECT_EQ(config->pageCacheBudgetBytes(), 2048LL * 1024 * 1024);
    EXPECT_EQ(config->structuredExportBackendPreference(), 2);
    EXPECT_TRUE(config->windowGeometry().isEmpty());
    EXPECT_TRUE(config->recentFiles().isEmpty());
    EXPECT_EQ(config->inferenceResourceProfile(), Profile::Auto);
}

// Each stored value goes through the rule of its key; the cached qualities
// are read by a fresh object, as at the next start.
TEST_F(AppConfigTest, StoredValuesAreNormalised)
{
    // Reducing each getter to an int lets enums, booleans and sizes share one table and one
    // comparison.
    struct Case {
        const char* key;
        QVariant stored;
        std::function<int(const AppConfig&)> read;
        int expected;
    };
    const auto ocr = [](const AppConfig& c) { return int(c.readOcrQuality()); };
    const auto fastOcr = [](const AppConfig& c) { return int(c.prefersFastOcr()); };
    const auto dpi = [](const AppConfig& c) { return c.rasterDpi(); };
    const auto raster = [](const AppConfig& c) { return int(c.rasterQuality()); };
    const auto page = [](const AppConfig& c) { return int(c.readPageDetectionQuality()); };
    const auto fastPage = [](const AppConfig& c) { return int(c.prefersFastPageDetection()); };
    const auto language = [](const AppConfig& c) { return int(c.uiLanguagePreference()); };
    const auto backend = [](const AppConfig& c) { return c.structuredExportBackendPreference(); };
    const auto profile = [](const AppConfig& c) { return int(c.inferenceResourceProfile()); };
    // Divides before narrowing: the largest budget expected below, 16777216 MiB, is 2^44 bytes and
    // would not fit an int.
    const auto budgetMiB = [](const AppConfig& c) { return int(c.pageCacheBudgetBytes() / (1024 * 1024)); };

    // Two kinds of bad input end differently. A quality number out of range falls back to the
    // default, so 7 and -3 both give High for OCR, while text that is no number acts like a stored
    // 0, so "abc" gives Low. The page budget has its own rule: 0 is a valid budget, -5 and "lots"
    // give the default 2048, and a huge number is capped at 16777216. Language codes match by
    // exact case, so "ZH-cn" ends as System.
    const Case cases[] = {
        {"ocr/quality", 7, ocr, int(AppConfig::OcrQuality::High)},
        {"ocr/quality", 7, fastOcr, 0},
        {"ocr/quality", QStringLiteral("abc"), ocr, int(AppConfig::OcrQuality::Low)},
        {"ocr/quality", QStringLiteral("abc"), fastOcr, 1},
        {"ocr/quality", 0, fastOcr, 1},
        {"ocr/quality", -3, ocr, int(AppConfig::OcrQuality::High)},
        {"raster/quality", 0, dpi, 150},
        {"raster/quality", 1, dpi, 150},
        {"raster/quality", 2, dpi, 200},
        {"raster/quality", 3, dpi, 300},
        {"raster/quality", 5, dpi, 300},
        {"raster/quality", -1, dpi, 300},
        {"raster/quality", -1, raster, int(AppConfig::RasterQuality::Ultra)},
        {"raster/quality", QStringLiteral("x"), raster, int(AppConfig::RasterQuality::Performance)},
        {"vision/pageDetectionQuality", 1, page, int(AppConfig::PageDetectionQuality::Quality)},
        {"vision/pageDetectionQuality", 1, fastPage, 0},
        {"vision/pageDetectionQuality", 2, page, int(AppConfig::PageDetectionQuality::Performance)},
        {"vision/pageDetectionQuality", 2, fastPage, 1},
        {"ui/language", QStringLiteral("zh-CN"), language, int(AppConfig::UiLanguage::SimplifiedChinese)},
        {"ui/language", QStringLiteral("zh-TW"), language, int(AppConfig::UiLanguage::TraditionalChinese)},
        {"ui/language", QStringLiteral("en"), language, int(AppConfig::UiLanguage::English)},
        {"ui/language", QStringLiteral("ZH-cn"), language, int(AppConfig::UiLanguage::System)},
        {"ui/language", QStringLiteral("EN"), language, int(AppConfig::UiLanguage::System)},
        {"structuredExport/backendPreference", 0, backend, 0},
        {"structuredExport/backendPreference", 1, backend, 2},
        {"structuredExport/backendPreference", QStringLiteral("abc"), backend, 0},
        {"inference/resourceProfile", 9, profile, int(Profile::Auto)},
        {"inference/resourceProfile", -1, profile, int(Profile::Auto)},
        {"inference/resourceProfile", 2, profile, int(Profile::Balanced)},
        {"cache/pageBudgetMiB", 512, budgetMiB, 512},
        {"cache/pageBudgetMiB", 0, budgetMiB, 0},
        {"cache/pageBudgetMiB", -5, budgetMiB, 2048},
        {"cache/pageBudgetMiB", QStringLiteral("lots"), budgetMiB, 2048},
        {"cache/pageBudgetMiB", QStringLiteral("99999999999999999"), budgetMiB, 16777216},
    };
    for (const Case& c : cases) {
        // Without this, the value of an earlier row would still be in the file when the next row
        // is read.
        SetUp();
        store(QString::fromLatin1(c.key), c.stored);
        // Built after the value is stored, because the two prefersFast getters answer from what
        // the object found at its start.
        auto config = AppConfigTestAccess::create();
        // Rows share one source line, so the key and the stored value are printed to tell which
        // one failed.
        EXPECT_EQ(c.read(*config), c.expected) << c.key << " = " << c.stored.toString().toStdString();
    }
}

// The read getters follow a setter at once, while the prefersFast getters keep the answer from
// construction. Here the object starts on the defaults, High for OCR and Performance for page
// detection, so it goes on reporting not fast and fast after the setters have stored the opposite.
// The second object reads the new values and both answers flip.
TEST_F(AppConfigTest, CachedQualitiesIgnoreLaterWrites)
{
    auto config = AppConfigTestAccess::create();
    config->setOcrQuality(AppConfig::OcrQuality::Low);
    config->setPageDetectionQuality(AppConfig::PageDetectionQuality::Quality);
    EXPECT_EQ(config->readOcrQuality(), AppConfig::OcrQuality::Low);
    EXPECT_EQ(config->readPageDetectionQuality(), AppConfig::PageDetectionQuality::Quality);
    EXPECT_FALSE(config->prefersFastOcr());
    EXPECT_TRUE(config->prefersFastPageDetection());

    auto restarted = AppConfigTestAccess::create();
    EXPECT_TRUE(restarted->prefersFastOcr());
    EXPECT_FALSE(restarted->prefersFastPageDetection());
}

TEST_F(AppConfigTest, LegacyLowPowerDecidesOnlyWithoutProfile)
{
    store(QStringLiteral("inference/lowPower"), true);
    // With 16 processors the automatic choice would be HighPerformance, so a LowMemory result can
    // come from the old key alone.
    auto config = AppConfigTestAccess::create(16);
    EXPECT_EQ(config->inferenceResourceProfile(), Profile::LowMemory);
    EXPECT_EQ(config->effectiveInferenceProfile(), Profile::LowMemory);

    // Choosing a profile also deletes the old key, which leaves one source for the setting. Both
    // checks on the file text matter: they show that the new value and the removal have reached
    // the disk and not just the shared QSettings state.
    config->setInferenceResourceProfile(Profile::HighPerformance);
    EXPECT_EQ(config->inferenceResourceProfile(), Profile::HighPerformance);
    EXPECT_FALSE(rawSettings().contains(QStringLiteral("inference/lowPower")));
    EXPECT_TRUE(fileOnDisk().contains(QStringLiteral("resourceProfile=3")));
    EXPECT_FALSE(fileOnDisk().contains(QStringLiteral("lowPower")));
}

// The derived inference values for stored profiles and machine sizes.
TEST_F(AppConfigTest, InferenceValuesFollowProfileAndMachine)
{
    struct Case {
        // An empty optional leaves the key out of the file, which is not the same as storing 0:
        // under profile 0 on 8 processors, a missing thread count gives 2 threads and a stored 0
        // gives 1.
        std::optional<int> profile;
        int processors;
        std::optional<QVariant> threads;
        std::optional<QVariant> idleSeconds;
        Profile effective;
        bool low;
        bool high;
        int expectedThreads;
        int expectedIdleMs;
    };
    // Profile 0, or no profile at all, is Auto and goes by the processor count: 4 gives LowMemory,
    // 8 and 12 give Balanced, 13 and 16 give HighPerformance. The rows for 12 and 13 pin the
    // border between the last two. Profiles 1 to 3 hold whatever the machine, so 3 stays
    // HighPerformance on 2 processors and 1 stays LowMemory on 64.
    const Case cases[] = {
        {std::nullopt, 4, 8, std::nullopt, Profile::LowMemory, true, false, 1, 60000},
        {0, 4, std::nullopt, std::nullopt, Profile::LowMemory, true, false, 1, 60000},
        {0, 8, std::nullopt, std::nullopt, Profile::Balanced, false, false, 2, 300000},
        {0, 8, 6, std::nullopt, Profile::Balanced, false, false, 2, 300000},
        {0, 8, 0, std::nullopt, Profile::Balanced, false, false, 1, 300000},
        {0, 8, -4, std::nullopt, Profile::Balanced, false, false, 1, 300000},
        {0, 8, QStringLiteral("many"), std::nullopt, Profile::Balanced, false, false, 1, 300000},
        {0, 12, std::nullopt, std::nullopt, Profile::Balanced, false, false, 2, 300000},
        {0, 13, std::nullopt, std::nullopt, Profile::HighPerformance, false, true, 4, 600000},
        {0, 16, std::nullopt, std::nullopt, Profile::HighPerformance, false, true, 4, 600000},
        {0, 16, 3, std::nullopt, Profile::HighPerformance, false, true, 3, 600000},
        {0, 16, 12, std::nullopt, Profile::HighPerformance, false, true, 4, 600000},
        {3, 4, std::nullopt, std::nullopt, Profile::HighPerformance, false, true, 3, 600000},
        {3, 2, std::nullopt, std::nullopt, Profile::HighPerformance, false, true, 1, 600000},
        {3, 5, std::nullopt, std::nullopt, Profile::HighPerformance, false, true, 4, 600000},
        {3, 6, std::nullopt, std::nullopt, Profile::HighPerformance, false, true, 4, 600000},
        {2, 2, std::nullopt, std::nullopt, Profile::Balanced, false, false, 2, 300000},
        {2, 1, 2, std::nullopt, Profile::Balanced, false, false, 1, 300000},
        {2, 64, 9, std::nullopt, Profile::Balanced, false, false, 2, 300000},
        {1, 64, 4, std::nullopt, Profile::LowMemory, true, false, 1, 60000},
        {2, 8, std::nullopt, 10, Profile::Balanced, false, false, 2, 30000},
        {2, 8, std::nullopt, 31, Profile::Balanced, false, false, 2, 31000},
        {2, 8, std::nullopt, 100000, Profile::Balanced, false, false, 2, 3600000},
        {1, 8, std::nullopt, 45, Profile::LowMemory, true, false, 1, 45000},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.profile) {
            store(QStringLiteral("inference/resourceProfile"), *c.profile);
        }
        if (c.threads) {
            store(QStringLiteral("inference/threads"), *c.threads);
        }
        if (c.idleSeconds) {
            store(QStringLiteral("inference/ocrModelIdleSeconds"), *c.idleSeconds);
        }
        auto config = AppConfigTestAccess::create(c.processors);
        // A row with no stored profile is shown as -1, which no row stores.
        const std::string label =
            "profile=" + std::to_string(c.profile.value_or(-1)) + " processors=" + std::to_string(c.processors);
        EXPECT_EQ(config->effectiveInferenceProfile(), c.effective) << label;
        EXPECT_EQ(config->isLowInferenceProfile(), c.low) << label;
        EXPECT_EQ(config->isHighInferenceProfile(), c.high) << label;
        // The profile sets a ceiling of 1, 2 or 4 threads, and a stored count can lower the result
        // but not raise it: under HighPerformance on 16 processors, 3 stays 3 and 12 becomes 4.
        // Small machines lower it further, as HighPerformance leaves one processor free: 4
        // processors give 3 threads and 2 give 1. Zero, negative and unreadable counts end at 1.
        EXPECT_EQ(config->inferenceThreads(), c.expectedThreads) << label;
        // Without a stored value the profile decides: 60, 300 or 600 seconds. A stored value
        // replaces that but is held between 30 and 3600 seconds, so 10 becomes 30000 ms, 31 passes
        // as 31000 ms and 100000 becomes 3600000 ms.
        EXPECT_EQ(config->ocrModelIdleTimeoutMs(), c.expectedIdleMs) << label;
    }
}

TEST_F(AppConfigTest, RecentFilesKeepTenNewestExactPaths)
{
    auto config = AppConfigTestAccess::create();
    // Eleven paths, 0 to 10, are one more than the list holds, so the oldest, 0.pdf, has to drop
    // out.
    for (int i = 0; i < 11; ++i) {
        config->addRecentFile(QStringLiteral("/docs/%1.pdf").arg(i));
    }
    QStringList list = config->recentFiles();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first(), QStringLiteral("/docs/10.pdf"));
    EXPECT_FALSE(list.contains(QStringLiteral("/docs/0.pdf")));

    // A path already in the list moves to the front instead of being added twice, so nothing else
    // is pushed out and the size stays 10.
    config->addRecentFile(QStringLiteral("/docs/5.pdf"));
    list = config->recentFiles();
    EXPECT_EQ(list.size(), 10);
    EXPECT_EQ(list.first(), QStringLiteral("/docs/5.pdf"));
    EXPECT_EQ(list.count(QStringLiteral("/docs/5.pdf")), 1);

    // Paths are compared by exact case, since two such names can be different files. The new
    // spelling becomes a second entry in front of the old one.
    config->addRecentFile(QStringLiteral("/docs/5.PDF"));
    EXPECT_EQ(config->recentFiles().mid(0, 2),
              QStringList({QStringLiteral("/docs/5.PDF"), QStringLiteral("/docs/5.pdf")}));

    const QStringList before = config->recentFiles();
    // An empty path is ignored: it neither adds an entry nor changes the order.
    config->addRecentFile(QString());
    EXPECT_EQ(config->recentFiles(), before);

    config->removeRecentFile(QStringLiteral("/docs/5.pdf"));
    EXPECT_FALSE(config->recentFiles().contains(QStringLiteral("/docs/5.pdf")));
    EXPECT_TRUE(config->recentFiles().contains(QStringLiteral("/docs/5.PDF")));
}

TEST_F(AppConfigTest, ForgettingRecentFilesClearsThemForGood)
{
    auto config = AppConfigTestAccess::create();
    config->addRecentFile(QStringLiteral("/a.png"));
    config->setRememberRecentFiles(false);
    EXPECT_TRUE(config->recentFiles().isEmpty());
    // The search is case-sensitive, so the key rememberRecentFiles, with its capital R, does not
    // match here.
    EXPECT_FALSE(fileOnDisk().contains(QStringLiteral("recentFiles")));
    EXPECT_TRUE(fileOnDisk().contains(QStringLiteral("rememberRecentFiles=false")));

    // While remembering is off, adding a file must not even create the key. Otherwise /b.png would
    // turn up once remembering is switched on again below.
    config->addRecentFile(QStringLiteral("/b.png"));
    EXPECT_FALSE(rawSettings().contains(QStringLiteral("recentFiles")));

    config->setRememberRecentFiles(true);
    EXPECT_TRUE(config->recentFiles().isEmpty());
    config->addRecentFile(QStringLiteral("/c.png"));
    EXPECT_EQ(config->recentFiles(), QStringList{QStringLiteral("/c.png")});
}

TEST_F(AppConfigTest, CaptureValuesPassThroughAndNullRemoves)
{
    auto config = AppConfigTestAccess::create();
    // AppConfig puts "capture/" in front of the caller's key, as the raw read below shows. The
    // value comes back unchanged, and the caller's default is used just where the key is missing,
    // as for camera/colorMode.
    config->setCaptureValue(QStringLiteral("captureOutput/format"), QStringLiteral("png"));
    EXPECT_EQ(rawSettings().value(QStringLiteral("capture/captureOutput/format")).toString(), QStringLiteral("png"));
    EXPECT_EQ(config->captureValue(QStringLiteral("captureOutput/format"), 1).toString(), QStringLiteral("png"));
    EXPECT_EQ(config->captureValue(QStringLiteral("camera/colorMode"), QStringLiteral("auto_optimize")).toString(),
              QStringLiteral("auto_optimize"));

    // A null QString still counts as text and is stored. The read below passes 1 as its default,
    // so an empty result proves that the stored value was found.
    config->setCaptureValue(QStringLiteral("captureOutput/format"), QString());
    EXPECT_TRUE(rawSettings().contains(QStringLiteral("capture/captureOutput/format")));
    EXPECT_EQ(config->captureValue(QStringLiteral("captureOutput/format"), 1).toString(), QString());

    // An invalid QVariant removes the key, and so does one that holds nullptr, tried below on
    // another key.
    config->setCaptureValue(QStringLiteral("captureOutput/format"), QVariant());
    EXPECT_FALSE(rawSettings().contains(QStringLiteral("capture/captureOutput/format")));

    config->setCaptureValue(QStringLiteral("quickSave/dir"), QStringLiteral("/x"));
    config->setCaptureValue(QStringLiteral("quickSave/dir"), QVariant::fromValue(nullptr));
    EXPECT_FALSE(rawSettings().contains(QStringLiteral("capture/quickSave/dir")));
}

TEST_F(AppConfigTest, ConstructionDropsCameraAndScannerCaptureGroups)
{
    const QStringList dropped = {QStringLiteral("capture/camera/colorMode"),
                                 QStringLiteral("capture/cameraCapture/deviceId"),
                                 QStringLiteral("capture/scannerCapture/dpi")};
    // The clean-up goes by whole group names: capture/cameraExtra begins like the dropped camera
    // group but is a key of its own and must stay.
    const QStringList kept = {QStringLiteral("capture/captureOutput/format"), QStringLiteral("capture/quickSave/dir"),
                              QStringLiteral("capture/cameraExtra"), QStringLiteral("ocr/quality")};
    for (const QString& key : dropped + kept) {
        store(key, QStringLiteral("v"));
    }

    // Building the object is the step under test, so the keys have to be in the file before this
    // line.
    auto config = AppConfigTestAccess::create();
    const QString onDisk = fileOnDisk();
    for (const QString& key : dropped) {
        EXPECT_FALSE(rawSettings().contains(key)) << key.toStdString();
        // The INI file keeps "capture" as a section heading and does not write the full key with
        // its slashes, so the search uses just the last part: "capture/camera/colorMode" becomes
        // "colorMode".
        EXPECT_FALSE(onDisk.contains(key.section(QLatin1Char('/'), 2))) << key.toStdString();
    }
    for (const QString& key : kept) {
        EXPECT_TRUE(rawSettings().contains(key)) << key.toStdString();
    }
}

TEST_F(AppConfigTest, ResetGroupsRemovesExactlyTheScopesNames)
{
    // Holds keys from each scope next to keys that no scope below may touch, such as recentFiles
    // and the device and camera entries. The pair ui/language and ui/other shows that General
    // removes that one key and not the whole ui group.
    const QStringList all = {QStringLiteral("raster/quality"),
                             QStringLiteral("ocr/quality"),
                             QStringLiteral("vision/pageDetectionQuality"),
                             QStringLiteral("inference/threads"),
                             QStringLiteral("structuredExport/backendPreference"),
                             QStringLiteral("privacy/clearTempCacheOnExit"),
                             QStringLiteral("ui/language"),
                             QStringLiteral("ui/other"),
                             QStringLiteral("capture/captureOutput/format"),
                             QStringLiteral("capture/quickSave/dir"),
                             QStringLiteral("export/format"),
                             QStringLiteral("canvasToolBar/pinned"),
                             QStringLiteral("window/geometry"),
                             QStringLiteral("recentFiles"),
                             QStringLiteral("deviceManagement/policy/version"),
                             QStringLiteral("camera/previewProfiles/v5/cam1")};
    struct Case {
        AppConfig::ResetScopes scopes;
        QStringList removed;
    };
    const Case cases[] = {
        {AppConfig::ResetScope::None, {}},
        {AppConfig::ResetScope::General,
         {QStringLiteral("raster/quality"), QStringLiteral("ocr/quality"),
          QStringLiteral("vision/pageDetectionQuality"), QStringLiteral("inference/threads"),
          QStringLiteral("structuredExport/backendPreference"), QStringLiteral("privacy/clearTempCacheOnExit"),
          QStringLiteral("ui/language")}},
        {AppConfig::ResetScope::SaveAndExport,
         {QStringLiteral("capture/captureOutput/format"), QStringLiteral("capture/quickSave/dir"),
          QStringLiteral("export/format")}},
        {AppConfig::ResetScope::Personalization,
         {QStringLiteral("canvasToolBar/pinned"), QStringLiteral("window/geometry")}},
    };
    for (const Case& c : cases) {
        SetUp();
        auto config = AppConfigTestAccess::create();
        for (const QString& key : all) {
            // Stored after the object is built, so that nothing done at construction can affect
            // which keys are present before the reset.
            store(key, QStringLiteral("v"));
        }
        config->resetGroups(c.scopes);
        for (const QString& key : all) {
            // Each key is checked in both directions: one left behind fails, and so does one
            // removed without belonging to the scope. The None row therefore expects all keys to
            // survive.
            EXPECT_EQ(rawSettings().contains(key), !c.removed.contains(key))
                << key.toStdString() << " scopes=" << int(c.scopes);
        }
    }
}

// Restoring the personalisation defaults holds through the window's
// saving of its geometry when it closes; restoring other groups does not
// stop that saving.
TEST_F(AppConfigTest, ARestoredWindowLayoutIsNotSavedBackOnClose)
{
    auto config = AppConfigTestAccess::create();
    const QByteArray old("old layout");
    config->saveWindowGeometry(old);
    config->resetGroups(AppConfig::ResetScope::General);
    // Saved after a reset of another scope, this value has to replace "old layout".
    config->saveWindowGeometry(QByteArray("moved"));
    EXPECT_EQ(config->windowGeometry(), QByteArray("moved"));

    config->resetGroups(AppConfig::ResetScope::Personalization);
    EXPECT_TRUE(config->windowGeometry().isEmpty());
    // The same call that stored a layout at the top of the test must now leave no key behind,
    // because the object remembers that its layout was reset.
    config->saveWindowGeometry(old);
    EXPECT_TRUE(config->windowGeometry().isEmpty());
    EXPECT_FALSE(rawSettings().contains(QStringLiteral("window/geometry")));
}

// QSettings by itself writes changes out later, from the event loop or on destruction. Neither has
// happened when the file is read here, so the text is present just because the setters sync. The
// chosen values differ from the defaults, so a setter that wrote nothing would be noticed.
TEST_F(AppConfigTest, SyncedSettersReachTheFileAtOnce)
{
    auto config = AppConfigTestAccess::create();
    config->setRasterQuality(AppConfig::RasterQuality::High);
    config->setClearTempCacheOnExit(false);
    config->setUiLanguagePreference(AppConfig::UiLanguage::TraditionalChinese);
    const QString onDisk = fileOnDisk();
    EXPECT_TRUE(onDisk.contains(QStringLiteral("quality=2"))) << onDisk.toStdString();
    EXPECT_TRUE(onDisk.contains(QStringLiteral("clearTempCacheOnExit=false")));
    EXPECT_TRUE(onDisk.contains(QStringLiteral("language=zh-TW")));

    // A value outside the enum is stored as "system", so the file does not receive an unknown
    // code.
    config->setUiLanguagePreference(static_cast<AppConfig::UiLanguage>(42));
    EXPECT_EQ(rawSettings().value(QStringLiteral("ui/language")).toString(), QStringLiteral("system"));

    // The length counts two control bytes and the eight letters of "geometry"; the second escape
    // ends at the g, which is no hex digit. The bytes must come back exactly, though they are not
    // plain text.
    config->saveWindowGeometry(QByteArray("\x01\x02geometry", 10));
    EXPECT_EQ(config->windowGeometry(), QByteArray("\x01\x02geometry", 10));
}

// Gives removeTemporaryCaches() a private temporary folder by changing TMPDIR, which applies to
// the whole process and so has to be put back after each test. The folder lies one level inside
// root_, which leaves room beside it for things that the removal must not reach.
class TemporaryCachesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        previousTmp_ = qgetenv("TMPDIR");
        tmp_ = root_.filePath(QStringLiteral("tmp"));
        QDir().mkpath(tmp_);
        qputenv("TMPDIR", QFile::encodeName(tmp_));
    }
    void TearDown() override
    {
        // qgetenv returns a null array for a variable that was not set. Such a variable is unset
        // again, since writing the null array back would leave it set but empty.
        if (previousTmp_.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", previousTmp_);
        }
    }
    static void touch(const QString& path)
    {
        QFile file(path);
        // A failed ASSERT leaves this helper and not the test that called it, which runs on
        // without the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // Destroyed after TearDown has run, and deletes whatever a test left below it.
    QTemporaryDir root_;
    QString tmp_;
    QByteArray previousTmp_;
};

TEST_F(TemporaryCachesTest, RemovesMatchingDirectoriesAndLinksNeverTheirTargets)
{
    const QString outside = root_.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    touch(outside + QStringLiteral("/keep.txt"));

    QDir().mkpath(tmp_ + QStringLiteral("/quillo-session-1/sub"));
    touch(tmp_ + QStringLiteral("/quillo-session-1/sub/page.png"));
    QDir().mkpath(tmp_ + QStringLiteral("/quillo-history-2"));
    // The link's name matches but its target lies outside the temporary folder: following the link
    // while deleting would destroy keep.txt.
    ASSERT_TRUE(QFile::link(outside, tmp_ + QStringLiteral("/quillo-session-link")));
    touch(tmp_ + QStringLiteral("/quillo-session-file"));
    QDir().mkpath(tmp_ + QStringLiteral("/other-dir"));

    // Counts quillo-session-1, quillo-history-2 and the link. The plain file has a matching name
    // but is no directory, and other-dir has no matching name, so both stay.
    EXPECT_EQ(AppConfig::instance().removeTemporaryCaches(), 3);
    EXPECT_FALSE(QFileInfo::exists(tmp_ + QStringLiteral("/quillo-session-1")));
    EXPECT_FALSE(QFileInfo::exists(tmp_ + QStringLiteral("/quillo-history-2")));
    // isSymLink() looks at the link itself, whereas exists() would follow it and also report false
    // for a remaining link whose target had been deleted.
    EXPECT_FALSE(QFileInfo(tmp_ + QStringLiteral("/quillo-session-link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(tmp_ + QStringLiteral("/quillo-session-file")));
    EXPECT_TRUE(QFileInfo::exists(tmp_ + QStringLiteral("/other-dir")));
}

// The temporary folder is shared: a matching directory or link that another
// account made is left alone, also when this account could empty it.
TEST_F(TemporaryCachesTest, LeavesOtherAccountsLookAlikesAlone)
{
    // Giving entries away takes root. Root could also delete them, so entries that survive below
    // were spared because of their owner and not because the deletion was refused.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs to hand entries to another account";
    }
    const QString foreignDir = tmp_ + QStringLiteral("/quillo-session-foreign");
    QDir().mkpath(foreignDir);
    touch(foreignDir + QStringLiteral("/their-page.png"));
    const QString target = root_.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    const QString foreignLink = tmp_ + QStringLiteral("/quillo-history-foreign");
    ASSERT_TRUE(QFile::link(target, foreignLink));
    ASSERT_EQ(::chown(QFile::encodeName(foreignDir).constData(), 4242, 4242), 0);
    // lchown changes the link itself; chown would follow it and hand over the target, leaving the
    // link owned by this account.
    ASSERT_EQ(::lchown(QFile::encodeName(foreignLink).constData(), 4242, 4242), 0);
    QDir().mkpath(tmp_ + QStringLiteral("/quillo-session-mine"));

    // The one removal is quillo-session-mine, which shows that the foreign entries did not stop
    // the run.
    EXPECT_EQ(AppConfig::instance().removeTemporaryCaches(), 1);
    EXPECT_TRUE(QFileInfo::exists(foreignDir + QStringLiteral("/their-page.png")));
    EXPECT_TRUE(QFileInfo(foreignLink).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(tmp_ + QStringLiteral("/quillo-session-mine")));
}

TEST_F(TemporaryCachesTest, MissingTemporaryLocationRemovesNothing)
{
    // This path is never created, so the call has to cope with a folder that is not there and
    // report 0.
    qputenv("TMPDIR", QFile::encodeName(root_.filePath(QStringLiteral("absent"))));
    EXPECT_EQ(AppConfig::instance().removeTemporaryCaches(), 0);
}

// Pool threads read while the GUI thread writes; run under a sanitizer to
// see the settings object guarded.
TEST_F(AppConfigTest, ConcurrentReadersSeeValidValues)
{
    AppConfig& config = AppConfig::instance();
    // The readers use both atomics by reference. They are declared before the pool, so they
    // outlive it, and the pool waits for its threads when it is destroyed.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    QThreadPool pool;
    // Each reader holds its thread until stop is set, so four readers need four threads to run
    // side by side. A separate pool keeps them off the global one.
    pool.setMaxThreadCount(4);
    QList<QFuture<void>> readers;
    for (int i = 0; i < 4; ++i) {
        readers.append(QtConcurrent::run(&pool, [&] {
            while (!stop.load()) {
                const int dpi = config.rasterDpi();
                const int threads = config.inferenceThreads();
                const QVariant capture = config.captureValue(QStringLiteral("captureOutput/n"), 0);
                // The writer stores qualities 0 to 3, which give 150, 150, 200 and 300 dpi, and
                // capture values from 0 to 199. Anything else means that a reader saw a broken
                // value.
                if ((dpi != 150 && dpi != 200 && dpi != 300) || threads < 1 || capture.toInt() < 0) {
                    ++bad;
                }
            }
        }));
    }
    for (int i = 0; i < 200; ++i) {
        config.setRasterQuality(static_cast<AppConfig::RasterQuality>(i % 4));
        config.setCaptureValue(QStringLiteral("captureOutput/n"), i);
        config.addRecentFile(QStringLiteral("/f%1").arg(i));
        // Lets events pending on this thread run between the writes, among them the delayed saving
        // that QSettings does from the event loop.
        QCoreApplication::processEvents();
    }
    // Has to come before the wait, or the readers would loop for ever.
    stop = true;
    for (auto& reader : readers) {
        reader.waitForFinished();
    }
    EXPECT_EQ(bad.load(), 0);
    // The 200 different paths must still have been trimmed to ten while the readers were running.
    EXPECT_EQ(config.recentFiles().size(), 10);
}

} // namespace
