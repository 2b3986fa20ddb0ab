/*
 * Builds a complete edit page for tests and puts recorders in place of the native file dialogs and
 * the printer. A test calls makePage, then openPage, which opens a document and waits until its
 * pages are rendered. Dialog answers are set beforehand; questions, status messages and print jobs
 * are read from lists afterwards. The base fixture creates the presenter, which then moves into
 * the page, so later code reaches it through the page.
 */
#pragma once

#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/pages/edit/edit_workspace_annotation_binder.h"
#include "doc-ui/pages/edit/editpage.h"
#include "doc-ui/print/print_service.h"
#include "doc-ui/tests/edit_test_support.h"
#include "doc-ui/tests/shell_test_support.h"

#include <QApplication>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

namespace edit_test {

// Answers the native file dialogs from a script and remembers what they
// were asked.
class ScriptedDialogs : public NativeFileDialogHelper::DialogBackend {
public:
    QString existingDirectory(QWidget*, const QString& caption, const QString& directory,
                              QFileDialog::Options) override
    {
        captions.append(caption);
        directories.append(directory);
        return folder;
    }
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString& filter, QString*,
                         QFileDialog::Options) override
    {
        captions.append(caption);
        filters.append(filter);
        // value(0) gives an empty string for an empty list, where at(0) would assert.
        return files.value(0);
    }
    QStringList openFileNames(QWidget*, const QString& caption, const QString&, const QString& filter, QString*,
                              QFileDialog::Options) override
    {
        captions.append(caption);
        filters.append(filter);
        return files;
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& directory, const QString& filter,
                         QString*, QFileDialog::Options) override
    {
        captions.append(caption);
        directories.append(directory);
        filters.append(filter);
        return saveTarget;
    }

    // Left unset, this is a null string, which is also what QFileDialog returns when the user
    // cancels.
    QString folder;
    QStringList files;
    QString saveTarget;
    // Filled by all four dialogs, while directories and filters skip some, so equal indexes in the
    // three lists need not belong to the same call.
    QStringList captions;
    QStringList directories;
    QStringList filters;
};

// An edit page over a real facade, shown offscreen at a desktop size, with
// scripted file dialogs and a print service that records instead of printing.
class EditPageFixture : public PresenterFixture {
protected:
    // Owned by window as its child widget.
    EditPage* page = nullptr;
    std::unique_ptr<QWidget> window;
    ScriptedDialogs* dialogs = nullptr;
    QStringList statuses;
    QList<QList<PrintJobPage>> printed;

    void makePage(const facade_test::FacadeOptions& options = {}, QSize size = QSize(1280, 800))
    {
        shell_test::applyProgramLook();
        makePresenter(options);
        auto scripted = std::make_unique<ScriptedDialogs>();
        // Taken before the move, which leaves scripted empty.
        dialogs = scripted.get();
        NativeFileDialogHelper::setDialogBackend(std::move(scripted));
        auto print = std::make_unique<PrintService>();
        // One entry per job: a three-page job adds one list of three. The outcome reports a
        // submitted job with accepted settings.
        print->setRunner([this](const QList<PrintJobPage>& pages, const QString&, QWidget*, int, QString*) {
            printed.append(pages);
            PlatformPrintOutcome outcome;
            outcome.status = static_cast<int>(PlatformPrintStatus::Submitted);
            outcome.settingsAccepted = true;
            return outcome;
        });
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new EditPage(std::move(presenter), std::move(print), window.get());
        layout->addWidget(page);
        // Connected after construction, so messages emitted by the constructor are not recorded.
        QObject::connect(page, &EditPage::statusMessage, [this](const QString& message) { statuses.append(message); });
        window->show();
        facade_test::settle(30);
    }

    void TearDown() override
    {
        // The page goes first, while the base fixture it was built on and the lists its lambdas
        // write to still exist.
        window.reset();
        // The backend is set through a static call and would otherwise carry this test's answers
        // into the next one.
        NativeFileDialogHelper::setDialogBackend(nullptr);
        PresenterFixture::TearDown();
    }

    doc::ui::EditWorkspacePresenter* workspace() const { return page->presenter(); }
    // The base's own presenter has been moved away by makePage, so the lookup goes to the page;
    // null before that.
    doc::ui::EditWorkspacePresenter* activePresenter() const override { return page ? page->presenter() : nullptr; }

    doc::ui::EditViewState openPage(int kind, const QString& path)
    {
        doc::app::WorkspaceOpenRequest request;
        request.kind = kind;
        request.sourcePath = path;
        QString error;
        // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failed
        // open the wait below still runs.
        EXPECT_TRUE(page->openDocument(request, &error)) << error.toStdString();
        return readyPage();
    }

    // Every page rendered in full: pages far from the current one are only
    // when something asks for them, as an export does.
    doc::ui::EditViewState readyPage()
    {
        bool asked = false;
        EXPECT_TRUE(waitFor([&] {
            const doc::ui::EditViewState state = workspace()->state();
            bool all = state.mode == doc::ui::EditViewMode::Editable;
            for (const doc::ui::EditViewPageEntry& entry : state.pages) {
                all = all && entry.materialization == 2;
            }
            // Repeated on later polls until one request is accepted, then not sent again.
            if (!all && !asked && state.documentOpen) {
                asked = workspace()->prepareOutputPages().ok;
            }
            return all && page->annotationBinder()->isBound();
        }));
        return workspace()->state();
    }

    QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.last(); }
};

} // namespace edit_test
