/*
 * Keeps the page list, the current index and the modified flag, and updates each before emitting
 * its signal so that slots see the new state.
 */
#include "doc-domain/document/document.h"

#include <QDebug>

Document::Document(QObject* parent)
    : QObject(parent)
{
}

void Document::setSourceType(int type)
{
    // The cast turns negative numbers into huge ones, so one comparison rejects both -1 and 4.
    if (static_cast<unsigned>(type) > OfdFile) {
        qWarning() << "Document::setSourceType rejected invalid source type";
        return;
    }
    sourceType_ = type;
}

void Document::setCurrentIndex(int index)
{
    if (index == currentIndex_) {
        return;
    }
    currentIndex_ = index;
    emit currentPageChanged(index);
}

void Document::addPageSilent(const Page& page)
{
    pages_.append(page);
    const int index = pageCount() - 1;
    qDebug() << "[Document] addPageSilent: index=" << index << "cache=" << pages_.at(index).cachePath();
    // Listeners hear of the page before the first one becomes current.
    emit pageAdded(index);
    if (currentIndex_ < 0) {
        currentIndex_ = 0;
        emit currentPageChanged(0);
    }
}

void Document::markAllClean()
{
    qDebug() << "[Document] markAllClean: pageCount=" << pageCount();
    modified_ = false;
    for (Page& p : pages_) {
        p.markClean();
    }
}
