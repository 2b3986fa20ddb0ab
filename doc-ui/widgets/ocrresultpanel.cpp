/*
 * Builds a header row above an editable text box and fills both through setResult(). The
 * constructor ends with an empty result, so the panel starts in the same state that an empty
 * recognition gives. Copying and text() both read the box at the time of the call and therefore
 * include the user's corrections. The close button merely emits closeRequested().
 */
#include "doc-ui/widgets/ocrresultpanel.h"

#include "doc-ui/widgets/icon_utils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

OcrResultPanel::OcrResultPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OcrResultPanel"));
    // A QWidget subclass does not paint its style sheet background without this attribute, so the
    // white fill and left border depend on it.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "QWidget#OcrResultPanel { background: #FFFFFF; border-left: 1px solid #E2E8F0; }"
        "QLabel#OcrTitle { font-size: 13px; font-weight: 700; color: #0F172A; }"
        "QLabel#OcrMeta { font-size: 12px; color: #64748B; }"
        "QPlainTextEdit { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 10px; padding: 8px;"
        " color: #1E293B; font-size: 13px; line-height: 1.5; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    m_titleLabel = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/ocrresultpanel", "OCR 识别结果"), this);
    // The object name ties the label to its rule in the style sheet above; renaming one without
    // the other loses the font and colour.
    m_titleLabel->setObjectName(QStringLiteral("OcrTitle"));
    header->addWidget(m_titleLabel);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("OcrMeta"));
    header->addWidget(m_countLabel);
    header->addStretch(1);
    m_copyButton = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/ocrresultpanel", " 复制"), this);
    m_copyButton->setIcon(makeStateIcon(QStringLiteral("copy"), 14, QColor(51, 65, 85)));
    m_copyButton->setCursor(Qt::PointingHandCursor);
    m_copyButton->setProperty("cssClass", QStringLiteral("primary"));
    header->addWidget(m_copyButton);
    m_closeButton = new QPushButton(this);
    m_closeButton->setIcon(makeStateIcon(QStringLiteral("close"), 14, QColor(51, 65, 85)));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setFixedSize(28, 28);
    m_closeButton->setToolTip(QCoreApplication::translate("Quillo::doc-ui/widgets/ocrresultpanel", "收起 OCR 结果"));
    m_closeButton->setProperty("cssClass", QStringLiteral("icon"));
    header->addWidget(m_closeButton);
    layout->addLayout(header);

    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setReadOnly(false);
    m_textEdit->setPlaceholderText(
        QCoreApplication::translate("Quillo::doc-ui/widgets/ocrresultpanel", "OCR 识别文字将显示在这里"));
    // The stretch factor gives all spare height to the text box and leaves the header at its
    // natural height.
    layout->addWidget(m_textEdit, 1);

    connect(m_copyButton, &QPushButton::clicked, this, [this]() {
        // The copied text is trimmed at both ends. Blank text is skipped, so whatever the
        // clipboard holds is not overwritten with nothing.
        const QString text = m_textEdit->toPlainText().trimmed();
        if (!text.isEmpty()) {
            QGuiApplication::clipboard()->setText(text);
        }
    });
    connect(m_closeButton, &QPushButton::clicked, this, &OcrResultPanel::closeRequested);

    // Has to come last, since setResult() uses the text box, the count label and the copy button.
    setResult(QString(), 0);
}

void OcrResultPanel::setResult(const QString& text, int lineCount)
{
    m_textEdit->setPlainText(text);
    // The count is shown as passed in. It is not derived from the text and does not follow later
    // edits.
    m_countLabel->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/ocrresultpanel", "%1 行").arg(lineCount));
    // Text made up of whitespace counts as empty here, in line with the check in the copy handler.
    m_copyButton->setEnabled(!text.trimmed().isEmpty());
}

QString OcrResultPanel::text() const
{
    // Returned as it stands in the box, untrimmed, unlike the copied text.
    return m_textEdit->toPlainText();
}
