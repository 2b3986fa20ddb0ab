// The orientation decisions on a folder of desk photographs whose page
// stands upright (models/page_geometry/tools/orientation_shots.py), each
// turned the four ways: the whole-shot decision (AutoOrient::detect on the
// shot) beside the one page geometry makes, which reads the text lines on
// the page's area alone. One line a shot and turn goes to the file
// QUILLO_ORIENTATION_DECISIONS: name, turn, the right correction, each
// decision's angle, confidence and milliseconds. QUILLO_ORIENTATION_SCALE
// enlarges the shots first (2: a 2000-pixel shot at the camera's 4000);
// QUILLO_ORIENTATION_WHOLE=0 leaves the whole-shot decision out (angle -1).
// The models root is QUILLO_SHIPPED_MODELS_DIR.

#include "doc-imaging/geometry/page_geometry.h"
#include "doc-imaging/orientation/auto_orient.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTransform>

namespace {

void BM_OrientationShots(benchmark::State& state)
{
    const QString folder = qEnvironmentVariable("QUILLO_ORIENTATION_SHOTS");
    const QString out = qEnvironmentVariable("QUILLO_ORIENTATION_DECISIONS");
    const QString root = qEnvironmentVariable("QUILLO_SHIPPED_MODELS_DIR");
    if (folder.isEmpty() || out.isEmpty() || root.isEmpty()) {
        state.SkipWithError("QUILLO_ORIENTATION_SHOTS, QUILLO_ORIENTATION_DECISIONS and QUILLO_SHIPPED_MODELS_DIR name "
                            "the shots, the decisions file and the models");
        return;
    }
    const double scale = qEnvironmentVariableIsSet("QUILLO_ORIENTATION_SCALE")
        ? qEnvironmentVariable("QUILLO_ORIENTATION_SCALE").toDouble()
        : 1.0;
    const bool whole = qEnvironmentVariable("QUILLO_ORIENTATION_WHOLE") != QLatin1String("0");
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        state.SkipWithError("cannot write the decisions file");
        return;
    }
    QTextStream lines(&file);
    const AutoOrient orienter(root, nullptr);
    doc::imaging::PageGeometryOptions options;
    options.secondLook = false;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    int shots = 0;
    for (auto _ : state) {
        for (const QString& name : names) {
            QImage upright(QDir(folder).filePath(name));
            if (upright.isNull()) {
                continue;
            }
            upright = upright.convertToFormat(QImage::Format_RGB32);
            if (scale != 1.0) {
                upright = upright.scaled(upright.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            for (int turn = 0; turn < 360; turn += 90) {
                const QImage shot = turn == 0 ? upright : upright.transformed(QTransform().rotate(turn));
                QElapsedTimer timer;
                timer.start();
                const AutoOrientResult shotDecision =
                    whole ? orienter.detect(shot, AutoOrient::Auto) : AutoOrientResult{-1, 0.0, QStringLiteral("model")};
                const qint64 wholeMs = timer.elapsed();
                const doc::imaging::PageGeometryResult geometry =
                    doc::imaging::inferPageGeometry(shot, root, false, options);
                const int wholeAngle = shotDecision.method == QLatin1String("model") ? shotDecision.correctionAngle : 0;
                lines << name << '\t' << turn << '\t' << (360 - turn) % 360 << '\t' << wholeAngle << '\t'
                      << shotDecision.confidence << '\t' << wholeMs << '\t' << geometry.orientationAngle << '\t'
                      << geometry.orientationConfidence << '\t' << geometry.orientationMs << '\t'
                      << (geometry.status == doc::imaging::PageGeometryApplied ? 1 : 0) << '\n';
                lines.flush();
                ++shots;
            }
        }
    }
    state.counters["shots"] = shots;
}

} // namespace

BENCHMARK(BM_OrientationShots)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
