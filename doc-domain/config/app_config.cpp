/*
 * Keeps the program's preferences in one QSettings INI file and turns raw stored values into
 * enums, thread counts, time-outs and byte budgets that stay in range. Public methods that touch
 * settings_ take mutex_ themselves, while helpers ending in Locked expect the caller to hold it
 * already. The mutex is not recursive, so code holding it must call the Locked helpers and not the
 * public getters, or it blocks itself. Setters that call sync() write at once; the others leave
 * the write to the event loop, which arrives through LockedSettings::event.
 */
#include "doc-domain/config/app_config.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The part before the slash is the INI group. resetGroupsLocked removes whole groups by name, so
// moving a key to another group also changes which reset clears it, and a renamed key no longer
// finds values already stored.
const QString kOcrQuality = QStringLiteral("ocr/quality");
const QString kPageDetectionQuality = QStringLiteral("vision/pageDetectionQuality");
const QString kRasterQuality = QStringLiteral("raster/quality");
const QString kResourceProfile = QStringLiteral("inference/resourceProfile");
const QString kLowPower = QStringLiteral("inference/lowPower");
const QString kInferenceThreads = QStringLiteral("inference/threads");
const QString kOcrModelIdleSeconds = QStringLiteral("inference/ocrModelIdleSeconds");
const QString kUiLanguage = QStringLiteral("ui/language");
const QString kBackendPreference = QStringLiteral("structuredExport/backendPreference");
const QString kRecentFiles = QStringLiteral("recentFiles");
const QString kRememberRecentFiles = QStringLiteral("privacy/rememberRecentFiles");
const QString kClearTempCacheOnExit = QStringLiteral("privacy/clearTempCacheOnExit");
const QString kPageCacheBudget = QStringLiteral("cache/pageBudgetMiB");
const QString kWindowGeometry = QStringLiteral("window/geometry");

constexpr int kMaxRecentFiles = 10;

QString captureKey(const QString& subKey)
{
    return QStringLiteral("capture/%1").arg(subKey);
}

// The entry itself, not what a link points at.
bool ownedByThisUser(const QString& path)
{
    struct stat status {};
    // lstat does not follow links, so a link is judged by its own owner. A failed call, for
    // example because the entry has just vanished, counts as not owned, and the caller then leaves
    // the entry alone.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && status.st_uid == ::geteuid();
}

} // namespace

// QSettings writes deferred changes from its own UpdateRequest event on the
// GUI thread; that flush must not run while a pool thread is inside a getter.
class AppConfig::LockedSettings : public QSettings
{
public:
    explicit LockedSettings(QMutex* mutex)
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillo"), QStringLiteral("QuilloTool"))
        , mutex_(mutex)
    {}

protected:
    bool event(QEvent* event) override
    {
        // QSettings posts this event when a value changes and does not deliver it inside setValue,
        // so taking the mutex here cannot collide with a setter on the same thread that still
        // holds it.
        if (event->type() == QEvent::UpdateRequest) {
            QMutexLocker lock(mutex_);
            return QSettings::event(event);
        }
        return QSettings::event(event);
    }

private:
    // Borrowed from AppConfig, which declares mutex_ before settings_: the mutex is built first
    // and destroyed last, so it outlives this object.
    QMutex* mutex_;
};

AppConfig& AppConfig::instance()
{
    // Built on the first call, and the language makes that initialisation thread-safe, so threads
    // racing here get the same object.
    static AppConfig config;
    return config;
}

AppConfig::AppConfig()
    : settings_(std::make_unique<LockedSettings>(&mutex_))
    , idealThreadCount_([] { return QThread::idealThreadCount(); })
{
    // The first caller may be a pool thread; deferred writes are flushed by
    // events, so the objects belong to the thread that runs the event loop.
    if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() != QThread::currentThread()) {
        // LockedSettings has no parent and would not follow AppConfig to the other thread, so each
        // object is moved on its own. Both moves must happen here, on the thread that created
        // them, because Qt lets an object be pushed only from its current thread.
        settings_->moveToThread(app->thread());
        moveToThread(app->thread());
    }

    // Needed even during construction: after the move, the event loop thread may already be
    // handling an UpdateRequest for settings_ while the lines below change it. resetGroupsLocked
    // also expects the lock to be held.
    QMutexLocker lock(&mutex_);
    cachedOcrQuality_ = OcrQuality::High;
    cachedPageDetectionQuality_ = PageDetectionQuality::Performance;
    // Camera and scanner capture settings last for one run only.
    resetGroupsLocked(ResetScope::CameraCapture | ResetScope::ScannerCapture);
    // Read once per run. The setters write only the file, so prefersFastOcr and
    // prefersFastPageDetection keep answering with what was stored at start.
    cachedOcrQuality_ = settings_->value(kOcrQuality, 1).toInt() != 0 ? OcrQuality::High : OcrQuality::Low;
    cachedPageDetectionQuality_ = settings_->value(kPageDetectionQuality, 0).toInt() == 1
                                      ? PageDetectionQuality::Quality
                                      : PageDetectionQuality::Performance;
}

