/*
 * Hands over to runScannerProbe(), whose result becomes the process exit code.
 */
#include "scanner-probe/scanner_probe_entry.h"

int main(int argc, char** argv)
{
    return doc::probe::runScannerProbe(argc, argv);
}
