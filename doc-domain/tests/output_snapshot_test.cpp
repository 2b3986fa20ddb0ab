/*
 * Checks the step that turns a live workspace into a frozen snapshot for output. A build ends in
 * one of three ways: a ready snapshot with fingerprints, a list of pages that still need
 * materializing, or an error text. The helpers make a valid three-page workspace, and each test
 * then spoils or varies a small part of it. Later tests alter copies of a built snapshot to reach
 * the validator directly, and ask a snapshot to resolve page IDs and revisions to positions.
 */
#include "doc-domain/fingerprint/persistent_fingerprint.h"
#include "doc-domain/output/output_document_fingerprint.h"
#include "doc-domain/output/output_document_snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace doc::domain;

namespace {

// Returns a page that passes the build checks, so a test can break one rule at a time. The values
// depend on each other: pixel size and DPI must match the image asset, and 800 x 600 pixels at 300
// DPI give 192 x 144 points (800 / 300 * 72 = 192). Change them together.
PageRecord materializedPage(const QString& hash)
{
    PageRecord page;
    page.id = PageId::create();
    page.source = PageSource{QStringLiteral("/docs/a.pdf"), 0};
    page.imageAsset.hash = hash;
    page.imageAsset.path = QStringLiteral("/store/") + hash + QStringLiteral(".png");
    page.imageAsset.size = QSize(800, 600);
    page.imageAsset.dpi = 300;
    page.pixelSize = QSize(800, 600);
    page.dpi = 300;
    page.physicalSize = QSizeF(192.0, 144.0);
    // Tests rely on this number: analysis counts as current only if its revision is 5 too.
    page.imageRevision = 5;
    page.materializationState = 2;
    return page;
}

// Valid by itself, but the page's canvas size is not set here. A caller has to set it to the
// page's 800 x 600 pixels, or the build fails on the canvas check.
AnnotationObject rectangleAnnotation()
{
    AnnotationObject a;
    a.id = AnnotationId::create();
    a.kind = AnnotationObject::Rectangle;
    a.startPoint = QPointF(1, 1);
    a.endPoint = QPointF(50, 40);
    return a;
}

// Takes the list by value and moves it in, so callers can pass a temporary without an extra copy.
WorkspaceSnapshot workspaceOf(QList<PageRecord> pages)
{
    WorkspaceSnapshot workspace;
    workspace.workspaceId = WorkspaceId::create();
    workspace.generation = 2;
    workspace.sourceKind = 2;
    workspace.sourcePath = QStringLiteral("/docs/a.pdf");
    workspace.pages = std::move(pages);
    return workspace;
}

// Each call creates new page IDs. Expected IDs and labels must therefore come from the same
// workspace that is built, not from a second call.
WorkspaceSnapshot threePageWorkspace()
{
    return workspaceOf({materializedPage(QStringLiteral("aa")), materializedPage(QStringLiteral("bb")),
                        materializedPage(QStringLiteral("cc"))});
}

} // namespace

TEST(OutputSnapshotBuild, ReadySnapshotCarriesPagesAndFingerprints)
{
    WorkspaceSnapshot workspace = threePageWorkspace();
    // A canvas may differ from the pixel size by a rounding error such as this one; a full unit,
    // 801 against 800, is refused in the error cases below.
    workspace.pages[1].annotations.canvasSize = QSizeF(800.0000000001, 600);
    workspace.pages[1].annotations.objects.append(rectangleAnnotation());
    // Blanks around a colour mode are accepted; only a mode that is entirely blank is an error.
    workspace.pages[2].colorMode = QStringLiteral("  gray ");
    const OutputSnapshotBuildResult result = buildOutputDocumentSnapshot(workspace);
    ASSERT_TRUE(result.isReady()) << result.error.toStdString();
    EXPECT_FALSE(result.needsMaterialization());
    const OutputDocumentSnapshot& snapshot = *result.snapshot;
    ASSERT_EQ(snapshot.pages.size(), 3);
    EXPECT_EQ(snapshot.pages[1].annotations, workspace.pages[1].annotations);
    // The fingerprint stored by the build must equal the one computed straight from the workspace,
    // even with the padded colour mode and the uneven canvas.
    EXPECT_EQ(snapshot.workspaceFingerprint, workspaceFingerprint(workspace));
    EXPECT_EQ(snapshot.contentFingerprint, outputContentFingerprint(snapshot));
    EXPECT_TRUE(isSha256Digest(snapshot.contentFingerprint));
    EXPECT_TRUE(validateOutputDocumentSnapshot(snapshot).isEmpty());
}