AppConfig::~AppConfig() = default;

void AppConfig::resetGroups(ResetScopes scopes)
{
    QMutexLocker lock(&mutex_);
    resetGroupsLocked(scopes);
    if (scopes.testFlag(ResetScope::Personalization)) {
        // Closing the window afterwards would save the current geometry again and undo the reset,
        // so saveWindowGeometry checks this flag. It is set under the same lock as the removal,
        // leaving no gap for a save in between.
        windowLayoutRestored_ = true;
    }
}

// Expects mutex_ to be held. Each table entry names groups or single keys, and several scopes can
// be combined in one call. Recent files and the page cache budget appear in no scope and so
// survive every reset.
void AppConfig::resetGroupsLocked(ResetScopes scopes)
{
    struct ScopeNames {
        ResetScope scope;
        QStringList names;
    };
    static const ScopeNames table[] = {
        {ResetScope::General,
         {QStringLiteral("raster"), QStringLiteral("ocr"), QStringLiteral("vision"), QStringLiteral("inference"),
          QStringLiteral("structuredExport"), QStringLiteral("privacy"), QStringLiteral("ui/language")}},
        {ResetScope::CameraCapture, {QStringLiteral("capture/camera"), QStringLiteral("capture/cameraCapture")}},
        {ResetScope::ScannerCapture, {QStringLiteral("capture/scannerCapture")}},
        {ResetScope::SaveAndExport,
         {QStringLiteral("export"), QStringLiteral("capture/captureOutput"), QStringLiteral("capture/quickSave")}},
        {ResetScope::Personalization, {QStringLiteral("canvasToolBar"), QStringLiteral("window")}},
    };
    for (const ScopeNames& entry : table) {
        if (!scopes.testFlag(entry.scope)) {
            continue;
        }
        for (const QString& name : entry.names) {
            // remove() on a group name deletes all keys below it: "window" takes "window/geometry"
            // along. "ui/language" is a full key, so other entries under "ui" stay. Removed
            // preferences fall back to the defaults given in the getters.
            settings_->remove(name);
        }
    }
    settings_->sync();
}

AppConfig::OcrQuality AppConfig::readOcrQuality() const
{
    QMutexLocker lock(&mutex_);
    // With nothing stored the answer is High. Any non-zero number also reads as High, while text
    // that is not a number converts to 0 and reads as Low.
    return settings_->value(kOcrQuality, 1).toInt() != 0 ? OcrQuality::High : OcrQuality::Low;
}

void AppConfig::setOcrQuality(OcrQuality quality)
{
    QMutexLocker lock(&mutex_);
    settings_->setValue(kOcrQuality, static_cast<int>(quality));
    settings_->sync();
}

bool AppConfig::prefersFastOcr() const
{
    // No lock is needed, since the field is written in the constructor and not by setOcrQuality.
    // For the stored choice use readOcrQuality.
    return cachedOcrQuality_ == OcrQuality::Low;
}

AppConfig::PageDetectionQuality AppConfig::readPageDetectionQuality() const
{
    QMutexLocker lock(&mutex_);
    // Only an exact 1 selects Quality; a missing, unknown or unreadable value gives Performance.
    return settings_->value(kPageDetectionQuality, 0).toInt() == 1 ? PageDetectionQuality::Quality
                                                                   : PageDetectionQuality::Performance;
}

void AppConfig::setPageDetectionQuality(PageDetectionQuality quality)
{
    QMutexLocker lock(&mutex_);
    settings_->setValue(kPageDetectionQuality, static_cast<int>(quality));
    settings_->sync();
}

bool AppConfig::prefersFastPageDetection() const
{
    return cachedPageDetectionQuality_ == PageDetectionQuality::Performance;
}

AppConfig::RasterQuality AppConfig::rasterQuality() const
{
    QMutexLocker lock(&mutex_);
    const int stored = settings_->value(kRasterQuality, 3).toInt();
    // Ultra stands for 3 and also for anything out of range, so a stored 7 or -1 never becomes an
    // invalid enum value.
    return (stored >= 0 && stored <= 2) ? static_cast<RasterQuality>(stored) : RasterQuality::Ultra;
}

