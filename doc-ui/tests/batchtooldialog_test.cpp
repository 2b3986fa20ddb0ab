/*
 * Tests the batch tool dialog from its parameter editors up to the request it finally yields. The
 * first tests create editors by tool id and pass their engine id and parameter map to the image
 * dispatcher and the invocation builders, so the three have to agree on ids and keys. The fixture
 * tests then open the dialog on files or on loader pages and follow paging, the debounced preview
 * and the close codes. The last ones run the request builder behind scripted folder answers and
 * the single-page dialog, whose previews are answered from outside. Modal loops are driven by
 * timers that must be queued before the blocking call.
 */
#include "doc-ui/widgets/batchtooldialog.h"

#include "doc-app/tests/batch_folder_fixture.h"
#include "doc-domain/records/tool_invocation.h"
#include "doc-fileio/export/export_raster_writer_backend.h"
#include "doc-imaging/processor/image_tool_dispatcher.h"
#include "doc-ui/dialogs/filebatchrequestbuilder.h"
#include "doc-ui/dialogs/singletoolpreviewdialog.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/tests/editpage_test_support.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/tests/widget_test_support.h"
#include "doc-ui/tools/tool_invocation_builder.h"
#include "doc-ui/tools/tool_registry.h"
#include "doc-ui/widgets/batchtoolparamwidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QPushButton* buttonNamed(QWidget* root, const QString& text)
{
    // The text must match exactly, and the first match in child order wins; null means that no
    // button has it.
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

QString labelText(QWidget* root, const QString& objectName)
{
    auto* label = root->findChild<QLabel*>(objectName);
    // A missing label reads as an empty string, so a comparison with real text fails instead of
    // dereferencing null.
    return label ? label->text() : QString();
}

// The page label is the only one showing "n / m".
QString pageLabel(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text().contains(QLatin1String(" / "))) {
            return label->text();
        }
    }
    return {};
}

// Every panel the batch tab offers hands the engine a map it accepts, and
// the typed batch invocation of the edit page accepts it too.
TEST(BatchToolParamWidgets, EveryBatchPanelReachesItsEngineWithItsDefaultMap)
{
    widget_test::ensureResources();
    const QImage page = widget_test::makePage(320, 420);
    QWidget host;
    for (const doc::ui::UiToolDescriptor& tool : doc::ui::uiToolsForScope(2)) {
        SCOPED_TRACE(tool.id.toStdString());
        BatchToolParamWidget* editor = createBatchToolParamWidget(tool.id, &host);
        ASSERT_NE(editor, nullptr);
        QString engine = editor->toolId();
        QVariantMap params = editor->parameters();
        if (tool.id == QLatin1String("rotate-panel")) {
            // The rotate panel starts with no action chosen.
            EXPECT_TRUE(engine.isEmpty());
            // A stand-alone engine and one command take the place of the empty choice, so the
            // rotate panel still passes through the dispatch and invocation checks below.
            engine = QStringLiteral("quick-transform");
            params = {{QStringLiteral("commands"), QStringList{QStringLiteral("right90")}}};
        }
        EXPECT_FALSE(editor->title().isEmpty());
        // Blank detection skips the image dispatch, but its invocation is still built below.
        if (engine != QLatin1String("blank-detect")) {
            // A null image from the dispatcher counts as a refusal of the engine id or its
            // parameters.
            EXPECT_FALSE(doc::imaging::dispatchImageTool(engine, page, params).isNull()) << engine.toStdString();
        }
        QString error;
        EXPECT_TRUE(doc::ui::buildBatchToolInvocation(tool.id, engine, params,
                                                      static_cast<int>(doc::domain::ToolScope::DocumentBatch), &error))
            << error.toStdString();
    }
}

