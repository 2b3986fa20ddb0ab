/*
 * Builds a fixed-width sidebar with a single/batch tab bar, a tool list filled from the tool
 * registry, a status line, a progress bar, and export and print buttons. A tab change sets the
 * mode, refills the list for that mode's scope and then announces the mode. Clicks on tools and on
 * the two buttons leave through one signal that carries an id. Three enable flags and a busy flag
 * are stored separately and combined in one place, so the end of a job brings back whatever was
 * allowed before it.
 */
#include "doc-ui/widgets/toolsidebar.h"

#include "doc-ui/tools/tool_registry.h"
#include "doc-ui/widgets/icon_utils.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QColor kIconColor(51, 65, 85);
const QColor kComingSoonColor(189, 195, 206);

// Makes a bold font one step smaller than the given one, in whichever unit it uses; Qt reports -1
// for the unit that is not set. A 9 pt font becomes 8 pt and a 13 px font 12 px. The result never
// reaches zero, which Qt rejects as a size.
QFont headerFont(QFont font)
{
    if (font.pointSize() > 1) {
        font.setPointSize(font.pointSize() - 1);
    } else if (font.pointSize() == 1) {
        // One point stays one point.
    } else if (font.pixelSize() > 0) {
        // The lower bound of 2 keeps a 1 px font at 1 px instead of 0.
        font.setPixelSize(std::max(font.pixelSize(), 2) - 1);
    } else {
        font.setPointSize(10);
    }
    font.setWeight(QFont::Bold);
    return font;
}

// A tool title that does not fit its row ends in "…". The row widget lets
// the mouse through to the list, so the whole title goes into the row's
// tool tip, ahead of the description, while it is cut.
class ToolTitleLabel : public QLabel {
public:
    // `item` must already be in `list`, or the index taken from it is invalid and the tool tip is
    // never updated.
    ToolTitleLabel(const QString& title, const QString& description, QListWidget* list, QListWidgetItem* item,
                   QWidget* parent)
        : QLabel(title, parent)
        , m_title(title)
        , m_description(description)
        , m_list(list)
        , m_index(list->indexFromItem(item))
    {
        // The width hint is ignored, so the row's layout alone decides the width. Otherwise each
        // shortened text would change the hint and feed back into the layout.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // QLabel's own minimum would follow the text and stop the row from squeezing the title; a zero
    // width lets it shrink until it has to be cut.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cut from the full title, not from the text on show, so a label that grows again gets its
        // missing letters back.
        const QString shown = fontMetrics().elidedText(m_title, Qt::ElideRight, contentsRect().width());
        if (shown != text()) {
            setText(shown);
        }
        // The list can be destroyed or the item cleared while this label still receives events;
        // the guarded pointer and the persistent index notice either case.
        if (!m_list || !m_index.isValid()) {
            return;
        }
        // A title that fits leaves just the description. A cut one gives title, line break,
        // description, or the title alone when there is no description, so no empty second line
        // appears.
        QString tip = m_description;
        if (shown != m_title) {
            tip = m_description.isEmpty() ? m_title : m_title + QLatin1Char('\n') + m_description;
        }
        m_list->model()->setData(m_index, tip, Qt::ToolTipRole);
    }

private:
    QString m_title;
    QString m_description;
    // Neither member owns anything; a raw item pointer here would dangle after the list is
    // cleared.
    QPointer<QListWidget> m_list;
    QPersistentModelIndex m_index;
};

} // namespace

