/*
 * Keeps backends behind thin QObject facades: a facade creates its backend as a named child and
 * forwards the backend's signals to its own signals of the same name. backend() looks the child up
 * by name on each call, so the child list is the store and there is no pointer member to keep in
 * step. Engine works differently: it creates an OCR engine by hand, lends it to a child assembler,
 * and must take it back before deleting it.
 */
#include "doc-structure/runtime/structured_facades.h"

#include "doc-convert-core/ocr/core_onnx_ocr_engine.h"
#include "doc-structure/export/export_format_executor_backend.h"
#include "doc-structure/runtime/structured_service_backend.h"

using doc::structure::ExportFormatExecutorBackend;
using doc::structure::StructuredServiceBackend;

MineruService::MineruService(QObject* parent)
    : QObject(parent)
{
    // Creates the child now, so its signals are relayed before the first outside call to
    // backend().
    backend();
}

MineruService::~MineruService()
{
    // Runs while the child still exists: QObject deletes children only after this body, and the
    // relay connections hold until then as well.
    backend()->stopService();
}

StructuredServiceBackend* MineruService::backend()
{
    const QString name = QStringLiteral("mineru-service-backend");
    if (auto* existing = findChild<StructuredServiceBackend*>(name)) {
        return existing;
    }
    auto* created = new StructuredServiceBackend(this);
    // The name is the key for the next lookup. Without it each call would build and connect
    // another backend.
    created->setObjectName(name);
    connect(created, &StructuredServiceBackend::progressChanged, this, &MineruService::progressChanged);
    connect(created, &StructuredServiceBackend::serviceReady, this, &MineruService::serviceReady);
    connect(created, &StructuredServiceBackend::serviceStopped, this, &MineruService::serviceStopped);
    connect(created, &StructuredServiceBackend::errorOccurred, this, &MineruService::errorOccurred);
    return created;
}

ExportFormatExecutor::ExportFormatExecutor(QObject* parent)
    : QObject(parent)
{
    backend();
}

ExportFormatExecutorBackend* ExportFormatExecutor::backend()
{
    const QString name = QStringLiteral("export-format-executor-backend");
    if (auto* existing = findChild<ExportFormatExecutorBackend*>(name)) {
        return existing;
    }
    // The parent given here both owns the backend and makes it visible to findChild.
    auto* created = new ExportFormatExecutorBackend(this);
    created->setObjectName(name);
    connect(created, &ExportFormatExecutorBackend::progressStarted, this, &ExportFormatExecutor::progressStarted);
    connect(created, &ExportFormatExecutorBackend::progressChanged, this, &ExportFormatExecutor::progressChanged);
    connect(created, &ExportFormatExecutorBackend::progressFinished, this, &ExportFormatExecutor::progressFinished);
    connect(created, &ExportFormatExecutorBackend::statusMessage, this, &ExportFormatExecutor::statusMessage);
    connect(created, &ExportFormatExecutorBackend::infoRequested, this, &ExportFormatExecutor::infoRequested);
    connect(created, &ExportFormatExecutorBackend::errorRequested, this, &ExportFormatExecutor::errorRequested);
    connect(created, &ExportFormatExecutorBackend::executionFinished, this, &ExportFormatExecutor::executionFinished);
    return created;
}

namespace DocEngine {

DocumentAssembler::DocumentAssembler(QObject* parent)
    : QObject(parent)
{
}

void DocumentAssembler::setOcrEngine(doc::convert::CoreOnnxOcrEngine* engine)
{
    m_ocrEngine = engine;
}

Engine::Engine(QObject* parent)
    : QObject(parent)
    , m_ocrEngine(new doc::convert::CoreOnnxOcrEngine)
    , m_assembler(new DocumentAssembler(this))
{
    m_assembler->setOcrEngine(m_ocrEngine);
}

Engine::~Engine()
{
    // The assembler borrows the engine; it goes with the children after this.
    m_assembler->setOcrEngine(nullptr);
    // Created without a parent, so it is deleted here by hand.
    delete m_ocrEngine;
}

} // namespace DocEngine
