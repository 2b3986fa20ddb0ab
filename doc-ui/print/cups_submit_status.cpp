#include "doc-ui/print/cups_submit_status.h"

#include <QPrinter>

#include <cups/cups.h>

bool cupsRefusedLastJob(const QPrinter& printer, QString* reason)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty()) {
        return false;
    }
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        return false;
    }
    if (reason) {
        *reason = QString::fromUtf8(cupsLastErrorString());
    }
    return true;
}