ToolSidebar::ToolSidebar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolSidebar"));
    setFixedWidth(208);
    // A QWidget subclass does not paint its style sheet background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ToolSidebar { background: #FFFFFF; border-left: 1px solid #E2E8F0; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tabBar = new QTabBar(this);
    m_tabBar->addTab(makeStateIcon(QStringLiteral("single-page"), 14, kIconColor),
                     QCoreApplication::translate("Quillo::doc-ui/widgets/toolsidebar", "单张"));
    m_tabBar->addTab(makeStateIcon(QStringLiteral("batch-pages"), 14, kIconColor),
                     QCoreApplication::translate("Quillo::doc-ui/widgets/toolsidebar", "批量"));
    m_tabBar->setDocumentMode(true);
    m_tabBar->setExpanding(true);
    m_tabBar->setIconSize(QSize(14, 14));
    m_tabBar->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 8px 0; font-size: 13px; color: #64748B; background: #F8FAFC; border: none;"
        " border-bottom: 2px solid transparent; }"
        "QTabBar::tab:selected { color: #3B82F6; background: #FFFFFF; border-bottom: 2px solid #3B82F6;"
        " font-weight: 600; }"
        "QTabBar::tab:hover:!selected { color: #334155; background: #FFFFFF; }"));
    layout->addWidget(m_tabBar);

    m_toolList = new QListWidget(this);
    m_toolList->setFrameShape(QFrame::NoFrame);
    m_toolList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_toolList->setIconSize(QSize(20, 20));
    m_toolList->setStyleSheet(QStringLiteral(
        "QListWidget { background: #FFFFFF; border: none; padding: 6px 8px; outline: none; }"
        "QListWidget::item { padding: 0 12px; height: 38px; border-radius: 8px; color: #334155; font-size: 13px;"
        " margin: 1px 0; }"
        "QListWidget::item:hover { background: #EFF6FF; color: #1D4ED8; }"
        "QListWidget::item:selected { background: #DBEAFE; color: #1D4ED8; font-weight: 600; }"
        "QListWidget::item:disabled { color: #BDC3CE; }"));
    layout->addWidget(m_toolList, 1);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setStyleSheet(QStringLiteral("color: #64748B; font-size: 11px; padding: 0 14px;"));
    layout->addWidget(m_statusLabel);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(4);
    m_progressBar->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #E2E8F0; border: none; border-radius: 2px; margin: 4px 14px; }"
        "QProgressBar::chunk { background: #3B82F6; border-radius: 2px; }"));
    m_progressBar->hide();
    layout->addWidget(m_progressBar);

    auto* footer = new QWidget(this);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(10, 10, 10, 12);
    footerLayout->setSpacing(14);
    m_exportButton = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/toolsidebar", "  导出为"), footer);
    m_exportButton->setIcon(makeStateIcon(QStringLiteral("export"), 16, kIconColor));
    m_printButton = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/toolsidebar", "  打印"), footer);
    m_printButton->setIcon(makeStateIcon(QStringLiteral("print"), 16, kIconColor));
    m_exportButton->setCursor(Qt::PointingHandCursor);
    m_printButton->setCursor(Qt::PointingHandCursor);
    m_exportButton->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 8px 12px; border: 1px solid #E2E8F0; border-radius: 8px;"
        " font-size: 13px; color: #334155; background: #FFFFFF; }"
        "QPushButton:hover:!disabled { background: #EFF6FF; border-color: #93C5FD; color: #1D4ED8; }"
        "QPushButton:disabled { background: #F8FAFC; border-color: #E2E8F0; color: #CBD5E1; }"));
    m_printButton->setStyleSheet(m_exportButton->styleSheet());
    footerLayout->addWidget(m_exportButton);
    footerLayout->addWidget(m_printButton);
    layout->addWidget(footer);

    // The list is filled before the tab signal is connected. Adding the first tab already emits
    // currentChanged, and a handler connected that early would run before the list widget exists
    // and would emit a mode change during construction.
    buildToolList();
    connect(m_tabBar, &QTabBar::currentChanged, this, &ToolSidebar::onTabChanged);
    connect(m_toolList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Checks the flags again in addition to the disabled list widget, so no tool id is sent
        // while a job runs or tools are off.
        if (m_processing || !item || !m_toolsEnabled) {
            return;
        }
        const QString id = item->data(Qt::UserRole).toString();
        // Category headers carry no id, so they never reach the signal.
        if (!id.isEmpty()) {
            emit toolClicked(id);
        }
    });
    // Export and print share the tools' signal under reserved ids; a registry tool using one of
    // them could not be told apart by the receiver.
    connect(m_exportButton, &QPushButton::clicked, this, [this]() { emit toolClicked(QStringLiteral("__export__")); });
    connect(m_printButton, &QPushButton::clicked, this, [this]() { emit toolClicked(QStringLiteral("__print__")); });
    applyEnabling();
}

