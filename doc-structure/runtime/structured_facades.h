#pragma once

#include <QObject>
#include <QString>

namespace doc::convert {
class CoreOnnxOcrEngine;
}

namespace doc::structure {
class ExportFormatExecutorBackend;
class StructuredServiceBackend;
}

// Owns one structured service backend as the child "mineru-service-backend"
// and passes its signals on; stops it on destruction.
class MineruService : public QObject {
    Q_OBJECT

public:
    explicit MineruService(QObject* parent = nullptr);
    ~MineruService() override;

    // The existing child, or a new one: never two.
    doc::structure::StructuredServiceBackend* backend();

signals:
    void progressChanged(int percent, QString stage, QString detail);
    void serviceReady();
    void serviceStopped();
    void errorOccurred(QString error);
};

// Owns one format executor backend as the child
// "export-format-executor-backend" and passes its progress and messages on.
class ExportFormatExecutor : public QObject {
    Q_OBJECT

public:
    explicit ExportFormatExecutor(QObject* parent = nullptr);

    // The existing child, or a new one: never two.
    doc::structure::ExportFormatExecutorBackend* backend();

signals:
    void progressStarted(QString heading, QString stage, QString detail, int current, int total, bool indeterminate);
    void progressChanged(QString stage, QString detail, int current, int total, bool indeterminate);
    void progressFinished();
    void statusMessage(QString message);
    void infoRequested(QString title, QString message);
    void errorRequested(QString title, QString message);
    void executionFinished();
};

namespace DocEngine {

// Borrows the OCR engine of its Engine.
class DocumentAssembler : public QObject {
    Q_OBJECT

public:
    explicit DocumentAssembler(QObject* parent = nullptr);

    void setOcrEngine(doc::convert::CoreOnnxOcrEngine* engine);
    doc::convert::CoreOnnxOcrEngine* ocrEngine() const { return m_ocrEngine; }

private:
    doc::convert::CoreOnnxOcrEngine* m_ocrEngine = nullptr;
};

// An OCR engine, created but not initialised, and an assembler over it.
class Engine : public QObject {
    Q_OBJECT

public:
    explicit Engine(QObject* parent = nullptr);
    ~Engine() override;

    doc::convert::CoreOnnxOcrEngine* ocrEngine() const { return m_ocrEngine; }
    DocumentAssembler* assembler() const { return m_assembler; }

signals:
    void progressChanged(int percent);
    void errorOccurred(QString error);

private:
    doc::convert::CoreOnnxOcrEngine* m_ocrEngine = nullptr;
    DocumentAssembler* m_assembler = nullptr;
};

} // namespace DocEngine
