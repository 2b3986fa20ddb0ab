#include "doc-ui/widgets/exportpreviewdialog.h"

#include "doc-structure/export/registry/export_format_registry.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/responsive.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPreviewEdge = 1200;
constexpr int kPreviewCacheLimit = 8;

// A checkable choice card: radio mark, bold title, optional description.
// The owner may lay a widget into its right part and keep that much free
// of text.
class PageRangeOptionButton : public QAbstractButton {
public:
    PageRangeOptionButton(const QString& title, const QString& description, QWidget* parent)
        : QAbstractButton(parent)
        , m_title(title)
        , m_description(description)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumHeight(44);
        setAccessibleName(title);
        setAccessibleDescription(description);
        setProperty("reservedRightWidth", 0);
    }
    ~PageRangeOptionButton() override = default;

    void setReservedRightWidth(int width)
    {
        m_reservedRightWidth = width;
        setProperty("reservedRightWidth", width);
        update();
    }

    QSize sizeHint() const override { return QSize(260, 48); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        struct Colors {
            const char* fill;
            const char* border;
            const char* ring;
            const char* dot;
            const char* title;
            const char* description;
        };
        static constexpr Colors disabled{"#F8FAFC", "#E2E8F0", "#CBD5E1", "#CBD5E1", "#94A3B8", "#CBD5E1"};
        static constexpr Colors checked{"#EFF6FF", "#60A5FA", "#2563EB", "#2563EB", "#0F172A", "#64748B"};
        static constexpr Colors hovered{"#F8FAFC", "#CBD5E1", "#94A3B8", nullptr, "#0F172A", "#64748B"};
        static constexpr Colors normal{"#FFFFFF", "#E2E8F0", "#94A3B8", nullptr, "#0F172A", "#64748B"};
        const Colors& colors = !isEnabled() ? disabled : isChecked() ? checked : underMouse() ? hovered : normal;

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen border(QColor(QLatin1String(colors.border)), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(border);
        painter.setBrush(QColor(QLatin1String(colors.fill)));
        painter.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), 7, 7);

        const QPointF centre(16.5, height() * 0.5);
        painter.setPen(QPen(QColor(QLatin1String(colors.ring)), 1.6));
        painter.setBrush(QColor(QStringLiteral("#FFFFFF")));
        painter.drawEllipse(centre, 7, 7);
        if (isChecked() && colors.dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(QLatin1String(colors.dot)));
            painter.drawEllipse(centre, 3.6, 3.6);
        }

        const int textWidth = std::max(width() - m_reservedRightWidth - 42, 0);
        const int titleTop = m_description.isEmpty() ? (height() - 18) / 2 : 7;
        QFont titleFont = font();
        titleFont.setPixelSize(13);
        titleFont.setWeight(QFont::DemiBold);
        painter.setFont(titleFont);
        painter.setPen(QColor(QLatin1String(colors.title)));
        painter.drawText(QRect(30, titleTop, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(titleFont).elidedText(m_title, Qt::ElideRight, textWidth));
        if (!m_description.isEmpty()) {
            QFont descriptionFont = font();
            descriptionFont.setPixelSize(11);
            painter.setFont(descriptionFont);
            painter.setPen(QColor(QLatin1String(colors.description)));
            painter.drawText(QRect(30, 25, textWidth, 15), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(descriptionFont).elidedText(m_description, Qt::ElideRight, textWidth));
        }
    }

private:
    QString m_title;
    QString m_description;
    int m_reservedRightWidth = 0;
};

// Takes the height of the page it shows, not of its tallest page.
class CurrentPageStackedWidget : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;
    ~CurrentPageStackedWidget() override = default;

    QSize sizeHint() const override
    {
        return currentWidget() ? currentWidget()->sizeHint() : QFrame::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        return currentWidget() ? currentWidget()->minimumSizeHint() : QWidget::minimumSizeHint();
    }
};

AppComboBox* makeChoice(QWidget* parent, const QList<std::pair<QVariant, QString>>& items)
{
    auto* combo = new AppComboBox(parent);
    combo->setFixedHeight(32);
    combo->setStyleSheet(QStringLiteral(
        "QComboBox { background: #F1F5F9; border: 1px solid #E2E8F0; border-radius: 6px; padding: 4px 10px; "
        "font-size: 12px; color: #334155; }QComboBox:hover { border-color: #93C5FD; }QComboBox::drop-down { "
        "border: none; }QComboBox::down-arrow { image: none; }"));
    for (const auto& [value, text] : items) {
        combo->addItem(text, value);
    }
    combo->setCurrentIndex(0);
    return combo;
}

