/*
 * Checks the rules that document records keep for validity, equality, lookup and clean-up. Most
 * tests start from a known good record, change one thing per case and compare the outcome with a
 * flag in a table, so a failure points to a single rule. The annotation tests build on two shared
 * helpers, where the text object is a rectangle with more fields filled in. The snapshot test
 * relies on Qt's implicit sharing to see when a page list is really copied, and the last test uses
 * real files in a temporary directory to observe the order of destruction.
 */
#include "doc-domain/records/annotation_layer.h"
#include "doc-domain/records/scanner_page_file.h"
#include "doc-domain/records/workspace_snapshot.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace doc::domain;

namespace {

// Each call creates a new id, so two results are not interchangeable. Tests that compare objects
// copy one result instead of calling this twice.
AnnotationObject validRectangle()
{
    AnnotationObject object;
    object.id = AnnotationId::create();
    object.kind = AnnotationObject::Rectangle;
    object.startPoint = QPointF(10, 10);
    object.endPoint = QPointF(100, 50);
    return object;
}

AnnotationObject validText()
{
    AnnotationObject object = validRectangle();
    object.kind = AnnotationObject::Text;
    // A single space is enough: the text rule rejects empty text, not blank text, unlike the rule
    // for asset hashes.
    object.text = QStringLiteral(" ");
    object.textColor = Qt::black;
    object.rect = QRectF(0, 0, 50, 20);
    object.font.setPointSizeF(12.0);
    return object;
}

} // namespace

TEST(ValueRules, BlankTextAndAssetRefValidity)
{
    EXPECT_FALSE(isNonBlank(QString()));
    EXPECT_FALSE(isNonBlank(QStringLiteral(" \t")));
    EXPECT_TRUE(isNonBlank(QStringLiteral(" a ")));

    ImageAssetRef ref;
    EXPECT_EQ(ref.dpi, 300);
    EXPECT_FALSE(ref.size.isValid());
    // Three spaces make the hash non-empty but still blank, which must not count as a reference.
    ref.hash = QStringLiteral("   ");
    EXPECT_FALSE(ref.isValid());

    // Equality is exact on the hash, including letter case, and also covers dpi: 299 against the
    // default 300 is a difference.
    ImageAssetRef lower;
    lower.hash = QStringLiteral("ab");
    ImageAssetRef upper = lower;
    upper.hash = QStringLiteral("AB");
    EXPECT_FALSE(lower == upper);
    upper.hash = lower.hash;
    EXPECT_TRUE(lower == upper);
    upper.dpi = 299;
    EXPECT_FALSE(lower == upper);

    // The outer parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_TRUE((PageSource{QStringLiteral("/a.pdf"), 1} == PageSource{QStringLiteral("/a.pdf"), 1}));
    EXPECT_FALSE((PageSource{QStringLiteral("/a.pdf"), 1} == PageSource{QStringLiteral("/A.pdf"), 1}));
}