// The single-page dialog's editors give the edit page's typed request what
// it needs too.
TEST(BatchToolParamWidgets, EverySinglePageToolBuildsItsRequestFromTheDialog)
{
    widget_test::ensureResources();
    QWidget host;
    // Every request built below carries this same binding of fresh ids with generation and
    // revision 1; only the tool, engine and parameters change.
    doc::ui::ImageToolBinding binding;
    binding.workspaceId = doc::domain::WorkspaceId::create();
    binding.generation = 1;
    binding.pageId = doc::domain::PageId::create();
    binding.revision = 1;
    for (const doc::ui::UiToolDescriptor& tool : doc::ui::uiToolsForScope(1)) {
        if (tool.id == QLatin1String("ocr") || tool.id == QLatin1String("barcode")) {
            continue; // recognition, not an image tool
        }
        SCOPED_TRACE(tool.id.toStdString());
        SingleToolPreviewDialog dialog(&host, widget_test::makePage(200, 300), tool.id, QString());
        if (tool.id == QLatin1String("rotate-panel")) {
            // With no rotation chosen the engine id is empty, so there is no request to build for
            // this tool.
            EXPECT_TRUE(dialog.toolId().isEmpty());
            continue;
        }
        QString error;
        EXPECT_TRUE(doc::ui::buildToolInvocation(tool.id, dialog.toolId(), dialog.parameters(), binding, &error))
            << dialog.toolId().toStdString() << ": " << error.toStdString();
    }
}

TEST(BatchToolParamWidgets, FactoryKeysGiveTheirEditorsAndDefaults)
{
    widget_test::ensureResources();
    // One row holds the key given to the factory and the engine id, title and parameters the fresh
    // editor must report. The id may differ from the key, and several keys may share an engine:
    // remove-border and batch-book-edge both report remove-border but send different parameters.
    struct Case {
        const char* key;
        const char* toolId;
        const char* title;
        QVariantMap parameters;
    };
    const QList<Case> cases = {
        {"deskew", "deskew", "批量 · 自动纠偏",
         {{QStringLiteral("maxAngle"), 10.0}, {QStringLiteral("minConfidence"), 0.03}}},
        {"color-mode-panel", "color", "批量 · 色彩模式", {{QStringLiteral("mode"), 10}}},
        {"document-enhance-panel", "document-enhance", "批量 · 文档增强",
         {{QStringLiteral("mode"), QStringLiteral("color")},
          {QStringLiteral("strength"), 72},
          {QStringLiteral("despeckle"), 1},
          {QStringLiteral("preserveColor"), false},
          {QStringLiteral("removeBorder"), false}}},
        {"resize-panel", "resize", "批量 · 尺寸调整",
         {{QStringLiteral("width"), 2480},
          {QStringLiteral("height"), 3508},
          {QStringLiteral("scaleMode"), QStringLiteral("fit")},
          {QStringLiteral("quality"), 72}}},
        {"crop-panel", "crop", "裁剪", {{QStringLiteral("selection"), QRectF(0, 0, 1, 1)}}},
        {"remove-border", "remove-border", "批量 · 去除黑边", {{QStringLiteral("sensitivity"), 5.0}}},
        {"batch-book-edge", "remove-border", "批量 · 书籍裁边",
         {{QStringLiteral("bindingEdge"), QStringLiteral("left")},
          {QStringLiteral("sensitivity"), 5.0},
          {QStringLiteral("fillWhite"), false}}},
        {"hole-fill", "hole-fill", "批量 · 孔洞填充",
         {{QStringLiteral("holeMinRadiusMm"), 1.37}, {QStringLiteral("holeMaxRadiusMm"), 5.49}}},
        {"batch-hole-fill", "hole-fill", "批量 · 孔洞填充",
         {{QStringLiteral("holeMinRadiusMm"), 1.37}, {QStringLiteral("holeMaxRadiusMm"), 5.49}}},
        {"remove-watermark", "remove-watermark", "批量 · 去水印", {{QStringLiteral("strength"), 55}}},
        {"batch-unified-size", "resize", "批量 · 统一规格",
         {{QStringLiteral("width"), 3508}, {QStringLiteral("height"), 4961}, {QStringLiteral("scaleMode"), QStringLiteral("fit")}}},
        {"batch-export-copy", "rename", "导出为", {}},
        // Keys match exactly: another case or nothing at all is a generic panel.
        {"Deskew", "Deskew", "批量处理", {}},
        {"", "", "批量处理", {}},
    };
    QWidget host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        BatchToolParamWidget* editor = createBatchToolParamWidget(QString::fromUtf8(c.key), &host);
        EXPECT_EQ(editor->toolId(), QString::fromUtf8(c.toolId));
        EXPECT_EQ(editor->title(), QString::fromUtf8(c.title));
        // The maps are compared whole, so an additional default fails the row just as a missing or
        // changed one does.
        EXPECT_EQ(editor->parameters(), c.parameters);
    }
    // A key that is an alias turns into its engine id; an id that is no alias comes back
    // unchanged.
    EXPECT_EQ(canonicalBatchToolId(QStringLiteral("batch-book-edge")), QStringLiteral("remove-border"));
    EXPECT_EQ(canonicalBatchToolId(QStringLiteral("document-unwarp")), QStringLiteral("document-unwarp"));
    // The size is asserted first because at(4) needs at least five presets.
    ASSERT_EQ(watermarkPresets().size(), 8);
    EXPECT_EQ(watermarkPresets().at(4).layout, QStringLiteral("sparse-diagonal-repeat"));
    // An index past the eight presets falls back to the first one.
    EXPECT_EQ(watermarkPreset(99).name, watermarkPresets().first().name);
}

