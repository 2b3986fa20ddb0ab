/*
 * Shared helpers for the tests: a temporary models root that can be filled with copied,
 * hand-written or generated models, and an OCR provider with scripted answers. A test fills the
 * root first and then passes its path to an engine or stage. The folder is deleted with the
 * ModelsRoot object, so that object must outlive whatever still loads from it.
 */
#pragma once

#include "doc-convert-core/tests/tiny_models.h"
#include "doc-ppstructure/ocr_provider.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doc::ppstructure::testing {

using doc::convert::testing::TinyModel;
using doc::convert::testing::TinyTensor;

inline QString coreTestModel(const char* name)
{
    // The macro must expand to a string literal, because it is joined to the next literal at
    // compile time.
    return QStringLiteral(QUILLO_TEST_SOURCE_DIR "/doc-convert-core/tests/data/") + QString::fromLatin1(name);
}

// A models root of our own in a temporary folder.
class ModelsRoot {
public:
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

    // ASSERT_TRUE needs a void function and leaves only this helper, so the calling test goes on
    // after a failure.
    void writeFile(const QString& relative, const QByteArray& bytes) const
    {
        const QString file = filePath(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    void copyModel(const char* coreModel, const QString& relative) const
    {
        QDir().mkpath(QFileInfo(filePath(relative)).absolutePath());
        // QFile::copy does not overwrite, so copying to the same relative path twice fails.
        ASSERT_TRUE(QFile::copy(coreTestModel(coreModel), filePath(relative)));
    }

    // A model whose outputs are the given constants, for the given inputs.
    void writeConstantModel(const QString& relative, std::vector<TinyTensor> inputs,
                            std::vector<TinyTensor> outputs) const
    {
        const std::string error = doc::convert::testing::writeTinyModels(
            {TinyModel(filePath(relative).toStdString(), std::move(inputs), std::move(outputs))},
            m_dir.path().toStdString());
        ASSERT_TRUE(error.empty()) << error;
    }

private:
    QTemporaryDir m_dir;
};

// Hands out fixed lines and counts its calls.
class FakeOcrProvider final : public IOcrProvider {
public:
    bool initialize(const QString& root) override
    {
        ++initializeCalls;
        lastRoot = root;
        // A stage meets a ready provider by default; set ready to false to make it go through
        // here, and readyAfterInitialize to choose the outcome.
        ready = readyAfterInitialize;
        return ready;
    }
    bool isReady() override { return ready; }
    QList<OcrTextLine> recognize(const QImage& image) override
    {
        ++recognizeCalls;
        lastImageSize = image.size();
        return lines;
    }

    QList<OcrTextLine> lines;
    bool ready = true;
    bool readyAfterInitialize = true;
    int initializeCalls = 0;
    int recognizeCalls = 0;
    QString lastRoot;
    QSize lastImageSize;
};

// Takes width and height, not a second corner.
inline OcrTextLine ocrLine(const QString& text, double x, double y, double w, double h, float confidence = 0.9f)
{
    OcrTextLine line;
    line.text = text;
    line.box = QRectF(x, y, w, h);
    line.confidence = confidence;
    return line;
}

} // namespace doc::ppstructure::testing
