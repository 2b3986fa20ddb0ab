#pragma once

#include "doc-app/capture/capture_save_coordinator.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

// The strip above the page queue that says where the current capture is
// saved and opens the output settings and the saved notice. It owns the
// persistent output settings: read when built, written when applied.
class CaptureOutputBar : public QWidget {
    Q_OBJECT

public:
    explicit CaptureOutputBar(QWidget* parent = nullptr);
    ~CaptureOutputBar() override;

    CaptureOutputSettings settings() const;
    void setSessionOutputFiles(const QStringList& files);
    QStringList sessionOutputFiles() const { return sessionOutputFiles_; }
    void setSaveStatus(const QString& message, bool failed);
    void setSettingsLocked(bool locked);
    bool isSettingsLocked() const { return settingsLocked_; }
    // 0 continue capturing, 1 open the save location, 2 start the next document.
    int showSavedDialog(int pageCount);
    bool revealSavedOutput();
    QString pathText() const { return fullPathText_; }

    static QString defaultOutputDirectory();
    static QString defaultTemplate();
    // The saved location of the first page as the user is shown it.
    static QString fileNamePreview(const QString& nameTemplate, CaptureOutputFormat format);
    // Stored format texts that name a document format of earlier versions.
    static bool isLegacyFormatValue(const QString& value);

signals:
    void settingsChanged(CaptureOutputSettings settings);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUi();
    void loadSettings();
    void saveSettings();
    void applySettings(const CaptureOutputSettings& settings);
    void refreshPathLabel();
    void setPathText(const QString& text, bool error);
    void updateElidedPath();
    void openSettingsDialog();
    void showImageOnlyMigrationNotice();

    QLabel* pathLabel_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    bool settingsLocked_ = false;
    QString fullPathText_;
    QString outputDirectory_;
    CaptureOutputFormat format_ = CaptureOutputFormat::Jpg;
    CaptureQuality assetQuality_ = CaptureQuality::Medium;
    QStringList sessionOutputFiles_;
    QString fileNameTemplate_;
};
