#pragma once

#include "doc-ui/widgets/batchtoolparamwidget.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <utility>

class AppComboBox;
class QComboBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// What the editor files of the batch tools share; the factory and the
// public builders are in batchtoolparamwidget.h.
namespace batchtoolparam {

// The editor's top-level layout, 18 px inside its edges.
QVBoxLayout* panelLayout(QWidget* panel, int spacing);
QLabel* hintLabel(const QString& text, QWidget* parent);
// Items are added before the caller connects, so building emits nothing.
AppComboBox* choiceBox(QWidget* parent, const QList<std::pair<QString, QVariant>>& items, int current = 0);
void emitOnChoice(BatchToolParamWidget* panel, QComboBox* box);

// One family's editors by panel id.
using BatchToolEditorEntry = std::pair<QString, BatchToolParamWidget* (*)(QWidget*)>;
const QList<BatchToolEditorEntry>& adjustmentEditors();
const QList<BatchToolEditorEntry>& watermarkEditors();
const QList<BatchToolEditorEntry>& pageEditors();

} // namespace batchtoolparam