void addSection(QVBoxLayout* layout, const QString& title, QWidget* control)
{
    layout->addWidget(createSectionTitleLabel(title, layout->parentWidget()));
    layout->addWidget(control);
}

QVBoxLayout* panelLayout(QWidget* panel, int top = 0)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(8);
    return layout;
}

QPushButton* makeNavigationButton(const QString& icon, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(makeStateIcon(icon, 14, QColor(51, 65, 85)));
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid #E2E8F0; border-radius: 6px; background: #FFFFFF; color: "
                       "#334155; }QPushButton:hover { background: #F1F5F9; }QPushButton:disabled { background: "
                       "#F8FAFC; }"));
    return button;
}

QString formatTitle(const QString& id)
{
    if (id == QLatin1String("docx")) {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "DOCX(版式)");
    }
    if (id == QLatin1String("dual_ofd")) {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "双层OFD(OCR)");
    }
    if (id == QLatin1String("dual_pdf")) {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "双层PDF(OCR)");
    }
    if (id == QLatin1String("image")) {
        return QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "图片");
    }
    static const QHash<QString, QString> plain{{QStringLiteral("xlsx"), QStringLiteral("XLSX(OCR)")},
                                               {QStringLiteral("ofd"), QStringLiteral("OFD")},
                                               {QStringLiteral("pdf"), QStringLiteral("PDF")},
                                               {QStringLiteral("txt"), QStringLiteral("TXT(OCR)")}};
    return plain.value(id, id.toUpper());
}

} // namespace

QLabel* createSectionTitleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: #334155; background: transparent;"));
    return label;
}

