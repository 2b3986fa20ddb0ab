#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The "设备管理" tab: an administrator binds this machine to the enterprise
// device-management back end once, and later sees the connection state or
// changes the server address or device name. The access password lives
// only in this page's memory until the enrolment finishes or the change is
// cancelled.
class DeviceManagementSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceManagementSettingsPage(QWidget* parent = nullptr);
    ~DeviceManagementSettingsPage() override;

    void setEditing(bool requested);
    void refreshStatus();
    bool promptAccessPassword();
    void submitBinding();

private:
    void onPrimaryClicked();
    void onCancelClicked();
    void onEnrollmentFinished(bool success, const QString& message);
    void showMessage(const QString& message);
    bool confirmPlainHttp(const QStringList& addresses);
    void offerLocalUnbind();

    QLineEdit* serverField_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* codeField_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* passwordField_ = nullptr;
    QPushButton* primaryButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* statusPill_ = nullptr;
    QLabel* statusDetail_ = nullptr;
    QLabel* messageLine_ = nullptr;
    QString pendingAccessPassword_;
    bool editing_ = false;
};
