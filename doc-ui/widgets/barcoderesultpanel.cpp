/*
 * Lists recognised barcodes in a strip of fixed height and copies their text to the clipboard.
 * setResults() is the centre: it stores the results, fills the list, and shows or hides the whole
 * panel depending on whether there are any. List rows and m_results share the same indexes, and
 * the copy handlers and resultActivated() rely on that. Selection runs both ways, since a row
 * change is reported to the caller and setCurrentIndex() lets the caller move the row.
 */
#include "doc-ui/widgets/barcoderesultpanel.h"

#include "doc-ui/widgets/icon_utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

BarcodeResultPanel::BarcodeResultPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BarcodeResultPanel"));
    // Needed for a QWidget subclass to paint the background and top border given in its style
    // sheet.
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(180);
    setStyleSheet(QStringLiteral(
        "QWidget#BarcodeResultPanel { background: #FFFFFF; border-top: 1px solid #E2E8F0; }"
        "QPushButton#BarcodeResultCopyAllButton { min-width: 104px; min-height: 28px; padding: 0 12px; border: none;"
        " border-radius: 7px; background: #3B82F6; color: #FFFFFF; font-size: 12px; font-weight: 600; }"
        "QPushButton#BarcodeResultCopyAllButton:hover { background: #2563EB; }"
        "QPushButton#BarcodeResultCopyAllButton:pressed { background: #1D4ED8; }"
        "QPushButton#BarcodeResultCopyAllButton:disabled { background: #93C5FD; color: #FFFFFF; }"
        "QPushButton#BarcodeResultCloseButton { border: none; border-radius: 6px; background: transparent; padding: 0; }"
        "QPushButton#BarcodeResultCloseButton:hover { background: #F1F5F9; }"
        "QPushButton#BarcodeResultCloseButton:pressed { background: #E2E8F0; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout();
    auto* title = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/barcoderesultpanel", "条码识别结果"), this);
    title->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700; color: #0F172A;"));
    header->addWidget(title);
    header->addStretch(1);
    m_copyAllButton =
        new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/barcoderesultpanel", "全部复制"), this);
    m_copyAllButton->setObjectName(QStringLiteral("BarcodeResultCopyAllButton"));
    m_copyAllButton->setIcon(makeStateIcon(QStringLiteral("copy"), 14, QColor(51, 65, 85)));
    m_copyAllButton->setIconSize(QSize(14, 14));
    m_copyAllButton->setMinimumWidth(104);
    m_copyAllButton->setFixedHeight(28);
    m_copyAllButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_copyAllButton->setCursor(Qt::PointingHandCursor);
    m_copyAllButton->setProperty("cssClass", QStringLiteral("primary"));
    header->addWidget(m_copyAllButton);
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("BarcodeResultCloseButton"));
    m_closeButton->setIcon(makeStateIcon(QStringLiteral("close"), 14, QColor(51, 65, 85)));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setFixedSize(28, 28);
    m_closeButton->setToolTip(QCoreApplication::translate("Quillo::doc-ui/widgets/barcoderesultpanel", "关闭条码识别结果"));
    m_closeButton->setProperty("cssClass", QStringLiteral("icon"));
    header->addWidget(m_closeButton);
    layout->addLayout(header);

    m_list = new QListWidget(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 8px; padding: 4px; }"
        "QListWidget::item { padding: 6px 10px; border-radius: 4px; color: #334155;"
        " font-family: 'Monaco', 'Menlo', monospace; font-size: 12px; }"
        "QListWidget::item:hover { background: #EFF6FF; color: #1D4ED8; }"
        "QListWidget::item:selected { background: #DBEAFE; color: #1D4ED8; }"));
    layout->addWidget(m_list, 1);

    m_emptyLabel =
        new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/barcoderesultpanel", "未识别到条码"), this);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 12px;"));
    m_emptyLabel->hide();
    layout->addWidget(m_emptyLabel);

    // Joins the texts with line breaks and no trailing one: results "A" and "B" put "A", a newline
    // and "B" on the clipboard.
    connect(m_copyAllButton, &QPushButton::clicked, this, [this]() {
        if (m_results.isEmpty()) {
            return;
        }
        QStringList texts;
        for (const doc::recognition::RecognizedBarcode& result : std::as_const(m_results)) {
            texts.append(result.text);
        }
        QGuiApplication::clipboard()->setText(texts.join(QLatin1Char('\n')));
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = m_list->row(item);
        // Checks the row against m_results, not the list, because that is the container about to
        // be indexed.
        if (row >= 0 && row < m_results.size()) {
            QGuiApplication::clipboard()->setText(m_results.at(row).text);
        }
    });
    // Fires for changes made in code as well as by the user, so setResults() and setCurrentIndex()
    // can also lead to resultActivated(). A row of -1 means no current row and is not reported.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            emit resultActivated(row);
        }
    });
    connect(m_closeButton, &QPushButton::clicked, this, [this]() {
        // Emptying comes first, so a listener to closeRequested() that asks for results() gets an
        // empty list. It also hides the panel.
        setResults({});
        emit closeRequested();
    });

    // Starts the panel in its empty state: hidden, with copying disabled.
    setResults({});
}

// Replaces the previous results completely. An empty list hides the panel itself, not just the
// rows; a filled one shows it again, so callers need no separate show() or hide().
void BarcodeResultPanel::setResults(const QList<doc::recognition::RecognizedBarcode>& results)
{
    // Stored before any row is selected, because selecting one emits resultActivated() and the
    // receiver may ask for results().
    m_results = results;
    m_list->clear();
    if (m_results.isEmpty()) {
        m_copyAllButton->setEnabled(false);
        m_list->hide();
        m_emptyLabel->show();
        hide();
        return;
    }
    m_copyAllButton->setEnabled(true);
    m_list->show();
    m_emptyLabel->hide();
    show();
    // Adds rows in the order of m_results, without sorting or dropping duplicates, which keeps row
    // n equal to result n.
    for (const doc::recognition::RecognizedBarcode& result : std::as_const(m_results)) {
        m_list->addItem(result.text);
    }
    // Selecting the first row after the list is filled reports index 0, so the caller can mark
    // that barcode straight away.
    m_list->setCurrentRow(0);
}

void BarcodeResultPanel::clearResults()
{
    setResults({});
}

// Lets the caller select a row, for instance after a barcode was picked elsewhere. An index
// outside the list is ignored and leaves the selection alone.
void BarcodeResultPanel::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_list->count()) {
        return;
    }
    // Emits resultActivated() if the row really changes; setting the row that is already current
    // emits nothing, which ends any echo between caller and panel.
    m_list->setCurrentRow(index);
    m_list->scrollToItem(m_list->item(index), QAbstractItemView::PositionAtCenter);
}