ExportPreviewDialog::ExportPreviewDialog(QWidget* parent, int pageCount, PagePreviewProvider provider,
                                         const QString& formatId, int currentPageIndex)
    : QWidget(parent)
    , m_pageCount(std::max(0, pageCount))
    , m_previewProvider(std::move(provider))
    , m_format(formatId)
{
    if (m_pageCount > 0 && currentPageIndex >= 0) {
        m_currentPageIndex = std::min(currentPageIndex, m_pageCount - 1);
        m_previewIndex = m_currentPageIndex;
    }
    setObjectName(QStringLiteral("ExportPreviewDialog"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFocusPolicy(Qt::StrongFocus);
    if (parent) {
        parent->installEventFilter(this);
    }
    buildWidgets();
    updatePreview();
    updateNavigation();
    setGeometry(parent ? QRect(0, 0, parent->width(), parent->height()) : QRect(0, 0, 1040, 760));
    updateResponsiveLayout();
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
}

ExportPreviewDialog::~ExportPreviewDialog() = default;

void ExportPreviewDialog::buildWidgets()
{
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("ExportCard"));
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    m_card->setStyleSheet(QStringLiteral("QWidget#ExportCard { background: #FFFFFF; border-radius: 10px; }"));
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    auto* header = new QWidget(m_card);
    header->setFixedHeight(42);
    header->setStyleSheet(QStringLiteral("background: transparent; border-bottom: 1px solid #E2E8F0;"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 0, 12, 0);
    headerLayout->setSpacing(8);
    auto* title = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "导出为  |  %1").arg(formatTitle(m_format)),
        header);
    title->setObjectName(QStringLiteral("ExportTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #0F172A; background: transparent;"));
    auto* close = new QPushButton(header);
    close->setObjectName(QStringLiteral("ExportClose"));
    close->setIcon(makeStateIcon(QStringLiteral("close"), 16, QColor(100, 116, 139)));
    close->setFixedSize(28, 28);
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 6px; background: transparent; "
                                        "}QPushButton:hover { background: #F1F5F9; }"));
    connect(close, &QPushButton::clicked, this, &ExportPreviewDialog::cancelled);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);
    headerLayout->addWidget(close);
    cardLayout->addWidget(header);

    auto* body = new QWidget(m_card);
    m_body = new QBoxLayout(QBoxLayout::LeftToRight, body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    cardLayout->addWidget(body, 1);

    m_previewPane = new QWidget(body);
    auto* previewLayout = new QVBoxLayout(m_previewPane);
    previewLayout->setContentsMargins(12, 12, 0, 12);
    previewLayout->setSpacing(8);
    m_canvas = new QLabel(m_previewPane);
    m_canvas->setObjectName(QStringLiteral("PreviewCanvas"));
    m_canvas->setAlignment(Qt::AlignCenter);
    m_canvas->setScaledContents(false);
    m_canvas->setMinimumSize(280, 220);
    m_canvas->setStyleSheet(QStringLiteral(
        "QLabel#PreviewCanvas { background: #F1F5F9; border: 1px solid #E2E8F0; border-radius: 8px; }"));
    m_canvas->installEventFilter(this);
    previewLayout->addWidget(m_canvas, 1);
    auto* navigation = new QHBoxLayout();
    navigation->setContentsMargins(0, 0, 0, 0);
    navigation->setSpacing(6);
    m_first = makeNavigationButton(QStringLiteral("chevron-double-left"), m_previewPane);
    m_previous = makeNavigationButton(QStringLiteral("chevron-left"), m_previewPane);
    m_next = makeNavigationButton(QStringLiteral("chevron-right"), m_previewPane);
    m_last = makeNavigationButton(QStringLiteral("chevron-double-right"), m_previewPane);
    m_first->setObjectName(QStringLiteral("ExportFirstPage"));
    m_previous->setObjectName(QStringLiteral("ExportPreviousPage"));
    m_next->setObjectName(QStringLiteral("ExportNextPage"));
    m_last->setObjectName(QStringLiteral("ExportLastPage"));
    m_pageIndicator = new QLabel(QStringLiteral("1 / 1"), m_previewPane);
    m_pageIndicator->setObjectName(QStringLiteral("ExportPageIndicator"));
    m_pageIndicator->setStyleSheet(QStringLiteral("font-size: 12px; color: #475569;"));
    navigation->addStretch(1);
    navigation->addWidget(m_first);
    navigation->addWidget(m_previous);
    navigation->addWidget(m_pageIndicator);
    navigation->addWidget(m_next);
    navigation->addWidget(m_last);
    navigation->addStretch(1);
    previewLayout->addLayout(navigation);
    connect(m_first, &QPushButton::clicked, this, [this] {
        if (m_previewIndex > 0) {
            goToPage(0);
        }
    });
    connect(m_previous, &QPushButton::clicked, this, [this] {
        if (m_previewIndex > 0) {
            goToPage(m_previewIndex - 1);
        }
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_previewIndex < m_pageCount - 1) {
            goToPage(m_previewIndex + 1);
        }
    });
    connect(m_last, &QPushButton::clicked, this, [this] {
        if (m_pageCount > 0 && m_previewIndex < m_pageCount - 1) {
            goToPage(m_pageCount - 1);
        }
    });
    m_body->addWidget(m_previewPane, 1);

    m_optionsPanel = new QWidget(body);
    m_optionsPanel->setMinimumWidth(320);
    m_optionsPanel->setMaximumWidth(320);
    m_optionsPanel->setStyleSheet(QStringLiteral("background: #FFFFFF;"));
    auto* optionsLayout = new QVBoxLayout(m_optionsPanel);
    optionsLayout->setContentsMargins(20, 16, 20, 16);
    optionsLayout->setSpacing(10);
    auto* scroll = new doc::ui::responsive::FocusAwareScrollArea(m_optionsPanel);
    scroll->setObjectName(QStringLiteral("ExportParametersScroll"));
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }QScrollArea > QWidget > QWidget { background: "
        "transparent; }QScrollBar:vertical { background: transparent; width: 6px; margin: 0; "
        "}QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 24px; "
        "}QScrollBar::handle:vertical:hover { background: #94A3B8; }QScrollBar::add-line:vertical, "
        "QScrollBar::sub-line:vertical { height: 0; }QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { "
        "background: transparent; }"));
    auto* content = new QWidget();
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 4, 0);
    contentLayout->setSpacing(12);
    if (QWidget* panel = buildOptionPanel(content)) {
        contentLayout->addWidget(panel);
    }
    contentLayout->addWidget(buildPageRangeSection(content));
    contentLayout->addStretch(1);
    doc::ui::responsive::setScrollContent(scroll, content);
    optionsLayout->addWidget(scroll, 1);
    auto* exportButton =
        new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "导出"), m_optionsPanel);
    exportButton->setObjectName(QStringLiteral("ExportPrimaryAction"));
    exportButton->setFixedHeight(36);
    exportButton->setCursor(Qt::PointingHandCursor);
    exportButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #3B82F6; color: #FFFFFF; border: none; border-radius: 6px; font-size: 13px; "
        "font-weight: 600; }QPushButton:hover { background: #2563EB; }QPushButton:pressed { background: #1D4ED8; }"));
    connect(exportButton, &QPushButton::clicked, this, [this] { emit exportRequested(m_format, parameters()); });
    optionsLayout->addWidget(exportButton);
    m_body->addWidget(m_optionsPanel, 0);
}