TEST(BatchToolParamWidgets, EditsEmitAndDependentControlsFollow)
{
    widget_test::ensureResources();
    QWidget host;

    // Resize under the aspect lock follows the source proportions.
    BatchToolParamWidget* resize = createBatchToolParamWidget(QStringLiteral("resize-panel"), &host);
    QSignalSpy resized(resize, &BatchToolParamWidget::parametersChanged);
    // Taking over a source size is not an edit: neither the size with zero width nor the valid one
    // emits, although the second sets the width to 1000.
    resize->setSourceImageSize(QSize(0, 500));
    resize->setSourceImageSize(QSize(1000, 500));
    EXPECT_EQ(resized.count(), 0);
    EXPECT_EQ(resize->parameters().value(QStringLiteral("width")).toInt(), 1000);
    resize->setSourceImageSize(QSize(2480, 3508));
    // The width box comes first among the children, so the order in which the editor creates its
    // boxes matters to this test.
    const QList<QSpinBox*> boxes = resize->findChildren<QSpinBox*>();
    ASSERT_EQ(boxes.size(), 2);
    boxes.at(0)->setValue(1000);
    // Only a lower bound, since the width edit also moves the locked height.
    EXPECT_GE(resized.count(), 1);
    // 1000 × 3508 / 2480 is 1414.5, which rounds up to 1415.
    EXPECT_EQ(resize->parameters().value(QStringLiteral("height")).toInt(), 1415);
    bool summarised = false;
    for (QLabel* label : resize->findChildren<QLabel*>()) {
        summarised |= label->text() == QStringLiteral("2480 × 3508  →  1000 × 1415");
    }
    EXPECT_TRUE(summarised);

    // Opposite crop edges leave at least 1 % of the page.
    BatchToolParamWidget* crop = createBatchToolParamWidget(QStringLiteral("crop-panel"), &host);
    const QList<QSpinBox*> edges = crop->findChildren<QSpinBox*>();
    ASSERT_EQ(edges.size(), 4);
    edges.at(0)->setValue(30);
    // With 30 % cut from one side the other may take at most 100 - 30 - 1 = 69.
    EXPECT_EQ(edges.at(1)->maximum(), 69);
    // QSpinBox clamps the 80 to that maximum of 69, so the selection starts at 0.30 and is 1 -
    // 0.30 - 0.69 = 0.01 wide.
    edges.at(1)->setValue(80);
    const QRectF selection = crop->parameters().value(QStringLiteral("selection")).toRectF();
    EXPECT_NEAR(selection.x(), 0.30, 1e-9);
    EXPECT_NEAR(selection.width(), 0.01, 1e-9);

    // One change of colour mode emits once.
    BatchToolParamWidget* mode = createBatchToolParamWidget(QStringLiteral("color-mode-panel"), &host);
    QSignalSpy modeChanged(mode, &BatchToolParamWidget::parametersChanged);
    // Checking one radio button unchecks another, so two buttons toggle on this click; listening
    // to both without a filter would emit twice.
    mode->findChild<QRadioButton*>(QStringLiteral("ColorModeOption_2"))->click();
    EXPECT_EQ(modeChanged.count(), 1);
    EXPECT_EQ(mode->parameters().value(QStringLiteral("mode")).toInt(), 2);

    BatchToolParamWidget* head = createBatchToolParamWidget(QStringLiteral("doc-head-panel"), &host);
    head->findChild<QButtonGroup*>()->button(2)->click();
    // Here the choice changes the engine id as well as the parameters, so both have to be read
    // again after an edit.
    EXPECT_EQ(head->toolId(), QStringLiteral("doc-black-head"));
    EXPECT_EQ(head->parameters().value(QStringLiteral("target")).value<QColor>(), QColor(QStringLiteral("#222222")));
}

