#include "doc-fileio/assets/asset_hash.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using doc::fileio::AssetSha256;

namespace {

QString fedInPieces(const QByteArray& data, qsizetype piece)
{
    AssetSha256 hash;
    for (qsizetype at = 0; at < data.size(); at += piece) {
        hash.addData(QByteArrayView(data).sliced(at, std::min(piece, data.size() - at)));
    }
    return hash.hexResult();
}

} // namespace

// Asset files are named by these digests and checked against them in every
// later run, so they must be plain SHA-256 however the bytes arrive.
TEST(AssetSha256, DigestsAreStandardSha256)
{
    EXPECT_EQ(fedInPieces({}, 1), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(fedInPieces("abc", 1), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    }
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash(large, QCryptographicHash::Sha256).toHex());
    for (const qsizetype piece : {qsizetype(1) << 20, qsizetype(16384), qsizetype(63), large.size()}) {
        EXPECT_EQ(fedInPieces(large, piece), expected) << piece;
    }
}