QWidget* ExportPreviewDialog::buildOptionPanel(QWidget* parent)
{
    static const QStringList known{QStringLiteral("docx"),     QStringLiteral("xlsx"), QStringLiteral("ofd"),
                                   QStringLiteral("dual_ofd"), QStringLiteral("pdf"),  QStringLiteral("dual_pdf"),
                                   QStringLiteral("txt"),      QStringLiteral("image")};
    if (!known.contains(m_format)) {
        return nullptr;
    }
    if (m_format == QLatin1String("image")) {
        return buildImagePanel(parent);
    }
    auto* panel = new QWidget(parent);
    QVBoxLayout* layout = panelLayout(panel);
    const bool recognises = m_format != QLatin1String("ofd") && m_format != QLatin1String("pdf");
    const bool office = m_format == QLatin1String("docx") || m_format == QLatin1String("xlsx");
    if (recognises) {
        m_languages = new QListWidget(panel);
        m_languages->addItems({QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "中文简体"),
                               QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "中文繁体"),
                               QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "英文")});
        m_languages->setSelectionMode(QAbstractItemView::MultiSelection);
        m_languages->item(0)->setSelected(true);
        m_languages->setFixedHeight(80);
        m_languages->setStyleSheet(QStringLiteral(
            "QListWidget { background: #F1F5F9; border: 1px solid #E2E8F0; border-radius: 6px; font-size: 12px; "
            "color: #334155; padding: 6px; }QListWidget::item { padding: 2px 4px; }QListWidget::item:selected { "
            "background: #DBEAFE; color: #1D4ED8; }"));
        addSection(layout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "识别语言"), m_languages);
    }
    if (!office && m_format != QLatin1String("txt")) {
        m_quality = makeChoice(panel, {{QStringLiteral("high"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "高")},
                                       {QStringLiteral("medium"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "中")},
                                       {QStringLiteral("low"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "低")}});
        addSection(layout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "质量"), m_quality);
    }
    if (m_format != QLatin1String("txt")) {
        m_pageArea = makeChoice(panel, {{QStringLiteral("auto"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "自动")}});
        addSection(layout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "幅面"), m_pageArea);
    }
    m_exportMode = makeChoice(panel, {{QStringLiteral("merge"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "多页合一")},
                                      {QStringLiteral("split"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "逐页导出")}});
    addSection(layout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "导出方式"), m_exportMode);
    if (office) {
        m_ocrPreference = makeChoice(panel, {{QStringLiteral("format"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "格式优先")}});
        addSection(layout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "OCR偏好设置"), m_ocrPreference);
    }
    if (m_format == QLatin1String("pdf") || m_format == QLatin1String("dual_pdf")) {
        m_pdfFormat = makeChoice(panel, {{QStringLiteral("pdf"), QStringLiteral("PDF")},
                                         {QStringLiteral("pdfa1a"), QStringLiteral("PDF/A-1a")}});
        addSection(layout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "导出格式"), m_pdfFormat);
    }
    if (m_format == QLatin1String("txt")) {
        m_encoding = makeChoice(panel, {{QStringLiteral("utf8"), QStringLiteral("UTF-8")},
                                        {QStringLiteral("gbk"), QStringLiteral("GBK")}});
        addSection(layout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "编码"), m_encoding);
    }
    return panel;
}

