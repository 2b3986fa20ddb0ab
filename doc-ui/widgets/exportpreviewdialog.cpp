#include "doc-ui/widgets/exportpreviewdialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {



constexpr int kPreviewEdge = 420;

} // namespace

ExportPreviewDialog::ExportPreviewDialog(QWidget* parent, int pageCount, PagePreviewProvider provider,
                                         const QString& formatId, int currentPageIndex)
    : QWidget(parent)
    , m_pageCount(std::max(0, pageCount))
    , m_provider(std::move(provider))
    , m_formatId(formatId)
{
    setObjectName(QStringLiteral("ExportPreviewDialog"));
    setAttribute(Qt::WA_StyledBackground, false);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("ExportPreviewCard"));
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    m_card->setStyleSheet(QStringLiteral("QWidget#ExportPreviewCard { background: #FFFFFF; border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    auto* title = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "导出预览"), m_card);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #0F172A;"));
    layout->addWidget(title);

    m_preview = new QLabel(m_card);
    m_preview->setObjectName(QStringLiteral("exportPreviewImage"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(kPreviewEdge, kPreviewEdge);
    m_preview->setStyleSheet(QStringLiteral("background: #F1F5F9; border-radius: 8px;"));
    layout->addWidget(m_preview, 1);

    auto* navigation = new QHBoxLayout();
    auto* previous = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "上一页"), m_card);
    auto* next = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "下一页"), m_card);
    m_pageLabel = new QLabel(m_card);
    m_pageLabel->setStyleSheet(QStringLiteral("color: #475569;"));
    navigation->addWidget(previous);
    navigation->addStretch(1);
    navigation->addWidget(m_pageLabel);
    navigation->addStretch(1);
    navigation->addWidget(next);
    layout->addLayout(navigation);

    auto* range = new QHBoxLayout();
    range->addWidget(new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "页码范围"), m_card));
    m_from = new QSpinBox(m_card);
    m_to = new QSpinBox(m_card);
    for (QSpinBox* box : {m_from, m_to}) {
        box->setRange(1, std::max(1, m_pageCount));
    }
    m_from->setValue(1);
    m_to->setValue(std::max(1, m_pageCount));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("–"), m_card));
    range->addWidget(m_to);
    range->addStretch(1);
    layout->addLayout(range);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "取消"), m_card);
    cancel->setObjectName(QStringLiteral("exportPreviewCancel"));
    auto* confirm = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "导出"), m_card);
    confirm->setObjectName(QStringLiteral("exportPreviewConfirm"));
    confirm->setProperty("cssClass", QStringLiteral("primary"));
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    connect(previous, &QPushButton::clicked, this, [this]() { showPage(m_shownPage - 1); });
    connect(next, &QPushButton::clicked, this, [this]() { showPage(m_shownPage + 1); });
    connect(cancel, &QPushButton::clicked, this, &ExportPreviewDialog::cancelled);
    connect(confirm, &QPushButton::clicked, this, [this]() {
        QVariantMap params;
        params.insert(QStringLiteral("pageFrom"), m_from->value());
        params.insert(QStringLiteral("pageTo"), m_to->value());
        emit exportRequested(m_formatId, params);
    });

    if (parent) {
        parent->installEventFilter(this);
    }
    showPage(std::clamp(currentPageIndex, 0, std::max(0, m_pageCount - 1)));
    layoutOverParent();
    show();
    raise();
    setFocus();
}

void ExportPreviewDialog::showPage(int index)
{
    if (m_pageCount == 0) {
        m_pageLabel->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "没有可导出的页面"));
        return;
    }
    m_shownPage = std::clamp(index, 0, m_pageCount - 1);
    m_pageLabel->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "第 %1 / %2 页").arg(m_shownPage + 1).arg(m_pageCount));
    const QImage image = m_provider ? m_provider(m_shownPage, kPreviewEdge) : QImage();
    m_preview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    if (image.isNull()) {
        m_preview->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "无法生成预览"));
    }
}

void ExportPreviewDialog::layoutOverParent()
{
    if (QWidget* host = parentWidget()) {
        setGeometry(host->rect());
    }
    m_card->adjustSize();
    const QSize card = m_card->sizeHint().boundedTo(size() - QSize(40, 40)).expandedTo(QSize(320, 240));
    m_card->setGeometry((width() - card.width()) / 2, (height() - card.height()) / 2, card.width(), card.height());
}

bool ExportPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        layoutOverParent();
    }
    return QWidget::eventFilter(watched, event);
}

void ExportPreviewDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(15, 23, 42, 110));
}

void ExportPreviewDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}
