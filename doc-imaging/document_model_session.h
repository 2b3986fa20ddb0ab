#pragma once

#include "doc-convert-core/inference/inference_types.h"
#include "doc-convert-core/inference/onnx_inference_engine.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

namespace doc::imaging::detail {

// One loaded document-imaging model, shared by every caller of the same file
// while the inference settings stay unchanged. Inferences of one session
// run one at a time; sessions of different models run in parallel.
class DocumentModelSession {
public:
    DocumentModelSession(const QString& modelKey, const doc::convert::InferenceOptions& options);

    DocumentModelSession(const DocumentModelSession&) = delete;
    DocumentModelSession& operator=(const DocumentModelSession&) = delete;

    bool isReady() const;
    QString lastError() const;
    const doc::convert::InferenceOptions& options() const { return m_options; }
    doc::convert::InferenceResult run(const std::vector<doc::convert::InferenceTensor>& inputs);

private:
    std::mutex m_mutex;
    doc::convert::OnnxInferenceEngine m_engine;
    doc::convert::InferenceOptions m_options;
    QString m_lastError;
};

// The process-wide session of a model file (keyed by its canonical path, or
// its absolute path when it does not exist); never null. A session whose
// model failed to load is returned too: check isReady().
std::shared_ptr<DocumentModelSession> acquireDocumentModelSession(const QString& modelPath);

// Single-threaded sessions of a model file, one for each inference thread,
// for several runs of one small input side by side: such an input keeps the
// threads of one session poorly busy. Empty with one inference thread, or
// when a session's model failed to load. Shared like the sessions above;
// the runtime holds one copy of the model for all of them.
std::vector<std::shared_ptr<DocumentModelSession>> acquireSideBySideSessions(const QString& modelPath);

} // namespace doc::imaging::detail

namespace doc::imaging {

// fileName in "ONNX/document_pipeline_v1/" under the model root (the
// system's models directory when modelRoot is empty); empty without a root.
QString documentPipelineModelPath(const QString& modelRoot, const QString& fileName);

} // namespace doc::imaging
