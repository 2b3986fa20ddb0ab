#pragma once

#include "doc-structure/runtime/structured_runtime.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class Document;

namespace doc::structure {

// ok is false exactly when result holds "error". May be empty.
using StructuredServiceCallback = std::function<void(bool ok, const QJsonObject& result)>;

// Page structure recognition as an asynchronous service answering in JSON.
class StructuredDocumentBackend : public QObject {
    Q_OBJECT

public:
    explicit StructuredDocumentBackend(QObject* parent = nullptr);

    virtual int backendKind() const = 0;
    virtual QString displayName() const = 0;
    virtual QString statusText() const = 0;
    virtual bool isAvailable() const = 0;
    virtual bool isReady() const = 0;
    virtual void startService(StructuredServiceCallback callback) = 0;
    virtual void stopService() = 0;
    virtual void parseFile(const QString& filePath, StructuredServiceCallback callback, const QString& text,
                           int number) = 0;
    virtual void parseDocument(const Document* document, StructuredServiceCallback callback) = 0;
    virtual void parseFileDefault(const QString& filePath, StructuredServiceCallback callback,
                                  const QString& text) = 0;
    virtual void reservedRequestA(const QVariant& argument, StructuredServiceCallback callback) = 0;
    virtual void reservedRequestB(const QVariant& argument, StructuredServiceCallback callback) = 0;

signals:
    void progressChanged(int percent, QString stage, QString detail);
    void serviceReady();
    void serviceStopped();
    void errorOccurred(QString error);
};

// The service over the structured runtime. Requests start the runtime on the
// calling thread and analyse on Qt's global pool, one analysis at a time;
// answers and progress come back on the backend's thread. Stopping and
// destruction wait for running analyses, which use the runtime.
class StructuredServiceBackend : public StructuredDocumentBackend {
    Q_OBJECT

public:
    explicit StructuredServiceBackend(QObject* parent = nullptr);
    ~StructuredServiceBackend() override;

    int backendKind() const override;
    QString displayName() const override;
    QString statusText() const override;
    bool isAvailable() const override;
    bool isReady() const override;
    void startService(StructuredServiceCallback callback) override;
    void stopService() override;
    void parseFile(const QString& filePath, StructuredServiceCallback callback, const QString& text,
                   int number) override;
    void parseDocument(const Document* document, StructuredServiceCallback callback) override;
    void parseFileDefault(const QString& filePath, StructuredServiceCallback callback,
                          const QString& text) override;
    void reservedRequestA(const QVariant& argument, StructuredServiceCallback callback) override;
    void reservedRequestB(const QVariant& argument, StructuredServiceCallback callback) override;

private:
    bool ensureStructuredEngine();
    void submit(const std::function<QJsonObject()>& job, StructuredServiceCallback callback);
    StructuredProgressCallback progressRelay();
    void waitForJobs();

    std::unique_ptr<StructuredRuntime> runtime;
    // Serialises analyses: one pipeline serves one call at a time.
    std::shared_ptr<QMutex> m_analysisLock = std::make_shared<QMutex>();
    QList<QFuture<QJsonObject>> m_jobs;
};

} // namespace doc::structure
