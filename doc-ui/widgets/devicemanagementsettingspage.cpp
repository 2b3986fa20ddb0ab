#include "doc-ui/widgets/devicemanagementsettingspage.h"

#include "doc-audit/device_audit_manager.h"
#include "doc-ui/widgets/overlaydialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using doc::audit::DeviceAuditManager;

namespace {

const char* const kPrimaryStyle =
    "QPushButton { background: #2563EB; color: #FFFFFF; border: none; border-radius: 8px; padding: 8px 18px;"
    " font-size: 13px; font-weight: 600; }"
    "QPushButton:hover { background: #1D4ED8; }"
    "QPushButton:pressed { background: #1E40AF; }"
    "QPushButton:disabled { background: #93C5FD; color: #FFFFFF; }";

const char* const kCancelStyle =
    "QPushButton { background: #FFFFFF; color: #334155; border: 1px solid #CBD5E1; border-radius: 8px;"
    " padding: 8px 18px; font-size: 13px; }"
    "QPushButton:hover { background: #F8FAFC; border-color: #94A3B8; }"
    "QPushButton:pressed { background: #F1F5F9; }";

const char* const kDialogPasswordStyle =
    "QLineEdit { background: #FFFFFF; color: #0F172A; border: 1px solid #CBD5E1; border-radius: 8px;"
    " padding: 7px 11px; font-size: 13px; }"
    "QLineEdit:hover { border-color: #93C5FD; }"
    "QLineEdit:focus { border: 2px solid #3B82F6; padding: 6px 10px; }";

const char* const kHintGrey = "color:#94A3B8; font-size:11px; background:transparent;";
const char* const kHintGreen = "color:#15803D; font-size:11px; background:transparent;";
const char* const kWarning = "color: #B45309;";

QString pillStyle(int state)
{
    const char* text = nullptr;
    const char* background = nullptr;
    const char* border = nullptr;
    switch (state) {
    case DeviceAuditManager::Unconfigured:
        text = "#475569", background = "#F8FAFC", border = "#E2E8F0";
        break;
    case DeviceAuditManager::Connecting:
        text = "#1D4ED8", background = "#EFF6FF", border = "#BFDBFE";
        break;
    case DeviceAuditManager::Online:
        text = "#15803D", background = "#F0FDF4", border = "#BBF7D0";
        break;
    case DeviceAuditManager::Offline:
        text = "#B45309", background = "#FFFBEB", border = "#FDE68A";
        break;
    case DeviceAuditManager::Rejected:
    case DeviceAuditManager::Error:
        text = "#B91C1C", background = "#FEF2F2", border = "#FECACA";
        break;
    default:
        return {};
    }
    return QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px; padding: 8px 12px;"
                          " font-weight: 600;")
        .arg(QLatin1String(text), QLatin1String(background), QLatin1String(border));
}

QWidget* dialogHost(QWidget* page)
{
    QWidget* window = page->window();
    return window && window != page ? window : page;
}

} // namespace