// The text watermark's colour: a fixed colour or one picked under "更多";
// a cancelled picker changes nothing and the fixed choice stays checked.
TEST(BatchToolParamWidgets, TheWatermarkColourComesFromTheSwatchesOrThePicker)
{
    widget_test::ensureResources();
    QWidget host;
    host.resize(900, 700);
    host.show();
    BatchToolParamWidget* editor = createBatchToolParamWidget(QStringLiteral("watermark"), &host);
    EXPECT_EQ(editor->parameters().value(QStringLiteral("color")), QStringLiteral("#808080"));
    QSignalSpy changed(editor, &BatchToolParamWidget::parametersChanged);
    // The editor has more than one place to look for a group, so the fixed colours are recognised
    // by their seven buttons. If their number changes, the search finds nothing and the assertion
    // below stops the test.
    QButtonGroup* fixed = nullptr;
    for (QButtonGroup* group : editor->findChildren<QButtonGroup*>()) {
        fixed = group->buttons().size() == 7 ? group : fixed;
    }
    ASSERT_NE(fixed, nullptr);
    // button() looks up the group id, not the position; id 4 goes with the default #808080 and id
    // 3 with #dc2626.
    EXPECT_TRUE(fixed->button(4)->isChecked());
    fixed->button(3)->click();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(editor->parameters().value(QStringLiteral("color")), QStringLiteral("#dc2626"));
    auto* swatch = editor->findChild<QPushButton*>(QStringLiteral("WatermarkColorSwatch"));
    EXPECT_TRUE(swatch->styleSheet().contains(QStringLiteral("#dc2626")));

    // Queues the answer to the picker before it is opened, because the click on the button for
    // more colours is followed directly by checks of the outcome. The timer fires while the picker
    // is up, types the colour into the visible field that starts with # and clicks the visible
    // button with the given object name.
    const auto answerPicker = [](const char* button, const QString& hex) {
        QTimer::singleShot(30, [button, hex] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                for (QLineEdit* edit : top->findChildren<QLineEdit*>()) {
                    if (edit->isVisible() && edit->text().startsWith(u'#')) {
                        edit->setText(hex);
                        // setText() does not emit editingFinished, so the signal is sent by hand
                        // to make the field's new text count.
                        emit edit->editingFinished();
                    }
                }
                for (QPushButton* b : top->findChildren<QPushButton*>(QString::fromLatin1(button))) {
                    if (b->isVisible()) {
                        b->click();
                        // Stops at the first click, since closing the picker may invalidate the
                        // widget lists still being walked.
                        return;
                    }
                }
            }
        });
    };
    auto* more = editor->findChild<QPushButton*>(QStringLiteral("WatermarkMoreColors"));
    // The green is typed but then dismissed: no signal, and the red from the swatch stays.
    answerPicker("AppSettingsSecondary", QStringLiteral("#00FF00"));
    more->click();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(editor->parameters().value(QStringLiteral("color")), QStringLiteral("#dc2626"));
    answerPicker("AppSettingsPrimary", QStringLiteral("#123456"));
    more->click();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(editor->parameters().value(QStringLiteral("color")), QStringLiteral("#123456"));
    // A picked colour does not clear the swatch group, so the checked swatch alone does not tell
    // the current colour; the parameters do.
    EXPECT_TRUE(fixed->button(3)->isChecked());
}

// Gives each test a visible parent and a loader that records how it was called.
class BatchToolDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget_test::ensureResources();
        parent.resize(1280, 860);
        // A child widget counts as visible only when its ancestors are shown, so the parent is
        // shown before any dialog is opened on it.
        parent.show();
    }

    // Pages of an open document, as the edit page's loader hands them out.
    BatchToolDialog::PageLoader loaderOf(const QList<QImage>& pages)
    {
        // The pages are captured by value and outlive the temporary lists passed in, but the
        // lambda also holds this and must not be called after the fixture is gone. A position
        // outside the list gives a null image.
        return [this, pages](int position, int maxEdge) {
            loads.append(maxEdge);
            return position >= 0 && position < pages.size() ? pages.at(position) : QImage();
        };
    }

    QWidget parent;
    // The largest edge asked for in each loader call, in call order.
    QList<int> loads;
};

