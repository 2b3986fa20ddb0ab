#include "doc-ui/widgets/appcombobox.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

AppComboBox::AppComboBox(QWidget* parent)
    : QComboBox(parent)
{}

AppComboBox::~AppComboBox() = default;

void AppComboBox::showPopup()
{
    if (count() == 0 || !isEnabled()) {
        return;
    }
    ensurePopup();
    popupList_->setModel(model());
    popupList_->setRootIndex(rootModelIndex());
    popupList_->setModelColumn(modelColumn());
    const QModelIndex current = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    if (current.isValid()) {
        popupList_->setCurrentIndex(current);
    }
    positionPopup();
    popup_->show();
    popupList_->setFocus(Qt::PopupFocusReason);
}

void AppComboBox::hidePopup()
{
    if (popup_) {
        popup_->hide();
    }
    QComboBox::hidePopup();
}

void AppComboBox::ensurePopup()
{
    if (popup_) {
        return;
    }
    popup_ = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    popup_->setObjectName(QStringLiteral("AppComboBoxPopup"));
    popup_->setAttribute(Qt::WA_StyledBackground, true);
    // Qt takes any frame whose parent is a combo box for the combo box's own
    // list container and leaves it out of style sheets unless it has a sheet
    // of its own; this empty rule lets the application's popup rules reach it.
    popup_->setStyleSheet(QStringLiteral("QFrame#AppComboBoxPopup {}"));
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    popupList_ = new QListView(popup_);
    popupList_->setObjectName(QStringLiteral("AppComboBoxPopupList"));
    popupList_->setUniformItemSizes(true);
    popupList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    popupList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    popupList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popupList_->setSelectionMode(QAbstractItemView::SingleSelection);
    popupList_->setTextElideMode(Qt::ElideRight);
    layout->addWidget(popupList_);
    connect(popupList_, &QListView::clicked, this, &AppComboBox::chooseItem);
}

void AppComboBox::positionPopup()
{
    // The style's border is part of the 4-px margin around the list, so
    // that the rows counted below fit without a scroll bar.
    popup_->ensurePolished();
    const int inset = std::max(0, 4 - popup_->frameWidth());
    popup_->layout()->setContentsMargins(inset, inset, inset, inset);
    popup_->setMinimumWidth(width());
    const int rows = std::clamp(count(), 1, 8);
    const QSize size(std::max(popup_->sizeHint().width(), width()), rows * 40 + 8);
    popup_->resize(size);

    QPoint position = mapToGlobal(QPoint(0, height() + 2));
    const QRect globalRect(mapToGlobal(QPoint(0, 0)), this->size());
    QScreen* screen = QGuiApplication::screenAt(globalRect.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (position.x() + size.width() > area.right()) {
            position.setX(std::max(area.left(), area.right() - size.width() + 1));
        }
        if (position.y() + size.height() > area.bottom()) {
            position.setY(globalRect.top() - size.height() - 2);
            if (position.y() < area.top()) {
                position.setY(std::max(area.top(), area.bottom() - size.height() + 1));
            }
        }
    }
    popup_->move(position);
}

void AppComboBox::chooseItem(const QModelIndex& index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled)) {
        return;
    }
    // Closed first: a choice may open a modal notice, and the list must not
    // stay above it for the notice's whole life.
    hidePopup();
    setCurrentIndex(index.row());
    emit activated(index.row());
    emit textActivated(itemText(index.row()));
}