// Refills the list for the current mode. Clearing destroys the old items and their row widgets, so
// item pointers kept from before are invalid, and the current row is lost. The enabled state sits
// on the list widget itself and survives the refill.
void ToolSidebar::buildToolList()
{
    m_toolList->clear();
    // The registry is asked with scope 2 for batch mode and 1 for any other mode value.
    const int scope = m_mode == QLatin1String("batch") ? 2 : 1;
    QString lastCategory;
    for (const doc::ui::UiToolDescriptor& tool : doc::ui::uiToolsForScope(scope)) {
        // A header is added when the category differs from the last one seen, so tools must arrive
        // grouped: A, A, B gives two headers, but A, B, A gives A a second one. A tool without a
        // category adds no header and does not reset the comparison.
        if (!tool.category.isEmpty() && tool.category != lastCategory) {
            auto* header = new QListWidgetItem(tool.category, m_toolList);
            // Without flags the header can be neither selected nor clicked.
            header->setFlags(Qt::NoItemFlags);
            header->setForeground(QColor(148, 163, 184));
            header->setFont(headerFont(m_toolList->font()));
            header->setSizeHint(QSize(0, 26));
            lastCategory = tool.category;
        }
        auto* item = new QListWidgetItem(m_toolList);
        item->setData(Qt::UserRole, tool.id);
        item->setData(Qt::ToolTipRole, tool.description);
        // The visible title lives in the row widget, so the item itself has no text; this role
        // gives assistive tools a name to read.
        item->setData(Qt::AccessibleTextRole, tool.title);
        item->setSizeHint(QSize(0, 38));

        auto* row = new QWidget(m_toolList);
        row->setObjectName(QStringLiteral("ToolSidebarItemRow"));
        // The row covers its item, so mouse events must pass through it for the list to handle
        // hover, selection, clicks and tool tips.
        row->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        row->setStyleSheet(QStringLiteral("QWidget#ToolSidebarItemRow { background: transparent; border: none; }"
                                          "QLabel { background: transparent; border: none; padding: 0; }"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto* icon = new QLabel(row);
        icon->setFixedSize(18, 18);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(renderIconPixmap(tool.icon, 20, tool.comingSoon ? kComingSoonColor : kIconColor));
        // Fits the pixmap into the 18 by 18 label instead of cropping it.
        icon->setScaledContents(true);
        rowLayout->addWidget(icon, 0, Qt::AlignVCenter);
        // The description is passed along because the label rewrites the item's tool tip whenever
        // it is resized.
        auto* title = new ToolTitleLabel(tool.title, tool.description, m_toolList, item, row);
        title->setStyleSheet(
            QStringLiteral("font-size: 13px; color: %1; background: transparent; border: none; padding: 0;")
                .arg(tool.comingSoon ? QStringLiteral("#A8B2C0") : QStringLiteral("#334155")));
        rowLayout->addWidget(title, 1, Qt::AlignVCenter);
        if (tool.comingSoon) {
            auto* soon = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/toolsidebar", "敬请期待"), row);
            soon->setStyleSheet(
                QStringLiteral("font-size: 11px; color: #A8B2C0; background: transparent; border: none; padding: 0;"));
            rowLayout->addWidget(soon, 0, Qt::AlignVCenter);
            item->setForeground(kComingSoonColor);
            // Leaves out the selectable flag but keeps the item enabled, so the row does not
            // highlight as selected while a click still sends its id.
            item->setFlags(Qt::ItemIsEnabled);
        }
        // The list takes ownership of the row and deletes it together with the item.
        m_toolList->setItemWidget(item, row);
    }
}

// Refills the list in the same mode while keeping the current tool and scroll position; unlike a
// tab change it emits no mode signal.
void ToolSidebar::rebuildToolList()
{
    QListWidgetItem* current = m_toolList->currentItem();
    // The id is copied before the rebuild, because `current` is deleted by it. Without a current
    // item the string stays empty and nothing is selected again.
    const QString remembered = current ? current->data(Qt::UserRole).toString() : QString();
    const int scroll = m_toolList->verticalScrollBar() ? m_toolList->verticalScrollBar()->value() : 0;
    buildToolList();
    if (!remembered.isEmpty()) {
        for (int i = 0; i < m_toolList->count(); ++i) {
            // Compared by id, since row numbers shift when tools or headers come and go. If the
            // tool is no longer listed, no row becomes current.
            if (m_toolList->item(i)->data(Qt::UserRole).toString() == remembered) {
                m_toolList->setCurrentRow(i);
                break;
            }
        }
    }
    if (m_toolList->verticalScrollBar()) {
        // Done after the selection, because making a row current can scroll the list. The scroll
        // bar limits the value to its range if the new list is shorter.
        m_toolList->verticalScrollBar()->setValue(scroll);
    }
    applyEnabling();
}

void ToolSidebar::onTabChanged(int index)
{
    // Set before the refill, which reads it to pick the scope. The signal comes last, so receivers
    // find the list already matching the new mode.
    m_mode = index != 0 ? QStringLiteral("batch") : QStringLiteral("single");
    buildToolList();
    emit modeChanged(m_mode);
}

void ToolSidebar::resetToSinglePageTab()
{
    // Changing the index goes through onTabChanged, so the list and the mode signal follow by
    // themselves. On the first tab already, nothing is rebuilt or emitted.
    if (m_tabBar->currentIndex() != 0) {
        m_tabBar->setCurrentIndex(0);
    }
}

// The one place where the flags reach the widgets, so any change to a flag must be followed by
// this call. With export allowed and print not, a running job disables both buttons, and its end
// enables export alone.
void ToolSidebar::applyEnabling()
{
    m_toolList->setEnabled(m_toolsEnabled && !m_processing);
    m_exportButton->setEnabled(m_exportEnabled && !m_processing);
    m_printButton->setEnabled(m_printEnabled && !m_processing);
}

void ToolSidebar::setToolsEnabled(bool enabled)
{
    // Skipping is harmless: the constructor and each flag change apply the state, so the widgets
    // already match.
    if (enabled == m_toolsEnabled) {
        return;
    }
    m_toolsEnabled = enabled;
    applyEnabling();
}

void ToolSidebar::setOutputActionsEnabled(bool exportEnabled, bool printEnabled)
{
    if (exportEnabled == m_exportEnabled && printEnabled == m_printEnabled) {
        return;
    }
    m_exportEnabled = exportEnabled;
    m_printEnabled = printEnabled;
    applyEnabling();
}

// Unlike the other setters this one does not return early, so a repeated false still hides the
// bar, sets it to 0 and clears the status text. The signal is sent only on a real change, after
// the widgets are up to date.
void ToolSidebar::setProcessing(bool busy)
{
    const bool changed = busy != m_processing;
    m_processing = busy;
    applyEnabling();
    m_progressBar->setVisible(busy);
    // Cleared at the end of a job and not at its start, so status text set just before going busy
    // stays visible.
    if (!busy) {
        m_progressBar->setValue(0);
        m_statusLabel->clear();
    }
    if (changed) {
        emit processingStateChanged(busy);
    }
}
