/*
 * Supplies the fixed strings that describe the text line orientation stage: a constant id and
 * model directory, and display texts looked up through QCoreApplication::translate.
 */
#include "doc-ppstructure/stages/stages/textline_orientation/textline_orientation_stage.h"

#include <QCoreApplication>

namespace doc::ppstructure {

QString TextlineOrientationStage::id() const
{
    return QStringLiteral("textline_orientation");
}

QString TextlineOrientationStage::displayName() const
{
    return QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/textline_orientation/textline_orientation_stage",
                                       "文本行方向");
}

QString TextlineOrientationStage::modelDirectory() const
{
    return QStringLiteral("ocr/textline_orientation");
}

QString TextlineOrientationStage::readyMessage() const
{
    // The lookup runs on each call and returns the source text given here when no installed
    // translator has an entry, so a language change shows at the next call.
    return QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/textline_orientation/textline_orientation_stage",
                                       "textline_orientation stage 骨架已就绪，模型推理待接入");
}

QString TextlineOrientationStage::skippedMessage() const
{
    return QCoreApplication::translate("Quillo::doc-ppstructure/stages/stages/textline_orientation/textline_orientation_stage",
                                       "textline_orientation 未初始化，跳过");
}

} // namespace doc::ppstructure
