#include "doc-ui/dialogs/batchprogressdialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

BatchProgressDialog::BatchProgressDialog(QWidget* parent, const QString& title, bool cancellable)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BatchProgressDialog"));
    setAttribute(Qt::WA_StyledBackground, false);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("BatchProgressCard"));
    card_->setStyleSheet(QStringLiteral("QWidget#BatchProgressCard { background: #FFFFFF; border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);

    auto* heading = new QLabel(title, card_);
    heading->setStyleSheet(QStringLiteral("color: #0F172A; font-size: 15px; font-weight: 600;"));
    stage_ = new QLabel(card_);
    stage_->setStyleSheet(QStringLiteral("color: #334155; font-size: 13px;"));
    stage_->setWordWrap(true);
    bar_ = new QProgressBar(card_);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(8);
    percent_ = new QLabel(card_);
    percent_->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px;"));
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(bar_, 1);
    barRow->addWidget(percent_);
    detail_ = new QLabel(card_);
    detail_->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 12px;"));
    detail_->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(stage_);
    layout->addLayout(barRow);
    layout->addWidget(detail_);
    if (cancellable) {
        auto* cancel = new QPushButton(
            QCoreApplication::translate("Quillo::doc-ui/dialogs/batchprogressdialog", "取消"), card_);
        cancel->setObjectName(QStringLiteral("batchProgressCancel"));
        cancel->setProperty("cssClass", QStringLiteral("secondary"));
        connect(cancel, &QPushButton::clicked, this, &BatchProgressDialog::cancelRequested);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
    }
    if (parent) {
        parent->installEventFilter(this);
    }
    layoutCard();
    raise();
    show();
}

void BatchProgressDialog::setStage(const QString& text)
{
    stage_->setText(text);
}

void BatchProgressDialog::setDetail(const QString& text)
{
    detail_->setText(text);
}

void BatchProgressDialog::setProgress(int current, int total)
{
    total = std::max(total, 1);
    current = std::clamp(current, 0, total);
    bar_->setRange(0, total);
    bar_->setValue(current);
    percent_->setText(QStringLiteral("%1%").arg(current * 100 / total));
}

void BatchProgressDialog::setIndeterminate(bool busy)
{
    if (busy) {
        bar_->setRange(0, 0);
        percent_->clear();
    } else if (bar_->maximum() == 0) {
        setProgress(0, 1);
    }
}

QString BatchProgressDialog::stage() const
{
    return stage_->text();
}

QString BatchProgressDialog::detail() const
{
    return detail_->text();
}

QString BatchProgressDialog::percentText() const
{
    return percent_->text();
}

void BatchProgressDialog::layoutCard()
{
    if (!parentWidget()) {
        return;
    }
    setGeometry(parentWidget()->rect());
    const int width = std::min(420, std::max(260, this->width() - 48));
    card_->setFixedWidth(width);
    card_->adjustSize();
    card_->move((this->width() - card_->width()) / 2, (height() - card_->height()) / 2);
}

bool BatchProgressDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        layoutCard();
    }
    return QWidget::eventFilter(watched, event);
}

void BatchProgressDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}

void BatchProgressDialog::mousePressEvent(QMouseEvent* event)
{
    // The page under the card stays out of reach while the run goes on.
    event->accept();
}
