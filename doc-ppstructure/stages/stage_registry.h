#pragma once

#include "doc-ppstructure/stages/pipeline_stage.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace doc::ppstructure {

using StageFactory = std::function<std::unique_ptr<IPipelineStage>()>;

// Process-wide, without a lock: registration and creation happen on the
// thread that initialises a structure system.
QHash<QString, StageFactory>& stageRegistry();

// Ignores an empty id or factory; replaces a factory of the same id.
void registerStageFactory(const QString& id, StageFactory factory);

// Null when nothing is registered under the id.
std::unique_ptr<IPipelineStage> createStage(const QString& id);

// The six pipeline stages, from document orientation to table.
void registerAllStages();

} // namespace doc::ppstructure
