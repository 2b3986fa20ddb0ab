/*
 * Loads the pipeline's models and keeps them in one process-wide cache, so that callers of the
 * same file share a session. A request turns the path into a key, reads the current inference
 * settings and looks up the cache under its lock; a session made with other settings is replaced.
 * Two locks are involved: the cache's covers lookup and loading, the session's own covers
 * inference, so a running model does not block lookups.
 */
#include "doc-imaging/document_model_session.h"

#include "doc-imaging/detail/inference_settings.h"
#include "doc-recognition/models/model_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace doc::imaging::detail {

namespace {

doc::convert::InferenceOptions currentSessionOptions()
{
    const InferenceSettings settings = currentInferenceSettings();
    doc::convert::InferenceOptions options;
    options.intraOpThreads = settings.threads;
    options.interOpThreads = 1;
    options.graphOptimization = true;
    // The low profile setting turns off both the memory pattern and the arena, which trades speed
    // for a smaller memory footprint.
    options.memoryPattern = !settings.lowProfile;
    options.cpuMemArena = !settings.lowProfile;
    options.disableKleidiAi = false;
    options.allowSpinning = false;
    return options;
}

struct SessionCache {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<DocumentModelSession>> sessions;
};

SessionCache& sessionCache()
{
    // Created on first use; a session in it lives at least until it is replaced.
    static SessionCache cache;
    return cache;
}

QString sessionKey(const QString& modelPath)
{
    const QFileInfo info(modelPath);
    const QString key = info.canonicalFilePath();
    // The canonical path resolves links and relative parts, so different spellings of one file
    // share a session. It is empty for a file that does not exist, hence the fallback.
    return key.isEmpty() ? info.absoluteFilePath() : key;
}

// The cached session under `cacheKey` of the model file `modelKey` made
// with `options`, made again when the settings changed. The caller holds
// the cache's lock.
std::shared_ptr<DocumentModelSession> cachedSession(SessionCache& cache, const QString& cacheKey,
                                                    const QString& modelKey,
                                                    const doc::convert::InferenceOptions& options)
{
    const auto found = cache.sessions.constFind(cacheKey);
    if (found != cache.sessions.cend()) {
        const doc::convert::InferenceOptions& held = found.value()->options();
        // These are the options that depend on the settings; the others are constants above. An
        // option that becomes adjustable must be compared here too, or a change would keep
        // returning the old session.
        if (held.intraOpThreads == options.intraOpThreads && held.memoryPattern == options.memoryPattern
            && held.cpuMemArena == options.cpuMemArena) {
            return found.value();
        }
    }
    // Loading happens under the caller's lock, so two threads cannot load the same entry twice.
    // Callers that still hold a replaced session keep it alive through their pointer.
    auto session = std::make_shared<DocumentModelSession>(modelKey, options);
    cache.sessions.insert(cacheKey, session);
    return session;
}

} // namespace

DocumentModelSession::DocumentModelSession(const QString& modelKey, const doc::convert::InferenceOptions& options)
    : m_options(options)
{
    // A failed load does not throw here: the object remains, with isReady() false and the message
    // kept for lastError().
    const doc::convert::Status status = m_engine.initialize(modelKey.toStdWString(), options);
    if (!status.ok()) {
        m_lastError = QString::fromUtf8(status.message.c_str());
    }
}

bool DocumentModelSession::isReady() const
{
    return m_engine.isLoaded();
}

QString DocumentModelSession::lastError() const
{
    return m_lastError;
}

doc::convert::InferenceResult DocumentModelSession::run(const std::vector<doc::convert::InferenceTensor>& inputs)
{
    // Held for the whole inference, so a second caller of this session waits until the first has
    // its result.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_engine.run(inputs);
}

std::shared_ptr<DocumentModelSession> acquireDocumentModelSession(const QString& modelPath)
{
    const QString key = sessionKey(modelPath);
    SessionCache& cache = sessionCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    return cachedSession(cache, key, key, currentSessionOptions());
}

std::vector<std::shared_ptr<DocumentModelSession>> acquireSideBySideSessions(const QString& modelPath)
{
    doc::convert::InferenceOptions options = currentSessionOptions();
    const int threads = options.intraOpThreads;
    // With a single thread there is nothing to run in parallel, and the empty list tells the
    // caller so.
    if (threads <= 1) {
        return {};
    }
    options.intraOpThreads = 1;
    const QString key = sessionKey(modelPath);
    SessionCache& cache = sessionCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    std::vector<std::shared_ptr<DocumentModelSession>> sessions;
    for (int i = 0; i < threads; ++i) {
        // The suffix gives each session its own entry. Under the plain key, the single-threaded
        // options would replace the shared session, and the next ordinary request would load it
        // again. With 4 threads the suffixes run from 0 to 3.
        sessions.push_back(cachedSession(cache, key + QStringLiteral("#side-by-side-%1").arg(i), key, options));
        // It is all or nothing: one failed session gives an empty list, though those already
        // loaded stay cached.
        if (!sessions.back()->isReady()) {
            return {};
        }
    }
    return sessions;
}

} // namespace doc::imaging::detail

namespace doc::imaging {

QString documentPipelineModelPath(const QString& modelRoot, const QString& fileName)
{
    const QString root = modelRoot.isEmpty() ? cachedModelDirectory() : modelRoot;
    if (root.isEmpty()) {
        return {};
    }
    // Only builds the path; whether the file exists is for the caller to check.
    return QDir(root).filePath(QStringLiteral("ONNX/document_pipeline_v1/") + fileName);
}

} // namespace doc::imaging
