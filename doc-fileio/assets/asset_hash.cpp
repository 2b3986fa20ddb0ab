/*
 * Checks the form of SHA-256 names and computes SHA-256 digests piece by piece through libcrypto.
 * Construction starts the digest, addData extends it and hexResult closes it. One failed flag in
 * the context carries an error from an earlier step to the end, so a caller only needs to test the
 * final string for emptiness.
 */
#include "doc-fileio/assets/asset_hash.h"

#include <QRegularExpression>

#include <openssl/evp.h>

namespace doc::fileio {

QString normalizeAssetHash(const QString& hash)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString trimmed = hash.trimmed();
    if (!pattern.match(trimmed).hasMatch()) {
        return {};
    }
    return trimmed.toLower();
}

struct AssetSha256::Context {
    EVP_MD_CTX* md = nullptr;
    bool failed = false;
};

AssetSha256::AssetSha256()
    : context_(std::make_unique<Context>())
{
    // Only an exhausted or broken libcrypto fails; the hash then has no
    // result rather than a wrong one.
    context_->md = EVP_MD_CTX_new();
    context_->failed =
        context_->md == nullptr || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1;
}

AssetSha256::~AssetSha256()
{
    EVP_MD_CTX_free(context_->md);
}

void AssetSha256::addData(QByteArrayView data)
{
    if (!context_->failed && !data.isEmpty()
        && EVP_DigestUpdate(context_->md, data.data(), static_cast<size_t>(data.size())) != 1) {
        context_->failed = true;
    }
}

QString AssetSha256::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (context_->failed || EVP_DigestFinal_ex(context_->md, digest, &length) != 1) {
        context_->failed = true;
        return {};
    }
    // Finalising uses the context up, so the flag is raised after success too: a second call
    // returns empty and later addData calls do nothing.
    context_->failed = true;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

} // namespace doc::fileio
