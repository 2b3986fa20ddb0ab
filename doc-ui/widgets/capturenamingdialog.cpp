/*
 * Lets the user put a capture file name together from text, date and time segments and turns the
 * result into a template string. The constructor splits the given template into list items; edits
 * change those items, and nameTemplate() joins them again with dashes. Each item carries its kind
 * and text in two data roles, so the list itself is the only store and the visible labels are
 * derived from it. The preview label is recomputed from the list through nameTemplate().
 */
#include "doc-ui/widgets/capturenamingdialog.h"

#include "doc-ui/widgets/captureoutputbar.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Kind and text travel as item data, so they go along when an item is dragged from one list to the
// other.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kValueRole = Qt::UserRole + 2;

QString segmentLabel(const QString& kind, const QString& value)
{
    if (kind == QLatin1String("date")) {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "日期");
    }
    if (kind == QLatin1String("time")) {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "时间");
    }
    // Any kind other than date or time is labelled as text, the same fallback that nameTemplate()
    // uses.
    return QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "文字：%1").arg(value);
}

QListWidgetItem* makeSegmentItem(const QString& kind, const QString& text)
{
    auto* item = new QListWidgetItem;
    // Just text segments keep a value; for date and time the kind says it all, and whatever text
    // was passed in is dropped.
    const QString value = kind == QLatin1String("text") ? CaptureNamingDialog::sanitizeSegmentText(text) : QString();
    item->setData(kKindRole, kind);
    item->setData(kValueRole, value);
    item->setText(segmentLabel(kind, value));
    item->setSizeHint(QSize(112, 30));
    // Drop and edit flags are left out, so a drop cannot land on a segment and overwrite it, and
    // the derived label cannot be edited in place.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    return item;
}

const QString kNamingListStyle = QStringLiteral(
    "QListWidget { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 6px; padding: 6px; }"
    "QListWidget::item { border: 1px solid #CBD5E1; border-radius: 6px; padding: 5px 8px; margin: 3px; color: #334155; "
    "background: #F8FAFC; }QListWidget::item:selected { border-color: #60A5FA; background: #EFF6FF; color: #1D4ED8; }");

} // namespace

QString CaptureNamingDialog::sanitizeSegmentText(const QString& text)
{
    return sanitizeCaptureFileName(text);
}

CaptureNamingDialog::CaptureNamingDialog(const QString& nameTemplate, CaptureOutputFormat format, QWidget* parent)
    : QDialog(parent)
    , format_(format)
{
    // The widgets must exist first, because loading the template appends to the composition list
    // and refreshes the preview label on the way.
    setupUi();
    loadTemplate(nameTemplate);
    updatePreview();
}

void CaptureNamingDialog::setupUi()
{
    setWindowTitle(QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "文件名规则"));
    setMinimumSize(480, 420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);
    previewLabel_ = new QLabel(this);
    previewLabel_->setObjectName(QStringLiteral("captureNamingPreview"));
    previewLabel_->setStyleSheet(QStringLiteral(
        "QLabel { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 6px; padding: 10px; color: #334155; "
        "font-size: 13px; }"));
    layout->addWidget(previewLabel_);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    auto* left = new QVBoxLayout;
    auto* leftTitle = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "可用片段"), this);
    leftTitle->setStyleSheet(QStringLiteral("font-weight: 700; color: #0F172A;"));
    left->addWidget(leftTitle);
    available_ = new QListWidget(this);
    available_->setStyleSheet(kNamingListStyle);
    available_->setDragEnabled(true);
    available_->setDragDropMode(QAbstractItemView::DragOnly);
    // Dragging out of this list copies, so the three source segments remain available and the same
    // kind can be used more than once.
    available_->setDefaultDropAction(Qt::CopyAction);
    available_->addItem(makeSegmentItem(QStringLiteral("text"), QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "采集件")));
    available_->addItem(makeSegmentItem(QStringLiteral("date"), QString()));
    available_->addItem(makeSegmentItem(QStringLiteral("time"), QString()));
    left->addWidget(available_, 1);
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* rightTitle = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "文件名组成"), this);
    rightTitle->setStyleSheet(QStringLiteral("font-weight: 700; color: #0F172A;"));
    right->addWidget(rightTitle);
    composition_ = new QListWidget(this);
    composition_->setObjectName(QStringLiteral("captureNamingComposition"));
    composition_->setStyleSheet(kNamingListStyle);
    composition_->setDragDropMode(QAbstractItemView::DragDrop);
    composition_->setDefaultDropAction(Qt::MoveAction);
    composition_->setDropIndicatorShown(true);
    composition_->setViewMode(QListView::IconMode);
    composition_->setFlow(QListView::LeftToRight);
    composition_->setWrapping(true);
    composition_->setResizeMode(QListView::Adjust);
    right->addWidget(composition_, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "添加"), this);
    auto* remove = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "删除"), this);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    right->addLayout(buttons);
    columns->addLayout(right, 2);
    layout->addLayout(columns, 1);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "文字内容"), this));
    textEditor_ = new QLineEdit(this);
    textRow->addWidget(textEditor_, 1);
    layout->addLayout(textRow);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Save)->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "保存"));
    box->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "取消"));
    layout->addWidget(box);
    // Both buttons just close the dialog with a result. Cancel does not undo the edits, and
    // nameTemplate() still returns them, so the caller has to check the result before using it.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Shared by the add button and the double click. It passes on kind and text, and appendSegment
    // makes a new item, so the source item stays in its list. With nothing selected the pointer is
    // null and nothing happens.
    const auto addFrom = [this](QListWidgetItem* source) {
        if (source) {
            appendSegment(source->data(kKindRole).toString(), source->data(kValueRole).toString());
        }
    };
    connect(add, &QPushButton::clicked, this, [this, addFrom] { addFrom(available_->currentItem()); });
    connect(available_, &QListWidget::itemDoubleClicked, this, addFrom);
    connect(remove, &QPushButton::clicked, this, [this] {
        // takeItem hands ownership to the caller, hence the delete. With no current row it returns
        // null, and deleting null does nothing.
        delete composition_->takeItem(composition_->currentRow());
        syncTextEditor();
        updatePreview();
    });
    connect(composition_, &QListWidget::currentItemChanged, this, [this] { syncTextEditor(); });
    connect(textEditor_, &QLineEdit::textChanged, this, [this](const QString& text) {
        QListWidgetItem* item = composition_->currentItem();
        // Typing changes the current segment just if it is text. The stored value is the sanitized
        // form, while the field keeps what was typed until the next sync, so the two can differ
        // for a while.
        if (item && item->data(kKindRole).toString() == QLatin1String("text")) {
            item->setData(kValueRole, sanitizeSegmentText(text));
            refreshSegmentLabels();
            updatePreview();
        }
    });
    QAbstractItemModel* model = composition_->model();
    // Rows dropped with the mouse do not pass through appendSegment; the model's signals are how
    // the dialog learns of them.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        refreshSegmentLabels();
        updatePreview();
    });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] {
        refreshSegmentLabels();
        updatePreview();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { updatePreview(); });
}

