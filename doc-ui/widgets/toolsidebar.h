#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabBar;

// The column of image tools at the right of the edit page, for one page or
// for a batch, with the export and print buttons below. While the editor is
// busy it refuses clicks and shows a thin progress track.
class ToolSidebar : public QWidget {
    Q_OBJECT

public:
    explicit ToolSidebar(QWidget* parent = nullptr);

    void setToolsEnabled(bool enabled);
    void setOutputActionsEnabled(bool exportEnabled, bool printEnabled);
    void setProcessing(bool busy);
    bool isProcessing() const { return m_processing; }
    void resetToSinglePageTab();
    void rebuildToolList();
    QString mode() const { return m_mode; }

signals:
    void toolClicked(const QString& toolId);
    void modeChanged(const QString& mode);
    void processingStateChanged(bool busy);

private:
    void buildToolList();
    void applyEnabling();
    void onTabChanged(int index);

    QTabBar* m_tabBar = nullptr;
    QListWidget* m_toolList = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_statusLabel = nullptr;
    QString m_mode = QStringLiteral("single");
    bool m_processing = false;
    bool m_toolsEnabled = false;
    bool m_exportEnabled = false;
    bool m_printEnabled = false;
};
