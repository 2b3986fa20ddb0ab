/*
 * Shows the settings form that belongs to one page mode and edits a copy of the settings. The
 * constructor copies the record into edited, stamps the mode on it and lets the mode choose one of
 * five build functions. The controls write into edited as they change, through references to its
 * fields, so there is no step that collects values at the end. The duplex form also recomputes its
 * output size whenever a control that affects it changes.
 */
#include "doc-ui/dialogs/pageprocessingsettingsdialog.h"

#include "doc-ui/dialogs/capturecustomsettingsdialog.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/appinputs.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// As processingComboBox, storing each entry the user picks.
AppComboBox* choices(QWidget* parent, const QList<std::pair<QString, int>>& entries, int& field)
{
    // The combo is positioned before the connection exists, so opening the form writes nothing. A
    // stored value without an entry shows as the first entry and stays in the field until the user
    // picks one. The lambda keeps a reference to the field, which must outlive the combo.
    auto* combo = processingComboBox(parent, entries, field);
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [combo, &field](int index) { field = combo->itemData(index).toInt(); });
    return combo;
}

// Places several controls in one form field. The margins are zero so that the row lines up with
// single controls. Callers cast layout() to QHBoxLayout, so the layout type created here must not
// change alone.
QWidget* rowOf(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return row;
}

} // namespace

// The base class gets an empty title because each build function sets its own.
PageProcessingSettingsDialog::PageProcessingSettingsDialog(int mode, const PageProcessingSettings& settings,
                                                           QWidget* parent)
    : AppSettingsDialog(QString(), parent)
    , edited(settings)
{
    setObjectName(QStringLiteral("PageProcessingSettingsDialog"));
    // The mode argument wins over the one stored in the settings. A mode without a case below gets
    // the original-image form, but its number is still kept here.
    edited.pageMode = mode;
    setPreferredWidth(560);
    switch (mode) {
    case int(CaptureMode::IdCard):
        buildIdCardForm();
        break;
    case int(CaptureMode::Duplex):
        buildDuplexForm();
        break;
    case int(CaptureMode::Region):
        buildRegionForm();
        break;
    case int(CaptureMode::Document):
        buildDocumentForm();
        break;
    default:
        buildOriginalForm();
        break;
    }
}

PageProcessingSettingsDialog::~PageProcessingSettingsDialog() = default;

// Both offsets run from -100 to 100 px, and negative values are allowed. As with the other number
// boxes, a stored value beyond the range shows at the bound and is not rewritten until edited.
void PageProcessingSettingsDialog::buildIdCardForm()
{
    setWindowTitle(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "证件卡片设置"));
    QWidget* content = contentWidget();
    QFormLayout* form = makeProcessingForm();
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "裁边宽度偏移"), processingNumberBox(content, -100, 100, QStringLiteral(" px"), edited.flatCropWidthOffset));
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "裁边高度偏移"), processingNumberBox(content, -100, 100, QStringLiteral(" px"), edited.flatCropHeightOffset));
    form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "证件四角留白"), edited.flatCornerWhitespace));
    form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "多目标自动分页"), edited.flatMultiTarget));
    contentLayout()->addLayout(form);
}

