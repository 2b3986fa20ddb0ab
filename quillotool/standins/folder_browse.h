/*
 * Supplies small types for folder browsing and batch work; apart from the provider's depth limit
 * they carry no state or behaviour of their own.
 */
#pragma once

#include <QtCore/QObject>

namespace standin {

class LocalFolderBrowseDirectoryProvider
{
public:
    // A limit below 1 is stored as 0: -3 gives 0, while 4 stays 4.
    explicit LocalFolderBrowseDirectoryProvider(int depthLimit)
        : depthLimit_(depthLimit < 1 ? 0 : depthLimit)
    {}
    int depthLimit() const { return depthLimit_; }

private:
    int depthLimit_;
};

class SourceFolderPreviewLoader
{
};

class QtFolderPreviewTaskExecutor : public QObject
{
    Q_OBJECT

public:
    explicit QtFolderPreviewTaskExecutor(QObject* parent = nullptr)
        : QObject(parent)
    {}
};

class FileBatchCoordinator : public QObject
{
    Q_OBJECT

public:
    explicit FileBatchCoordinator(QObject* parent = nullptr)
        : QObject(parent)
    {}
};

} // namespace standin