void CaptureNamingDialog::appendSegment(const QString& kind, const QString& text)
{
    QListWidgetItem* item = makeSegmentItem(kind, text);
    composition_->addItem(item);
    // Making the new segment current means the text field below edits it straight away.
    composition_->setCurrentItem(item);
    syncTextEditor();
    updatePreview();
}

void CaptureNamingDialog::loadTemplate(const QString& nameTemplate)
{
    QString text = nameTemplate.trimmed();
    if (text.isEmpty()) {
        text = CaptureOutputBar::defaultTemplate();
    }
    // The combined placeholder contains the dash that separates segments. Without this step the
    // split below would cut it into "{yyyyMMdd" and "HHmmss}", and both halves would be loaded as
    // plain text.
    text.replace(QStringLiteral("{yyyyMMdd-HHmmss}"), QStringLiteral("{yyyyMMdd}-{HHmmss}"));
    // "Scan-{yyyyMMdd-HHmmss}" becomes a text, a date and a time segment. "my-scan" becomes two
    // text segments, which join back to the same string. Empty parts are skipped, so a doubled
    // dash shrinks to one.
    for (const QString& part : text.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("{yyyyMMdd}")) {
            appendSegment(QStringLiteral("date"), QString());
        } else if (part == QLatin1String("{HHmmss}")) {
            appendSegment(QStringLiteral("time"), QString());
        } else {
            appendSegment(QStringLiteral("text"), part);
        }
    }
    // A template made of dashes alone is not empty but yields no parts; it gets one text segment
    // so the list does not start out blank.
    if (composition_->count() == 0) {
        appendSegment(QStringLiteral("text"), QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "采集件"));
    }
}

// Builds the template from the rows in their current order, always with separate date and time
// placeholders: a loaded "Scan-{yyyyMMdd-HHmmss}" comes back as "Scan-{yyyyMMdd}-{HHmmss}",
// provided sanitizing leaves "Scan" alone. If the user has removed all segments, the default
// template is returned, not an empty string.
QString CaptureNamingDialog::nameTemplate() const
{
    QStringList parts;
    for (int i = 0; i < composition_->count(); ++i) {
        const QListWidgetItem* item = composition_->item(i);
        const QString kind = item->data(kKindRole).toString();
        if (kind == QLatin1String("date")) {
            parts.append(QStringLiteral("{yyyyMMdd}"));
        } else if (kind == QLatin1String("time")) {
            parts.append(QStringLiteral("{HHmmss}"));
        } else {
            parts.append(sanitizeSegmentText(item->data(kValueRole).toString()));
        }
    }
    return parts.isEmpty() ? CaptureOutputBar::defaultTemplate() : parts.join(QLatin1Char('-'));
}

QString CaptureNamingDialog::previewText() const
{
    // Returns the whole label, including its translated prefix, not just the file name.
    return previewLabel_->text();
}

void CaptureNamingDialog::updatePreview()
{
    // The output format matters for this preview alone; it does not become part of the template.
    previewLabel_->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/capturenamingdialog", "预览：%1").arg(CaptureOutputBar::fileNamePreview(nameTemplate(), format_)));
}

void CaptureNamingDialog::syncTextEditor()
{
    // Without the blocker, loading a segment into the field would come back through textChanged as
    // if the user had typed it.
    const QSignalBlocker block(textEditor_);
    const QListWidgetItem* item = composition_->currentItem();
    const bool text = item && item->data(kKindRole).toString() == QLatin1String("text");
    // The field is cleared and disabled for date and time segments and when nothing is selected.
    textEditor_->setEnabled(text);
    textEditor_->setText(text ? item->data(kValueRole).toString() : QString());
}

void CaptureNamingDialog::refreshSegmentLabels()
{
    // Rebuilds labels from the stored data. Setting text and size hint changes existing rows and
    // inserts none, so the rowsInserted handler that calls this is not triggered again.
    for (int i = 0; i < composition_->count(); ++i) {
        QListWidgetItem* item = composition_->item(i);
        item->setText(segmentLabel(item->data(kKindRole).toString(), item->data(kValueRole).toString()));
        item->setSizeHint(QSize(112, 30));
    }
}
