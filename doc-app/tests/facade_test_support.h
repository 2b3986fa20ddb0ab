/*
 * Gives facade tests a real asset store, loader and executors, and ways to wait for their results.
 * FacadeFixture hands one store to the dependencies, creates the facade and installs a
 * RecordingObserver; openFile and the waits then run the Qt event loop until the recorded events
 * show the outcome. A test calls makeFacade before any helper that reads the State, and TearDown
 * detaches the observer and destroys the facade before releasing the images the test stored.
 * Capture pages and handoffs are built on that same store.
 */
#pragma once

#include "doc-app/capture/capture_session_repository.h"
#include "doc-app/executors/image_edit_executor.h"
#include "doc-app/executors/recognition_task_executor.h"
#include "doc-app/executors/workspace_document_loader_gateway.h"
#include "doc-app/executors/workspace_load_task_executor.h"
#include "doc-app/executors/workspace_materialization_executor.h"
#include "doc-app/facade/edit_workspace_facade.h"
#include "doc-app/facade/edit_workspace_facade_state.h"
#include "doc-app/output/workspace_output_gateway.h"
#include "doc-fileio/assets/content_addressed_image_asset_store.h"
#include "doc-fileio/assets/image_asset_lease.h"
#include "doc-fileio/tests/asset_test_support.h"
#include "doc-recognition/recognition/recognition_gateway.h"
#include "testing/generated_pdf.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace doc::app {

// The facade's State, for the checks of queue order, caches and read
// tickets that no public call shows.
struct EditWorkspaceFacadeTestAccess {
    static std::shared_ptr<EditWorkspaceFacade::State> state(const EditWorkspaceFacade& facade)
    {
        return facade.state;
    }
    static void storeThumbnail(EditWorkspaceFacade::State& state, const QString& hash, const QImage& thumbnail)
    {
        EditWorkspaceFacade::storeThumbnail(state, hash, thumbnail);
    }
    static void prefetchNeighbourPages(const std::shared_ptr<EditWorkspaceFacade::State>& state, const PageId& page)
    {
        EditWorkspaceFacade::prefetchNeighbourPages(state, page);
    }
};

} // namespace doc::app

namespace facade_test {

using namespace doc::app;
using doc::domain::ImageAssetRef;
using doc::domain::PageId;
using doc::domain::PageRecord;
using doc::domain::WorkspaceSnapshot;
using doc::ui::EditUiEvent;
using State = EditWorkspaceFacade::State;

// Capture page states as the facade's page list reports them.
constexpr int kReady = static_cast<int>(CapturePageState::Ready);
constexpr int kPending = static_cast<int>(CapturePageState::Pending);

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds returns true without
    // touching the event loop, and one met during the last pass still counts.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the short sleep leaves the
        // processor to worker threads instead of spinning.
        QThread::msleep(1);
    }
    return true;
}