TEST(ValueRules, FuzzyComparison)
{
    struct Case {
        double a;
        double b;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The tolerance is relative away from zero and absolute close to it. 100 and 100 + 1e-11
    // differ by about one part in 1e13 and match, while 1e-6 and 2e-6 are closer in absolute terms
    // but differ by a factor of two and do not. Against zero, 5e-13 still matches and 2e-12 no
    // longer does. NaN equals nothing, itself included.
    const Case cases[] = {
        {100.0, 100.0 + 1e-11, true},
        {0.0, 5e-13, true},
        {1e-6, 2e-6, false},
        {0.0, 2e-12, false},
        {nan, nan, false},
        {nan, 0.0, false},
        {-3.0, -3.0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fuzzyEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(fuzzyEqualRects(QRectF(0, 0, 10, 10), QRectF(5e-13, 0, 10, 10 + 1e-12)));
    EXPECT_FALSE(fuzzyEqualRects(QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10.001)));
}

TEST(AnnotationObjectValidity, RulesInOrder)
{
    struct Case {
        const char* name;
        // Receives a fresh valid rectangle and breaks or varies it in place.
        std::function<void(AnnotationObject&)> change;
        bool valid;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The enum values are tested just outside what Qt defines: 0x30 and 0xC0 each combine the bits
    // of two styles, whereas 0x100 is a real join style and passes. The width must be finite and
    // above zero with no lower limit, so even the smallest positive double is valid. A fill colour
    // matters only while filling is enabled.
    const Case cases[] = {
        {"plain rectangle", [](AnnotationObject&) {}, true},
        {"null id", [](AnnotationObject& o) { o.id = AnnotationId{}; }, false},
        {"kind 9", [](AnnotationObject& o) { o.kind = 9; }, false},
        {"negative kind", [](AnnotationObject& o) { o.kind = -1; }, false},
        {"invalid stroke colour", [](AnnotationObject& o) { o.strokeColor = QColor(); }, false},
        {"zero width", [](AnnotationObject& o) { o.strokeWidth = 0.0; }, false},
        {"subnormal width", [](AnnotationObject& o) { o.strokeWidth = std::numeric_limits<double>::denorm_min(); },
         true},
        {"infinite width", [inf](AnnotationObject& o) { o.strokeWidth = inf; }, false},
        {"pen style 7", [](AnnotationObject& o) { o.penStyle = 7; }, false},
        {"cap style 0x30", [](AnnotationObject& o) { o.capStyle = 0x30; }, false},
        {"join style 0xC0", [](AnnotationObject& o) { o.joinStyle = 0xC0; }, false},
        {"svg miter join", [](AnnotationObject& o) { o.joinStyle = 0x100; }, true},
        {"non-finite path", [inf](AnnotationObject& o) {
             o.kind = AnnotationObject::Freehand;
             o.path.moveTo(0, 0);
             o.path.lineTo(1, 1);
             // The infinite coordinate is written over element 1, the end of the line, because
             // QPainterPath ignores a lineTo call with a non-finite point and the path would stay
             // finite.
             o.path.setElementPositionAt(1, inf, 1);
         },
         false},
        {"non-finite end point", [inf](AnnotationObject& o) { o.endPoint.setY(inf); }, false},
        {"non-finite rect", [inf](AnnotationObject& o) { o.rect.setWidth(inf); }, false},
        {"fill without colour", [](AnnotationObject& o) { o.fillEnabled = true; }, false},
        {"no fill, invalid colour", [](AnnotationObject& o) { o.fillColor = QColor(); }, true},
        {"sticker with blank hash", [](AnnotationObject& o) {
             o.kind = AnnotationObject::Sticker;
             o.imageAsset.hash = QStringLiteral("  ");
             // The rectangle is good here, so only the blank hash can cause the rejection; the
             // next case turns this round with a good hash and a flat rectangle.
             o.rect = QRectF(0, 0, 5, 5);
         },
         false},
        {"sticker with zero height", [](AnnotationObject& o) {
             o.kind = AnnotationObject::Sticker;
             o.imageAsset.hash = QStringLiteral("abc");
             o.rect = QRectF(0, 0, 5, 0);
         },
         false},
        {"raster effect with asset", [](AnnotationObject& o) {
             o.kind = AnnotationObject::RasterEffect;
             o.imageAsset.hash = QStringLiteral("abc");
             o.rect = QRectF(0, 0, 5, 5);
         },
         true},
    };
    for (const Case& c : cases) {
        // Built anew for each case so that no change leaks into the next one.
        AnnotationObject object = validRectangle();
        c.change(object);
        EXPECT_EQ(object.isValid(), c.valid) << c.name;
    }
}

TEST(AnnotationObjectValidity, TextNeedsTextColourRectAndUsableFont)
{
    EXPECT_TRUE(validText().isValid());

    AnnotationObject empty = validText();
    empty.text.clear();
    EXPECT_FALSE(empty.isValid());

    AnnotationObject noColour = validText();
    noColour.textColor = QColor();
    EXPECT_FALSE(noColour.isValid());

    AnnotationObject pixelFont = validText();
    // Setting a pixel size makes QFont report a point size of -1, so a check on the point size
    // alone would reject this font.
    pixelFont.font.setPixelSize(14);
    EXPECT_TRUE(pixelFont.isValid());
}

TEST(AnnotationEquality, FuzzyGeometryExactStroke)
{
    const AnnotationObject base = validRectangle();

    AnnotationObject nearPoint = base;
    // Moved to 100 so the offsets have a clear scale: 1e-11 is a relative difference of 1e-13 and
    // matches, 1e-9 is one of 1e-11 and does not.
    nearPoint.startPoint.setX(100.0);
    AnnotationObject nearPointCopy = nearPoint;
    nearPointCopy.startPoint.setX(100.0 + 1e-11);
    EXPECT_TRUE(nearPoint == nearPointCopy);
    nearPointCopy.startPoint.setX(100.0 + 1e-9);
    EXPECT_FALSE(nearPoint == nearPointCopy);

    AnnotationObject width = base;
    width.strokeWidth = 2.5 + 1e-15;
    // Confirms that the tiny offset survives rounding; doubles near 2.5 are about 4.4e-16 apart.
    // Stroke width gets no tolerance, unlike the geometry.
    ASSERT_NE(width.strokeWidth, 2.5);
    EXPECT_FALSE(base == width);

    AnnotationObject rect = base;
    rect.rect = QRectF(0, 0, 10, 10);
    AnnotationObject rectNear = rect;
    rectNear.rect = QRectF(0, 0, 10 + 1e-12, 10);
    EXPECT_TRUE(rect == rectNear);

    AnnotationObject asset = base;
    asset.imageAsset.hash = QStringLiteral("ab");
    EXPECT_FALSE(base == asset);
}

TEST(AnnotationEquality, LayerComparesCanvasCountAndObjects)
{
    AnnotationLayer a;
    a.canvasSize = QSizeF(1000, 800);
    a.objects = {validRectangle(), validText()};
    // Copying keeps the object ids identical, which leaves the canvas size as the only thing that
    // varies below.
    AnnotationLayer b = a;
    EXPECT_TRUE(a == b);

    b.canvasSize = QSizeF(1000 + 1e-10, 800);
    EXPECT_TRUE(a == b);
    b.canvasSize = QSizeF(1001, 800);
    EXPECT_FALSE(a == b);

    AnnotationLayer c = a;
    // Non-const access detaches the copied list first, so the text in the original layer stays as
    // it was.
    c.objects[1].text = QStringLiteral("other");
    EXPECT_FALSE(a == c);

    AnnotationLayer d = a;
    d.objects.removeLast();
    EXPECT_FALSE(a == d);

    AnnotationLayer empty;
    // A canvas size alone does not make a layer non-empty; only objects count.
    empty.canvasSize = QSizeF(5, 5);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(PageRecordRecognition, CurrentOnlyForFreshResultsOfThisRevision)
{
    struct Case {
        const char* name;
        std::function<void(PageRecord&)> change;
        bool current;
    };
    // Text, barcodes, tables and the two flags count as results; the engine name, text origin and
    // structure source merely describe them. Even with a result present, the page is not current
    // if it is marked stale or if its analysis belongs to another image revision, such as 6
    // against 7.
    const Case cases[] = {
        {"nothing", [](PageRecord&) {}, false},
        {"engine only", [](PageRecord& p) { p.analysis.textEngine = QStringLiteral("paddleocr"); }, false},
        {"origin and structure source only",
         [](PageRecord& p) {
             p.analysis.textOrigin = 2;
             p.analysis.structureSource = QStringLiteral("structured-core");
         },
         false},
        {"text, same revision", [](PageRecord& p) { p.analysis.text = QStringLiteral("t"); }, true},
        {"blank text counts", [](PageRecord& p) { p.analysis.text = QStringLiteral(" "); }, true},
        {"stale text",
         [](PageRecord& p) {
             p.analysis.text = QStringLiteral("t");
             p.analysis.stale = true;
         },
         false},
        {"older revision",
         [](PageRecord& p) {
             p.analysis.barcodeText = QStringLiteral("code");
             p.analysisRevision = 6;
         },
         false},
        {"text layer flag", [](PageRecord& p) { p.analysis.hasTextLayer = true; }, true},
        {"table", [](PageRecord& p) { p.analysis.tables.append(PageTable{}); }, true},
        {"tables flag", [](PageRecord& p) { p.analysis.hasTables = true; }, true},
    };
    for (const Case& c : cases) {
        PageRecord page;
        // Both revisions start out equal, so a case fails on revision only when it changes one
        // itself.
        page.imageRevision = 7;
        page.analysisRevision = 7;
        c.change(page);
        EXPECT_EQ(page.hasCurrentRecognition(), c.current) << c.name;
    }

    PageRecord cleared;
    cleared.analysis.text = QStringLiteral("t");
    cleared.analysis.textOrigin = 2;
    cleared.analysis.clear();
    EXPECT_TRUE(cleared.analysis.isEmpty());
    EXPECT_EQ(cleared.analysis.textOrigin, 0);
}

TEST(WorkspaceSnapshotLookup, FirstMatchAndDetachOnlyWhenFound)
{
    WorkspaceSnapshot snapshot;
    PageRecord first;
    first.id = PageId::create();
    PageRecord second;
    second.id = PageId::create();
    // The first page appears twice on purpose: a lookup by its id must give index 0, not 2.
    snapshot.pages = {first, second, first};

    EXPECT_EQ(snapshot.indexOfPage(first.id), 0);
    EXPECT_EQ(indexOfPageId(snapshot, second.id), 1);
    EXPECT_EQ(snapshot.indexOfPage(PageId::create()), -1);
    // Compares addresses: the result points into the snapshot's own list, so it must not be kept
    // across a change to that list.
    EXPECT_EQ(snapshot.findPage(second.id), &snapshot.pages.at(1));
    EXPECT_EQ(snapshot.findPage(PageId{}), nullptr);

    WorkspaceSnapshot copy = snapshot;
    // The copy shares its storage at first. A failed edit lookup must leave it shared, since
    // detaching would copy the whole list for nothing.
    ASSERT_TRUE(copy.pages.isSharedWith(snapshot.pages));
    EXPECT_EQ(copy.findPageForEdit(PageId::create()), nullptr);
    EXPECT_TRUE(copy.pages.isSharedWith(snapshot.pages));

    // A hit detaches the copy before the pointer is handed out, so writing through it cannot reach
    // the other snapshot, which still reads "RGB".
    PageRecord* editable = copy.findPageForEdit(second.id);
    ASSERT_NE(editable, nullptr);
    editable->colorMode = QStringLiteral("Gray");
    EXPECT_FALSE(copy.pages.isSharedWith(snapshot.pages));
    EXPECT_EQ(snapshot.pages.at(1).colorMode, QStringLiteral("RGB"));
    EXPECT_EQ(copy.pages.at(1).colorMode, QStringLiteral("Gray"));
}

TEST(ScannerPageFileLifetime, FileGoesBeforeReservationUnlessHandedOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    struct Case {
        bool handedOver;
        bool emptyPath;
        bool fileRemains;
    };
    // In order: a plain page file deletes its file, a handed-over one leaves it, and one with an
    // empty path has nothing to delete.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    int index = 0;
    for (const Case& c : cases) {
        // The counter gives each case its own name, because the files of the second and third
        // cases stay on disk.
        const QString path = dir.filePath(QStringLiteral("page-%1.bmp").arg(index++));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        bool released = false;
        // Starts as true so that a deleter that never ran could not pass for a file that was
        // already gone.
        bool fileExistedAtRelease = true;
        // Provides a non-null address for the reservation, without which the null check after the
        // move would prove nothing. The deleter frees no memory; it only records the moment of
        // release.
        static int token = 0;
        std::shared_ptr<void> reservation(&token, [&](void*) {
            released = true;
            fileExistedAtRelease = QFile::exists(path);
        });
        {
            auto pageFile = std::make_shared<ScannerPageFile>(c.emptyPath ? QString() : path, std::move(reservation));
            // The page file has to take over the reservation completely. A reference left here
            // would delay the release beyond the inner scope.
            EXPECT_EQ(reservation, nullptr);
            pageFile->handedOver.store(c.handedOver);
        }
        EXPECT_TRUE(released);
        EXPECT_EQ(QFile::exists(path), c.fileRemains);
        // Seen from inside the deleter, the file is already gone in the first case, which proves
        // that deletion comes before the release.
        EXPECT_EQ(fileExistedAtRelease, c.fileRemains);
    }
}