// Lays out two sides on one sheet. Layout, gap, scale and the corner switch each store their own
// value; paper, resolution and custom size are stored together by refresh, which also updates the
// pixel label.
void PageProcessingSettingsDialog::buildDuplexForm()
{
    setWindowTitle(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "双面合成设置"));
    QWidget* content = contentWidget();
    // The lambdas below capture d by reference. That refers to edited.duplex itself, not to this
    // local name, so it stays valid after the function returns.
    DuplexSheetSettings& d = edited.duplex;
    QFormLayout* form = makeProcessingForm();

    auto* layout = choices(content, {{QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "纵向合成"), 0}, {QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "横向合成"), 1}}, d.layout);
    layout->setObjectName(QStringLiteral("duplexLayout"));
    // Paper and resolution are taken from their combos by the refresh, so an
    // unknown stored paper leaves as the entry shown.
    auto* paper = processingComboBox(content,
                          {{QStringLiteral("A3"), 0},
                           {QStringLiteral("A4"), 1},
                           {QStringLiteral("A5"), 2},
                           {QStringLiteral("B3"), 3},
                           {QStringLiteral("B4"), 4},
                           {QStringLiteral("B5"), 5},
                           {QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "自定义"), 6}},
                          d.paper);
    paper->setObjectName(QStringLiteral("duplexPaper"));
    // A stored resolution that is not listed, say 250, opens on the first entry, 200.
    auto* ppi = processingComboBox(content,
                        {{QStringLiteral("200 PPI"), 200},
                         {QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "300 PPI（推荐）"), 300},
                         {QStringLiteral("400 PPI"), 400}},
                        d.outputPpi);
    ppi->setObjectName(QStringLiteral("duplexOutputPpi"));
    auto* pixels = new QLabel(content);
    pixels->setObjectName(QStringLiteral("duplexOutputPixels"));
    pixels->setStyleSheet(QStringLiteral("color:#64748B;"));
    QWidget* sizeRow = rowOf(content);
    // A default QSize is -1 × -1 and so not valid; it opens as 2480 × 3508. A stored valid size is
    // used, held by the boxes within 300 to 20000.
    const QSize start = d.customSize.isValid() ? d.customSize : QSize(2480, 3508);
    auto* width = processingSpinBox(sizeRow, 300, 20000, QStringLiteral(" px"), start.width());
    auto* height = processingSpinBox(sizeRow, 300, 20000, QStringLiteral(" px"), start.height());
    width->setObjectName(QStringLiteral("duplexCustomWidth"));
    height->setObjectName(QStringLiteral("duplexCustomHeight"));
    // The equal stretch factors share the row evenly between width and height.
    static_cast<QHBoxLayout*>(sizeRow->layout())->addWidget(width, 1);
    static_cast<QHBoxLayout*>(sizeRow->layout())->addWidget(height, 1);

    // Carries values one way, from the controls into d and from there to the label. It sets no
    // control's value, so it cannot trigger itself.
    const auto refresh = [&d, paper, ppi, width, height, pixels] {
        d.paper = paper->currentData().toInt();
        d.outputPpi = ppi->currentData().toInt();
        // The paper combo's data is compared with this enumerator, so entry 6 and
        // CapturePaper::Custom have to stay in step.
        const bool custom = d.paper == int(CapturePaper::Custom);
        width->setEnabled(custom);
        height->setEnabled(custom);
        // The custom size is written only while custom paper is selected. Changing to A4 and back
        // therefore keeps the numbers typed before.
        if (custom) {
            d.customSize = QSize(width->value(), height->value());
        }
        QSize size = paperPixelSize(d.paper, d.outputPpi, d.customSize);
        // A horizontal layout turns an upright sheet on its side: 2480 × 3508 is shown as 3508 ×
        // 2480, while a sheet already wider than high stays. Only the local size is turned, so
        // d.customSize keeps the order typed.
        if (d.layout == int(DuplexSheetLayout::Horizontal) && size.width() < size.height()) {
            size.transpose();
        }
        // A size that is not valid shows as a dash instead of negative numbers.
        pixels->setText(size.isValid() ? QStringLiteral("%1 × %2 px").arg(size.width()).arg(size.height())
                                       : QStringLiteral("—"));
    };
    // The layout is stored by its own connection first, then the sheet recomputed.
    connect(layout, &QComboBox::currentIndexChanged, pixels, refresh);
    // These four controls need no storing connection of their own because refresh reads them all.
    // With the label as context, the connections end when it is destroyed.
    connect(paper, &QComboBox::currentIndexChanged, pixels, refresh);
    connect(ppi, &QComboBox::currentIndexChanged, pixels, refresh);
    connect(width, &QSpinBox::valueChanged, pixels, refresh);
    connect(height, &QSpinBox::valueChanged, pixels, refresh);
    // Connecting emits nothing, so without this call the label would start empty and the size
    // boxes would be enabled for fixed papers too. It also stores what the combos show: an
    // unlisted 250 PPI becomes 200 even if the user touches nothing.
    refresh();

    // Range and decimals are set before the value, which would otherwise be fitted to the box's
    // default limits. The connection comes last, so a stored 80 mm shows as 50 but remains 80
    // until the user edits it.
    auto* gap = new AppDoubleSpinBox(content);
    gap->setRange(0, 50);
    gap->setDecimals(1);
    gap->setSingleStep(0.5);
    gap->setSuffix(QStringLiteral(" mm"));
    gap->setValue(d.gapMm);
    connect(gap, &QDoubleSpinBox::valueChanged, gap, [&d](double value) { d.gapMm = value; });
    auto* scale = processingNumberBox(content, 30, 200, QStringLiteral(" %"), d.certificateScalePercent);
    // The step affects only the arrows and the wheel; a typed 73 is accepted.
    scale->setSingleStep(5);
    scale->setToolTip(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "100% 对应身份证原尺寸（85.6 × 54 mm），保持图片长宽比"));

    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "合成方向"), layout);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "目标幅面"), paper);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "输出精度"), ppi);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "输出像素"), pixels);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "自定义宽高"), sizeRow);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "页面间距"), gap);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "证件大小比例"), scale);
    // This flag belongs to the duplex record. The ID card form has a switch with the same text
    // that edits flatCornerWhitespace, so the two are set independently.
    form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "证件四角留白"), d.cornerWhitespace));
    contentLayout()->addLayout(form);
}

