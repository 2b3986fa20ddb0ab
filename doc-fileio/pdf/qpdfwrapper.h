#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

// Placeholder of an alternative PDF back end; it has no behaviour.
class QpdfWrapper : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit QpdfWrapper(QObject* parent = nullptr) : QObject(parent) {}

signals:
    void errorOccurred(QString error);
};