DeviceManagementSettingsPage::DeviceManagementSettingsPage(QWidget* parent)
    : QWidget(parent)
{
    DeviceAuditManager& manager = DeviceAuditManager::instance();
    manager.initialize();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto* intro = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage",
                                    "由企业管理员完成一次绑定。绑定后客户端会静默上报，软件升级、覆盖重装和清除普通应用"
                                    "数据都不会解除绑定。"),
        this);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #64748B; line-height: 1.5;"));
    layout->addWidget(intro);

    auto* group = new QGroupBox(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "企业后台绑定"), this);
    group->setStyleSheet(QStringLiteral(
        "QGroupBox { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 10px; margin-top: 12px;"
        " font-size: 13px; font-weight: 600; color: #1E293B; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 14px; padding: 0px 6px; background: #FFFFFF; }"
        "QLabel { font-weight: 400; }"));
    auto* form = new QFormLayout(group);
    form->setContentsMargins(18, 30, 18, 18);
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(14);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* statusBox = new QWidget(group);
    auto* statusLayout = new QVBoxLayout(statusBox);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(4);
    // These show the server's and the network's own texts: as characters,
    // never as markup that could load images or offer links.
    statusPill_ = new QLabel(statusBox);
    statusPill_->setObjectName(QStringLiteral("DeviceStatusPill"));
    statusPill_->setTextFormat(Qt::PlainText);
    statusDetail_ = new QLabel(statusBox);
    statusDetail_->setObjectName(QStringLiteral("DeviceStatusDetail"));
    statusDetail_->setTextFormat(Qt::PlainText);
    statusDetail_->setWordWrap(true);
    statusDetail_->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px;"));
    statusLayout->addWidget(statusPill_, 0, Qt::AlignLeft);
    statusLayout->addWidget(statusDetail_);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "连接状态"),
                 statusBox);

    serverField_ = new QLineEdit(manager.serverUrl(), group);
    serverField_->setObjectName(QStringLiteral("DeviceServerField"));
    serverField_->setPlaceholderText(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage",
                                    "例如：https://audit.example.com 或 http://192.168.1.10:8080"));
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "服务器地址"),
                 serverField_);

    nameField_ = new QLineEdit(manager.deviceName(), group);
    nameField_->setObjectName(QStringLiteral("DeviceNameField"));
    if (manager.deviceName().isEmpty()) {
        nameField_->setPlaceholderText(
            QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "例如：财务部扫描电脑"));
    }
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "设备名称"),
                 nameField_);

    // The code identifies this machine to the server; the page shows only
    // enough of it to tell machines apart.
    codeField_ = new QLineEdit(doc::audit::maskedDeviceCode(manager.deviceCode()), group);
    codeField_->setObjectName(QStringLiteral("DeviceCodeField"));
    codeField_->setReadOnly(true);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "设备码"),
                 codeField_);

    passwordLabel_ = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "接入密码"), group);
    passwordField_ = new QLineEdit(group);
    passwordField_->setObjectName(QStringLiteral("DevicePasswordField"));
    passwordField_->setEchoMode(QLineEdit::Password);
    passwordField_->setPlaceholderText(QCoreApplication::translate(
        "Quillo::doc-ui/widgets/devicemanagementsettingspage", "输入后台设置的设备接入密码"));
    form->addRow(passwordLabel_, passwordField_);

    primaryButton_ = new QPushButton(group);
    primaryButton_->setObjectName(QStringLiteral("DevicePrimaryButton"));
    primaryButton_->setMinimumHeight(38);
    primaryButton_->setCursor(Qt::PointingHandCursor);
    primaryButton_->setStyleSheet(QString::fromLatin1(kPrimaryStyle));
    form->addRow(primaryButton_);

    cancelButton_ = new QPushButton(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "取消修改"), group);
    cancelButton_->setObjectName(QStringLiteral("DeviceCancelButton"));
    cancelButton_->setMinimumHeight(38);
    cancelButton_->setCursor(Qt::PointingHandCursor);
    cancelButton_->setStyleSheet(QString::fromLatin1(kCancelStyle));
    form->addRow(cancelButton_);

    messageLine_ = new QLabel(group);
    messageLine_->setObjectName(QStringLiteral("DeviceMessageLine"));
    messageLine_->setTextFormat(Qt::PlainText);
    messageLine_->setWordWrap(true);
    messageLine_->hide();
    form->addRow(messageLine_);
    layout->addWidget(group);

    auto* note = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage",
                                    "设备码由系统自动生成，不能手动修改。更换服务器地址或设备名称时，请先点击"
                                    "“修改绑定信息”并输入接入密码。"),
        this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px;"));
    layout->addWidget(note);
    layout->addStretch();

    setEditing(false);
    connect(primaryButton_, &QPushButton::clicked, this, &DeviceManagementSettingsPage::onPrimaryClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &DeviceManagementSettingsPage::onCancelClicked);
    connect(&manager, &DeviceAuditManager::statusChanged, this, &DeviceManagementSettingsPage::refreshStatus);
    connect(&manager, &DeviceAuditManager::enrollmentFinished, this,
            &DeviceManagementSettingsPage::onEnrollmentFinished);
    refreshStatus();
}

DeviceManagementSettingsPage::~DeviceManagementSettingsPage() = default;

void DeviceManagementSettingsPage::setEditing(bool requested)
{
    const bool bound = DeviceAuditManager::instance().isBound();
    editing_ = requested && bound;
    const bool locked = bound && !editing_;
    serverField_->setReadOnly(locked);
    nameField_->setReadOnly(locked);
    passwordLabel_->setVisible(!bound);
    passwordField_->setVisible(!bound);
    cancelButton_->setVisible(editing_);
    if (!bound) {
        primaryButton_->setText(
            QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "绑定后台"));
    } else if (editing_) {
        primaryButton_->setText(
            QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "保存修改"));
    } else {
        primaryButton_->setText(
            QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "修改绑定信息"));
    }
    if (editing_) {
        nameField_->setFocus();
    }
}

