#include "doc-app/tests/output_test_support.h"
#include "doc-app/tests/workspace_driver.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace output_test;
using workspace_driver::Awaited;
using doc::app::OutputGatewayResult;
using doc::app::OutputRequest;
using doc::app::QtWorkspaceOutputGateway;

namespace {

// Paper, a band of "text" and a block of noise: rows that take every PNG
// filter and runs that LZW and Flate both shorten.
QImage scannedPage(int width, int height, int seed, QImage::Format format)
{
    QImage image(width, height, QImage::Format_RGB888);
    quint32 noise = 2463534242U + static_cast<quint32>(seed);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            int v = 250;
            if (y > height / 2) {
                v = 60 + static_cast<int>((noise >> 8) % 150U);
            } else if ((y / 6) % 2 == 1 && (x * 3 + y + seed) % 7 < 3) {
                v = 30;
            }
            line[3 * x] = static_cast<uchar>(v);
            line[3 * x + 1] = static_cast<uchar>(v);
            line[3 * x + 2] = static_cast<uchar>(std::max(0, v - 3 * seed));
        }
    }
    return image.convertToFormat(format);
}

// The digest of the file, with what PDFium makes new in every save (the
// creation time and the file identifier) blanked.
std::string savedDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes = file.readAll();
    static const QRegularExpression perSave(
        QStringLiteral("/CreationDate\\(D:[0-9]*\\)|/ID\\s*\\[\\s*<[0-9A-Fa-f]*>\\s*<[0-9A-Fa-f]*>\\s*\\]"));
    QRegularExpressionMatchIterator matches = perSave.globalMatch(QString::fromLatin1(bytes));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        bytes.replace(match.capturedStart(), match.capturedLength(), QByteArray(match.capturedLength(), '0'));
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

class SavedBytes : public OutputFixture {};

} // namespace

// Reading stored pages back and saving them is tuned for speed; none of that
// may change a byte of what is stored or written. The digests were taken
// from the program before that tuning, with the libraries the bootstrap
// installs; the stored pages' since they are deflated, the saved files'
// since grey pages are written grey (page 2 a grey JPEG, an 8-bit grey
// frame).
TEST_F(SavedBytes, StoredPagesAndSavedFilesKeepTheirExactBytes)
{
    addPage(scannedPage(300, 220, 1, QImage::Format_RGB888), 300);
    addPage(scannedPage(260, 180, 2, QImage::Format_Grayscale8), 200);
    addPage(scannedPage(200, 300, 3, QImage::Format_RGB32), 150);
    const char* const assetDigests[] = {
        "8e527a09e63fe5890190a096409b3675e0078e5a9dca7db627dc1c456c5b4c37",
        "ba04fc33849ba490a3f92fb39c3b5dde34471d3542efa7da1ab96ee45d66b719",
        "e1682560d361df028f96561c221b7b22a67f0092579233ceb350445e32bdb149",
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(workspace.pages.at(i).imageAsset.hash.toStdString(), assetDigests[i]) << "page " << i + 1;
    }

    // A later run of the program: nothing is in memory, every page is read
    // back from its file.
    const auto fromDisk = std::make_shared<doc::fileio::ContentAddressedImageAssetStore>(
        dir.filePath(QStringLiteral("assets")), nullptr, asset_test::kCacheBytes, 0, asset_test::kCacheBytes);
    QtWorkspaceOutputGateway gateway(fromDisk);
    const QString folder = dir.filePath(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* format;
        int sourceKind;
        const char* digest;
    } cases[] = {
        {"pdf", 2, "19c808f6d300dcd1be0630bebd60ed41be4baad4363d6fbbbc236404ed11080c"},
        {"tif", 1, "339a129d766fdb8a1316d127439394652a82fcb2bf68617cc5f3ca5b30a8907d"},
    };
    for (const auto& c : cases) {
        workspace.sourceKind = c.sourceKind;
        workspace.sourcePath = QDir(folder).filePath(QStringLiteral("scan.") + QLatin1String(c.format));
        for (PageRecord& page : workspace.pages) {
            page.source.path = workspace.sourcePath;
        }
        OutputRequest request;
        request.targetPath = workspace.sourcePath;
        request.format = QLatin1String(c.format);
        Awaited<OutputGatewayResult> done;
        gateway.submit(request, snapshot(), std::make_shared<doc::app::OutputCancellationToken>(), done.callback());
        const OutputGatewayResult saved = done.take();
        ASSERT_EQ(saved.status, 0) << c.format << ": " << saved.message.toStdString();
        EXPECT_EQ(savedDigest(workspace.sourcePath), c.digest) << c.format;
    }
    EXPECT_EQ(fromDisk->cacheStatistics().diskDecodes, 6) << "every page is decoded from its file for each save";
}