void AppConfig::setRasterQuality(RasterQuality quality)
{
    QMutexLocker lock(&mutex_);
    settings_->setValue(kRasterQuality, static_cast<int>(quality));
    settings_->sync();
}

int AppConfig::rasterDpi() const
{
    // rasterQuality() takes the mutex itself, so this method must not hold it.
    switch (rasterQuality()) {
    case RasterQuality::Performance:
    case RasterQuality::Balanced:
        return 150;
    case RasterQuality::High:
        return 200;
    case RasterQuality::Ultra:
        break;
    }
    return 300;
}

// Gives the user's choice, which may be Auto; effectiveProfileLocked resolves that. Expects mutex_
// to be held.
AppConfig::InferenceResourceProfile AppConfig::storedProfileLocked() const
{
    // The profile key wins whenever it is present, even when it says Auto. The lowPower flag
    // counts only while no profile has been stored.
    if (settings_->contains(kResourceProfile)) {
        const int stored = settings_->value(kResourceProfile).toInt();
        return (stored >= 0 && stored <= 3) ? static_cast<InferenceResourceProfile>(stored)
                                            : InferenceResourceProfile::Auto;
    }
    return settings_->value(kLowPower, false).toBool() ? InferenceResourceProfile::LowMemory
                                                       : InferenceResourceProfile::Auto;
}

int AppConfig::logicalProcessors() const
{
    return idealThreadCount_();
}

AppConfig::InferenceResourceProfile AppConfig::effectiveProfileLocked() const
{
    // An explicit choice is taken as it is, whatever the machine. Auto goes by logical processors:
    // 4 give LowMemory, 5 to 12 give Balanced and 13 give HighPerformance. The result is never
    // Auto.
    const InferenceResourceProfile stored = storedProfileLocked();
    if (stored != InferenceResourceProfile::Auto) {
        return stored;
    }
    const int n = logicalProcessors();
    if (n < 5) {
        return InferenceResourceProfile::LowMemory;
    }
    return n > 12 ? InferenceResourceProfile::HighPerformance : InferenceResourceProfile::Balanced;
}

AppConfig::InferenceResourceProfile AppConfig::inferenceResourceProfile() const
{
    QMutexLocker lock(&mutex_);
    return storedProfileLocked();
}

void AppConfig::setInferenceResourceProfile(InferenceResourceProfile profile)
{
    QMutexLocker lock(&mutex_);
    settings_->setValue(kResourceProfile, static_cast<int>(profile));
    // The profile just written already overrides this flag; removing it keeps a stale lowPower
    // from coming back into force if the profile key is later deleted on its own.
    settings_->remove(kLowPower);
    settings_->sync();
}

AppConfig::InferenceResourceProfile AppConfig::effectiveInferenceProfile() const
{
    QMutexLocker lock(&mutex_);
    return effectiveProfileLocked();
}

bool AppConfig::isLowInferenceProfile() const
{
    QMutexLocker lock(&mutex_);
    const InferenceResourceProfile stored = storedProfileLocked();
    // Repeats the lower limit from effectiveProfileLocked; the two must change together, or this
    // answer and effectiveInferenceProfile would disagree.
    return stored == InferenceResourceProfile::LowMemory
           || (stored == InferenceResourceProfile::Auto && logicalProcessors() < 5);
}

bool AppConfig::isHighInferenceProfile() const
{
    QMutexLocker lock(&mutex_);
    const InferenceResourceProfile stored = storedProfileLocked();
    // The upper limit is the one in effectiveProfileLocked and has to move with it.
    return stored == InferenceResourceProfile::HighPerformance
           || (stored == InferenceResourceProfile::Auto && logicalProcessors() > 12);
}

int AppConfig::inferenceThreads() const
{
    QMutexLocker lock(&mutex_);
    const InferenceResourceProfile effective = effectiveProfileLocked();
    // LowMemory fixes one thread and ignores a stored thread count.
    if (effective == InferenceResourceProfile::LowMemory) {
        return 1;
    }
    const int n = logicalProcessors();
    int cap = 2;
    // The default for Balanced is two threads, or one on a single processor. The inner max covers
    // a reported processor count of zero or less.
    int defaultThreads = std::min(2, std::max(1, n));
    if (effective == InferenceResourceProfile::HighPerformance) {
        cap = 4;
        // Reached with few processors when HighPerformance was chosen by hand. One processor is
        // left free while there are 3 to 5: 4 processors give 3 threads, 5 give 4, and from 6 on
        // the default stays at 4.
        defaultThreads = n < 3 ? 1 : (n < 6 ? n - 1 : 4);
    }
    const int stored = settings_->value(kInferenceThreads, defaultThreads).toInt();
    // The stored count is limited by both the profile's cap and the machine. With HighPerformance
    // on 16 processors a stored 8 becomes 4; a stored 0 or a negative number becomes 1.
    return std::max(1, std::min({cap, std::max(1, n), stored}));
}