void DeviceManagementSettingsPage::refreshStatus()
{
    const DeviceAuditManager& manager = DeviceAuditManager::instance();
    const DeviceAuditManager::State state = manager.state();
    statusPill_->setText(QStringLiteral("● %1").arg(manager.stateText()));
    statusPill_->setStyleSheet(pillStyle(state));

    QString detail;
    const QDateTime heartbeat = manager.lastHeartbeatAt();
    if (state != DeviceAuditManager::Connecting && state != DeviceAuditManager::Online
        && !manager.statusMessage().isEmpty()) {
        detail = manager.statusMessage();
    } else if (heartbeat.isValid()) {
        detail = QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "最近验证：%1")
                     .arg(heartbeat.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    } else if (state == DeviceAuditManager::Unconfigured) {
        detail = QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage",
                                             "输入后台地址和接入密码完成绑定");
    } else if (state == DeviceAuditManager::Connecting) {
        detail =
            QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "正在验证企业后台连接…");
    }
    statusDetail_->setText(detail);
    statusDetail_->setVisible(!detail.isEmpty());
}

bool DeviceManagementSettingsPage::promptAccessPassword()
{
    const QPointer<DeviceManagementSettingsPage> self(this);
    auto* dialog = new OverlayDialog(dialogHost(this));
    dialog->setCardWidth(500);
    dialog->setTitle(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "修改绑定信息"));
    dialog->setMessage(QString());

    auto* content = new QWidget;
    content->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(9);
    auto* explanation =
        new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage",
                                               "请输入设备接入密码。保存修改时将由企业后台验证，密码不会保存在本机。"),
                   content);
    explanation->setWordWrap(true);
    explanation->setStyleSheet(QStringLiteral("color:#475569; font-size:13px; background:transparent;"));
    auto* field = new QLineEdit(content);
    field->setObjectName(QStringLiteral("AccessPasswordDialogField"));
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumHeight(40);
    field->setPlaceholderText(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "输入至少 8 位接入密码"));
    field->setStyleSheet(QString::fromLatin1(kDialogPasswordStyle));
    auto* hint = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "密码至少需要 8 位"),
        content);
    hint->setObjectName(QStringLiteral("AccessPasswordDialogHint"));
    hint->setStyleSheet(QString::fromLatin1(kHintGrey));
    contentLayout->addWidget(explanation);
    contentLayout->addWidget(field);
    contentLayout->addWidget(hint);
    dialog->setContentWidget(content);

    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "取消"),
                      QStringLiteral("cancel"), false);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "继续修改"),
                      QStringLiteral("confirm"), true);
    dialog->setButtonEnabled(QStringLiteral("confirm"), false);

    connect(field, &QLineEdit::textChanged, dialog, [dialog, hint](const QString& text) {
        const bool longEnough = text.size() >= 8;
        dialog->setButtonEnabled(QStringLiteral("confirm"), longEnough);
        hint->setStyleSheet(QString::fromLatin1(longEnough ? kHintGreen : kHintGrey));
    });
    connect(field, &QLineEdit::returnPressed, dialog, [dialog, field] {
        if (field->text().size() < 8) {
            return;
        }
        if (auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("overlayDialogButton_confirm"))) {
            confirm->click();
        }
    });
    QTimer::singleShot(0, field, [field] { field->setFocus(); });

    // The dialog is deleted only after exec() returns, unless its window
    // went away while it waited.
    const QPointer<QLineEdit> typed(field);
    const QString result = dialog->exec();
    if (!self || !typed || result != QLatin1String("confirm")) {
        return false;
    }
    pendingAccessPassword_ = typed->text();
    messageLine_->hide();
    return true;
}

bool DeviceManagementSettingsPage::confirmPlainHttp(const QStringList& addresses)
{
    auto* dialog = new OverlayDialog(dialogHost(this));
    dialog->setCardWidth(520);
    dialog->setTitle(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "使用未加密的 HTTP 连接？"));
    dialog->setMessage(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage",
                                                   "接入密码，以及此后的设备码、审计事件和页面图片，都将以明文发送到"
                                                   "以下地址，同一网络中的其他人可能截获它们：\n"
                                                   "%1\n\n"
                                                   "建议改用 HTTPS 地址。只有在受信任的内部网络中，才应由管理员确认"
                                                   "继续使用 HTTP。")
                           .arg(addresses.join(QLatin1Char('\n'))));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "取消"),
                      QStringLiteral("cancel"), true);
    dialog->addButton(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "我是管理员，仍使用 HTTP"),
        QStringLiteral("allowHttp"), false);
    return dialog->exec() == QLatin1String("allowHttp");
}

