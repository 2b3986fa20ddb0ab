#pragma once

#include <QString>

class QPrinter;

// Whether the scheduler refused the job the printer's painter just handed
// over. Qt's CUPS engine ignores the answer to its submission, so a queue
// that rejects jobs still ends the painter with success; the answer stays as
// CUPS's last status on this thread. False for printers that do not go
// through CUPS (PDF output, print to file). `reason` gets the scheduler's text.
bool cupsRefusedLastJob(const QPrinter& printer, QString* reason);
