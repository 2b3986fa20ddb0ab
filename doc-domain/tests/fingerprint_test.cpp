/*
 * Guards the byte format behind the persistent digests, so that a saved document keeps its
 * fingerprint across sessions and program changes. Golden records with awkward spellings and
 * values are encoded and compared with fixed hex streams and SHA-256 digests. A page digest feeds
 * the workspace stream, whose own digest must come out the same whether it is computed from a
 * workspace or from an output snapshot. The content digest also covers the analysis. The remaining
 * tests check single encoded items and which changes may or may not alter a digest.
 */
#include "doc-domain/fingerprint/persistent_fingerprint.h"
#include "doc-domain/fingerprint/record_encoding.h"
#include "doc-domain/output/output_document_fingerprint.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace doc::domain;

namespace {

// The expected bytes and digests below were computed by an independent
// encoder (a short Python script with struct and hashlib), not by this code.
constexpr const char* kPageStream
    = "19000000000000007175696c6c6f2d706167652d70657273697374656e742d76311000000000000000123456789abcdef012345678"
      "9abcdef00d00000000000000433a2f7363616e2f612e746966ffffffffffffffff03000000000000004162438002000000000000e0"
      "01000000000000c8000000000000008002000000000000e001000000000000c800000000000000cdcccccccccc6c40000000000000"
      "0000030000000000000052474200000000000084400000000000007e400000000000000000";
// Digest of the golden page with the golden annotation added. The same 32 bytes end
// kWorkspaceStream, so a change to the page encoding means updating both constants as well as
// kWorkspaceDigest.
constexpr const char* kAnnotatedPageDigest = "fa5737bb55bd117fab384d667ad10ea8c2d7cb0724f4b56328cde85338c54b53";
// After the path come the page count 1, the length 32 (hex 20) and the page's digest. Numbers are
// 8 bytes, lowest byte first. Neither the workspace ID nor the generation appears.
constexpr const char* kWorkspaceStream
    = "1e000000000000007175696c6c6f2d776f726b73706163652d70657273697374656e742d763102000000000000000d00000000000000"
      "433a2f446f63732f612e70646601000000000000002000000000000000fa5737bb55bd117fab384d667ad10ea8c2d7cb0724f4b56328"
      "cde85338c54b53";
constexpr const char* kWorkspaceDigest = "6bd1009b99d26dbdfd377139e61cde0cff4a4ba611ec3737df194df3d8a227f4";
constexpr const char* kContentDigest = "19d71260116064ccca121d47f4ca826280a37c74985219ec316bbe6e5e9c4921";

// Uses values whose stored spelling differs from their encoded form. The path becomes
// "C:/scan/a.tif" in 13 bytes, " AbC " is trimmed to "AbC" with its case kept, and " rgb " becomes
// "RGB". Changing any encoded field here invalidates the constants above.
PageRecord goldenPage()
{
    PageRecord page;
    page.id = PageId::fromString(QStringLiteral("12345678-9abc-def0-1234-56789abcdef0"));
    page.source.path = QStringLiteral("C:\\scan\\.\\a.tif");
    // Encoded as a signed 64-bit number, so -1 shows up in the stream as eight ff bytes.
    page.source.pageIndex = -1;
    page.imageAsset.hash = QStringLiteral(" AbC ");
    page.imageAsset.path = QStringLiteral("/not/part/of/it.png");
    page.imageAsset.size = QSize(640, 480);
    page.imageAsset.dpi = 200;
    page.pixelSize = QSize(640, 480);
    page.dpi = 200;
    // The negative zero is written as plain zero, eight 00 bytes, so the sign of a zero cannot
    // change the digest.
    page.physicalSize = QSizeF(230.4, -0.0);
    page.colorMode = QStringLiteral(" rgb ");
    page.annotations.canvasSize = QSizeF(640, 480);
    // Left out of the record: revisions, state, results, the stored digest.
    page.imageRevision = 17;
    page.analysisRevision = 17;
    page.materializationState = 2;
    page.analysis.text = QStringLiteral("ignored");
    // A digest already stored in the record must not feed into the new one, or recomputing it
    // would never settle.
    page.fingerprint = QByteArray(32, 'x');
    return page;
}

// Exercises the annotation encoding with negative zeros, a NaN coordinate, a path with two
// elements and non-ASCII text. Only its digest is pinned, so a mismatch shows up in
// kAnnotatedPageDigest without telling which field moved.
AnnotationObject goldenAnnotation()
{
    AnnotationObject a;
    a.id = AnnotationId::fromString(QStringLiteral("0f0e0d0c-0b0a-4908-8706-050403020100"));
    a.kind = AnnotationObject::Rectangle;
    a.strokeColor = QColor(227, 66, 79, 255);
    a.strokeWidth = -0.0;
    a.penStyle = 1;
    a.capStyle = 0x20;
    a.joinStyle = 0x80;
    a.path.setFillRule(Qt::WindingFill);
    a.path.moveTo(1, 2);
    a.path.lineTo(3.5, -0.0);
    a.startPoint = QPointF(std::numeric_limits<double>::quiet_NaN(), 5);
    a.endPoint = QPointF(100, 50);
    a.text = QStringLiteral("标注");
    // A default QFont starts from the application's font, which can differ between machines.
    // Attributes left unset here could therefore make the digest depend on where the test runs.
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Serif")});
    font.setPointSizeF(12.5);
    font.setWeight(QFont::Bold);
    font.setStyle(QFont::StyleNormal);
    font.setUnderline(true);
    font.setKerning(true);
    font.setCapitalization(QFont::MixedCase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    font.setWordSpacing(2.0);
    font.setStretch(QFont::Unstretched);
    font.setFixedPitch(false);
    font.setStyleHint(QFont::Serif, QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    a.font = font;
    a.fillEnabled = true;
    a.fillColor = QColor(0, 0, 255, 128);
    a.rasterEffect = 0;
    a.rasterStrength = 7;
    return a;
}

WorkspaceSnapshot goldenWorkspace()
{
    WorkspaceSnapshot workspace;
    // A random ID on each call is harmless, because the digest leaves out both the ID and the
    // generation.
    workspace.workspaceId = WorkspaceId::create();
    workspace.generation = 3;
    workspace.sourceKind = 2;
    workspace.sourcePath = QStringLiteral("C:\\Docs\\a.pdf");
    PageRecord page = goldenPage();
    page.annotations.objects.append(goldenAnnotation());
    workspace.pages.append(page);
    return workspace;
}

// Copies the fields that both kinds of page share and leaves the analysis empty. A field that is
// part of the page digest must be copied here, or the workspace digest of the snapshot would no
// longer equal that of the workspace.
OutputPage outputPageOf(const PageRecord& record)
{
    OutputPage page;
    page.id = record.id;
    page.source = record.source;
    page.imageAsset = record.imageAsset;
    page.imageRevision = record.imageRevision;
    page.pixelSize = record.pixelSize;
    page.dpi = record.dpi;
    page.physicalSize = record.physicalSize;
    page.colorMode = record.colorMode;
    page.annotations = record.annotations;
    return page;
}

} // namespace

TEST(PersistentFingerprint, PageRecordBytesMatchTheFixedEncoding)
{
    QByteArray stream;
    const QByteArray digest = pageRecordDigest(goldenPage(), &stream);
    // Comparing the raw bytes before the digest shows where an encoding differs; a digest mismatch
    // alone would not.
    EXPECT_EQ(stream.toHex(), QByteArray(kPageStream));
    // The digest is SHA-256 over exactly the bytes reported in stream, with nothing added before
    // or after.
    EXPECT_EQ(digest, QCryptographicHash::hash(stream, QCryptographicHash::Sha256));
    EXPECT_EQ(pageFingerprint(goldenPage()), digest);
}

TEST(PersistentFingerprint, AnnotatedPageAndWorkspaceMatchTheFixedEncoding)
{
    const WorkspaceSnapshot workspace = goldenWorkspace();
    EXPECT_EQ(hexString(pageFingerprint(workspace.pages.first())), QString::fromLatin1(kAnnotatedPageDigest));

    QByteArray stream;
    workspaceRecordDigest(workspace.sourceKind, workspace.sourcePath, workspace.pages, &stream);
    // The start is the worked example: tag, kind 2, "C:/Docs/a.pdf" in 13 bytes.
    EXPECT_EQ(stream.toHex(), QByteArray(kWorkspaceStream));
    EXPECT_EQ(hexString(workspaceFingerprint(workspace)), QString::fromLatin1(kWorkspaceDigest));
}

TEST(PersistentFingerprint, OutputContentMatchesTheFixedEncoding)
{
    const WorkspaceSnapshot workspace = goldenWorkspace();
    OutputDocumentSnapshot snapshot;
    snapshot.workspaceId = workspace.workspaceId;
    // Differs from the workspace's generation 3, and the workspace digest below still matches.
    snapshot.generation = 1;
    snapshot.sourceKind = workspace.sourceKind;
    snapshot.sourcePath = workspace.sourcePath;
    OutputPage page = outputPageOf(workspace.pages.first());
    page.analysis.text = QStringLiteral("你好");
    TextLine line;
    line.text = QStringLiteral("ab");
    line.box = QRectF(1, 2, 3, 4);
    line.polygon = {QPointF(1, 2), QPointF(3, 4)};
    // One half is exact in both float and double, so widening it for the encoding loses nothing.
    line.confidence = 0.5F;
    page.analysis.textLines = {line};
    page.analysis.hasTextLayer = true;
    page.analysis.textOrigin = 2;
    page.analysis.textEngine = QStringLiteral("paddleocr");
    page.analysis.textBlocks = {QStringLiteral("b1")};
    PageTable table;
    table.rows = 1;
    table.columns = 2;
    table.html = QStringLiteral("<t>");
    table.cells = {PageTableCell{0, 1, 1, 1, QStringLiteral("c")}};
    page.analysis.tables = {table};
    page.analysis.hasTextBlocks = true;
    snapshot.pages.append(page);

    // The page now carries text, a line and a table, yet the digest equals that of the bare
    // workspace. Analysis counts only towards the content digest checked next.
    EXPECT_EQ(hexString(outputWorkspaceFingerprint(snapshot)), QString::fromLatin1(kWorkspaceDigest));
    EXPECT_EQ(hexString(outputContentFingerprint(snapshot)), QString::fromLatin1(kContentDigest));
}

// Encodes one value per case, so a failure names the item whose format changed.
TEST(PersistentFingerprint, ItemEncodings)
{
    struct Case {
        const char* name;
        std::function<void(FingerprintEncoder&)> write;
        const char* hex;
    };
    // Integers go lowest byte first: 258 is 0x0102 and gives 02 01 and six zero bytes. Each NaN,
    // whatever its sign or kind, collapses to one bit pattern. Strings, paths and UUIDs start with
    // an 8-byte length, so "\a\..\b" is cleaned to "/b" and gives length 2, then 2f 62. A null
    // UUID still has length 16.
    const QList<Case> cases = {
        {"I64(-1)", [](FingerprintEncoder& e) { e.i64(-1); }, "ffffffffffffffff"},
        {"U64(258)", [](FingerprintEncoder& e) { e.u64(258); }, "0201000000000000"},
        {"F64(-0.0)", [](FingerprintEncoder& e) { e.f64(-0.0); }, "0000000000000000"},
        {"F64(-NaN)", [](FingerprintEncoder& e) { e.f64(-std::numeric_limits<double>::quiet_NaN()); },
         "000000000000f87f"},
        {"F64(signalling NaN)", [](FingerprintEncoder& e) { e.f64(std::numeric_limits<double>::signaling_NaN()); },
         "000000000000f87f"},
        {"F32AS64(NaN)", [](FingerprintEncoder& e) { e.f32as64(std::numeric_limits<float>::quiet_NaN()); },
         "000000000000f87f"},
        {"BOOL", [](FingerprintEncoder& e) { e.boolean(true); }, "01"},
        {"STR(empty)", [](FingerprintEncoder& e) { e.str(QString()); }, "0000000000000000"},
        {"PATH(empty)", [](FingerprintEncoder& e) { e.path(QString()); }, "0000000000000000"},
        {"PATH(\\a\\..\\b)", [](FingerprintEncoder& e) { e.path(QStringLiteral("\\a\\..\\b")); },
         "02000000000000002f62"},
        {"UUID(null)", [](FingerprintEncoder& e) { e.uuid(QUuid()); },
         "100000000000000000000000000000000000000000000000"},
        {"COLOR(invalid)", [](FingerprintEncoder& e) { e.color(QColor()); }, "00"},
    };
    for (const Case& c : cases) {
        QByteArray stream;
        // A new stream and encoder for each case keep bytes of earlier cases out of the
        // comparison.
        FingerprintEncoder encoder(&stream);
        c.write(encoder);
        EXPECT_EQ(stream.toHex(), QByteArray(c.hex)) << c.name;
    }
}

TEST(PersistentFingerprint, SameSavedDocumentGivesSameDigest)
{
    const WorkspaceSnapshot base = goldenWorkspace();
    const QByteArray expected = workspaceFingerprint(base);

    // These fields change while a document is open without altering what is saved, so the digest
    // must stay the same.
    WorkspaceSnapshot session = base;
    session.workspaceId = WorkspaceId::create();
    session.generation = 99;
    session.currentPageId = session.pages.first().id;
    session.pages.first().imageRevision = 1234;
    session.pages.first().materializationState = 1;
    EXPECT_EQ(workspaceFingerprint(session), expected);

    // Other spellings of the same values: a "." step in the path, and the colour mode and hash
    // already in their normalized form.
    WorkspaceSnapshot spelling = base;
    spelling.sourcePath = QStringLiteral("C:/Docs/./a.pdf");
    spelling.pages.first().colorMode = QStringLiteral("RGB");
    spelling.pages.first().imageAsset.hash = QStringLiteral("AbC");
    EXPECT_EQ(workspaceFingerprint(spelling), expected);

    WorkspaceSnapshot moved = base;
    // Moves one end point by a single unit, from 50 to 51, which has to be enough to change the
    // digest.
    moved.pages.first().annotations.objects.first().endPoint = QPointF(100, 51);
    EXPECT_NE(workspaceFingerprint(moved), expected);

    WorkspaceSnapshot otherHash = base;
    // Hashes are trimmed but stay case-sensitive, unlike the colour mode, which is folded to upper
    // case.
    otherHash.pages.first().imageAsset.hash = QStringLiteral("abc");
    EXPECT_NE(workspaceFingerprint(otherHash), expected);
}

TEST(OutputDocumentFingerprint, ContentFollowsAnalysisWorkspaceDoesNot)
{
    const WorkspaceSnapshot workspace = goldenWorkspace();
    OutputDocumentSnapshot a;
    a.sourceKind = workspace.sourceKind;
    a.sourcePath = workspace.sourcePath;
    a.pages.append(outputPageOf(workspace.pages.first()));
    OutputDocumentSnapshot b = a;
    // The text is still empty, so the stale flag alone must change the content digest.
    b.pages.first().analysis.stale = true;
    OutputDocumentSnapshot c = a;
    c.pages.first().analysis.text = QStringLiteral("x");

    EXPECT_EQ(outputWorkspaceFingerprint(a), workspaceFingerprint(workspace));
    EXPECT_EQ(outputWorkspaceFingerprint(b), outputWorkspaceFingerprint(a));
    EXPECT_NE(outputContentFingerprint(b), outputContentFingerprint(a));
    EXPECT_NE(outputContentFingerprint(c), outputContentFingerprint(a));
    // The digest is raw bytes: SHA-256 gives 32 of them, or 64 characters once written as hex.
    EXPECT_EQ(outputContentFingerprint(a).size(), 32);
}
