#pragma once

#include "doc-ppstructure/stages/skeleton_stage.h"

namespace doc::ppstructure {

// Flattening of curved or warped pages; registered and initialised, the
// page passes through unchanged until the model is wired in.
class DocUnwarpingStage final : public SkeletonStage {
public:
    QString id() const override;
    QString displayName() const override;

protected:
    QString modelDirectory() const override;
    QString readyMessage() const override;
    QString skippedMessage() const override;
};

} // namespace doc::ppstructure
