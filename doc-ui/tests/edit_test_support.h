/*
 * Sets up a presenter over a real facade and drives it with requests whose results arrive later.
 * makePresenter has to run first: it creates the facade, gives it the observer and moves it into
 * the presenter, after which the helpers go through activePresenter(). The helpers that open,
 * await or rotate a page poll with waitFor and return a snapshot of the view state. Their failed
 * expectations are recorded without stopping the test, so the caller still gets a state back.
 */
#pragma once

#include "doc-app/document/document_export_coordinator.h"
#include "doc-app/tests/facade_test_support.h"
#include "doc-ui/pages/edit/edit_workspace_presenter.h"

#include <QImage>
#include <QSignalSpy>

#include <memory>

namespace edit_test {

using facade_test::waitFor;

// A real facade over real executors and a temporary asset store, owned by a
// presenter as the program composes them.
class PresenterFixture : public facade_test::FacadeFixture {
protected:
    std::unique_ptr<doc::ui::EditWorkspacePresenter> presenter;

    void makePresenter(const facade_test::FacadeOptions& options = {})
    {
        doc::app::EditWorkspaceFacade::Dependencies deps = dependencies(options);
        deps.exportCoordinator = std::make_unique<DocumentExportCoordinator>();
        QString error;
        // Failure comes back as an empty facade with the reason in error. The assertion then
        // returns from this method only, with presenter still null.
        facade = doc::app::EditWorkspaceFacade::create(std::move(deps), &error);
        ASSERT_TRUE(facade) << error.toStdString();
        // The observer is set while the fixture still holds the facade; the next line moves it
        // away.
        facade->setObserver(&observer);
        presenter = std::make_unique<doc::ui::EditWorkspacePresenter>(std::move(facade));
    }

    // The presenter requests go to: this fixture's, or the one a page owns.
    virtual doc::ui::EditWorkspacePresenter* activePresenter() const { return presenter.get(); }

    void TearDown() override
    {
        // The presenter owns the facade, so it is destroyed before the base fixture tears down
        // what the facade was built on.
        presenter.reset();
        facade_test::FacadeFixture::TearDown();
    }

    // Sends an open request and waits for its session message.
    doc::ui::EditViewState open(int kind, const QString& path)
    {
        // Attached before the request goes out, so a message sent during handleRequest is recorded
        // too.
        QSignalSpy events(activePresenter(), &doc::ui::EditWorkspacePresenter::uiEvent);
        doc::app::WorkspaceOpenRequest request;
        request.kind = kind;
        request.sourcePath = path;
        const doc::ui::EditRequestResult result = activePresenter()->handleRequest(request);
        EXPECT_TRUE(result.accepted) << result.message.toStdString();
        EXPECT_TRUE(waitFor([&] {
            // Other kinds of event may come first, so the whole list is searched on each poll. A
            // session message that reports a failure ends the wait as well.
            for (const QList<QVariant>& event : events) {
                if (std::holds_alternative<doc::app::WorkspaceSessionMessage>(
                        event.at(0).value<doc::ui::EditUiEvent>())) {
                    return true;
                }
            }
            return false;
        }));
        return activePresenter()->state();
    }

    // Waits until every page is materialised and the current page has pixels.
    doc::ui::EditViewState ready()
    {
        EXPECT_TRUE(waitFor([&] {
            const doc::ui::EditViewState state = activePresenter()->state();
            if (state.mode != doc::ui::EditViewMode::Editable) {
                return false;
            }
            // An empty page list passes this loop, and then the mode check alone decides.
            for (const doc::ui::EditViewPageEntry& entry : state.pages) {
                if (entry.materialization != 2) {
                    return false;
                }
            }
            return true;
        }));
        return activePresenter()->state();
    }

    QString writeImage(const QString& name, int width = 120, int height = 90)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(240, 240, 236));
        // Draws black rows one pixel high; with the default height of 90 they lie at y = 10, 22,
        // 34, 46, 58 and 70.
        for (int y = 10; y < height - 10; y += 12) {
            for (int x = 10; x < width - 10; ++x) {
                image.setPixelColor(x, y, Qt::black);
            }
        }
        const QString path = dir.filePath(name);
        // With a null format QImage picks the writer from the suffix of name, so the suffix
        // decides the file type.
        EXPECT_TRUE(image.save(path, nullptr, 95));
        return path;
    }

    // Rotates the current page by a quarter turn and waits for the result,
    // so the document has a change to save.
    doc::ui::EditViewState rotateCurrentPage()
    {
        const doc::ui::EditViewState before = ready();
        doc::ui::ImageApplyRequest apply;
        apply.target = before.currentTarget;
        apply.tool = doc::domain::ToolType::Rotate;
        doc::domain::RotateToolParameters parameters;
        parameters.commands = {doc::domain::QuickTransformCommand::Right90};
        apply.parameters = parameters;
        apply.label = QStringLiteral("旋转");
        const doc::ui::EditRequestResult result = activePresenter()->handleRequest(std::move(apply));
        EXPECT_TRUE(result.accepted) << result.message.toStdString();
        EXPECT_TRUE(waitFor([&] {
            // The document may be dirty from an earlier edit, so the revision must also differ
            // from the one taken before the request.
            const doc::ui::EditViewState state = activePresenter()->state();
            return state.dirty && state.currentTarget.revision != before.currentTarget.revision
                   && state.mode == doc::ui::EditViewMode::Editable;
        }));
        return activePresenter()->state();
    }
};

} // namespace edit_test
