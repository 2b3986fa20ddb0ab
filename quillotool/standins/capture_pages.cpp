/*
 * Shows a notice with a back button and tracks one capture session for the page. A clear request
 * marks the session as pending and emits a signal; clearCaptureSession then swaps the session for
 * a new one, and the handlers take the answers, matched by session ID. All of it works on the same
 * token and two flags.
 */
#include "quillotool/standins/capture_pages.h"

#include "doc-app/capture/capture_session_repository.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

CaptureStandInPage::CaptureStandInPage(QWidget* parent,
                                       std::shared_ptr<doc::app::CaptureSessionRepository> repository, int source)
    : QWidget(parent)
    , repository_(std::move(repository))
    , source_(source)
{
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* label = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "此版本尚未提供设备采集"), this);
    label->setObjectName(QStringLiteral("captureUnavailableLabel"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* back = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/shell/mainwindow", "返回首页"), this);
    back->setObjectName(QStringLiteral("captureBackButton"));
    back->setProperty("cssClass", QStringLiteral("secondary"));
    layout->addWidget(back, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(back, &QPushButton::clicked, this, &CaptureStandInPage::backRequested);
}

CaptureStandInPage::~CaptureStandInPage() = default;

void CaptureStandInPage::enterInsertMode(int insertIndex)
{
    // Negative positions become 0, since a negative index means that insert mode is off.
    insertIndex_ = qMax(0, insertIndex);
}

void CaptureStandInPage::leaveInsertMode()
{
    insertIndex_ = -1;
}

void CaptureStandInPage::adoptSession(const doc::app::CaptureSessionToken& token)
{
    session_ = token;
    // Both flags describe the previous session and must not carry over.
    handedOver_ = false;
    clearPending_ = false;
}

void CaptureStandInPage::requestClearSession()
{
    if (session_.sessionId.isNull() || clearPending_) {
        return;
    }
    // Set before the signal, because a directly connected receiver may answer during the emit; set
    // afterwards, it would undo that answer.
    clearPending_ = true;
    emit clearCaptureSessionRequested(session_);
}

void CaptureStandInPage::handleSessionHandedOver(const QUuid& sessionId)
{
    // Without the null check, a null ID would match a page that has no session.
    if (!sessionId.isNull() && sessionId == session_.sessionId) {
        handedOver_ = true;
    }
}

void CaptureStandInPage::handleSessionCleared(const QUuid& sessionId)
{
    if (!sessionId.isNull() && sessionId == session_.sessionId) {
        clearPending_ = false;
    }
}

bool CaptureStandInPage::clearCaptureSession(const doc::app::CaptureSessionToken& token, QString* error)
{
    const auto refuse = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    if (!repository_ || token.sessionId.isNull() || token.sessionId != session_.sessionId) {
        return refuse(QStringLiteral("待清空的采集会话已经失效"));
    }
    // The token may be outdated, so the repository is asked for the present state. With token
    // revision 4 and stored revision 5 the call is refused and nothing is removed.
    const doc::app::CaptureSessionRepository::Session snapshot = repository_->sessionSnapshot(token.sessionId);
    if (snapshot.sessionId.isNull()) {
        return refuse(QStringLiteral("待清空的采集会话已经失效"));
    }
    // The user confirmed what the session held at that revision, not later pages.
    if (snapshot.revision != token.revision) {
        return refuse(QStringLiteral("待清空的采集会话已经变化"));
    }
    QString removeError;
    if (!repository_->removeSession(token.sessionId, &removeError)) {
        return refuse(removeError);
    }
    const doc::app::CaptureSessionToken next = repository_->createSession(source_);
    // Adopted before the check: the old session is already gone, so after a failed creation the
    // page holds a null session, for which requestClearSession does nothing.
    adoptSession(next);
    if (next.sessionId.isNull()) {
        return refuse(QStringLiteral("无法创建新的采集文档"));
    }
    return true;
}
