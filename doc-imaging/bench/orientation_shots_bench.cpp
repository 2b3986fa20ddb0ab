// The orientation decisions on a folder of desk photographs whose page
// stands upright (models/page_geometry/tools/orientation_shots.py), each
// turned the four ways, as page geometry asks for them (AutoOrient::detect
// on the whole shot). One line a shot and turn goes to the file
// QUILLO_ORIENTATION_DECISIONS: name, turn, the right correction, the
// decision's angle, its confidence and milliseconds; two such files (two
// builds) are compared by models/page_geometry/tools/orientation_decisions.py.
// Then the views' vote alone (angle, confidence, ms) and the line check's
// answer (angle, confidence, ms, the pieces it read), asked on every shot,
// so the vote under which the lines are asked can be scored from one file
// (models/page_geometry/tools/orientation_thresholds.py); the decision and
// its milliseconds are the ones detect gives (the lines only where asked).
// QUILLO_ORIENTATION_SCALE enlarges the shots first (2: a 2000-pixel shot at
// the camera's 4000). The models root is QUILLO_SHIPPED_MODELS_DIR.

#include "doc-imaging/orientation/auto_orient.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTransform>

namespace {

// The turn page geometry makes of a decision: none unless the model decided.
int angleOf(const AutoOrientResult& decision)
{
    return decision.method == QLatin1String("model") ? decision.correctionAngle : 0;
}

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
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        state.SkipWithError("cannot write the decisions file");
        return;
    }
    QTextStream lines(&file);
    const AutoOrient orienter(root, nullptr);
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
                const AutoOrientReadings both = orienter.readings(shot);
                const AutoOrientResult& decision = both.linesAsked ? both.lines : both.views;
                const qint64 ms = both.viewsMs + (both.linesAsked ? both.linesMs : 0);
                lines << name << '\t' << turn << '\t' << (360 - turn) % 360 << '\t' << angleOf(decision) << '\t'
                      << decision.confidence << '\t' << ms << '\t' << angleOf(both.views) << '\t'
                      << both.views.confidence << '\t' << both.viewsMs << '\t' << angleOf(both.lines) << '\t'
                      << both.lines.confidence << '\t' << both.linesMs << '\t' << both.linesDetail << '\n';
                lines.flush();
                ++shots;
            }
        }
    }
    state.counters["shots"] = shots;
}

} // namespace

BENCHMARK(BM_OrientationShots)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