QWidget* ExportPreviewDialog::buildImagePanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    QVBoxLayout* layout = panelLayout(panel);
    m_imageFormat = makeChoice(panel, {{QStringLiteral("jpg"), QStringLiteral("jpg")},
                                       {QStringLiteral("png"), QStringLiteral("png")},
                                       {QStringLiteral("bmp"), QStringLiteral("bmp")},
                                       {QStringLiteral("tiff"), QStringLiteral("tiff")}});
    addSection(layout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "格式"), m_imageFormat);
    auto* stack = new CurrentPageStackedWidget(panel);
    stack->setObjectName(QStringLiteral("ExportImageOptions"));
    const auto quality = [](QWidget* page) {
        return makeChoice(page, {{QStringLiteral("high"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "高")},
                                 {QStringLiteral("medium"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "中")},
                                 {QStringLiteral("low"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "低")}});
    };

    auto* jpg = new QWidget(stack);
    QVBoxLayout* jpgLayout = panelLayout(jpg, 8);
    m_quality = quality(jpg);
    addSection(jpgLayout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "质量"), m_quality);

    auto* png = new QWidget(stack);
    QVBoxLayout* pngLayout = panelLayout(png, 8);
    m_pngQuality = quality(png);
    addSection(pngLayout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "质量"), m_pngQuality);
    m_bitDepth = makeChoice(png, {{32, QStringLiteral("32")}, {24, QStringLiteral("24")}, {8, QStringLiteral("8")}});
    addSection(pngLayout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "位深度"), m_bitDepth);

    auto* bmp = new QWidget(stack);
    QVBoxLayout* bmpLayout = panelLayout(bmp, 8);
    m_bmpBitDepth = makeChoice(bmp, {{24, QStringLiteral("24")}, {32, QStringLiteral("32")}});
    addSection(bmpLayout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "位深度"), m_bmpBitDepth);

    auto* tiff = new QWidget(stack);
    QVBoxLayout* tiffLayout = panelLayout(tiff, 8);
    m_colorMode = makeChoice(tiff, {{QStringLiteral("color"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "彩色")},
                                    {QStringLiteral("gray"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "灰度")},
                                    {QStringLiteral("bw"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "黑白")}});
    addSection(tiffLayout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "颜色模式"), m_colorMode);
    m_compression = makeChoice(tiff, {{QStringLiteral("lzw"), QStringLiteral("LZW")},
                                      {QStringLiteral("none"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "无压缩")}});
    addSection(tiffLayout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "压缩方式"), m_compression);
    m_exportMode = makeChoice(tiff, {{QStringLiteral("merge"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "多页合一")},
                                     {QStringLiteral("split"), QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "逐页导出")}});
    addSection(tiffLayout, QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "导出方式"), m_exportMode);
    auto* warning = new QLabel(
        QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "*tiff格式最大支持4GB，超出限制可能出现异常"), tiff);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("font-size: 11px; color: #EF4444; background: transparent;"));
    tiffLayout->addWidget(warning);

    for (QWidget* page : {jpg, png, bmp, tiff}) {
        stack->addWidget(page);
    }
    connect(m_imageFormat, &QComboBox::currentIndexChanged, stack, &QStackedWidget::setCurrentIndex);
    connect(stack, &QStackedWidget::currentChanged, panel, [stack, panel] {
        stack->updateGeometry();
        panel->updateGeometry();
    });
    layout->addWidget(stack);
    return panel;
}

