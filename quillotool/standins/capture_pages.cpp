#include "quillotool/standins/capture_pages.h"

#include "doc-app/capture/capture_session_repository.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

CaptureStandInPage::CaptureStandInPage(QWidget* parent,
                                       std::shared_ptr<doc::app::CaptureSessionRepository> repository)
    : QWidget(parent)
    , repository_(std::move(repository))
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
    insertIndex_ = qMax(0, insertIndex);
}

void CaptureStandInPage::leaveInsertMode()
{
    insertIndex_ = -1;
}