// Outdated recognition does not fail the build. The page still goes out, but without its analysis.
TEST(OutputSnapshotBuild, OnlyCurrentRecognitionTravels)
{
    WorkspaceSnapshot workspace = threePageWorkspace();
    workspace.pages[0].analysis.text = QStringLiteral("current");
    workspace.pages[0].analysisRevision = 5;
    workspace.pages[1].analysis.text = QStringLiteral("stale");
    // The revision matches the pixels here, so the stale flag alone has to keep this text out.
    workspace.pages[1].analysis.stale = true;
    workspace.pages[1].analysisRevision = 5;
    workspace.pages[2].analysis.text = QStringLiteral("old pixels");
    // One less than the image revision 5: the text belongs to earlier pixels although it is not
    // flagged stale.
    workspace.pages[2].analysisRevision = 4;
    const OutputSnapshotBuildResult result = buildOutputDocumentSnapshot(workspace);
    ASSERT_TRUE(result.isReady()) << result.error.toStdString();
    EXPECT_EQ(result.snapshot->pages[0].analysis.text, QStringLiteral("current"));
    EXPECT_EQ(result.snapshot->pages[0].analysisRevision, 5U);
    // Dropped analysis is reset together with its revision. Leaving 5 beside an empty analysis
    // would be the orphan revision that the validator refuses.
    for (int i : {1, 2}) {
        EXPECT_EQ(result.snapshot->pages[i].analysis, WorkspacePageAnalysis{});
        EXPECT_EQ(result.snapshot->pages[i].analysisRevision, 0U);
    }
}

TEST(OutputSnapshotBuild, PagesStillToMaterializeAreListedWithoutSnapshot)
{
    WorkspaceSnapshot workspace = threePageWorkspace();
    // States 0 and 1 both mean the page still has to be materialized. The missing asset is no
    // error in state 1, whereas a page in state 2 with a blank hash fails.
    workspace.pages[1].materializationState = 1;
    workspace.pages[1].imageAsset = ImageAssetRef{};
    workspace.pages[2].materializationState = 0;
    const OutputSnapshotBuildResult result = buildOutputDocumentSnapshot(workspace);
    EXPECT_TRUE(result.needsMaterialization());
    EXPECT_FALSE(result.isReady());
    // The list follows page order and leaves out page 0, which is ready.
    EXPECT_EQ(result.pagesToMaterialize, (QList<PageId>{workspace.pages[1].id, workspace.pages[2].id}));

    // A later failure wins over pages still cold.
    workspace.pages.append(workspace.pages[0]);
    // The repeated page comes last, after both cold pages, so the build must go on checking past
    // them. With an error set, no materialization is requested.
    const OutputSnapshotBuildResult duplicate = buildOutputDocumentSnapshot(workspace);
    EXPECT_FALSE(duplicate.needsMaterialization());
    EXPECT_EQ(duplicate.error,
              QStringLiteral("Output workspace contains duplicate page ID %1").arg(workspace.pages[0].id.toString()));
}

