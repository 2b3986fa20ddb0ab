/*
 * Starts the desktop application, runs its event loop and takes everything down again in a set
 * order. Start-up first settles whether this process is the primary instance, then language, log
 * and fonts, then registers as a user of the shared cache before the asset store, read service and
 * capture repository are built on it. The editor is composed from these, with ownership passing
 * from facade to presenter to window. Early failures leave through the finish lambda; later ones,
 * from composing the editor, fall through to the same exit sequence as a normal quit.
 */
#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/facade/edit_workspace_facade.h"
#include "doc-app/images/image_read_service.h"
#include "doc-app/startup/cache_usage_registry.h"
#include "doc-app/startup/language_manager.h"
#include "doc-app/startup/quillo_ocr_application.h"
#include "doc-app/startup/single_instance_coordinator.h"
#include "doc-app/startup/startup_log.h"
#include "doc-app/startup/startup_support.h"
#include "doc-audit/device_audit_manager.h"
#include "doc-domain/concurrency/background_work.h"
#include "doc-domain/config/app_config.h"
#include "doc-domain/logging/runtime_log.h"
#include "doc-domain/memory/heap_reuse.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-fileio/document/publication_recovery.h"
#include "doc-imaging/cv_engine.h"
#include "doc-integration/scanner/scanner_entrance.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"
#include "doc-ui/shell/mainwindow.h"
#include "quillotool/platform/termination_signals.h"
#include "resources/resources.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>
#include <QtWidgets/QMessageBox>

#include <memory>
#include <optional>

namespace {

// Blocks until the user dismisses the box. It has no parent, so it also works before a window
// exists, but it needs the application object.
void showCritical(const QString& text)
{
    QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                          QMessageBox::NoButton);
}

// Passes the current default families on with the loaded ones, so the choice of order lies with
// applicationFontFamilies. The size is set in pixels, which replaces the point size of the system
// font.
void applyApplicationFont(const QString& languageTag, const QStringList& sansFamilies, const QStringList& serifFamilies)
{
    QFont font = QApplication::font();
    // A font may carry only a single family name; it is wrapped in a list so both cases go the
    // same way.
    const QStringList defaultFamilies = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    font.setFamilies(applicationFontFamilies(languageTag, defaultFamilies, sansFamilies, serifFamilies));
    font.setWeight(QFont::Normal);
    font.setPixelSize(13);
    QApplication::setFont(font);
}

} // namespace

