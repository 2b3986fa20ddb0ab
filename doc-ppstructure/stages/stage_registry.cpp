/*
 * Maps stage ids to factories so that stages can be created by name. registerAllStages fills the
 * table and has to run before createStage can find these stages; both reach the same hash through
 * stageRegistry.
 */
#include "doc-ppstructure/stages/stage_registry.h"

#include "doc-ppstructure/stages/stages/doc_orientation/doc_orientation_stage.h"
#include "doc-ppstructure/stages/stages/doc_unwarping/doc_unwarping_stage.h"
#include "doc-ppstructure/stages/stages/layout/layout_stage.h"
#include "doc-ppstructure/stages/stages/ocr/ocr_stage.h"
#include "doc-ppstructure/stages/stages/table/table_stage.h"
#include "doc-ppstructure/stages/stages/textline_orientation/textline_orientation_stage.h"

namespace doc::ppstructure {

namespace {

template <typename Stage>
void registerStage(const char* id)
{
    registerStageFactory(QString::fromLatin1(id), [] { return std::make_unique<Stage>(); });
}

} // namespace

QHash<QString, StageFactory>& stageRegistry()
{
    // Built on first use, so it exists however early a registration comes.
    static QHash<QString, StageFactory> registry;
    return registry;
}

void registerStageFactory(const QString& id, StageFactory factory)
{
    if (id.isEmpty() || !factory) {
        return;
    }
    stageRegistry().insert(id, std::move(factory));
}

std::unique_ptr<IPipelineStage> createStage(const QString& id)
{
    // The lookup uses constFind so that an unknown id adds no entry. The second test covers an
    // empty factory put in directly through the mutable reference.
    const QHash<QString, StageFactory>& registry = stageRegistry();
    const auto found = registry.constFind(id);
    if (found == registry.constEnd() || !*found) {
        return nullptr;
    }
    return (*found)();
}

void registerAllStages()
{
    // Calling this again is harmless: each insert replaces the factory under its id.
    registerStage<DocOrientationStage>("doc_orientation");
    registerStage<DocUnwarpingStage>("doc_unwarping");
    registerStage<TextlineOrientationStage>("textline_orientation");
    registerStage<LayoutStage>("layout");
    registerStage<OcrStage>("ocr");
    registerStage<TableStage>("table");
}

} // namespace doc::ppstructure
