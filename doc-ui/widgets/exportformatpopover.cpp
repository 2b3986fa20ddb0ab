#include "doc-ui/widgets/exportformatpopover.h"

#include "doc-structure/export/registry/export_format_registry.h"
#include "doc-ui/widgets/icon_utils.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A radio button whose own content (icon, title, one-line description)
// replaces its text; the indicator is hidden, the frame shows the choice.
QRadioButton* makeFormatOptionButton(const doc::structure::ExportFormatChoice& option, QWidget* parent)
{
    auto* button = new QRadioButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(56);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setProperty("formatId", option.id);

    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(8);
    auto* icon = new QLabel(button);
    icon->setPixmap(renderIconPixmap(option.iconName, 20, QColor(51, 65, 85)));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    row->addWidget(icon);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    auto* title = new QLabel(option.shortLabel, button);
    title->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: #0F172A;"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    titleRow->addWidget(title);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    auto* description = new QLabel(option.description, button);
    description->setStyleSheet(QStringLiteral("font-size: 10px; color: #94A3B8;"));
    description->setWordWrap(true);
    description->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    texts->addWidget(description);
    row->addLayout(texts, 1);

    button->setStyleSheet(QStringLiteral(
        "QRadioButton { border: 1px solid #E2E8F0; border-radius: 8px; background: #FFFFFF; padding: 0; }"
        "QRadioButton:hover { border-color: #93C5FD; background: #F8FAFC; }"
        "QRadioButton:checked { border-color: #3B82F6; background: #EFF6FF; }"
        "QRadioButton::indicator { width: 0px; height: 0px; margin: 0; padding: 0; border: none; }"));
    return button;
}

} // namespace

ExportFormatPopover::ExportFormatPopover(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ExportFormatPopover"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "QWidget#ExportFormatPopover {  background: #FFFFFF;  border: 1px solid #E2E8F0;  border-radius: 12px;}"));
    setFixedWidth(320);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(15, 23, 42, 60));
    setGraphicsEffect(shadow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/widgets/exportformatpopover", "选择导出格式"), this);
    title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: #0F172A;"));
    header->addWidget(title);
    header->addStretch();
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("ExportFormatPopoverClose"));
    m_closeButton->setIcon(makeStateIcon(QStringLiteral("close"), 14, QColor(100, 116, 139)));
    m_closeButton->setFixedSize(22, 22);
    m_closeButton->setFlat(true);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 4px; background: transparent; }"
                                                "QPushButton:hover { background: #F1F5F9; }"));
    header->addWidget(m_closeButton);
    layout->addLayout(header);

    m_options = new QButtonGroup(this);
    const QList<doc::structure::ExportFormatChoice>& options = doc::structure::ExportFormatRegistry::choices();
    for (int i = 0; i < options.size(); ++i) {
        QRadioButton* button = makeFormatOptionButton(options.at(i), this);
        m_options->addButton(button, i);
        layout->addWidget(button);
        if (options.at(i).id == m_currentFormat) {
            button->setChecked(true);
        }
    }

    connect(m_closeButton, &QPushButton::clicked, this, &ExportFormatPopover::cancelled);
    connect(m_options, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        const QString format = button->property("formatId").toString();
        if (!format.isEmpty()) {
            emit formatConfirmed(format);
        }
    });
}
