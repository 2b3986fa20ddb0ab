#pragma once

// Model roots holding stand-in networks of the document pipeline (the
// pipeline/ folder of tools/make_test_models.py) under the file names the
// program looks for.

#include "doc-imaging/tests/test_models.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace doc::imaging::testing {

class PipelineRoot {
public:
    // Each pair: stand-in file of pipeline/, name in ONNX/document_pipeline_v1.
    PipelineRoot(std::initializer_list<std::pair<const char*, const char*>> models = {})
    {
        for (const auto& [standIn, name] : models) {
            install(QString::fromLatin1(standIn), QString::fromLatin1(name));
        }
    }

    void install(const QString& standIn, const QString& name) const
    {
        copyFile(generatedModels() + QStringLiteral("/pipeline/") + standIn, modelPath(name));
    }

    void write(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(path() + QStringLiteral("/ONNX/document_pipeline_v1"));
        QFile file(modelPath(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }

    QString path() const { return m_dir.path(); }
    QString modelPath(const QString& name) const
    {
        return path() + QStringLiteral("/ONNX/document_pipeline_v1/") + name;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace doc::imaging::testing