// Each case spoils a fresh valid workspace and expects the exact message. Since only the first
// failed check is reported, a case must leave the checks before its own satisfied.
TEST(OutputSnapshotBuild, FirstFailedCheckIsReported)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(WorkspaceSnapshot&)> spoil;
        QString error; // "%1" is the label of page 2
    };
    // Page cases change index 1, so a build that looked only at the first page would miss them.
    // State 3 is a failure to report, not a page to materialize again. Zero, NaN and infinite
    // widths are separate cases, because a plain "not greater than zero" test would let infinity
    // through.
    const QList<Case> cases = {
        {"no workspace id", [](WorkspaceSnapshot& w) { w.workspaceId = WorkspaceId{}; },
         QStringLiteral("Output workspace has no stable ID")},
        {"generation 0", [](WorkspaceSnapshot& w) { w.generation = 0; },
         QStringLiteral("Output workspace generation is invalid")},
        {"source kind 4", [](WorkspaceSnapshot& w) { w.sourceKind = 4; },
         QStringLiteral("Output workspace source kind is invalid")},
        {"no pages", [](WorkspaceSnapshot& w) { w.pages.clear(); }, QStringLiteral("Output workspace has no pages")},
        {"state 4", [](WorkspaceSnapshot& w) { w.pages[1].materializationState = 4; },
         QStringLiteral("Output page %1 has invalid materialization state")},
        {"state 3", [](WorkspaceSnapshot& w) { w.pages[1].materializationState = 3; },
         QStringLiteral("Output page %1 failed to materialize")},
        {"blank hash", [](WorkspaceSnapshot& w) { w.pages[1].imageAsset.hash = QStringLiteral("  "); },
         QStringLiteral("Output page %1 has no valid image asset")},
        {"revision 0", [](WorkspaceSnapshot& w) { w.pages[1].imageRevision = 0; },
         QStringLiteral("Output page %1 has no image revision")},
        {"one pixel taller", [](WorkspaceSnapshot& w) { w.pages[1].pixelSize = QSize(800, 601); },
         QStringLiteral("Output page %1 image pixel metadata is inconsistent")},
        {"dpi 299", [](WorkspaceSnapshot& w) { w.pages[1].dpi = 299; },
         QStringLiteral("Output page %1 image DPI metadata is inconsistent")},
        {"width 0", [](WorkspaceSnapshot& w) { w.pages[1].physicalSize = QSizeF(0, 842); },
         QStringLiteral("Output page %1 has an invalid physical page size")},
        {"width NaN", [nan](WorkspaceSnapshot& w) { w.pages[1].physicalSize = QSizeF(nan, 842); },
         QStringLiteral("Output page %1 has an invalid physical page size")},
        {"width infinite", [inf](WorkspaceSnapshot& w) { w.pages[1].physicalSize = QSizeF(inf, 842); },
         QStringLiteral("Output page %1 has an invalid physical page size")},
        {"blank colour mode", [](WorkspaceSnapshot& w) { w.pages[1].colorMode = QStringLiteral("  "); },
         QStringLiteral("Output page %1 has no color mode")},
        {"canvas 801", [](WorkspaceSnapshot& w) {
             // One unit too wide for the 800 pixels. Pages without annotations pass with no canvas
             // size set, so the annotation below makes the canvas matter.
             w.pages[1].annotations.canvasSize = QSizeF(801, 600);
             w.pages[1].annotations.objects.append(rectangleAnnotation());
         },
         QStringLiteral("Output page %1 annotation canvas does not match its pixels")},
        {"invalid annotation", [](WorkspaceSnapshot& w) {
             AnnotationObject bad = rectangleAnnotation();
             // A stroke width of 0 makes the annotation invalid. The canvas is set correctly
             // below, so the canvas check cannot fail in its place.
             bad.strokeWidth = 0;
             w.pages[1].annotations.canvasSize = QSizeF(800, 600);
             w.pages[1].annotations.objects.append(bad);
         },
         QStringLiteral("Output page %1 contains an invalid annotation")},
        {"duplicate annotation", [](WorkspaceSnapshot& w) {
             const AnnotationObject a = rectangleAnnotation();
             w.pages[1].annotations.canvasSize = QSizeF(800, 600);
             // Both entries are copies of one annotation and so share its ID; each is valid taken
             // alone.
             w.pages[1].annotations.objects = {a, a};
         },
         QStringLiteral("Output page %1 contains duplicate annotation IDs")},
    };
    for (const Case& c : cases) {
        WorkspaceSnapshot workspace = threePageWorkspace();
        // Read before spoiling, because the "no pages" case empties the list and index 1 would
        // then be out of range.
        const QString label = workspace.pages[1].id.toString();
        c.spoil(workspace);
        const OutputSnapshotBuildResult result = buildOutputDocumentSnapshot(workspace);
        EXPECT_FALSE(result.snapshot) << c.name;
        // Only page messages contain the placeholder. Calling arg on a text without one makes Qt
        // print a warning.
        EXPECT_EQ(result.error, c.error.contains(QLatin1String("%1")) ? c.error.arg(label) : c.error) << c.name;
    }

    WorkspaceSnapshot nullId = threePageWorkspace();
    nullId.pages[2].id = PageId{};
    // Without an ID there is nothing to name the page by, so the message gives its position
    // counted from 1: index 2 becomes #3.
    EXPECT_EQ(buildOutputDocumentSnapshot(nullId).error, QStringLiteral("Output page #3 has no stable ID"));
}