QWidget* ExportPreviewDialog::buildPageRangeSection(QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        createSectionTitleLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "页面范围"), section));
    const bool several = m_pageCount >= 2;
    const int maxPage = several ? m_pageCount : 1;
    const bool startOnRange = several && m_currentPageIndex >= 0;

    auto* all = new PageRangeOptionButton(
        QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "全部页面"),
        QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "共 %1 页").arg(m_pageCount), section);
    all->setObjectName(QStringLiteral("AllPagesOption"));
    auto* range = new PageRangeOptionButton(
        QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "指定范围"),
        several ? QString() : QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "当前文档只有 1 页"),
        section);
    range->setObjectName(QStringLiteral("SpecifiedRangeOption"));
    range->setEnabled(several);
    auto* group = new QButtonGroup(section);
    group->setExclusive(true);
    group->addButton(all, 0);
    group->addButton(range, 1);
    (startOnRange ? static_cast<QAbstractButton*>(range) : all)->setChecked(true);
    m_allPages = all;
    m_specifiedRange = range;

    auto* editor = new QWidget(range);
    editor->setObjectName(QStringLiteral("PageRangeEditor"));
    editor->setStyleSheet(QStringLiteral(
        "QWidget#PageRangeEditor { background: transparent; border: none; }QSpinBox { background: #FFFFFF; border: "
        "1px solid #CBD5E1; border-radius: 6px; padding: 3px 8px; font-size: 12px; color: #0F172A; }QSpinBox:focus "
        "{ border-color: #60A5FA; }QSpinBox:read-only { background: #F1F5F9; border-color: #E2E8F0; color: #94A3B8; "
        "}QLabel { background: transparent; color: #64748B; font-size: 12px; }"));
    auto* editorLayout = new QHBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(4);
    m_from = new QSpinBox(editor);
    m_to = new QSpinBox(editor);
    m_from->setObjectName(QStringLiteral("PageRangeFromSpin"));
    m_to->setObjectName(QStringLiteral("PageRangeToSpin"));
    for (QSpinBox* box : {m_from, m_to}) {
        box->setRange(1, maxPage);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedSize(48, 30);
        box->installEventFilter(this);
        box->setReadOnly(!startOnRange);
    }
    m_from->setValue(startOnRange ? m_currentPageIndex + 1 : 1);
    m_to->setValue(startOnRange ? m_currentPageIndex + 1 : maxPage);
    auto* to = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "至"), editor);
    to->setAlignment(Qt::AlignCenter);
    to->setFixedWidth(18);
    auto* pages = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "页"), editor);
    pages->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    editorLayout->addWidget(m_from);
    editorLayout->addWidget(to);
    editorLayout->addWidget(m_to);
    editorLayout->addWidget(pages);
    auto* inside = new QHBoxLayout(range);
    inside->setContentsMargins(0, 0, 8, 0);
    inside->setSpacing(0);
    inside->addStretch(1);
    inside->addWidget(editor, 0, Qt::AlignVCenter);
    editor->setVisible(several);
    range->setReservedRightWidth(several ? editor->sizeHint().width() + 8 : 0);

    connect(all, &QAbstractButton::toggled, this, [this](bool on) {
        if (on) {
            m_from->setReadOnly(true);
            m_to->setReadOnly(true);
        }
    });
    connect(range, &QAbstractButton::toggled, this, [this](bool on) {
        m_from->setReadOnly(!on);
        m_to->setReadOnly(!on);
    });
    connect(m_from, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_to->value() < value) {
            m_to->setValue(value);
        }
    });
    connect(m_to, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_from->value() > value) {
            m_from->setValue(value);
        }
    });
    layout->addWidget(all);
    layout->addWidget(range);
    return section;
}

QVariantMap ExportPreviewDialog::parameters() const
{
    QVariantMap params;
    if (m_languages) {
        QStringList languages;
        for (int row = 0; row < m_languages->count(); ++row) {
            if (m_languages->item(row)->isSelected()) {
                languages.append(m_languages->item(row)->text());
            }
        }
        params.insert(QStringLiteral("languages"), languages);
    }
    const bool png = m_imageFormat && m_imageFormat->currentData().toString() == QLatin1String("png");
    const bool bmp = m_imageFormat && m_imageFormat->currentData().toString() == QLatin1String("bmp");
    const auto put = [&params](const char* key, const AppComboBox* control) {
        if (control) {
            params.insert(QLatin1String(key), control->currentData());
        }
    };
    put("quality", png ? m_pngQuality : m_quality);
    put("pageArea", m_pageArea);
    put("imageFormat", m_imageFormat);
    if (m_exportMode) {
        const doc::structure::ExportOutputFormat* row = doc::structure::ExportFormatRegistry::resolve(m_format, params);
        if (row && row->multiPage == 1) {
            put("exportMode", m_exportMode);
        }
    }
    put("ocrPreference", m_ocrPreference);
    put("pdfFormat", m_pdfFormat);
    put("encoding", m_encoding);
    put("bitDepth", bmp ? m_bmpBitDepth : m_bitDepth);
    put("colorMode", m_colorMode);
    put("compression", m_compression);
    const bool allPages = m_allPages->isChecked();
    params.insert(QStringLiteral("allPages"), allPages);
    params.insert(QStringLiteral("pageFrom"), allPages ? 1 : m_from->value());
    params.insert(QStringLiteral("pageTo"), allPages ? std::max(m_pageCount, 1) : m_to->value());
    return params;
}

