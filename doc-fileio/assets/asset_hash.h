#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

namespace doc::fileio {

// The hash trimmed and lower-cased when it is 64 hex digits, else empty.
// Every lookup by hash, and every file named after one, goes through this.
QString normalizeAssetHash(const QString& hash);

// SHA-256 of asset bytes, fed piece by piece. Every asset is hashed when it
// is written and again whenever it is read back from disk, so this uses
// libcrypto, which takes the processor's SHA instructions where it has them;
// the digests are the same as any other SHA-256.
class AssetSha256 {
public:
    AssetSha256();
    ~AssetSha256();
    AssetSha256(const AssetSha256&) = delete;
    AssetSha256& operator=(const AssetSha256&) = delete;

    void addData(QByteArrayView data);
    // The digest as 64 lower-case hex digits, or empty when libcrypto
    // failed; the hash is spent afterwards.
    QString hexResult();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

} // namespace doc::fileio