// Edits copies of a built snapshot, since the build itself would strip unsuitable analysis before
// the validator could see it.
TEST(OutputSnapshotValidation, AnalysisMustBelongToTheImage)
{
    const OutputSnapshotBuildResult built = buildOutputDocumentSnapshot(threePageWorkspace());
    ASSERT_TRUE(built.isReady());
    const QString label = built.snapshot->pages[0].id.toString();

    OutputDocumentSnapshot orphan = *built.snapshot;
    // The analysis is empty, so a revision of 5 refers to nothing and is refused even though it
    // equals the image revision.
    orphan.pages[0].analysisRevision = 5;
    EXPECT_EQ(validateOutputDocumentSnapshot(orphan),
              QStringLiteral("Output page %1 has an orphan analysis revision").arg(label));

    OutputDocumentSnapshot engineOnly = *built.snapshot;
    // An engine name alone already counts as analysis. Its revision is still 0 and so does not
    // match image revision 5, until the line below sets it.
    engineOnly.pages[0].analysis.textEngine = QStringLiteral("paddleocr");
    EXPECT_EQ(validateOutputDocumentSnapshot(engineOnly),
              QStringLiteral("Output page %1 analysis does not match its image revision").arg(label));
    engineOnly.pages[0].analysisRevision = 5;
    EXPECT_TRUE(validateOutputDocumentSnapshot(engineOnly).isEmpty());

    OutputDocumentSnapshot stale = engineOnly;
    // Starts from the copy that just passed, so the stale flag is the only thing wrong.
    stale.pages[0].analysis.stale = true;
    EXPECT_EQ(validateOutputDocumentSnapshot(stale), QStringLiteral("Output page %1 contains stale analysis").arg(label));

    OutputDocumentSnapshot duplicate = *built.snapshot;
    // The first and last pages share the ID, so comparing neighbours alone would not find the
    // repeat.
    duplicate.pages[2].id = duplicate.pages[0].id;
    EXPECT_EQ(validateOutputDocumentSnapshot(duplicate),
              QStringLiteral("Output snapshot contains duplicate page ID %1").arg(label));
}

// Results are positions in the snapshot's page list, given in the order of the request and not in
// document order.
TEST(OutputSnapshotResolve, SelectsPagesByIdAndRevision)
{
    const OutputSnapshotBuildResult built = buildOutputDocumentSnapshot(threePageWorkspace());
    ASSERT_TRUE(built.isReady());
    const OutputDocumentSnapshot& snapshot = *built.snapshot;
    const PageId a = snapshot.pages[0].id;
    const PageId c = snapshot.pages[2].id;

    QList<qsizetype> positions;
    QString error;
    // An empty request selects the whole document.
    EXPECT_TRUE(snapshot.resolvePages({}, {}, &positions, &error));
    EXPECT_EQ(positions, (QList<qsizetype>{0, 1, 2}));
    // Revisions pair up with IDs by index. Asking for the third page and then the first gives 2,
    // 0.
    EXPECT_TRUE(snapshot.resolvePages({c, a}, {5, 5}, &positions, &error));
    EXPECT_EQ(positions, (QList<qsizetype>{2, 0}));

    struct Case {
        QList<PageId> ids;
        QList<quint64> revisions;
        QString error;
    };
    // Revisions may be left out altogether, but if given their count must match the IDs. Two
    // revisions without IDs therefore fail, although no IDs would otherwise mean every page. The
    // last case asks for revision 6 of a page that is at 5.
    const QList<Case> cases = {
        {{}, {5, 5}, QStringLiteral("输出页面版本与 PageId 数量不一致")},
        {{a, a}, {}, QStringLiteral("输出页面请求包含空或重复 PageId")},
        {{PageId{}}, {}, QStringLiteral("输出页面请求包含空或重复 PageId")},
        {{PageId::create()}, {}, QStringLiteral("输出目标页面已不存在")},
        {{a}, {6}, QStringLiteral("输出目标页面像素版本已更新")},
    };
    for (const Case& k : cases) {
        // Clears the previous message, so a call that fails without setting one cannot pass on an
        // old text.
        error.clear();
        EXPECT_FALSE(snapshot.resolvePages(k.ids, k.revisions, &positions, &error));
        EXPECT_EQ(error, k.error);
    }
}