void ExportPreviewDialog::updateResponsiveLayout()
{
    if (!m_card) {
        return;
    }
    doc::ui::responsive::applyCenteredGeometry(m_card, QRect(0, 0, width(), height()), QSize(960, 680),
                                               QSize(520, 420), 24);
    const bool narrow = m_card->width() < 760;
    m_body->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_body->setStretchFactor(m_previewPane, 1);
    m_body->setStretchFactor(m_optionsPanel, narrow ? 1 : 0);
    if (narrow) {
        m_optionsPanel->setMinimumWidth(0);
        m_optionsPanel->setMaximumWidth(QWIDGETSIZE_MAX);
        m_optionsPanel->setMinimumHeight(140);
        m_optionsPanel->setMaximumHeight(std::max(160, m_card->height() / 2));
        m_canvas->setMinimumSize(200, 120);
    } else {
        m_optionsPanel->setMinimumWidth(320);
        m_optionsPanel->setMaximumWidth(320);
        m_optionsPanel->setMinimumHeight(0);
        m_optionsPanel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_canvas->setMinimumSize(280, 220);
    }
}

void ExportPreviewDialog::goToPage(int index)
{
    m_previewIndex = index;
    updatePreview();
    updateNavigation();
}

void ExportPreviewDialog::updatePreview()
{
    if (!m_canvas) {
        return;
    }
    QImage image;
    if (m_previewProvider) {
        image = m_previewCache.value(m_previewIndex);
        if (image.isNull()) {
            image = m_previewProvider(m_previewIndex, kPreviewEdge);
            if (!image.isNull()) {
                m_previewCache.insert(m_previewIndex, image);
                m_previewCacheOrder.append(m_previewIndex);
                while (m_previewCacheOrder.size() > kPreviewCacheLimit) {
                    m_previewCache.remove(m_previewCacheOrder.takeFirst());
                }
            }
        }
    }
    m_shownImage = image;
    fitPreview();
}

// Fitted again whenever the canvas changes size: the first preview is made
// before the card has its size.
void ExportPreviewDialog::fitPreview()
{
    if (m_shownImage.isNull()) {
        m_canvas->setPixmap(QPixmap());
        m_canvas->setText(QCoreApplication::translate("Quillo::doc-ui/widgets/exportpreviewdialog", "（无可用页面）"));
        return;
    }
    const QSize room(std::max(1, m_canvas->width() - 24), std::max(1, m_canvas->height() - 24));
    m_canvas->setPixmap(
        QPixmap::fromImage(m_shownImage.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void ExportPreviewDialog::updateNavigation()
{
    const int k = std::min(m_pageCount >= 2 ? m_pageCount - 1 : 0, m_previewIndex);
    const int s = std::max(k, 0);
    m_pageIndicator->setText(QStringLiteral("%1 / %2").arg(m_pageCount > 0 ? s + 1 : 0).arg(m_pageCount));
    m_first->setEnabled(k > 0);
    m_previous->setEnabled(k > 0);
    m_next->setEnabled(s < m_pageCount - 1);
    m_last->setEnabled(s < m_pageCount - 1);
}

bool ExportPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
        updateResponsiveLayout();
    } else if (watched == m_canvas && event->type() == QEvent::Resize) {
        fitPreview();
    } else if ((watched == m_from || watched == m_to) && event->type() == QEvent::FocusIn
               && m_specifiedRange->isEnabled()) {
        m_specifiedRange->setChecked(true);
    }
    return QWidget::eventFilter(watched, event);
}

void ExportPreviewDialog::mousePressEvent(QMouseEvent* event)
{
    // A click beside the card keeps the dialog open.
    event->accept();
}

void ExportPreviewDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ExportPreviewDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
    if (m_card) {
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(m_card->geometry().adjusted(-2, -2, 2, 2)), 12, 12);
        painter.fillPath(shadow, QColor(0, 0, 0, 30));
    }
}