// Lets every queued completion that is already due run.
inline void settle(int milliseconds = 50)
{
    QElapsedTimer timer;
    timer.start();
    // Runs for the whole time even when nothing is queued, since there is no condition to end it
    // early. It suits a check that something does not happen; a result that must come is better
    // awaited with waitFor.
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

class RecordingObserver : public EditWorkspaceFacadeObserver {
public:
    void workspaceStateChanged(const WorkspaceViewState& state) override
    {
        // Recorded before the callback runs, so onState may call last() and get the state it was
        // just given.
        states.append(state);
        if (onState) {
            onState(state);
        }
    }
    void workspaceEventOccurred(const EditUiEvent& event) override { events.append(event); }

    // Copies out the events that hold a T, in order of arrival; std::get_if yields null for the
    // other alternatives of the variant, which are skipped. A count taken before an action and
    // compared afterwards shows whether a new one came.
    template <typename T>
    QList<T> eventsOf() const
    {
        QList<T> found;
        for (const EditUiEvent& event : events) {
            if (const T* record = std::get_if<T>(&event)) {
                found.append(*record);
            }
        }
        return found;
    }

    const WorkspaceViewState& last() const { return states.last(); }

    QList<WorkspaceViewState> states;
    QList<EditUiEvent> events;
    std::function<void(const WorkspaceViewState&)> onState;
};

// A PDF of text pages, each line tilted by the given angle, so that the
// pages carry something to read and to straighten.
inline bool writeTextPdf(const QString& path, const QList<QStringList>& pages, double tiltDegrees = 0.0)
{
    return !generated_pdf::write(path, QPageSize::A5, int(pages.size()), 22, [&](QPainter& painter, int index) {
                // save and restore keep the tilt to one page, so that it cannot add up when the
                // same painter goes on to the next.
                painter.save();
                // Moves the origin to (210, 300), turns, and moves back, so the text turns about
                // that point rather than the page corner. With 0 degrees the three steps cancel
                // out.
                painter.translate(210, 300);
                painter.rotate(tiltDegrees);
                painter.translate(-210, -300);
                painter.setPen(Qt::black);
                int y = 80;
                for (const QString& line : pages.at(index)) {
                    painter.drawText(40, y, line);
                    // Baselines lie 44 apart from 80 on: the third line is drawn at y = 168.
                    y += 44;
                }
                painter.restore();
            }).isEmpty();
}

// A recognition gateway with canned answers, counting its releases.
class ScriptedRecognitionGateway : public doc::recognition::RecognitionGateway {
public:
    bool textRecognitionAvailable(QString*) const override { return true; }
    bool barcodeRecognitionAvailable(QString*) const override { return true; }
    doc::recognition::TextRecognitionResult recognizeText(const QImage&) override
    {
        doc::recognition::TextRecognitionResult result;
        result.text = text;
        result.engine = QStringLiteral("scripted");
        doc::recognition::RecognizedTextLine line;
        line.text = text;
        line.boundingBox = QRectF(1, 1, 10, 5);
        result.lines.append(line);
        return result;
    }
    doc::recognition::BarcodeRecognitionResult recognizeBarcodes(const QImage&) override { return {}; }
    void releaseResources() override { ++releases; }

    QString text = QStringLiteral("scripted text");
    // Atomic, so releaseResources may run on another thread than the one that reads the count.
    std::atomic<int> releases{0};
};

struct FacadeOptions {
    // Null leaves both the recognition gateway and its task executor unset in the dependencies.
    std::shared_ptr<doc::recognition::RecognitionGateway> recognition;
    int recognitionIdleTimeoutMs = -1;
    BlankPageAnalysisFunction blankPageAnalyzer;
    std::shared_ptr<CaptureSessionRepository> captureSessions;
    int renderDpi = 100;
};

// A facade over a real asset store in a temporary folder and the real
// executors, with an observer installed.
class FacadeFixture : public ::testing::Test {
protected:
    // Declared before the store, whose initializer takes its path from it, and so destroyed after
    // it.
    QTemporaryDir dir;
    std::shared_ptr<doc::fileio::ContentAddressedImageAssetStore> store
        = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
            dir.filePath(QStringLiteral("assets")), nullptr, asset_test::kCacheBytes, 8, asset_test::kCacheBytes);
    std::unique_ptr<EditWorkspaceFacade> facade;
    RecordingObserver observer;
    QList<ImageAssetRef> testOwned;

    // Members are destroyed in reverse order, which would take the observer away before the
    // facade. So the observer is detached and the facade destroyed here, while the observer and
    // the store still exist.
    void TearDown() override
    {
        if (facade) {
            facade->setObserver(nullptr);
        }
        facade.reset();
        // Runs completions that were already queued before the test's images are released.
        settle(10);
        // One release for each put: an image stored twice is listed twice and released twice.
        for (const ImageAssetRef& ref : std::as_const(testOwned)) {
            store->release(ref);
        }
    }

    EditWorkspaceFacade::Dependencies dependencies(const FacadeOptions& options = {})
    {
        EditWorkspaceFacade::Dependencies deps;
        deps.assetStore = store;
        deps.documentLoader = std::make_shared<WorkspaceDocumentLoaderGateway>(store, options.renderDpi);
        deps.loadTaskExecutor = std::make_unique<QtWorkspaceLoadTaskExecutor>();
        deps.materializationExecutor = std::make_unique<QtWorkspaceMaterializationExecutor>(store);
        deps.imageEditExecutor = std::make_unique<QtImageEditExecutor>(store);
        deps.outputGateway = std::make_unique<QtWorkspaceOutputGateway>(store);
        if (options.recognition) {
            deps.recognitionGateway = options.recognition;
            deps.recognitionTaskExecutor = std::make_unique<QtRecognitionTaskExecutor>();
        }
        deps.recognitionIdleTimeoutMs = options.recognitionIdleTimeoutMs;
        deps.blankPageAnalyzer = options.blankPageAnalyzer;
        deps.captureSessions = options.captureSessions;
        return deps;
    }

    void makeFacade(const FacadeOptions& options = {})
    {
        QString error;
        facade = EditWorkspaceFacade::create(dependencies(options), &error);
        ASSERT_TRUE(facade) << error.toStdString();
        facade->setObserver(&observer);
    }

    // Dereferences the facade, so it and the readers built on it (snapshot, page, order,
    // allMaterialized, holdColdPages) need makeFacade first.
    std::shared_ptr<State> facadeState() const { return EditWorkspaceFacadeTestAccess::state(*facade); }
    const WorkspaceSnapshot& snapshot() const { return facadeState()->snapshot(); }
    const PageRecord& page(int index) const { return snapshot().pages.at(index); }

    // Page ids in document order.
    QList<PageId> order() const
    {
        QList<PageId> ids;
        for (const PageRecord& record : snapshot().pages) {
            ids.append(record.id);
        }
        return ids;
    }

    // Opens a file and waits for the session's report.
    WorkspaceSnapshot openFile(int kind, const QString& path, int dpi = 0)
    {
        WorkspaceOpenRequest request;
        request.kind = kind;
        request.sourcePath = path;
        request.renderDpi = dpi;
        // Counted before the call, so a report from an earlier open cannot end the wait, while one
        // sent during openDocument still does. With one message already recorded, the wait ends at
        // two.
        const qsizetype before = observer.eventsOf<WorkspaceSessionMessage>().size();
        const WorkspaceOpenHandle handle = facade->openDocument(request);
        EXPECT_TRUE(handle.isValid());
        EXPECT_TRUE(waitFor([&] { return observer.eventsOf<WorkspaceSessionMessage>().size() > before; }));
        const QList<WorkspaceSessionMessage> messages = observer.eventsOf<WorkspaceSessionMessage>();
        // Any new session message ends the wait; this check then tells an opened document from
        // another outcome.
        EXPECT_EQ(messages.last().kind, WorkspaceSessionMessageKind::Opened) << messages.last().message.toStdString();
        // A copy, so later edits do not change what the caller holds.
        return snapshot();
    }

    // Page index 0 reads "Page 1 of the test document". A second document in one test needs its
    // own name, as both would otherwise go to the same path.
    QString pdfOfPages(int count, const QString& name = QStringLiteral("doc.pdf"))
    {
        QList<QStringList> pages;
        for (int i = 0; i < count; ++i) {
            pages.append({QStringLiteral("Page %1 of the test document").arg(i + 1)});
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeTextPdf(path, pages));
        return path;
    }

    bool allMaterialized() const
    {
        for (const PageRecord& page : snapshot().pages) {
            if (!isMaterializedPage(page)) {
                return false;
            }
        }
        return true;
    }

    // Stops the materialisation queue after the page in flight, so the
    // other pages stay cold until something asks for them.
    void holdColdPages()
    {
        facadeState()->materializationQueue.pages.clear();
        // Fails when every page was already materialized, as the test would then find no cold page
        // to work on.
        ASSERT_FALSE(allMaterialized());
    }

    ImageAssetRef storeImage(const QImage& image, int dpi = 300)
    {
        doc::fileio::ImageAssetMetadata metadata;
        metadata.dpi = dpi;
        const doc::fileio::ImageAssetPutResult put = store->put(image, metadata);
        EXPECT_TRUE(put.isOk()) << put.error.toStdString();
        testOwned.append(put.ref);
        return put.ref;
    }

    // A capture session page: pending, ready with a stored image, or failed.
    CaptureSessionPage capturePage(int state, int seed = 0)
    {
        CaptureSessionPage page;
        page.summary.pageId = QUuid::createUuid();
        page.summary.state = state;
        page.summary.dpi = 200;
        page.summary.size = QSize(60, 80);
        // Only a ready page gets an image; its 60 x 80 pixels and 200 dpi match the summary.
        if (state == static_cast<int>(CapturePageState::Ready)) {
            page.imageAsset = storeImage(asset_test::patternImage(60, 80, seed), 200);
        }
        return page;
    }

    CaptureSessionHandoff handoff(const QUuid& sessionId, quint64 revision, const QList<CaptureSessionPage>& pages,
                                  bool frozen = false)
    {
        CaptureSessionHandoff handoff;
        handoff.session.sessionId = sessionId;
        handoff.session.revision = revision;
        handoff.session.frozen = frozen;
        handoff.session.pages = pages;
        // Pages without an image are left out, so a session of pending pages asks for a lease over
        // an empty list, which must still succeed.
        QList<ImageAssetRef> refs;
        for (const CaptureSessionPage& page : pages) {
            if (page.imageAsset.isValid()) {
                refs.append(page.imageAsset);
            }
        }
        QString error;
        handoff.lease = doc::fileio::ImageAssetLease::acquire(store, refs, &error);
        EXPECT_TRUE(handoff.lease) << error.toStdString();
        return handoff;
    }

    static PageId pageIdOf(const CaptureSessionPage& page)
    {
        PageId id;
        id.uuid = page.summary.pageId;
        return id;
    }
};

} // namespace facade_test