int AppConfig::ocrModelIdleTimeoutMs() const
{
    QMutexLocker lock(&mutex_);
    int defaultSeconds = 300;
    switch (effectiveProfileLocked()) {
    case InferenceResourceProfile::LowMemory:
        defaultSeconds = 60;
        break;
    case InferenceResourceProfile::HighPerformance:
        defaultSeconds = 600;
        break;
    case InferenceResourceProfile::Auto:
    case InferenceResourceProfile::Balanced:
        break;
    }
    // The limits apply to stored values, in seconds: 10 becomes 30, and so does unreadable text,
    // which converts to 0. At most 3600 seconds remain, so the product of 3,600,000 fits an int.
    const int seconds = std::clamp(settings_->value(kOcrModelIdleSeconds, defaultSeconds).toInt(), 30, 3600);
    return seconds * 1000;
}

AppConfig::UiLanguage AppConfig::uiLanguagePreference() const
{
    QMutexLocker lock(&mutex_);
    // The language is stored as text, not as the enum's number. The comparisons below are exact
    // and case-sensitive, so "EN" or any unknown tag means System. The strings must match those in
    // setUiLanguagePreference.
    const QString stored = settings_->value(kUiLanguage, QStringLiteral("system")).toString();
    if (stored == QLatin1String("zh-CN")) {
        return UiLanguage::SimplifiedChinese;
    }
    if (stored == QLatin1String("zh-TW")) {
        return UiLanguage::TraditionalChinese;
    }
    if (stored == QLatin1String("en")) {
        return UiLanguage::English;
    }
    return UiLanguage::System;
}

void AppConfig::setUiLanguagePreference(UiLanguage language)
{
    QString text = QStringLiteral("system");
    switch (language) {
    case UiLanguage::SimplifiedChinese:
        text = QStringLiteral("zh-CN");
        break;
    case UiLanguage::TraditionalChinese:
        text = QStringLiteral("zh-TW");
        break;
    case UiLanguage::English:
        text = QStringLiteral("en");
        break;
    case UiLanguage::System:
        break;
    }
    QMutexLocker lock(&mutex_);
    settings_->setValue(kUiLanguage, text);
    settings_->sync();
}

int AppConfig::structuredExportBackendPreference() const
{
    QMutexLocker lock(&mutex_);
    // Yields only 0 or 2; a stored 1 or any other non-zero number is read as 2.
    return settings_->value(kBackendPreference, 2).toInt() == 0 ? 0 : 2;
}

QStringList AppConfig::recentFilesLocked() const
{
    // While remembering is off the list reads as empty, even if the file still holds entries.
    // Expects mutex_ to be held.
    if (!settings_->value(kRememberRecentFiles, true).toBool()) {
        return {};
    }
    return settings_->value(kRecentFiles).toStringList();
}

QStringList AppConfig::recentFiles() const
{
    QMutexLocker lock(&mutex_);
    return recentFilesLocked();
}

bool AppConfig::rememberRecentFiles() const
{
    QMutexLocker lock(&mutex_);
    return settings_->value(kRememberRecentFiles, true).toBool();
}

void AppConfig::setRememberRecentFiles(bool remember)
{
    QMutexLocker lock(&mutex_);
    settings_->setValue(kRememberRecentFiles, remember);
    // Turning the option off also deletes the stored list, so turning it on again starts empty.
    if (!remember) {
        clearRecentFilesLocked();
    }
    settings_->sync();
}

void AppConfig::addRecentFile(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    QMutexLocker lock(&mutex_);
    if (!settings_->value(kRememberRecentFiles, true).toBool()) {
        return;
    }
    QStringList list = recentFilesLocked();
    // Taking the path out before putting it in front keeps the list free of duplicates and moves a
    // reopened file to the top. Paths are compared as plain strings, so two spellings of one file
    // count as two entries.
    list.removeAll(path);
    list.prepend(path);
    // A new path added to a full list of 10 makes 11, and the oldest at the end is dropped. The
    // loop also shortens a longer list found in the file.
    while (list.size() > kMaxRecentFiles) {
        list.removeLast();
    }
    settings_->setValue(kRecentFiles, list);
}

