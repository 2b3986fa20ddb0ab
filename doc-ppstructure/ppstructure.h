#pragma once

#include "doc-ppstructure/model/model_registry.h"
#include "doc-ppstructure/ocr_provider.h"
#include "doc-ppstructure/stages/pipeline_stage.h"
#include "doc-ppstructure/structure_result.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QStringList>

#include <functional>
#include <memory>

namespace doc::ppstructure {

class IInferenceEngine;

// The page structure pipeline: document orientation, unwarping, text-line
// orientation, layout, OCR and table stages sharing one inference engine,
// and the assembly of their outputs into one page result. Calls to one
// system come from one thread at a time.
class StructureSystem {
public:
    static std::unique_ptr<StructureSystem> create(bool enableDocOrientation, bool enableDocUnwarping,
                                                   bool enableTextlineOrientation, bool enableLayout,
                                                   bool enableOcr, bool enableTable);
    ~StructureSystem();

    StructureSystem(const StructureSystem&) = delete;
    StructureSystem& operator=(const StructureSystem&) = delete;

    // Creates the engine and the enabled stages and initialises them. False
    // only when no engine can be created; a stage whose model is missing
    // stays uninitialised and is skipped. A second call changes nothing.
    bool initialize(const QString& modelsRoot);
    // Initialised, with an engine and an initialised layout stage.
    bool isReady() const;
    // "library", per catalogue entry its model check under "capabilities", "ready".
    QJsonObject statusJson() const;
    // Borrowed; the caller keeps the provider alive while the system lives.
    void setOcrProvider(IOcrProvider* provider);
    // Empty for a null image or before initialize.
    StructuredDocumentResult analyzePage(const QImage& pageImage);

    static QList<PageLayoutRegion> parseLayoutRegions(const StageOutput& output);
    static QList<TextBlock> parseTextBlocks(const StageOutput& output);
    static QList<TableBlock> parseTables(const StageOutput& output);

private:
    enum Slot { DocOrientationSlot, DocUnwarpingSlot, TextlineOrientationSlot, LayoutSlot, OcrSlot, TableSlot, SlotCount };

    StructureSystem() = default;

    StructuredDocumentResult assemble(const QImage& workingImage, const QList<PageLayoutRegion>& regions,
                                      const QList<TextBlock>& textBlocks, const QList<TableBlock>& tables) const;
    IPipelineStage* readyStage(Slot slot) const;

    bool m_switches[SlotCount] = {true, false, false, true, true, true};
    // Stages and holders borrow the engine; the destructor releases them first.
    std::unique_ptr<IInferenceEngine> m_engine;
    std::unique_ptr<IPipelineStage> m_stages[SlotCount];
    std::unique_ptr<AuxiliaryModelHolder> m_formulaModel;
    std::unique_ptr<AuxiliaryModelHolder> m_sealModel;
    IOcrProvider* m_ocrProvider = nullptr;
    ModelRegistry m_modelRegistry;
    QString m_modelsRoot;
    bool m_initialized = false;
};

// Progress of an analysis: percent, stage identifier and a detail for users.
// May be empty.
using StructuredProgressCallback = std::function<void(int percent, const QString& stage, const QString& detail)>;

// One structure system with its switches, made and initialised in one step.
// When the initialisation fails the wrapper holds no system and every call
// degrades: not ready, an empty result, a status saying so.
class PPStructure {
public:
    struct Config {
        QString modelsRoot;
        bool docOrientation = true;
        bool docUnwarping = false;
        bool layout = true;
        bool ocr = true;
        bool table = true;
        bool textlineOrientation = false;

        // In the pipeline's fixed order.
        QStringList enabledStageIds() const;
    };

    // Never null; ask isReady.
    static std::unique_ptr<PPStructure> create(const Config& config);

    bool isReady() const;
    QJsonObject statusJson() const;
    // Borrowed; ignored without a system.
    void setOcrProvider(IOcrProvider* provider);
    StructuredDocumentResult analyze(const QImage& image, const StructuredProgressCallback& progress);

    const Config& config() const { return m_config; }

private:
    Config m_config;
    std::unique_ptr<StructureSystem> m_system;
};

} // namespace doc::ppstructure