// Three independent flags, each written to edited as soon as its box changes; none enables or
// disables another.
void PageProcessingSettingsDialog::buildRegionForm()
{
    setWindowTitle(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "选区扫描设置"));
    QWidget* content = contentWidget();
    QFormLayout* form = makeProcessingForm();
    form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "调整时保持各选区宽高比"), edited.regionKeepAspect));
    form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "按当前设备记住选区"), edited.regionRemember));
    form->addRow(QString(), processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "手动多选区分页"), edited.regionMultiTarget));
    contentLayout()->addLayout(form);
}

// The strength combo can be used only while straightening is ticked. Three things keep that so:
// the stored state is loaded first, the combo copies it, and the toggle connection follows later
// changes.
void PageProcessingSettingsDialog::buildDocumentForm()
{
    setWindowTitle(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "平整单张设置"));
    QWidget* content = contentWidget();
    QFormLayout* form = makeProcessingForm();
    QWidget* straightenRow = rowOf(content);
    auto* straighten = new QCheckBox(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "拉直文字与表格"), straightenRow);
    straighten->setObjectName(QStringLiteral("DocumentStraightenEnabled"));
    straighten->setCursor(Qt::PointingHandCursor);
    {
        // Keeps the loading of the stored state from emitting toggled. The braces end the blocker
        // here, so the user's clicks are not blocked.
        const QSignalBlocker quiet(straighten);
        straighten->setChecked(edited.documentStraighten);
    }
    static_cast<QHBoxLayout*>(straightenRow->layout())->addWidget(straighten, 0, Qt::AlignVCenter);
    // The stretch takes the rest of the row, leaving the check box at its own width on the left.
    static_cast<QHBoxLayout*>(straightenRow->layout())->addStretch();
    // A stored strength above "加强" shows as "加强"; choosing an entry stores it.
    auto* passes = new AppComboBox(content);
    passes->setObjectName(QStringLiteral("DocumentStraightenPasses"));
    passes->addItem(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "标准"), 1);
    passes->addItem(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "加强"), 2);
    // Stored 0 and 1 both select the first entry, 2 and 3 the second. The connection is made
    // afterwards, so a stored 3 is not reduced to 2 merely by opening the form.
    passes->setCurrentIndex(edited.documentStraightenPasses > 1 ? 1 : 0);
    // No toggled signal arrives for the state loaded above, so the starting state is set by hand.
    passes->setEnabled(straighten->isChecked());
    connect(passes, &QComboBox::currentIndexChanged, passes,
            [this, passes](int index) { edited.documentStraightenPasses = passes->itemData(index).toInt(); });
    // Unticking keeps the strength chosen, ready for the next time.
    connect(straighten, &QCheckBox::toggled, passes, [this, passes](bool on) {
        edited.documentStraighten = on;
        passes->setEnabled(on);
    });
    auto* darken = processingSwitchBox(content, QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "智能增强时加深文字"), edited.documentDarkenText);
    darken->setObjectName(QStringLiteral("DocumentDarkenText"));
    form->addRow(QString(), straightenRow);
    form->addRow(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "拉直程度"), passes);
    form->addRow(QString(), darken);
    contentLayout()->addLayout(form);
}

// Offers only explanatory text and no controls, so pageMode is the one field of the copy that is
// set.
void PageProcessingSettingsDialog::buildOriginalForm()
{
    setWindowTitle(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "保留原图设置"));
    QWidget* content = contentWidget();
    QFormLayout* form = makeProcessingForm();
    auto* note = new QLabel(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "保留原图不执行页面几何处理；如需调整方向，请使用“旋转”。"), content);
    note->setWordWrap(true);
    // A row given a single widget spans both columns, while the detail text below has an empty
    // label and sits in the field column.
    form->addRow(note);
    auto* detail = new QLabel(QCoreApplication::translate("Quillo::doc-ui/dialogs/pageprocessingsettingsdialog", "保留原图不会执行自动裁边、透视、展平、补全或黑边清理。"), content);
    detail->setWordWrap(true);
    detail->setStyleSheet(QStringLiteral("color:#64748B;font-size:12px;"));
    form->addRow(QString(), detail);
    contentLayout()->addLayout(form);
}
