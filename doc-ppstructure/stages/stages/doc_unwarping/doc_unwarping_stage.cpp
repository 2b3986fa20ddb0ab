/*
 * Supplies the texts and names that SkeletonStage asks for through its virtual methods; no image
 * work happens here. The display name and both messages are translated on each call, so they
 * follow whichever translator is installed at that moment.
 */
#include "doc-ppstructure/stages/stages/doc_unwarping/doc_unwarping_stage.h"

#include <QCoreApplication>

namespace doc::ppstructure {

QString DocUnwarpingStage::id() const
{
    return QStringLiteral("doc_unwarping");
}

QString DocUnwarpingStage::displayName() const
{
    return QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/doc_unwarping/doc_unwarping_stage",
                                       "文档去畸变/展平");
}

// The folder sits under "structured" and so differs from the id, which has no such parent.
QString DocUnwarpingStage::modelDirectory() const
{
    return QStringLiteral("structured/doc_unwarping");
}

QString DocUnwarpingStage::readyMessage() const
{
    return QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/doc_unwarping/doc_unwarping_stage",
                                       "doc_unwarping stage 骨架已就绪，模型推理待接入");
}

QString DocUnwarpingStage::skippedMessage() const
{
    return QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/doc_unwarping/doc_unwarping_stage",
                                       "doc_unwarping 未初始化，跳过");
}

} // namespace doc::ppstructure