void DeviceManagementSettingsPage::submitBinding()
{
    DeviceAuditManager& manager = DeviceAuditManager::instance();
    const QString password = manager.isBound() ? pendingAccessPassword_ : passwordField_->text();
    const QStringList plainTargets = manager.plainHttpPasswordTargets(serverField_->text());
    if (!plainTargets.isEmpty()) {
        const QPointer<DeviceManagementSettingsPage> self(this);
        const bool allowed = confirmPlainHttp(plainTargets);
        if (!self || !allowed) {
            return;
        }
        manager.allowPlainHttpOnce(plainTargets);
    }
    QString error;
    if (!manager.bindDevice(serverField_->text(), nameField_->text(), password, &error)) {
        showMessage(error);
        return;
    }
    messageLine_->hide();
    primaryButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
}

void DeviceManagementSettingsPage::onPrimaryClicked()
{
    const bool bound = DeviceAuditManager::instance().isBound();
    if (!bound) {
        submitBinding();
        return;
    }
    const QPointer<DeviceManagementSettingsPage> self(this);
    if (!editing_) {
        if (promptAccessPassword() && self) {
            setEditing(true);
        }
        return;
    }
    if (!pendingAccessPassword_.isEmpty() || (promptAccessPassword() && self)) {
        submitBinding();
    }
}

void DeviceManagementSettingsPage::onCancelClicked()
{
    const DeviceAuditManager& manager = DeviceAuditManager::instance();
    serverField_->setText(manager.serverUrl());
    nameField_->setText(manager.deviceName());
    pendingAccessPassword_.clear();
    messageLine_->hide();
    setEditing(false);
}

void DeviceManagementSettingsPage::onEnrollmentFinished(bool success, const QString& message)
{
    primaryButton_->setEnabled(true);
    cancelButton_->setEnabled(true);
    passwordField_->clear();
    pendingAccessPassword_.clear();
    if (success) {
        const DeviceAuditManager& manager = DeviceAuditManager::instance();
        messageLine_->hide();
        serverField_->setText(manager.serverUrl());
        nameField_->setText(manager.deviceName());
        setEditing(false);
    } else {
        showMessage(message);
        if (DeviceAuditManager::instance().canUnbindLocally()) {
            offerLocalUnbind();
        }
    }
    refreshStatus();
}

void DeviceManagementSettingsPage::offerLocalUnbind()
{
    DeviceAuditManager& manager = DeviceAuditManager::instance();
    const QString server = manager.serverUrl();
    const QPointer<DeviceManagementSettingsPage> self(this);
    auto* dialog = new OverlayDialog(dialogHost(this));
    dialog->setCardWidth(520);
    dialog->setTitle(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "无法连接当前绑定的后台"));
    dialog->setMessage(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage",
                                    "当前绑定的后台 %1 无法连接，更换后台需要它的确认。\n\n"
                                    "如果该后台已停用，管理员可以在本机解除绑定：本机保存的绑定信息将被删除，"
                                    "尚未上传的 %2 个审计事件会保留，并在绑定新的后台后上传到新的后台。")
            .arg(server)
            .arg(manager.queuedEventCount()));
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "取消"),
                      QStringLiteral("cancel"), true);
    dialog->addButton(
        QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage", "我是管理员，在本机解除绑定"),
        QStringLiteral("unbind"), false);
    if (dialog->exec() != QLatin1String("unbind") || !self) {
        return;
    }
    QString error;
    if (!manager.unbindLocally(&error)) {
        showMessage(error);
        return;
    }
    pendingAccessPassword_.clear();
    setEditing(false);
    showMessage(QCoreApplication::translate("Quillo::doc-ui/widgets/devicemanagementsettingspage",
                                            "已在本机解除与 %1 的绑定，请输入接入密码绑定新的后台")
                    .arg(server));
}

void DeviceManagementSettingsPage::showMessage(const QString& message)
{
    messageLine_->setText(message);
    messageLine_->setStyleSheet(QString::fromLatin1(kWarning));
    messageLine_->show();
}