TEST_F(BatchToolDialogTest, FilesModeExpandsPdfPagesAndOffersTheirDpi)
{
    QTemporaryDir dir;
    // Writes a PDF with the given number of pages, each 10 pixels wider than the one before, and
    // returns its path.
    const auto pdf = [&](const QString& name, int pages) {
        QList<QImage> images;
        for (int i = 0; i < pages; ++i) {
            images.append(batch_fixture::textPage(300 + 10 * i, i));
        }
        const QString path = dir.filePath(name);
        doc::fileio::ExportRasterWriter::writePdf(images, QList<int>(pages, 150), path, nullptr, {});
        return path;
    };
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    batch_fixture::textPage(500, 7).save(jpeg);
    const QString broken = dir.filePath(QStringLiteral("broken.pdf"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name ends in .pdf but the content cannot be opened as one, so this file must add no page
    // and must not stop the others.
    file.write("not a pdf");
    file.close();

    BatchToolDialog dialog(&parent, {pdf(QStringLiteral("a.PDF"), 3), pdf(QStringLiteral("b.pdf"), 2), jpeg, broken},
                           QStringLiteral("color-mode-panel"));
    // 3 pages of a.PDF, 2 of b.pdf and the JPEG make 6; the upper-case suffix is expanded like the
    // lower-case one, and the broken file adds nothing.
    EXPECT_EQ(dialog.pageCount(), 6);
    EXPECT_EQ(labelText(&dialog, QStringLiteral("BatchToolSummary")), QStringLiteral("共 6 页将被处理"));
    EXPECT_EQ(pageLabel(&dialog), QStringLiteral("1 / 6"));
    EXPECT_FALSE(dialog.previewImage().isNull());
    auto* dpi = dialog.findChild<QComboBox*>(QStringLiteral("PdfDpiCombo"));
    ASSERT_NE(dpi, nullptr);
    EXPECT_EQ(dialog.pdfRenderDpi(), 300);
    // The second entry of the list is 200; before any choice the dialog reports 300.
    dpi->setCurrentIndex(1);
    EXPECT_EQ(dialog.pdfRenderDpi(), 200);

    QPushButton* next = buttonNamed(&dialog, QStringLiteral("›"));
    QPushButton* last = buttonNamed(&dialog, QStringLiteral("⟫"));
    QPushButton* first = buttonNamed(&dialog, QStringLiteral("⟪"));
    EXPECT_FALSE(first->isEnabled());
    // Five steps lead from page 1 to page 6, where both forward buttons must switch off.
    for (int i = 0; i < 5; ++i) {
        next->click();
    }
    EXPECT_EQ(pageLabel(&dialog), QStringLiteral("6 / 6"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(last->isEnabled());
    // The sixth item is the JPEG, shown as it is (no edit yet).
    EXPECT_EQ(dialog.previewImage().width(), 500);
}

TEST_F(BatchToolDialogTest, PagesModeNeverShowsDpiAndEmptyBatchShowsNoPage)
{
    BatchToolDialog dialog(&parent, {0, 1}, loaderOf({widget_test::makePage(200, 300), widget_test::makePage(220, 300)}),
                           QStringLiteral("color-mode-panel"));
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("PdfDpiCombo")), nullptr);
    // Without the combo box the getter still answers with the default 300, so callers need not ask
    // which mode the dialog is in.
    EXPECT_EQ(dialog.pdfRenderDpi(), 300);
    ASSERT_FALSE(loads.isEmpty());
    // The first call to the loader asks for a page limited to 1800 on its longer edge.
    EXPECT_EQ(loads.first(), 1800);

    // An empty list still gives a usable dialog: a placeholder takes the place of the page and all
    // four navigation buttons are off.
    BatchToolDialog empty(&parent, QStringList(), QStringLiteral("deskew"));
    EXPECT_EQ(pageLabel(&empty), QStringLiteral("0 / 0"));
    EXPECT_EQ(labelText(&empty, QStringLiteral("PreviewCanvas")), QStringLiteral("（无可用页面）"));
    for (const char* nav : {"⟪", "‹", "›", "⟫"}) {
        EXPECT_FALSE(buttonNamed(&empty, QString::fromUtf8(nav))->isEnabled());
    }
}

TEST_F(BatchToolDialogTest, BlankDetectionAsksToDetectAndShowsThePageUntouched)
{
    const QImage page = widget_test::makePage(200, 300);
    BatchToolDialog dialog(&parent, {0}, loaderOf({page}), QStringLiteral("batch-blank-detect"));
    EXPECT_EQ(labelText(&dialog, QStringLiteral("BatchToolSummary")), QStringLiteral("共 1 页将被检测"));
    EXPECT_NE(buttonNamed(&dialog, QStringLiteral("开始检测")), nullptr);
    EXPECT_TRUE(buttonNamed(&dialog, QStringLiteral("另存为"))->isHidden());
    // Lets the event loop run, so that a preview queued by the constructor would have a chance to
    // start before the serial is checked.
    QTest::qWait(50);
    EXPECT_EQ(dialog.previewSerial(), 0);
    EXPECT_EQ(dialog.previewImage(), page);
}

// Edits closer than the debounce start one run; an edit during a run gives
// exactly one follow-up, and the running job's result is not shown.
TEST_F(BatchToolDialogTest, PreviewRunsOncePerBurstOfEditsAndDropsStaleResults)
{
    const QImage page = widget_test::makePage(600, 800);
    BatchToolDialog dialog(&parent, {0}, loaderOf({page}), QStringLiteral("text-weight-panel"));
    // Not a tool previewed before an edit.
    QTest::qWait(30);
    EXPECT_EQ(dialog.previewSerial(), 0);
    EXPECT_EQ(dialog.previewImage(), page);

    auto* slider = dialog.editor()->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    // Each edit comes 40 ms after the last, and the five waits add up to at least 200 ms. The
    // serial stays 0 throughout only if every edit restarts the debounce.
    for (int i = 1; i <= 5; ++i) {
        slider->setValue(10 * i);
        QTest::qWait(40);
        EXPECT_EQ(dialog.previewSerial(), 0);
    }
    ASSERT_TRUE(widget_test::waitUntil([&] { return dialog.previewSerial() == 1 && !dialog.previewBusy(); }));
    const QImage thick = dialog.previewImage();
    EXPECT_NE(thick, page);
    // The single run used the last value of the burst, 10 × 5 = 50, and gives the same pixels as a
    // direct dispatch on the untouched page.
    EXPECT_EQ(thick, doc::imaging::dispatchImageTool(QStringLiteral("text-weight"), page,
                                                     {{QStringLiteral("factor"), 50}}));

    // Every thread of the pool held, the next job waits in its queue, so the
    // second edit lands while it runs however loaded the machine is.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore holding;
    QSemaphore release;
    // Each blocker reports through holding and then sleeps on release, so acquiring holding once
    // per thread returns only when the whole pool is occupied.
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            holding.release();
            release.acquire();
        });
    }
    bool released = false;
    // Also covers a failed assertion, which leaves the test early: the blockers must be let go
    // first or waitForDone() would never return. The flag prevents a second release. Being
    // declared after the semaphores, the guard runs before they are destroyed, while the jobs may
    // still use them.
    const auto letGo = qScopeGuard([&] {
        if (!released) {
            release.release(threads);
        }
        pool->waitForDone();
    });
    holding.acquire(threads);
    slider->setValue(-40);
    // Busy means that the job for -40 has been handed over; only then does the next edit count as
    // one made during a run.
    ASSERT_TRUE(widget_test::waitUntil([&] { return dialog.previewBusy(); }));
    slider->setValue(-60);
    release.release(threads);
    released = true;
    // Serial 1 was the burst, 2 the run for -40 and 3 the follow-up for -60.
    ASSERT_TRUE(widget_test::waitUntil([&] { return dialog.previewSerial() == 3 && !dialog.previewBusy(); }));
    // Leaves time for a surplus fourth run to show up before the serial is checked again.
    QTest::qWait(200);
    EXPECT_EQ(dialog.previewSerial(), 3);
    EXPECT_EQ(dialog.previewImage(), doc::imaging::dispatchImageTool(QStringLiteral("text-weight"), page,
                                                                     {{QStringLiteral("factor"), -60}}));
}