void AppConfig::removeRecentFile(const QString& path)
{
    QMutexLocker lock(&mutex_);
    QStringList list = recentFilesLocked();
    list.removeAll(path);
    settings_->setValue(kRecentFiles, list);
}

void AppConfig::clearRecentFiles()
{
    QMutexLocker lock(&mutex_);
    clearRecentFilesLocked();
}

void AppConfig::clearRecentFilesLocked()
{
    settings_->remove(kRecentFiles);
    settings_->sync();
}

bool AppConfig::clearTempCacheOnExit() const
{
    QMutexLocker lock(&mutex_);
    return settings_->value(kClearTempCacheOnExit, true).toBool();
}

void AppConfig::setClearTempCacheOnExit(bool clear)
{
    QMutexLocker lock(&mutex_);
    settings_->setValue(kClearTempCacheOnExit, clear);
    settings_->sync();
}

qint64 AppConfig::pageCacheBudgetBytes() const
{
    constexpr qint64 kDefaultMiB = 2048;
    QMutexLocker lock(&mutex_);
    bool ok = false;
    // A missing value gives 2048 MiB, and so does a negative or unreadable one; 0 is kept because
    // it has a meaning of its own.
    const qint64 mebibytes = settings_->value(kPageCacheBudget, kDefaultMiB).toLongLong(&ok);
    // Beyond 16 TiB the figure would overflow as bytes; no disk is that big.
    constexpr qint64 kLargestMiB = qint64(1) << 24;
    // The limit is applied before the multiplication, so the product cannot exceed 2^44 bytes. The
    // default of 2048 comes out as 2,147,483,648 bytes.
    return std::min(ok && mebibytes >= 0 ? mebibytes : kDefaultMiB, kLargestMiB) * 1024 * 1024;
}

QByteArray AppConfig::windowGeometry() const
{
    QMutexLocker lock(&mutex_);
    return settings_->value(kWindowGeometry).toByteArray();
}

void AppConfig::saveWindowGeometry(const QByteArray& geometry)
{
    QMutexLocker lock(&mutex_);
    if (windowLayoutRestored_) {
        return;
    }
    settings_->setValue(kWindowGeometry, geometry);
}

QVariant AppConfig::captureValue(const QString& subKey, const QVariant& defaultValue) const
{
    QMutexLocker lock(&mutex_);
    return settings_->value(captureKey(subKey), defaultValue);
}

void AppConfig::setCaptureValue(const QString& subKey, const QVariant& value)
{
    QMutexLocker lock(&mutex_);
    // An empty value deletes the key, so the next captureValue returns its caller's default
    // instead of a stored blank.
    if (!value.isValid() || value.isNull()) {
        settings_->remove(captureKey(subKey));
    } else {
        settings_->setValue(captureKey(subKey), value);
    }
}

// Clears leftover session and history folders and returns how many top-level entries went, not how
// many files. It takes no lock, as it reads no settings; whether clearTempCacheOnExit allows the
// clean-up is for the caller to check.
int AppConfig::removeTemporaryCaches()
{
    const QString tempPath = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (tempPath.isEmpty() || !QFileInfo(tempPath).isDir()) {
        return 0;
    }
    const QDir tempDir(tempPath);
    int removed = 0;
    for (const QString& pattern : {QStringLiteral("quillo-session-*"), QStringLiteral("quillo-history-*")}) {
        // The list is complete before anything is deleted, so removals do not disturb the loop.
        // Links to folders pass the Dirs filter too, hence the link check further down.
        const QFileInfoList entries =
            tempDir.entryInfoList({pattern}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& entry : entries) {
            const QString path = tempDir.filePath(entry.fileName());
            // The temporary folder is shared by every account on the machine;
            // a look-alike another account made is not ours to empty.
            if (!ownedByThisUser(path)) {
                continue;
            }
            if (entry.isSymLink()) {
                // Only the link goes; whatever it points at belongs to someone else.
                if (QFile::remove(path)) {
                    ++removed;
                }
                continue;
            }
            // A folder that could be emptied only in part is logged and not counted, and the loop
            // goes on with the next entry.
            if (QDir(path).removeRecursively()) {
                ++removed;
            } else {
                qWarning() << "[AppConfig] failed to remove temporary cache:" << path;
            }
        }
    }
    return removed;
}
