#pragma once

#include "doc-app/controllers/recognition_records.h"
#include "doc-recognition/recognition/recognition_gateway.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <variant>

namespace doc::app {

using RecognitionTaskResult = std::variant<doc::recognition::TextRecognitionResult,
                                           doc::recognition::BarcodeRecognitionResult, BlankPageDetectionResult>;

class RecognitionTaskExecutor {
public:
    virtual ~RecognitionTaskExecutor() = default;
    virtual bool submit(std::function<RecognitionTaskResult()> task,
                        std::function<void(RecognitionTaskResult)> callback) = 0;
};

// Runs recognition tasks strictly one after another on a private thread,
// let go after 30 seconds without work, and delivers each result on the
// executor's thread in submission order.
class QtRecognitionTaskExecutor : public QObject, public RecognitionTaskExecutor {
public:
    explicit QtRecognitionTaskExecutor(QObject* parent = nullptr);
    // Waits for every submitted task; results not yet delivered are dropped.
    ~QtRecognitionTaskExecutor() override;

    bool submit(std::function<RecognitionTaskResult()> task,
                std::function<void(RecognitionTaskResult)> callback) override;

private:
    bool accepting = true;
    QThreadPool pool;
    QList<QFuture<void>> futures;
};

} // namespace doc::app
