#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

class QSettings;
struct AppConfigTestAccess;

// The program's preferences over one user-scope INI file (organisation
// "Quillo", application "QuilloTool"). Getters are called from pool threads
// while the GUI thread writes, so every access to the settings object goes
// through one mutex.
class AppConfig : public QObject
{
    Q_OBJECT

public:
    enum class RasterQuality { Performance = 0, Balanced = 1, High = 2, Ultra = 3 };
    Q_ENUM(RasterQuality)

    enum class OcrQuality { Low = 0, High = 1 };
    Q_ENUM(OcrQuality)

    enum class InferenceResourceProfile { Auto = 0, LowMemory = 1, Balanced = 2, HighPerformance = 3 };
    Q_ENUM(InferenceResourceProfile)

    enum class PageDetectionQuality { Performance = 0, Quality = 1 };
    Q_ENUM(PageDetectionQuality)

    enum class UiLanguage { System = 0, SimplifiedChinese = 1, TraditionalChinese = 2, English = 3 };
    Q_ENUM(UiLanguage)

    enum class ResetScope {
        None = 0,
        General = 1,
        CameraCapture = 2,
        ScannerCapture = 4,
        SaveAndExport = 8,
        Personalization = 16,
    };
    Q_DECLARE_FLAGS(ResetScopes, ResetScope)
    Q_FLAG(ResetScopes)

    static AppConfig& instance();

    ~AppConfig() override;
    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

    void resetGroups(ResetScopes scopes);

    OcrQuality readOcrQuality() const;
    void setOcrQuality(OcrQuality quality);
    bool prefersFastOcr() const;

    PageDetectionQuality readPageDetectionQuality() const;
    void setPageDetectionQuality(PageDetectionQuality quality);
    bool prefersFastPageDetection() const;

    RasterQuality rasterQuality() const;
    void setRasterQuality(RasterQuality quality);
    int rasterDpi() const;

    InferenceResourceProfile inferenceResourceProfile() const;
    void setInferenceResourceProfile(InferenceResourceProfile profile);
    InferenceResourceProfile effectiveInferenceProfile() const;
    bool isLowInferenceProfile() const;
    bool isHighInferenceProfile() const;
    int inferenceThreads() const;
    int ocrModelIdleTimeoutMs() const;

    UiLanguage uiLanguagePreference() const;
    void setUiLanguagePreference(UiLanguage language);

    int structuredExportBackendPreference() const;

    QStringList recentFiles() const;
    bool rememberRecentFiles() const;
    void setRememberRecentFiles(bool remember);
    void addRecentFile(const QString& path);
    void removeRecentFile(const QString& path);
    void clearRecentFiles();

    bool clearTempCacheOnExit() const;
    void setClearTempCacheOnExit(bool clear);

    // How much disk the page images of the workspace cache may take before
    // pages that can be made again from their documents are dropped
    // ("cache/pageBudgetMiB", 2048 by default; 0 sets no limit).
    qint64 pageCacheBudgetBytes() const;

    QByteArray windowGeometry() const;
    // Does nothing for the rest of the run once the window layout was
    // restored to its defaults, so that closing the window does not bring
    // the old layout back.
    void saveWindowGeometry(const QByteArray& geometry);

    QVariant captureValue(const QString& subKey, const QVariant& defaultValue = QVariant()) const;
    void setCaptureValue(const QString& subKey, const QVariant& value);

    int removeTemporaryCaches();

private:
    friend struct AppConfigTestAccess;
    class LockedSettings;

    AppConfig();

    InferenceResourceProfile storedProfileLocked() const;
    InferenceResourceProfile effectiveProfileLocked() const;
    int logicalProcessors() const;
    void resetGroupsLocked(ResetScopes scopes);
    QStringList recentFilesLocked() const;
    void clearRecentFilesLocked();

    mutable QMutex mutex_;
    std::unique_ptr<LockedSettings> settings_;
    OcrQuality cachedOcrQuality_ = OcrQuality::High;
    PageDetectionQuality cachedPageDetectionQuality_ = PageDetectionQuality::Performance;
    bool windowLayoutRestored_ = false;
    // Read anew at each call; replaceable so the profile rules can be checked
    // for machines other than the one running the tests.
    std::function<int()> idealThreadCount_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppConfig::ResetScopes)
