/*
 * Shows the runtime log as read-only text together with its location and size, and offers to copy
 * or export it. The constructor builds the widgets and ends with a first refresh(), which reads
 * path, text and size again on every call. Copying takes the text on screen, while exporting hands
 * a chosen path to exportRuntimeLog(). All three actions report through the same status label, so
 * a later message replaces an earlier one.
 */
#include "doc-ui/widgets/runtimelogpage.h"

#include "doc-domain/logging/runtime_log.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

const char* const kSecondaryStyle =
    "QPushButton { background: #FFFFFF; color: #334155; border: 1px solid #CBD5E1; border-radius: 7px;"
    " padding: 6px 14px; font-size: 13px; }"
    "QPushButton:hover { background: #EFF6FF; color: #1D4ED8; border-color: #93C5FD; }";

const char* const kPrimaryStyle =
    "QPushButton { background: #2563EB; color: #FFFFFF; border: 1px solid #2563EB; border-radius: 7px;"
    " padding: 6px 14px; font-size: 13px; }"
    "QPushButton:hover { background: #1D4ED8; border-color: #1D4ED8; }";

QPushButton* makeButton(const QString& text, const char* style, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString::fromLatin1(style));
    return button;
}

} // namespace

RuntimeLogPage::RuntimeLogPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    auto* title = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "运行日志"), this);
    title->setStyleSheet(QStringLiteral("font-size:15px;font-weight:600;color:#1E293B;"));
    auto* description = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage",
                                    "这里记录软件运行过程中的关键信息。遇到打不开文件、扫描不到设备或闪退时，"
                                    "可以导出日志发给技术人员排查。"),
        this);
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("font-size:12px;color:#64748B;line-height:18px;"));
    locationLabel_ = new QLabel(this);
    locationLabel_->setObjectName(QStringLiteral("RuntimeLogLocation"));
    locationLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    locationLabel_->setStyleSheet(QStringLiteral(
        "background:#F8FAFC;border:1px solid #E2E8F0;border-radius:7px;padding:8px;color:#475569;font-size:12px;"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    refreshButton_ =
        makeButton(QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "刷新"), kSecondaryStyle, this);
    refreshButton_->setObjectName(QStringLiteral("RuntimeLogRefresh"));
    copyButton_ =
        makeButton(QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "复制"), kSecondaryStyle, this);
    copyButton_->setObjectName(QStringLiteral("RuntimeLogCopy"));
    exportButton_ = makeButton(QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "导出 TXT"),
                               kPrimaryStyle, this);
    exportButton_->setObjectName(QStringLiteral("RuntimeLogExport"));
    buttons->addWidget(refreshButton_);
    buttons->addWidget(copyButton_);
    buttons->addWidget(exportButton_);
    buttons->addStretch();

    logView_ = new QPlainTextEdit(this);
    logView_->setObjectName(QStringLiteral("RuntimeLogView"));
    logView_->setReadOnly(true);
    // Long entries stay on one line and scroll sideways, which keeps one log line per visual line.
    logView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    logView_->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: #0F172A; color: #E2E8F0; border: 1px solid #CBD5E1; border-radius: 8px;"
        " padding: 8px; font-family: Menlo,Consolas,monospace; font-size: 12px; }"));

    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("RuntimeLogStatus"));
    statusLabel_->setStyleSheet(QStringLiteral("font-size:12px;color:#64748B;"));

    layout->addWidget(title);
    layout->addWidget(description);
    layout->addWidget(locationLabel_);
    layout->addLayout(buttons);
    layout->addWidget(logView_, 1);
    layout->addWidget(statusLabel_);

    connect(refreshButton_, &QPushButton::clicked, this, &RuntimeLogPage::refresh);
    connect(copyButton_, &QPushButton::clicked, this, &RuntimeLogPage::copyLog);
    connect(exportButton_, &QPushButton::clicked, this, &RuntimeLogPage::exportLog);
    // Has to come last, because refresh() writes to the labels and the view created above.
    refresh();
}

RuntimeLogPage::~RuntimeLogPage() = default;

void RuntimeLogPage::refresh()
{
    const QString path = currentRuntimeLogPath();
    locationLabel_->setText(
        QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "保存位置：%1").arg(path));
    const QString text = readRuntimeLog();
    logView_->setPlainText(
        text.isEmpty() ? QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "暂无日志。") : text);
    // Moves to the end of the log. It must follow setPlainText(), since the scroll maximum depends
    // on the new text.
    logView_->verticalScrollBar()->setValue(logView_->verticalScrollBar()->maximum());
    const QFileInfo info(path);
    // Rounds up to whole kilobytes: 1 byte and 1024 bytes both give 1, 1025 bytes give 2, and an
    // empty file gives 0. The size is taken from the file after the text was read, so it may
    // include lines not yet in the view.
    const QString kilobytes = info.exists() ? QString::number((info.size() + 1023) / 1024) : QStringLiteral("0");
    // Both values go into one arg() call, which fills %1 and %2 in a single pass; translations
    // have to keep both markers.
    statusLabel_->setText(
        QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "最后刷新：%1    文件大小：%2 KB")
            .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), kilobytes));
}

// Copies the view's text without reading the log again, so lines written since the last refresh()
// are not included.
void RuntimeLogPage::copyLog()
{
    QGuiApplication::clipboard()->setText(logView_->toPlainText());
    statusLabel_->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "日志已复制到剪贴板。"));
}

void RuntimeLogPage::exportLog()
{
    // The name carries the current time down to the second, so exports made at different moments
    // get different suggestions. arg() applies to the translated part, which must keep its %1.
    const QString defaultName =
        QStringLiteral("Vellumo")
        + QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "运行日志-%1.txt")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // The page can be destroyed while the file dialog is open, for instance when the popup that
    // owns it closes. The pointer then turns null, and it has to be tested before any member is
    // touched.
    const QPointer<RuntimeLogPage> self(this);
    const QString target = NativeFileDialogHelper::getSaveFileName(
        this, QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "导出运行日志"), defaultName,
        QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "文本文件 (*.txt)"));
    // An empty target means that no file was chosen; the status label then keeps its last text.
    if (!self || target.isEmpty()) {
        return;
    }
    QString error;
    // Receives only the path, not the view's text, so what is exported does not depend on the last
    // refresh(). On failure the label shows the error text filled in by the call.
    if (exportRuntimeLog(target, &error)) {
        statusLabel_->setText(
            QCoreApplication::translate("Quillo::doc-ui/widgets/runtimelogpage", "日志已导出：%1").arg(target));
    } else {
        statusLabel_->setText(error);
    }
}
