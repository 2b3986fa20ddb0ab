#pragma once

#include "doc-convert-core/core/analyze_options.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace doc::app {

// The steps one export left out for want of their models: each logged
// once with the file looked for, and named to the user once at the end.
// Pages recognised at once report from their own threads.
class MissingModels {
public:
    void note(const doc::convert::SkippedModel& skipped);
    // What to tell the user, or empty when nothing was left out.
    QString notice() const;

private:
    mutable std::mutex mutex_;
    QStringList steps_;
};

} // namespace doc::app
