#pragma once

#include <QtCore/QString>

class QBoxLayout;
class QListWidget;
class QPushButton;
class QWidget;

// What the settings and help popups share: a white card with a titled header
// and a close button over a section list and its pages. The list is a column
// beside the pages on a wide card and a tab strip above them on a narrow one.
namespace popupcard {

QWidget* createCard(QWidget* popup, const QString& objectName);
// The 52 px header with `title` and a 32 x 32 close button (returned).
QPushButton* addHeader(QWidget* card, const QString& title);
QListWidget* createSectionList(QWidget* parent, const QStringList& sections);
void applySectionLayout(QBoxLayout* body, QListWidget* sections, bool narrow);

} // namespace popupcard
