#pragma once

namespace doc::probe {

// The whole probe run: one operation named on the command line, answered on
// the standard output the process was started with; the exit code.
int runScannerProbe(int argc, char** argv);

} // namespace doc::probe