TEST_F(BatchToolDialogTest, ButtonsAndEscapeCloseWithTheirCodes)
{
    const QImage page = widget_test::makePage(200, 300);
    struct Case {
        const char* button;
        int code;
    };
    // Save closes with 1, save as with 2, and both cancel and Escape with 0, so a caller cannot
    // tell the last two apart.
    for (const Case& c : {Case{"保存", 1}, Case{"另存为", 2}, Case{"取消", 0}, Case{nullptr, 0}}) {
        BatchToolDialog dialog(&parent, {0}, loaderOf({page}), QStringLiteral("deskew"));
        // A zero timer fires once exec() runs its event loop; clicking before exec() would close a
        // dialog that is not open yet.
        QTimer::singleShot(0, &dialog, [&] {
            if (c.button) {
                buttonNamed(&dialog, QString::fromUtf8(c.button))->click();
            } else {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(dialog.exec(), c.code) << (c.button ? c.button : "Escape");
        EXPECT_TRUE(dialog.isHidden());
    }
}

// Clicks a button of the batch tool dialog, then of the overlay card that
// may follow it.
void clickLater(QWidget* parent, const QString& dialogButton, const QString& overlayId = QString())
{
    // The dialog does not exist yet when this is queued, so it is looked up when the timer fires.
    // The strings are captured by value because this function has returned by then.
    QTimer::singleShot(0, parent, [=] { buttonNamed(parent->findChild<BatchToolDialog*>(), dialogButton)->click(); });
    if (!overlayId.isEmpty()) {
        // The confirmation opens only once the dialog's own loop has ended,
        // which under load takes longer than any fixed delay: wait for it.
        shell_test::answerOverlayLater(parent, overlayId);
    }
}

TEST_F(BatchToolDialogTest, RequestBuilderAsksForTheTargetTheButtonChose)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files.append(dir.filePath(QStringLiteral("p%1.png").arg(i)));
        batch_fixture::textPage(300, i).save(files.last());
    }
    auto scripted = std::make_unique<edit_test::ScriptedDialogs>();
    // Ownership moves to the helper below; this plain pointer keeps the scripted answers reachable
    // and is valid only while that backend is installed.
    edit_test::ScriptedDialogs* folders = scripted.get();
    auto previous = NativeFileDialogHelper::setDialogBackend(std::move(scripted));

    // No click is queued here, so an empty file list has to return without waiting in a dialog.
    EXPECT_FALSE(FileBatchRequestBuilder::build(&parent, {}, QStringLiteral("deskew"), QStringLiteral("h")));

    folders->folder = dir.filePath(QStringLiteral("out"));
    clickLater(&parent, QStringLiteral("另存为"));
    const auto toFolder = FileBatchRequestBuilder::build(&parent, files, QStringLiteral("deskew"), QStringLiteral("正在纠偏"));
    ASSERT_TRUE(toFolder);
    // Mode 1 writes to the chosen folder and mode 0, further down, goes with an empty output
    // directory.
    EXPECT_EQ(toFolder->outputMode, 1);
    EXPECT_EQ(toFolder->outputDirectory, dir.filePath(QStringLiteral("out")));
    EXPECT_EQ(toFolder->toolId, QStringLiteral("deskew"));
    EXPECT_EQ(toFolder->toolParameters.value(QStringLiteral("maxAngle")).toDouble(), 10.0);
    EXPECT_EQ(toFolder->heading, QStringLiteral("正在纠偏"));
    EXPECT_EQ(toFolder->dpi, 300);
    // One folder question so far: the call with no files did not ask for a folder.
    ASSERT_EQ(folders->captions.size(), 1);
    EXPECT_TRUE(folders->captions.first().contains(QStringLiteral("3 个文件"))) << folders->captions.first().toStdString();

    // An empty answer from the folder dialog yields no request, even though the tool dialog itself
    // was accepted.
    folders->folder.clear();
    clickLater(&parent, QStringLiteral("另存为"));
    EXPECT_FALSE(FileBatchRequestBuilder::build(&parent, files, QStringLiteral("deskew"), QStringLiteral("h")));

    // Saving in place takes two answers, the dialog's button and then the confirmation card;
    // cancelling the card gives no request either.
    clickLater(&parent, QStringLiteral("保存"), QStringLiteral("ok"));
    const auto inPlace = FileBatchRequestBuilder::build(&parent, files, QStringLiteral("deskew"), QStringLiteral("h"));
    ASSERT_TRUE(inPlace);
    EXPECT_EQ(inPlace->outputMode, 0);
    EXPECT_TRUE(inPlace->outputDirectory.isEmpty());

    clickLater(&parent, QStringLiteral("保存"), QStringLiteral("cancel"));
    EXPECT_FALSE(FileBatchRequestBuilder::build(&parent, files, QStringLiteral("deskew"), QStringLiteral("h")));

    // A rotate batch with no action chosen has nothing to run.
    clickLater(&parent, QStringLiteral("保存"), QStringLiteral("ok"));
    EXPECT_FALSE(FileBatchRequestBuilder::build(&parent, files, QStringLiteral("rotate-panel"), QStringLiteral("h")));

    // Puts the earlier backend back for the tests that follow; folders must not be used after
    // this.
    NativeFileDialogHelper::setDialogBackend(std::move(previous));
}

// The single-page dialog shows the batch editors and sends one request at a
// time: an answer to a request made before the last edit is dropped and
// the current parameters are asked for at once.
TEST_F(BatchToolDialogTest, SinglePagePreviewKeepsOneRequestOutAndDropsStaleAnswers)
{
    const QImage page = widget_test::makePage(400, 300);
    SingleToolPreviewDialog dialog(&parent, page, QStringLiteral("color-mode-panel"), QString());
    // Every request the dialog sends, as its id and the parameters at that moment.
    QList<std::pair<qulonglong, QVariantMap>> requests;
    QObject::connect(&dialog, &SingleToolPreviewDialog::externalPreviewRequested,
                     [&](qulonglong id, const QString& engine, const QVariantMap& options) {
                         EXPECT_EQ(engine, QStringLiteral("color"));
                         requests.append({id, options});
                     });
    // Set at the end of the timer's lambda. A failed ASSERT there leaves only the lambda, so the
    // check after exec() shows that all its steps ran.
    bool grey = false;
    QTimer::singleShot(0, &dialog, [&] {
        // The first request goes out without any edit and carries the default mode 10.
        ASSERT_TRUE(widget_test::waitUntil([&] { return requests.size() == 1; }));
        EXPECT_EQ(requests.at(0).second.value(QStringLiteral("mode")).toInt(), 10);
        // Both edits fall while the first request is unanswered, so neither may send one of its
        // own.
        for (int id : {2, 1}) {
            dialog.findChild<QRadioButton*>(QStringLiteral("ColorModeOption_%1").arg(id))->click();
            QTest::qWait(30);
        }
        QTest::qWait(200);
        EXPECT_EQ(requests.size(), 1); // still waiting for the first answer
        // Only the id of the request now out is accepted; 0 and the next id are both turned away.
        EXPECT_FALSE(dialog.setExternalPreviewResult(0, page, QString()));
        EXPECT_FALSE(dialog.setExternalPreviewResult(requests.at(0).first + 1, page, QString()));
        // Taken, though stale: it is not shown and the current settings are asked for.
        EXPECT_TRUE(dialog.setExternalPreviewResult(requests.at(0).first, page, QString()));
        ASSERT_TRUE(widget_test::waitUntil([&] { return requests.size() == 2; }));
        EXPECT_EQ(requests.at(1).first, requests.at(0).first + 1);
        // The follow-up carries the latest choice, mode 1; mode 2 was overtaken and is never asked
        // for.
        EXPECT_EQ(requests.at(1).second.value(QStringLiteral("mode")).toInt(), 1);
        EXPECT_FALSE(dialog.setExternalPreviewResult(requests.at(0).first, page, QString())); // answered already
        EXPECT_TRUE(dialog.setExternalPreviewResult(requests.at(1).first,
                                                    page.convertToFormat(QImage::Format_Grayscale8), QString()));
        EXPECT_FALSE(dialog.setExternalPreviewResult(requests.at(1).first, page, QString())); // nothing out
        grey = true;
        dialog.findChild<QPushButton*>(QStringLiteral("PrimaryBtn"))->click();
    });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_TRUE(grey);
    EXPECT_EQ(dialog.toolId(), QStringLiteral("color"));
    EXPECT_EQ(dialog.parameters().value(QStringLiteral("mode")).toInt(), 1);
    bool titled = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // The title is shown without the batch prefix that the same editor reports in the table of
        // defaults.
        titled |= label->text() == QStringLiteral("色彩模式");
    }
    EXPECT_TRUE(titled);
}

} // namespace