int main(int argc, char** argv)
{
    doc::domain::keepFreedMemoryForReuse();
    // Qt Multimedia reads this variable when it loads its backend, so it has to be set before any
    // media object exists.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");

    // Held by pointer because the application must be destroyed before main returns, at a chosen
    // point among the other objects.
    auto application = std::make_unique<QuilloOcrApplication>(argc, argv);

    // The organisation and application names become part of the paths QStandardPaths returns
    // below. Changing either moves the data and cache directories, and existing files are no
    // longer found; the display name has no such effect.
    QCoreApplication::setApplicationName(QStringLiteral("QuilloTool"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vellumo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.8.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillo"));
    doc::resources::ensureResourcesLinked();
    // Needs the application object, which becomes the parent of the notifier made there.
    quitEventLoopOnTerminationSignals();

    // Objects that outlive the steps below, released in a fixed order at the end.
    std::unique_ptr<doc::app::SingleInstanceCoordinator> coordinator;
    std::optional<UiLanguageManager> languageManager;
    QStringList sansFamilies;
    QStringList serifFamilies;
    std::shared_ptr<CacheUsageRegistry> registry;
    std::shared_ptr<doc::fileio::ImageAssetStore> assetStore;
    // Leaves main from any stage: resetting something not yet created, or already released, does
    // nothing. Plain scope exit would use reverse declaration order, destroying the registry early
    // and the application last; here the application goes before the coordinator and the registry
    // goes last.
    const auto finish = [&](int exitCode) {
        assetStore.reset();
        sansFamilies.clear();
        serifFamilies.clear();
        languageManager.reset();
        application.reset();
        coordinator.reset();
        registry.reset();
        return exitCode;
    };

    // A second start hands its files to the running instance and ends.
    const QString dataLocation = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // An empty location stays empty; joined through QDir it would become a relative path under the
    // working directory.
    const QString instanceDirectory =
        dataLocation.isEmpty() ? QString() : QDir(dataLocation).filePath(QStringLiteral("instance"));
    coordinator = std::make_unique<doc::app::SingleInstanceCoordinator>(instanceDirectory,
                                                                        QStringLiteral("Quillo.QuilloTool"), nullptr);
    QString startError;
    switch (coordinator->start(collectStartupPaths(QCoreApplication::arguments()), &startError, 5000)) {
    case doc::app::SingleInstanceCoordinator::StartResult::Forwarded:
        return finish(0);
    case doc::app::SingleInstanceCoordinator::StartResult::Failed:
        showCritical(startError);
        return finish(1);
    case doc::app::SingleInstanceCoordinator::StartResult::Primary:
        // The application is also the context object, so the connection ends with it and the
        // captured raw pointer is not used afterwards.
        QObject::connect(coordinator.get(), &doc::app::SingleInstanceCoordinator::activationRequested,
                         application.get(),
                         [app = application.get()](const QStringList& paths) { app->handleActivationRequest(paths); });
        break;
    }

    CvEngine::setThreadCount(openCvThreadCountFor(QThread::idealThreadCount()));
    // The limit is in megabytes of decoded image. At 4 bytes per pixel, 10000 x 10000 takes about
    // 381 MB and loads, while 12000 x 12000 takes about 549 MB and is refused.
    QImageReader::setAllocationLimit(512);

    // The language is settled before the translated messages below and before the font setup,
    // which needs the language tag.
    languageManager.emplace();
    languageManager->apply(application.get(), AppConfig::instance().uiLanguagePreference());

    installRuntimeLog();
    doc::audit::DeviceAuditManager::instance().initialize();
    qCInfo(lcQuilloApp, "%s启动", qUtf8Printable(QGuiApplication::applicationDisplayName()));
    logEnvironment();

    // Found relative to the executable, not the working directory: a program in /opt/app/bin looks
    // in /opt/app/Resources/fonts.
    const QDir fontsDirectory(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Resources/fonts")));
    sansFamilies = loadApplicationFonts({fontsDirectory.filePath(QStringLiteral("NotoSansSC-Regular.ttf"))});
    serifFamilies = loadApplicationFonts({fontsDirectory.filePath(QStringLiteral("NotoSerifSC-Regular.ttf"))});
    applyApplicationFont(languageManager->languageTag(), sansFamilies, serifFamilies);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/AppIcon.ico")));

    const QString cacheLocation = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without this check the asset root would be a relative path and the cache would land in the
    // working directory.
    if (cacheLocation.trimmed().isEmpty()) {
        showCritical(QCoreApplication::translate("Quillo::quillotool/main", "系统没有提供可写的应用缓存目录"));
        return finish(1);
    }
    const QString assetRoot = QDir(cacheLocation).filePath(QStringLiteral("edit-workspace/assets"));
    // The parent of the asset directory: a cache location of /c gives /c/edit-workspace/assets and
    // the root /c/edit-workspace, where the capture sessions also live.
    const QString workspaceRoot = QFileInfo(assetRoot).absolutePath();

    // Registration comes before anything is created or swept in the cache, so that other instances
    // can take this one into account.
    registry = std::make_shared<CacheUsageRegistry>(workspaceRoot);
    QString registryError;
    if (!registry->registerCacheUser(&registryError)) {
        showCritical(registryError);
        return finish(1);
    }

    // Outputs that a crash or power cut interrupted are put right before
    // anything new is written; what other running instances are still
    // writing is newer than they are and stays.
    QDateTime staleBefore = doc::fileio::processStartTime();
    // The earlier of the two times wins: started at 10:00 with another instance registered since
    // 09:30, the limit is 09:30. An invalid time leaves the process start as the limit.
    const QDateTime otherInstance = registry->earliestOtherRegistration();
    if (otherInstance.isValid() && otherInstance < staleBefore) {
        staleBefore = otherInstance;
    }
    doc::fileio::startPublicationRecovery(
        dataLocation.isEmpty() ? QString() : QDir(dataLocation).filePath(QStringLiteral("publications")), staleBefore);

    // Kept under its concrete type until the user check and the byte budget are set; from then on
    // the rest of main sees only the store interface.
    auto contentStore =
        std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(assetRoot, nullptr, 268435456, 5, 268435456);
    // The weak reference keeps the store from prolonging the registry's life. Once the registry is
    // gone the answer is false, so the store does not take itself for the only user.
    contentStore->setSoleCacheUserCheck([weakRegistry = std::weak_ptr<CacheUsageRegistry>(registry)] {
        const std::shared_ptr<CacheUsageRegistry> alive = weakRegistry.lock();
        return alive && alive->isSoleCacheUser();
    });
    contentStore->setStoredByteBudget(AppConfig::instance().pageCacheBudgetBytes());
    assetStore = std::move(contentStore);
    std::shared_ptr<doc::app::ImageReadService> readService = doc::app::ImageReadService::forStore(assetStore);
    std::shared_ptr<doc::app::CaptureSessionRepository> repository = std::make_shared<doc::app::CaptureSessionRepository>(
        QDir(workspaceRoot).filePath(QStringLiteral("capture-sessions")), assetStore, readService);
    // No scan runs yet: what a crashed run left in the scanner spool goes,
    // except the page files kept for a retry.
    doc::integration::sweepScannerSpool(repository->keptRetryFiles());
    // Only now does the store count the images of every kept capture
    // session; what it holds beyond them was left by earlier runs, unless a
    // manifest could not be read: its images look unclaimed but are not.
    const QStringList unreadManifests = repository->unreadManifests();
    if (!unreadManifests.isEmpty()) {
        qCWarning(lcQuilloApp).noquote() << QStringLiteral("[AssetStore] sweep skipped unreadCaptureManifests=%1 first=%2")
                                                .arg(unreadManifests.size())
                                                .arg(unreadManifests.first());
    } else {
        // The task holds its own reference to the store, so the sweep can run beside the start of
        // the editor. The exit sequence waits for this pool before the store is released.
        QThreadPool::globalInstance()->start([store = assetStore] {
            const doc::fileio::ImageAssetSweepResult swept = store->sweepUnreferenced();
            qCInfo(lcQuilloApp).noquote() << QStringLiteral("[AssetStore] sweep removedAssets=%1 removedStageFiles=%2 error=%3")
                                                 .arg(swept.removedAssets)
                                                 .arg(swept.removedStageFiles)
                                                 .arg(swept.error);
        });
    }

    // Editor composition; a failure here still runs the exit sequence.
    int exitCode = 1;
    // Separate from the exit code: a run that reached the event loop counts as composed even when
    // it returns a code other than 0, and only such a run may clear the cache on exit.
    bool composed = false;
    std::unique_ptr<doc::ui::EditWorkspacePresenter> presenter;
    std::optional<MainWindow> window;
    QString compositionError;
    std::unique_ptr<doc::app::EditWorkspaceFacade> facade =
        doc::app::EditWorkspaceFacade::createProduction(assetStore, 300, &compositionError, readService, repository);
    if (!facade) {
        // The callee may fail without giving a reason; the user still gets a text. The two
        // installation steps below do the same.
        if (compositionError.isEmpty()) {
            compositionError = QCoreApplication::translate("Quillo::quillotool/main", "初始化编辑工作区失败");
        }
        qCCritical(lcQuilloApp) << "初始化编辑工作区失败:" << compositionError;
        showCritical(
            QCoreApplication::translate("Quillo::quillotool/main", "无法初始化编辑工作区：%1").arg(compositionError));
    } else {
        // The presenter owns the facade from here on, and the local pointer is null.
        presenter = std::make_unique<doc::ui::EditWorkspacePresenter>(std::move(facade), nullptr);
        bool installed = presenter->installFolderBrowse(
            std::make_unique<doc::app::LocalFolderBrowseDirectoryProvider>(10),
            std::make_shared<doc::app::SourceFolderPreviewLoader>(),
            std::make_unique<doc::app::QtFolderPreviewTaskExecutor>(nullptr), &compositionError);
        if (!installed) {
            if (compositionError.isEmpty()) {
                compositionError = QCoreApplication::translate("Quillo::quillotool/main", "文件夹浏览依赖初始化失败");
            }
            qCCritical(lcQuilloApp) << "初始化文件夹浏览失败:" << compositionError;
            showCritical(QCoreApplication::translate("Quillo::quillotool/main", "无法初始化文件夹浏览：%1")
                             .arg(compositionError));
        } else {
            // Tried only after folder browsing was installed, so the user sees one message, for
            // the first step that failed.
            installed = presenter->installBrowseBatch(std::make_unique<FileBatchCoordinator>(nullptr),
                                                      &compositionError);
            if (!installed) {
                if (compositionError.isEmpty()) {
                    compositionError =
                        QCoreApplication::translate("Quillo::quillotool/main", "浏览批处理依赖初始化失败");
                }
                qCCritical(lcQuilloApp) << "初始化浏览批处理失败:" << compositionError;
                showCritical(QCoreApplication::translate("Quillo::quillotool/main", "无法初始化浏览批处理：%1")
                                 .arg(compositionError));
            }
        }
        if (installed) {
            // The window takes over the presenter; had an installation step failed, the presenter
            // would stay in the local variable for the exit sequence to release.
            window.emplace(std::move(presenter), nullptr, repository);
            // The window is made known first, so that requests held back until now have somewhere
            // to go.
            application->openRequests().setMainWindow(&*window);
            application->openRequests().deliverHeldBack();
            window->show();

            const QStringList startupPaths = collectStartupPaths(QCoreApplication::arguments());
            if (!startupPaths.isEmpty()) {
                const QPointer<MainWindow> target(&*window);
                // Runs on the first turn of the event loop, after the window has been shown. Both
                // the context object and the guarded pointer prevent a call into a destroyed
                // window.
                QTimer::singleShot(0, &*window, [target, startupPaths] {
                    if (target) {
                        target->openExternalPaths(startupPaths);
                    }
                });
            }
            exitCode = QApplication::exec();
            composed = true;
        }
    }

    // Exit sequence.
    window.reset();
    presenter.reset();
    facade.reset();
    repository.reset();
    readService.reset();
    coordinator->shutdown();
    const bool cleanupRequested = composed && AppConfig::instance().clearTempCacheOnExit();
    // Background work may still read the cache; it finishes before anything goes.
    doc::domain::waitForBackgroundWork();
    // The asset sweep started above runs in this pool and may still be deleting files.
    QThreadPool::globalInstance()->waitForDone();
    if (cleanupRequested) {
        QString cleanupError;
        // The second callback releases the application and the store in the course of the cleanup.
        // When it has run, finish finds both pointers empty and skips them; otherwise finish
        // releases them itself.
        const bool cleaned = registry->cleanupCacheIfLastUser(
            &cleanupError, [] { AppConfig::instance().removeTemporaryCaches(); },
            [&] {
                application.reset();
                assetStore.reset();
            });
        if (cleaned) {
            qCInfo(lcQuilloApp) << "退出缓存清理: 已删除 assets 和 capture-sessions 目录";
        } else {
            qCWarning(lcQuilloApp) << "退出缓存清理:" << cleanupError;
        }
    }
    return finish(exitCode);
}
