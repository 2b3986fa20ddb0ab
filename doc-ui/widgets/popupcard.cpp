/*
 * Builds the pieces of a popup card from plain widgets and style sheets, and switches its section
 * list between a side column and a top strip. addHeader depends on the layout and object name that
 * createCard gives the card, so the card comes first. createSectionList and applySectionLayout
 * start from the same base style. No signals are connected here; callers wire the returned button
 * and list themselves.
 */
#include "doc-ui/widgets/popupcard.h"

#include "doc-ui/widgets/icon_utils.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace popupcard {

namespace {

const char* const kSectionListStyle =
    "QListWidget { background: #F8FAFC; border: none; border-right: 1px solid #E2E8F0; padding: 8px 0px;"
    " outline: none; }"
    "QListWidget::item { padding: 10px 20px; font-size: 13px; color: #475569;"
    " border-left: 3px solid transparent; margin: 0px; }"
    "QListWidget::item:selected { color: #1E293B; font-weight: 600; background: #EFF6FF;"
    " border-left: 3px solid #3B82F6; }"
    "QListWidget::item:hover:!selected { background: #F1F5F9; }";

} // namespace

QWidget* createCard(QWidget* popup, const QString& objectName)
{
    auto* card = new QWidget(popup);
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the card by its object name, so the background and radius do not spread
    // to child widgets. The name must therefore be usable as a style sheet id.
    card->setStyleSheet(QStringLiteral("#%1 { background: #FFFFFF; border-radius: 12px; }").arg(objectName));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return card;
}

QPushButton* addHeader(QWidget* card, const QString& title)
{
    auto* header = new QWidget(card);
    // Child names derive from the card's: a card "Help" gets "HelpHeader" and "HelpClose".
    header->setObjectName(card->objectName() + QStringLiteral("Header"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setFixedHeight(52);
    // The header paints its own background over the top of the card, so it repeats the 12 px
    // radius; square corners would cover the card's curve.
    header->setStyleSheet(QStringLiteral("#%1 { background: #FFFFFF; border-top-left-radius: 12px;"
                                         " border-top-right-radius: 12px; border-bottom: 1px solid #E2E8F0; }")
                              .arg(header->objectName()));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 0, 12, 0);
    auto* label = new QLabel(title, header);
    label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #1E293B;"));
    auto* close = new QPushButton(header);
    close->setObjectName(card->objectName() + QStringLiteral("Close"));
    close->setFixedSize(32, 32);
    close->setIcon(makeStateIcon(QStringLiteral("close"), 14, QColor(0x33, 0x41, 0x55)));
    close->setIconSize(QSize(14, 14));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; border-radius: 6px; }"
                                        "QPushButton:hover { background: #F1F5F9; }"));
    layout->addWidget(label);
    layout->addStretch();
    layout->addWidget(close);
    // Appended to the card's layout, so call this before adding the body if the header is to be on
    // top.
    card->layout()->addWidget(header);
    return close;
}

QListWidget* createSectionList(QWidget* parent, const QStringList& sections)
{
    auto* list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QString::fromLatin1(kSectionListStyle));
    list->addItems(sections);
    return list;
}

void applySectionLayout(QBoxLayout* body, QListWidget* sections, bool narrow)
{
    body->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // A body without a section list still gets its direction set.
    if (!sections) {
        return;
    }
    sections->setFlow(narrow ? QListView::LeftToRight : QListView::TopToBottom);
    sections->setWrapping(false);
    // Both limits are written for both modes, so nothing is left from the other one. Wide fixes
    // the width at 160 and frees the height; narrow fixes the height at 50 and frees the width.
    sections->setMinimumWidth(narrow ? 0 : 160);
    sections->setMaximumWidth(narrow ? QWIDGETSIZE_MAX : 160);
    sections->setMinimumHeight(narrow ? 50 : 0);
    sections->setMaximumHeight(narrow ? 50 : QWIDGETSIZE_MAX);
    sections->setHorizontalScrollBarPolicy(narrow ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Beside the pages the list reaches the card's lower left corner and
    // must follow its curve.
    const QString style = QString::fromLatin1(kSectionListStyle)
                          + (narrow ? QString() : QStringLiteral("QListWidget { border-bottom-left-radius: 12px; }"));
    // Setting a style sheet makes Qt restyle the widget, so repeated calls in the same mode skip
    // it.
    if (sections->styleSheet() != style) {
        sections->setStyleSheet(style);
    }
}

} // namespace popupcard
