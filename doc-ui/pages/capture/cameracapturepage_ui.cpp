/*
 * Builds the widgets of the camera capture page, restores its stored settings and keeps its
 * controls in step with the capture in progress. loadSettings has to fill settings_ before setupUi
 * runs, because the check boxes take their start state from it. Within setupUi the control panel
 * comes before the assist bar, which takes over check boxes the panel created. A mode change, by
 * click or through setCaptureMode, ends in applyCaptureMode, which goes on to updateShutterButton
 * and from there to applyModeOptionConstraints and updateSessionActions. These methods share the
 * capturing flag, the number of shots in flight and the two duplex sequence numbers.
 */
#include "doc-ui/pages/capture/cameracapturepage.h"

#include "doc-app/capture/camera_settings_migration.h"
#include "doc-domain/config/app_config.h"
#include "doc-integration/camera/camera_capture_service.h"
#include "doc-ui/pages/capture/scansettingoptions.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/apptopnav.h"
#include "doc-ui/widgets/barcoderesultpanel.h"
#include "doc-ui/widgets/captureoutputbar.h"
#include "doc-ui/widgets/captureresultqueue.h"
#include "doc-ui/widgets/captureworkspacepanel.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/responsive.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Table texts are marked for translation where they are written and translated here.
QString uiText(const char* text)
{
    // The tables are constants set up without any call to the translator, so they hold source text
    // and the lookup happens here, when a widget is built. The context string has to equal the one
    // in the table's QT_TRANSLATE_NOOP, or the source text comes back untranslated.
    return QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", text);
}

const QString kSecondaryStyle = QStringLiteral(
    "QPushButton { background: #FFFFFF; color: #334155; border: 1px solid #CBD5E1; border-radius: 6px; font-size: 12px; }"
    "QPushButton:hover { background: #F8FAFC; color: #2563EB; border-color: #93C5FD; }"
    "QPushButton:disabled { background: #F8FAFC; color: #CBD5E1; border-color: #F1F5F9; }");

// The framed box that holds one grid of option cells.
QWidget* optionBox(const QString& name, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground, true);
    // The style sheet is made for the same name the object carries; the two have to stay equal for
    // a selector on that name to match the box.
    box->setStyleSheet(optionBoxStyleSheet(name));
    return box;
}

// One page mode as a radio button shows it. The id doubles as the button's id in modeGroup_ and as
// the value stored under camera/pageMode, so renumbering a row would change what a stored setting
// selects. The row order, by contrast, only decides the place in the grid.
struct ModeEntry {
    int id;
    const char* text;
    // Marked under the flow context, not the ui context of the button text, so uiText would not
    // find its translation. applyCaptureMode translates it with the matching context and shows it
    // as the status message.
    const char* description;
};

// In the order the panel shows them.
const ModeEntry kModes[] = {
    {5, QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "平整单张"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "平整单张：拍摄后自动裁剪展平，并按设置拉直和增强文档。")},
    {0, QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "证件卡片"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "证件卡片：识别实体边界并校正画面，保留卡片内容。")},
    {1, QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "曲面书籍"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "曲面书籍：自动识别当前单页或展开双页，拍摄后自动展平。")},
    {2, QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "双面合成"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "双面合成：先拍正面，再拍反面，完成后自动合成。")},
    {3, QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "选区扫描"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "选区扫描：选区作为页面范围；选区内仍按已勾选的自定义处理生成成稿。")},
    {4, QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "保留原图"),
     QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_flow", "保留原图：不识别页面边界；仍按已勾选的自定义处理生成成稿。")},
};

// One colour choice. The key is what gets stored and what currentColorMode returns, while the
// position in the table becomes the button's id in colorGroup_.
struct ColorEntry {
    const char* key;
    const char* text;
    // Null when the choice needs no further explanation; the button then gets no tooltip.
    const char* toolTip;
};

// The first row is the fallback: it is checked when the stored key is empty or matches no row, so
// moving another colour to the top changes the default.
const ColorEntry kColors[] = {
    {"auto_optimize", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "自动优化"), nullptr},
    {"smart_enhance", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "智能增强"), nullptr},
    {"enhance", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "彩色增强"), nullptr},
    {"bw", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "纯黑白"), QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "将整页转换为纯黑白，红章等所有颜色都会变成黑色。")},
    {"gray", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "灰度模式"), nullptr},
    {"seal", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "白纸印章"), QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "净白纸张底色并保留红章原色，适合带红章的白纸文档。")},
    {"id_texture", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "证件底纹"), nullptr},
    {"ancient", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "古籍模式"), nullptr},
    {"none", QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "无优化"), nullptr},
};

// One custom processing option. The key is the check box's object name and, except for item 4, the
// setting name below camera/custom/. Item 4 is saved as redHead and greenHead instead.
struct OptionEntry {
    const char* text;
    const char* key;
};

// In item order of the custom processing options.
const OptionEntry kOptions[] = {
    {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "旋转"), "rotationEnabled"},  {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "孔洞填充"), "holeFill"},        {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "删除空白页"), "deleteBlank"},
    {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "统一规格"), "unifySize"},    {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "红/绿头文件"), "headDocument"},    {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "专业裁剪"), "professionalCrop"},
    {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "翻页自动扫描"), "pageTurnAutoCapture"}, {QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "二维码/条码识别"), "barcodeRecognition"},
};

// Options from this item on live in the assist bar under the preview.
constexpr int kFirstAssistOption = 6;

// Runs parallel to kOptions: the same item number indexes both, and applyModeOptionConstraints
// looks up the kind by the check box's position. An option added or moved in one table has to be
// added or moved in the other, and in optionField.
const CaptureOptionKind kOptionKinds[] = {
    CaptureOptionKind::Rotation,          CaptureOptionKind::HoleFill,     CaptureOptionKind::DeleteBlank,
    CaptureOptionKind::UnifySize,         CaptureOptionKind::HeadDocument, CaptureOptionKind::ProfessionalCrop,
    CaptureOptionKind::PageTurnAutoCapture, CaptureOptionKind::BarcodeRecognition,
};

// Why a mode forbids an option, on its check box and its settings button.
QString unavailableOptionReason(int mode, CaptureOptionKind kind)
{
    // Stays null when no case below has a text, which makes the result an empty string and so an
    // empty tooltip.
    const char* text = nullptr;
    // The book mode gives one reason whatever the option. The texts in the other branch all speak
    // of the duplex mode, so a further mode that forbids options needs a branch of its own.
    if (mode == int(CaptureMode::Book)) {
        text = QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "合并跨页时统一规格会产生双倍画布，当前不可用。");
    } else {
        switch (kind) {
        case CaptureOptionKind::DeleteBlank:
            text = QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "双面合成必须保留正面和反面两次采集，不能删除其中一面");
            break;
        case CaptureOptionKind::UnifySize:
            text = QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "双面合成已在页面处理设置中指定目标幅面，避免再次套入纸张");
            break;
        case CaptureOptionKind::ProfessionalCrop:
            text = QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "双面合成需要稳定的正反面版式，专业裁剪在当前模式暂停");
            break;
        case CaptureOptionKind::PageTurnAutoCapture:
            text = QT_TRANSLATE_NOOP("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "双面合成需要明确拍摄正面和反面，暂不使用翻页自动扫描");
            break;
        default:
            break;
        }
    }
    return text ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", text) : QString();
}

// Maps an item number of kOptions to its flag, as a pointer into the struct passed in, so one
// mapping serves both reading the start state and writing a toggle. The pointer is good for as
// long as that struct lives.
bool* optionField(CaptureCustomSettings& custom, int item)
{
    switch (item) {
    case 0:
        return &custom.rotationEnabled;
    case 1:
        return &custom.holeFill;
    case 2:
        return &custom.deleteBlank;
    case 3:
        return &custom.unifySize;
    case 4:
        // Only half of the item: a head document is redHead or greenHead. The callers therefore
        // treat item 4 separately, both when they check the box and when it is toggled.
        return &custom.redHead;
    case 5:
        return &custom.professionalCrop;
    case 6:
        return &custom.pageTurnAutoCapture;
    // Item 7 lands here, but so would any other number outside 0 to 6. A new item needs its own
    // case, otherwise it would read and write the barcode flag.
    default:
        return &custom.barcodeRecognition;
    }
}

} // namespace

// Reads the stored values into members and settings_, forcing many of the numbers back into the
// range the page works with. It touches no widget, so it can run before setupUi, and it has to,
// since buildControlPanel reads settings_.custom.
void CameraCapturePage::loadSettings()
{
    AppConfig& config = AppConfig::instance();
    const auto value = [&config](const char* key, const QVariant& fallback) {
        return config.captureValue(QString::fromLatin1(key), fallback);
    };
    captureSoundEnabled_ = value("camera/captureSoundEnabled", true).toBool();
    // Exactly 1 selects NV12 first; a missing value or any other number means JPEG first.
    previewFormat_ = value("camera/previewFormatPreference", 0).toInt() == 1
                         ? doc::integration::CameraPreviewFormatPreference::Nv12First
                         : doc::integration::CameraPreviewFormatPreference::JpegFirst;
    // Comes before the page settings are read, so that whatever it changes in the configuration is
    // what they pick up.
    migrateCameraSettings(config);

    PageProcessingSettings& s = settings_;
    const int selection = value("camera/book/pageSelection", 0).toInt();
    // Only 1 to 3 are kept. A stored 7 or -1 becomes 0, the same as a missing value.
    s.book.pageSelection = selection >= 1 && selection <= 3 ? selection : 0;
    s.book.pageOrder = value("camera/book/pageOrder", 0).toInt() == 1 ? 1 : 0;
    const int finger = value("camera/book/fingerRemoval", 1).toInt();
    // 0 and 2 are kept and everything else becomes 1, the default. A stored 5 therefore gives 1
    // and not the nearest valid value 2.
    s.book.fingerRemoval = finger == 0 || finger == 2 ? finger : 1;
    s.book.livePreviewRecognition = value("camera/book/livePreviewRecognition", true).toBool();
    s.book.autoFlatten = value("camera/book/autoFlatten", true).toBool();
    s.book.manualOnLowConfidence = value("camera/book/manualOnLowConfidence", true).toBool();
    s.book.cropWidthOffset = value("camera/book/cropWidthOffset", 0).toInt();
    s.book.cropHeightOffset = value("camera/book/cropHeightOffset", 0).toInt();
    s.documentStraighten = value("camera/document/straighten", false).toBool();
    // Reduces the number to one or two passes: 0 gives 1, and 5 gives 2.
    s.documentStraightenPasses = value("camera/document/straightenPasses", 1).toInt() >= 2 ? 2 : 1;
    s.documentDarkenText = value("camera/document/darkenText", true).toBool();
    const int ppi = value("camera/duplex/outputPpi", 300).toInt();
    // Only 200 and 400 are accepted beside the default, with no rounding to a neighbour: a stored
    // 350 gives 300.
    s.duplex.outputPpi = ppi == 200 || ppi == 400 ? ppi : 300;
    const double gap = value("camera/duplex/gapMm", 6.1).toDouble();
    // The finite test comes first because NaN compares false with every number, so a bound alone
    // could not be relied on to catch it. NaN and infinity both give 0, while a finite 80 is cut
    // to 50 and -3 is raised to 0.
    s.duplex.gapMm = std::isfinite(gap) ? qBound(0.0, gap, 50.0) : 0.0;
    // Keeps the scale between 30 and 200 percent, so a stored 10 becomes 30 and 500 becomes 200.
    s.duplex.certificateScalePercent = qBound(30, value("camera/duplex/certificateScalePercent", 100).toInt(), 200);
    s.duplex.customSize = QSize(value("camera/duplex/customWidth", 1654).toInt(),
                                value("camera/duplex/customHeight", 2339).toInt());
    s.duplex.layout = value("camera/duplex/layout", 0).toInt();
    s.duplex.paper = value("camera/duplex/paper", 1).toInt();
    s.duplex.cornerWhitespace = value("camera/duplex/cornerWhitespace", true).toBool();
    s.flatCropWidthOffset = value("camera/flat/cropWidthOffset", 0).toInt();
    s.flatCropHeightOffset = value("camera/flat/cropHeightOffset", 0).toInt();
    s.flatCornerWhitespace = value("camera/flat/cornerWhitespace", false).toBool();
    s.flatMultiTarget = value("camera/flat/multiTarget", false).toBool();
    s.regionLock = value("camera/region/lock", false).toBool();
    s.regionKeepAspect = value("camera/region/keepAspect", false).toBool();
    s.regionRemember = value("camera/region/remember", true).toBool();
    s.regionMultiTarget = value("camera/region/multiTarget", false).toBool();
    loadCustomSettings();
    // Sets the value only; the mode buttons are not involved here. They follow when setCaptureMode
    // checks one, and applyCaptureMode then writes the checked mode back to this field.
    s.pageMode = storedCaptureMode(value("camera/pageMode", 5));
}

void CameraCapturePage::saveCustomSetting(const QString& key, const QVariant& value)
{
    // Puts the option's short name below the common prefix, so deleteBlank is stored as
    // camera/custom/deleteBlank. Callers pass the name without the prefix.
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/custom/") + key, value);
}

// Lays the page out as a top bar above three columns: parameters, preview and results. Only the
// centre column stretches; updateResponsiveLayout sets the other two to fixed widths. The object
// names given here and in the build methods are not decoration, since that method finds several
// widgets by them.
void CameraCapturePage::setupUi()
{
    setObjectName(QStringLiteral("CameraCapturePage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    root->addWidget(buildTopBar(), 0);

    auto* body = new QWidget(this);
    // A style sheet without a selector also reaches the child widgets, which is why the centre
    // column sets its own background to transparent.
    body->setStyleSheet(QStringLiteral("background: #F6F8FB;"));
    auto* bodyLayout = new QHBoxLayout(body);
    // These margins and the spacing below add up to the 44 that updateResponsiveLayout subtracts:
    // 12 + 12 at the sides and two gaps of 10 between three columns. Changing one means changing
    // the other.
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    bodyLayout->setSpacing(10);
    // Also creates all the option check boxes, so it has to run before buildAssistBar, which takes
    // the last ones out of optionBoxes_.
    bodyLayout->addWidget(buildControlPanel(), 0);

    auto* centre = new QWidget(body);
    centre->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(8);
    panel_ = new CaptureWorkspacePanel(centre);
    panel_->setWorkspaceMode(1);
    panel_->setCameraHeader(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "高拍仪实时预览"),
                            QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "选择设备后自动进入实时预览"));
    centreLayout->addWidget(panel_, 1);
    barcodePanel_ = new BarcodeResultPanel(centre);
    barcodePanel_->setObjectName(QStringLiteral("cameraBarcodePanel"));
    barcodePanel_->setMaximumHeight(150);
    barcodePanel_->hide();
    connect(barcodePanel_, &BarcodeResultPanel::resultActivated, panel_,
            &CaptureWorkspacePanel::setActiveBarcodeHighlight);
    // Closing hides the list and its boxes until the codes change; reading
    // goes on.
    connect(barcodePanel_, &BarcodeResultPanel::closeRequested, this, [this] {
        // Toggling the barcode option, on or off, clears this flag too.
        barcodeDismissed_ = true;
        panel_->clearBarcodeHighlights();
        barcodePanel_->hide();
    });
    centreLayout->addWidget(barcodePanel_);
    centreLayout->addWidget(buildAssistBar(centre));
    bodyLayout->addWidget(centre, 1);

    auto* results = new QWidget(body);
    results->setObjectName(QStringLiteral("CameraResultPanel"));
    resultPanel_ = results;
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    resultsLayout->setSpacing(8);
    outputBar_ = new CaptureOutputBar(results);
    resultsLayout->addWidget(outputBar_);
    queue_ = new CaptureResultQueue(results);
    resultsLayout->addWidget(queue_, 1);
    auto* actionRow = new QWidget(results);
    auto* actions = new QHBoxLayout(actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    finishButton_ = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "完成并新建"), results);
    finishButton_->setObjectName(QStringLiteral("cameraFinishButton"));
    openEditorButton_ = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "在编辑中打开"), results);
    openEditorButton_->setObjectName(QStringLiteral("cameraOpenEditorButton"));
    for (QPushButton* button : {finishButton_, openEditorButton_}) {
        button->setFixedHeight(32);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(kSecondaryStyle);
        actions->addWidget(button, 1);
    }
    resultsLayout->addWidget(actionRow, 0);
    insertButton_ = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "插入当前文档"), results);
    insertButton_->setObjectName(QStringLiteral("cameraInsertButton"));
    insertButton_->setFixedHeight(34);
    insertButton_->setCursor(Qt::PointingHandCursor);
    insertButton_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #EFF6FF; color: #1D4ED8; border: 1px solid #BFDBFE; border-radius: 6px; "
        "font-size: 13px; font-weight: 600; }QPushButton:hover { background: #DBEAFE; }"
        "QPushButton:disabled { background: #F8FAFC; color: #CBD5E1; border-color: #F1F5F9; }"));
    resultsLayout->addWidget(insertButton_, 0);
    bodyLayout->addWidget(results, 0);
    root->addWidget(body, 1);

    connect(finishButton_, &QPushButton::clicked, this, &CameraCapturePage::finishAndStartNew);
    connect(openEditorButton_, &QPushButton::clicked, this, &CameraCapturePage::openSessionInEditor);
    connect(insertButton_, &QPushButton::clicked, this, &CameraCapturePage::insertSessionIntoDocument);
    connect(queue_, &CaptureResultQueue::itemsChanged, this, &CameraCapturePage::onItemsChanged);
    connect(queue_, &CaptureResultQueue::clearRequested, this, &CameraCapturePage::onQueueClearRequested);
    connect(queue_, &CaptureResultQueue::pageOpenRequested, this, &CameraCapturePage::openPageInEditor);
    connect(queue_, &CaptureResultQueue::insertRequested, this, &CameraCapturePage::captureAtInsertPosition);
    connect(queue_, &CaptureResultQueue::bookCorrectionRequested, this, &CameraCapturePage::handleBookCorrectionRequest);
    connect(queue_, &CaptureResultQueue::retakeRequested, this, &CameraCapturePage::retakePage);
    // Gives the columns their first widths without waiting for a resize event. It stands at the
    // end because it returns at once while leftPanel_ or resultPanel_ is missing, and because it
    // looks up the assist bar and the parameter area by name.
    updateResponsiveLayout();
}

QWidget* CameraCapturePage::buildTopBar()
{
    AppTopNav* nav = nullptr;
    // Hands the navigation back through its last argument, so the connections can only follow
    // after this call.
    QWidget* bar = createCaptureTopBar(this, AppTopNav::Camera, QStringLiteral("camera"),
                                       QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "设置"),
                                       QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "帮助"), &nav);
    connect(nav, &AppTopNav::editRequested, this, &CameraCapturePage::onEditRequested);
    connect(nav, &AppTopNav::scannerRequested, this, &CameraCapturePage::scannerCaptureRequested);
    return bar;
}

void CameraCapturePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateResponsiveLayout();
}

// The left panel takes what the preview can spare, within 320..450; the
// results keep 220. A narrow centre stacks the assist items, and a low
// window tightens the panel before anything has to scroll.
void CameraCapturePage::updateResponsiveLayout()
{
    // A resize can arrive while the page is not built yet; without both columns there is nothing
    // to measure.
    if (!leftPanel_ || !resultPanel_) {
        return;
    }
    const int pageWidth = std::max(width(), 44);
    const int base = width() < 1280 ? pageWidth - 348 : pageWidth - 524;
    // Below 1280 the two subtractions come to 568 in all. A page 1000 wide gives 432, one 880 wide
    // gives 312 and is raised to 320, and from 1018 on the upper limit of 450 applies. At 1280 the
    // sum is 1280 - 524 - 220 = 536, which is cut to 450 as well.
    const int left = std::clamp(base - 220, 320, 450);
    leftPanel_->setFixedWidth(left);
    resultPanel_->setFixedWidth(220);

    // Centre and result columns together, without the body's margins and spacings.
    const int rest = pageWidth - 44 - left;
    // The title and the separator are extras that give way first. With the left panel at 450 they
    // appear from a page width of 1214, since 1214 - 44 - 450 = 720. findChild returns a single
    // widget per name, which is enough for the one separator between two assist items.
    for (const char* name : {"CameraAssistTitle", "CameraAssistSeparator"}) {
        if (auto* widget = findChild<QWidget*>(QString::fromLatin1(name))) {
            widget->setVisible(rest >= 720);
        }
    }
    auto* bar = findChild<QWidget*>(QStringLiteral("CameraAssistBar"));
    auto* barLayout = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
    if (barLayout) {
        // Takes the results column off again to get the preview's width. Raising rest to 220 first
        // keeps the outcome at zero or above on a very narrow page.
        const int centre = std::max(rest, 220) - 220;
        const QMargins margins = barLayout->contentsMargins();
        int needed = margins.left() + margins.right();
        int items = 0;
        // Only direct children with this name count, which is why buildAssistBar renames the cells
        // it adds. The larger of the minimum size hint and the minimum size is used, so an
        // explicitly set minimum width is respected.
        for (QWidget* item : bar->findChildren<QWidget*>(QStringLiteral("CameraAssistItem"), Qt::FindDirectChildrenOnly)) {
            needed += std::max(item->minimumSizeHint().width(), item->minimumSize().width());
            ++items;
        }
        // There is one gap fewer than there are items; the inner max keeps an empty bar from
        // subtracting a gap. Title and separator are not part of the sum.
        needed += barLayout->spacing() * std::max(items - 1, 0);
        if (centre < needed) {
            // The direction has to change before the height is read, because the layout's minimum
            // height depends on whether the items are stacked or side by side. The fixed height of
            // 46 from the build fits one row only.
            barLayout->setDirection(QBoxLayout::TopToBottom);
            bar->setFixedHeight(barLayout->minimumSize().height());
        } else {
            barLayout->setDirection(QBoxLayout::LeftToRight);
            bar->setFixedHeight(46);
        }
    }

    const bool compact = height() < 720;
    auto panelLayout = [this](const char* name) {
        auto* widget = findChild<QWidget*>(QString::fromLatin1(name));
        return widget ? qobject_cast<QVBoxLayout*>(widget->layout()) : nullptr;
    };
    // Runs before the grid width is worked out below, so that any margins it changes on the
    // parameter layout are the ones counted there.
    applyCapturePanelDensity(panelLayout("CameraFixedHeader"), panelLayout("CameraFixedFooter"), parameterLayout_,
                             compact);

    auto* scroll = findChild<QScrollArea*>(QStringLiteral("CameraParameterScroll"));
    // The scroll bar's width is set aside even while the bar is hidden. Otherwise its appearing
    // could narrow the grids, change the column count and with it the height that made the bar
    // appear.
    const int scrollBarWidth = scroll ? scroll->verticalScrollBar()->sizeHint().width() : 0;
    const QMargins contentMargins = parameterLayout_ ? parameterLayout_->contentsMargins() : QMargins(14, 0, 14, 0);
    // With a panel of 320, a bar of 10 and side margins of 14 each, 282 are left for the option
    // cells.
    const int gridWidth = std::max(0, left - scrollBarWidth - contentMargins.left() - contentMargins.right());
    for (QGridLayout* grid : {modeGrid_, colorGrid_, customGrid_}) {
        if (!grid) {
            continue;
        }
        // The build methods place the cells in three columns; here they are laid out again for the
        // number of columns found for this width, on every pass, so a wider panel can gain columns
        // back.
        doc::ui::responsive::applyGridColumns(grid, doc::ui::responsive::fittingColumnCount(grid, gridWidth, 3));
        grid->setVerticalSpacing(compact ? 1 : 2);
    }
}

// Stacks a fixed header, a scrolling parameter area and a fixed footer, of which only the middle
// one takes spare height. The check boxes and the colour buttons are set to their stored values
// before their signals are connected, so building the panel writes nothing back to the
// configuration.
QWidget* CameraCapturePage::buildControlPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("CameraLeftPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(captureLeftPanelStyleSheet(panel->objectName()));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The device row stays in sight however far the parameters scroll.
    auto* header = new QWidget(panel);
    header->setObjectName(QStringLiteral("CameraFixedHeader"));
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(14, 14, 14, 14);
    headerLayout->setSpacing(10);
    headerLayout->addWidget(createSectionTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "设备"), header));
    auto* deviceRow = new QHBoxLayout;
    deviceCombo_ = new AppComboBox(header);
    deviceCombo_->setObjectName(QStringLiteral("cameraDeviceCombo"));
    deviceCombo_->addItem(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "自动选择"), QVariant());
    // Stays disabled until updateShutterButton finds devices in the list, no enumeration running
    // and no capture under way.
    deviceCombo_->setEnabled(false);
    deviceInfoButton_ = new QPushButton(header);
    deviceInfoButton_->setObjectName(QStringLiteral("CameraDeviceInfoButton"));
    deviceInfoButton_->setFixedSize(32, 32);
    deviceInfoButton_->setIcon(makeStateIcon(QStringLiteral("settings"), 15, QColor(0x47, 0x55, 0x69)));
    deviceInfoButton_->setIconSize(QSize(15, 15));
    deviceInfoButton_->setCursor(Qt::PointingHandCursor);
    deviceInfoButton_->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "设备角色与信息"));
    deviceInfoButton_->setAccessibleName(deviceInfoButton_->toolTip());
    deviceInfoButton_->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #E2E8F0; border-radius: 5px; background: #FFFFFF; }QPushButton:hover { "
        "background: #F8FAFC; border-color:#93C5FD; }QPushButton:disabled { background:#F8FAFC; }"));
    deviceInfoButton_->setEnabled(false);
    refreshButton_ = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "刷新"), header);
    refreshButton_->setObjectName(QStringLiteral("cameraRefreshButton"));
    refreshButton_->setCursor(Qt::PointingHandCursor);
    refreshButton_->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #E2E8F0; border-radius: 5px; background: #FFFFFF; font-size: 12px; color: "
        "#334155; padding: 5px 10px; }QPushButton:hover { background: #F8FAFC; }"));
    deviceRow->addWidget(deviceCombo_, 1);
    deviceRow->addWidget(deviceInfoButton_);
    deviceRow->addWidget(refreshButton_);
    headerLayout->addLayout(deviceRow);
    insertModeLabel_ = new QLabel(header);
    insertModeLabel_->setObjectName(QStringLiteral("cameraInsertModeLabel"));
    insertModeLabel_->setWordWrap(true);
    insertModeLabel_->setStyleSheet(QStringLiteral("background: #EFF6FF; border: 1px solid #BFDBFE; border-radius: "
                                                   "6px;font-size: 12px; color: #1D4ED8; padding: 8px;"));
    insertModeLabel_->hide();
    headerLayout->addWidget(insertModeLabel_);
    // Connected after the first item is added: that item moves the combo box's index from -1 to 0,
    // and an earlier connection would call onDeviceChanged while the panel is still being built.
    connect(deviceCombo_, &QComboBox::currentIndexChanged, this, &CameraCapturePage::onDeviceChanged);
    connect(deviceInfoButton_, &QPushButton::clicked, this, &CameraCapturePage::showDeviceInfoPopover);
    connect(refreshButton_, &QPushButton::clicked, this, &CameraCapturePage::onRefreshClicked);
    layout->addWidget(header, 0);

    auto* scroll = new doc::ui::responsive::FocusAwareScrollArea(panel);
    scroll->setObjectName(QStringLiteral("CameraParameterScroll"));
    scroll->setStyleSheet(captureParameterScrollStyleSheet());
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("CameraParameterContent"));
    parameterLayout_ = new QVBoxLayout(content);
    parameterLayout_->setContentsMargins(14, 0, 14, 10);
    parameterLayout_->setSpacing(10);

    auto* modeHeader = new QHBoxLayout;
    modeHeader->addWidget(createSectionTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "页面处理"), content));
    modeHeader->addStretch(1);
    restoreDefaultsButton_ = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "恢复默认"), content);
    restoreDefaultsButton_->setObjectName(QStringLiteral("CameraResetProcessingSettings"));
    restoreDefaultsButton_->setFixedHeight(28);
    restoreDefaultsButton_->setMinimumWidth(68);
    restoreDefaultsButton_->setCursor(Qt::PointingHandCursor);
    restoreDefaultsButton_->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "恢复页面处理、色彩优化、自定义处理和采集辅助的默认设置"));
    restoreDefaultsButton_->setStyleSheet(QStringLiteral(
        "QPushButton { padding: 0 8px; background:#FFFFFF; border:1px solid #CBD5E1; border-radius:5px; color:#475569; "
        "font-size:11px; }QPushButton:hover { background:#F8FAFC; border-color:#93C5FD; color:#2563EB; }"
        "QPushButton:pressed { background:#EFF6FF; }QPushButton:disabled { background:#F8FAFC; border-color:#E2E8F0; "
        "color:#94A3B8; }"));
    connect(restoreDefaultsButton_, &QPushButton::clicked, this, &CameraCapturePage::confirmRestoreDefaults);
    modeHeader->addWidget(restoreDefaultsButton_);
    parameterLayout_->addLayout(modeHeader);

    QWidget* modeBox = optionBox(QStringLiteral("PageProcessingModeBox"), content);
    modeGrid_ = new QGridLayout(modeBox);
    setupOptionGrid(modeGrid_);
    modeGroup_ = new QButtonGroup(panel);
    modeGroup_->setExclusive(true);
    int index = 0;
    for (const ModeEntry& mode : kModes) {
        auto* button = new QRadioButton(uiText(mode.text), modeBox);
        button->setObjectName(QStringLiteral("PageProcessingModeOption"));
        button->setAccessibleName(button->text());
        button->setStyleSheet(captureToggleStyleSheet());
        button->setCursor(Qt::PointingHandCursor);
        // Using the mode as the button's id lets checkedId return the capture mode directly, with
        // no table lookup.
        modeGroup_->addButton(button, mode.id);
        // Fills the grid row by row with three cells each, so index 4 goes to row 1, column 1.
        modeGrid_->addWidget(withModeSettingsButton(button, mode.id, modeBox), index / 3, index % 3);
        ++index;
    }
    // Only a start value. Checking a button from code does not emit idClicked, so neither the
    // handler below nor a save runs.
    modeGroup_->button(int(CaptureMode::Document))->setChecked(true);
    parameterLayout_->addWidget(modeBox);
    // Runs only for clicks on the mode buttons. Until the last call settings_.pageMode still holds
    // the mode being left, and the steps for leaving a mode depend on that; applyCaptureMode
    // overwrites it and has to stay last.
    connect(modeGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        // A radio button reports a click even when it is already checked. Without this test such a
        // click would reset the live state for nothing.
        if (id == settings_.pageMode) {
            return;
        }
        if (settings_.pageMode == int(CaptureMode::Region)) {
            // Leaving region mode either stores the selections or drops them. Dropping has to
            // clear both the settings and the panel, because applyCaptureMode loads remembered
            // regions only when the panel holds none.
            if (settings_.regionRemember) {
                saveRememberedRegions();
            } else {
                settings_.regionSelections.clear();
                panel_->setCameraSelections({});
            }
        }
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/pageMode"), id);
        if (settings_.pageMode == int(CaptureMode::Duplex)) {
            resetDuplexState();
        }
        resetLiveState();
        // Only the book mode's live outline needs the page model.
        if (settings_.pageMode == int(CaptureMode::Book) && id != int(CaptureMode::Book)) {
            releaseInactiveVisionModel();
        }
        applyCaptureMode();
    });
    clearDuplexButton_ = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "清空双面合成"), content);
    clearDuplexButton_->setObjectName(QStringLiteral("cameraClearDuplexButton"));
    clearDuplexButton_->setCursor(Qt::PointingHandCursor);
    clearDuplexButton_->setFixedHeight(30);
    clearDuplexButton_->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #CBD5E1; border-radius: 6px; background: #FFFFFF; font-size: 12px; "
        "color: #334155; }QPushButton:hover { background: #F8FAFC; color: #2563EB; border-color: #93C5FD; }"));
    connect(clearDuplexButton_, &QPushButton::clicked, this, &CameraCapturePage::clearDuplexComposition);
    parameterLayout_->addWidget(clearDuplexButton_);

    parameterLayout_->addWidget(createSectionTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "色彩优化"), content));
    QWidget* colorBox = optionBox(QStringLiteral("ColorOptimizationBox"), content);
    colorGrid_ = new QGridLayout(colorBox);
    setupOptionGrid(colorGrid_);
    colorGroup_ = new QButtonGroup(panel);
    // Every colour button sits in a cell of its own, and Qt's automatic exclusion works only among
    // buttons with the same parent. The group is what keeps a single colour checked.
    colorGroup_->setExclusive(true);
    QString storedColor =
        AppConfig::instance().captureValue(QStringLiteral("camera/colorMode"), QStringLiteral("auto_optimize")).toString();
    // A stored auto means smart_enhance and has no row of its own. Only the local copy is changed;
    // the configuration keeps its value until a colour is clicked.
    if (storedColor == QLatin1String("auto")) {
        storedColor = QStringLiteral("smart_enhance");
    }
    const QString colorCellName = QStringLiteral("ColorOptimizationCell");
    index = 0;
    for (const ColorEntry& color : kColors) {
        auto* cell = new QWidget(colorBox);
        cell->setObjectName(colorCellName);
        cell->setAttribute(Qt::WA_StyledBackground, true);
        cell->setStyleSheet(optionCellStyleSheet(colorCellName));
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(6, 2, 6, 2);
        auto* button = new QRadioButton(uiText(color.text), cell);
        button->setProperty("captureColorMode", QString::fromLatin1(color.key));
        button->setAccessibleName(button->text());
        if (color.toolTip) {
            button->setToolTip(uiText(color.toolTip));
        }
        button->setStyleSheet(captureToggleStyleSheet());
        button->setCursor(Qt::PointingHandCursor);
        button->setChecked(storedColor == QLatin1String(color.key) || (index == 0 && storedColor.isEmpty()));
        colorGroup_->addButton(button, index);
        row->addWidget(button, 1);
        colorGrid_->addWidget(cell, index / 3, index % 3);
        ++index;
    }
    // A stored key that matches no row leaves every button unchecked. The first colour then steps
    // in, so the group starts with a valid choice.
    if (!colorGroup_->checkedButton()) {
        colorGroup_->button(0)->setChecked(true);
    }
    // Listens to clicks only, so the fallback chosen above is shown but not saved.
    connect(colorGroup_, &QButtonGroup::idClicked, this, [this] {
        AppConfig::instance().setCaptureValue(QStringLiteral("camera/colorMode"), currentColorMode());
    });
    parameterLayout_->addWidget(colorBox);

    auto* customHeader = new QHBoxLayout;
    customHeader->addWidget(createSectionTitle(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "自定义处理"), content));
    customHeader->addStretch(1);
    parameterLayout_->addLayout(customHeader);
    QWidget* customBox = optionBox(QStringLiteral("CustomProcessingBox"), content);
    customGrid_ = new QGridLayout(customBox);
    setupOptionGrid(customGrid_);
    // The count has to match the rows of kOptions and kOptionKinds and the cases in optionField.
    // The item number is used for all three and for the position in optionBoxes_.
    for (int item = 0; item < 8; ++item) {
        auto* box = new QCheckBox(uiText(kOptions[item].text), customBox);
        box->setObjectName(QString::fromLatin1(kOptions[item].key));
        box->setStyleSheet(captureCheckBoxStyleSheet());
        // Item 4 stands for two flags and shows as checked when either of them is set.
        const bool checked = item == 4 ? (settings_.custom.redHead || settings_.custom.greenHead)
                                       : *optionField(settings_.custom, item);
        box->setChecked(checked);
        // Page turning and barcodes steer the live preview: they sit in the
        // assist bar under it.
        if (item < kFirstAssistOption) {
            customGrid_->addWidget(withOptionSettingsButton(box, item, customBox), item / 3, item % 3);
        }
        // All eight are appended, including the two without a place yet, so that the position in
        // the list equals the item number.
        optionBoxes_.append(box);
        // toggled also fires when code changes the box, so setting a box from elsewhere on the
        // page updates and saves the setting as a click would. The item is captured by value
        // because the loop variable is gone by then.
        connect(box, &QCheckBox::toggled, this, [this, item](bool on) {
            CaptureCustomSettings& custom = settings_.custom;
            if (item == 4) {
                if (!on) {
                    // Switching on keeps a head type that is already set and falls back to red
                    // only if there is none. Switching off clears both, so off and on again turns
                    // a green head setting into red.
                    custom.redHead = custom.greenHead = false;
                } else if (!custom.redHead && !custom.greenHead) {
                    custom.redHead = true;
                }
                saveCustomSetting(QStringLiteral("redHead"), custom.redHead);
                saveCustomSetting(QStringLiteral("greenHead"), custom.greenHead);
                return;
            }
            *optionField(custom, item) = on;
            saveCustomSetting(QString::fromLatin1(kOptions[item].key), on);
            if (item == 6) {
                // Done in both directions: tracking starts afresh when the option comes on, and an
                // automatic shot still pending is dropped when it goes off.
                resetPageTurnTracking();
                autoShotPending_ = false;
            }
            if (item == 7) {
                // Closing the result list by hand does not outlast a toggle of the option.
                barcodeDismissed_ = false;
                if (on) {
                    barcodeClock_.invalidate();
                } else {
                    resetLiveBarcodeState();
                }
            }
        });
    }
    parameterLayout_->addWidget(customBox);
    parameterLayout_->addStretch(1);
    doc::ui::responsive::setScrollContent(scroll, content);
    layout->addWidget(scroll, 1);

    // Status and shutter stay in sight as well.
    auto* footer = new QWidget(panel);
    footer->setObjectName(QStringLiteral("CameraFixedFooter"));
    footer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(14, 8, 14, 14);
    footerLayout->setSpacing(8);
    statusLabel_ = new QLabel(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "高拍仪采集"), footer);
    statusLabel_->setObjectName(QStringLiteral("CameraStatusLabel"));
    statusLabel_->setWordWrap(true);
    statusLabel_->setStyleSheet(QStringLiteral("background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: "
                                               "6px;font-size: 12px; color: #64748B; padding: 8px;"));
    footerLayout->addWidget(statusLabel_);
    shutterButton_ = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "拍照采集"), footer);
    shutterButton_->setObjectName(QStringLiteral("CameraPrimaryAction"));
    shutterButton_->setFixedHeight(40);
    shutterButton_->setCursor(Qt::PointingHandCursor);
    // updateShutterButton enables it once a device is open, has an id and has delivered its first
    // frame.
    shutterButton_->setEnabled(false);
    shutterButton_->setStyleSheet(capturePrimaryActionStyleSheet());
    connect(shutterButton_, &QPushButton::clicked, this, &CameraCapturePage::triggerCapture);
    footerLayout->addWidget(shutterButton_);
    layout->addWidget(footer, 0);
    // Set last, so updateResponsiveLayout leaves the page alone until the panel is complete.
    leftPanel_ = panel;
    return panel;
}

// Places the options from kFirstAssistOption on in a bar under the preview. It relies on
// buildControlPanel having filled optionBoxes_; with an empty list the bar would hold only its
// title.
QWidget* CameraCapturePage::buildAssistBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("CameraAssistBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral(
        "QWidget#CameraAssistBar { background:#FFFFFF; border:1px solid #E2E8F0; border-radius:8px; }"));
    bar->setFixedHeight(46);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(8);
    auto* title = new QLabel(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "采集辅助"), bar);
    title->setObjectName(QStringLiteral("CameraAssistTitle"));
    title->setStyleSheet(QStringLiteral("font-size:11px;font-weight:600;color:#64748B;padding-right:8px;"));
    layout->addWidget(title);
    layout->addStretch(1);
    for (int item = kFirstAssistOption; item < optionBoxes_.size(); ++item) {
        // A separator goes before every item but the first, which gives one for the two items.
        if (item > kFirstAssistOption) {
            auto* separator = new QFrame(bar);
            separator->setObjectName(QStringLiteral("CameraAssistSeparator"));
            separator->setFrameShape(QFrame::VLine);
            separator->setFixedHeight(22);
            separator->setStyleSheet(QStringLiteral("color:#E2E8F0;"));
            layout->addWidget(separator);
        }
        QCheckBox* box = optionBoxes_.at(item);
        box->setCursor(Qt::PointingHandCursor);
        // The box still belongs to the custom processing box at this point; it is handed over
        // together with the bar as the new parent for its cell.
        QWidget* cell = withOptionSettingsButton(box, item, bar);
        // The name serves twice: the style sheet below selects by it, and updateResponsiveLayout
        // adds up the widths of the cells that carry it.
        cell->setObjectName(QStringLiteral("CameraAssistItem"));
        cell->setAttribute(Qt::WA_StyledBackground, true);
        cell->setStyleSheet(QStringLiteral("QWidget#CameraAssistItem { background:transparent; border:none; "
                                           "border-radius:5px; }QWidget#CameraAssistItem:hover { background:#F8FAFC; }"));
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Adjusts the layout that came with the cell, so withOptionSettingsButton has to return a
        // widget that has one.
        cell->layout()->setContentsMargins(8, 2, 2, 2);
        cell->layout()->setSpacing(4);
        layout->addWidget(cell, 1);
    }
    layout->addStretch(1);
    return bar;
}

int CameraCapturePage::currentCaptureMode() const
{
    // Without a group, or with no button checked, the id is -1, which is no valid mode and ends in
    // the document mode.
    const int id = modeGroup_ ? modeGroup_->checkedId() : -1;
    return isValidCaptureMode(id) ? id : int(CaptureMode::Document);
}

QString CameraCapturePage::currentColorMode() const
{
    // The buttons are the source here, not the configuration. A missing group, no checked button
    // or an empty key all give auto_optimize.
    const QAbstractButton* checked = colorGroup_ ? colorGroup_->checkedButton() : nullptr;
    const QString key = checked ? checked->property("captureColorMode").toString() : QString();
    return key.isEmpty() ? QStringLiteral("auto_optimize") : key;
}

// Selects a mode from code. Checking the button does not emit idClicked, so saving and applying
// are done here; the click handler's steps for leaving the old mode, such as storing regions or
// resetting a duplex pair, do not run on this path.
void CameraCapturePage::setCaptureMode(int mode)
{
    if (QAbstractButton* button = modeGroup_->button(isValidCaptureMode(mode) ? mode : int(CaptureMode::Document))) {
        button->setChecked(true);
    }
    // Saves the mode that is actually checked, not the argument, so an invalid request is stored
    // as the document mode it was turned into.
    AppConfig::instance().setCaptureValue(QStringLiteral("camera/pageMode"), currentCaptureMode());
    applyCaptureMode();
}

// Brings the page in line with the checked mode button and can be called again for the same mode.
// It does not save the mode; both of its routes, the click handler and setCaptureMode, have done
// so before.
void CameraCapturePage::applyCaptureMode()
{
    const int mode = currentCaptureMode();
    settings_.pageMode = mode;
    clearDuplexButton_->setVisible(mode == int(CaptureMode::Duplex));
    panel_->setRegionSelectionOptions(settings_.regionMultiTarget, false, settings_.regionKeepAspect);
    // Loads remembered regions only into an empty panel, so that selections already drawn are not
    // replaced when the mode is applied again.
    if (mode == int(CaptureMode::Region) && panel_->cameraSelections().isEmpty()) {
        loadRememberedRegions();
    }
    applyRegionSelectionSettings();
    panel_->setRegionSelectionEnabled(mode == int(CaptureMode::Region));
    for (QAbstractButton* button : colorGroup_->buttons()) {
        // A first pass only: updateShutterButton, called at the end, sets these buttons again and
        // also locks them for shots in flight, a started duplex pair and the secondary camera.
        button->setEnabled(!capturing_);
    }
    applyModeOptionConstraints();
    for (const ModeEntry& entry : kModes) {
        if (entry.id == mode) {
            showStatusMessage(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_flow", entry.description), false);
        }
    }
    updateShutterButton(capturing_);
}

// Enables or disables the option check boxes for the current mode and page state. A forbidden
// option is disabled but not unchecked, so its stored setting survives and applies again in a mode
// that allows it.
void CameraCapturePage::applyModeOptionConstraints()
{
    const int mode = currentCaptureMode();
    // A negative front sequence means no front has been taken. From the front shot until the pair
    // is cleared the options stay locked, so both sides are taken with the same settings.
    const bool idle = !isSecondaryCameraSelected() && !capturing_ && inFlight_ == 0 && duplexFrontSequence_ < 0;
    for (int item = 0; item < optionBoxes_.size(); ++item) {
        QCheckBox* box = optionBoxes_.at(item);
        const CaptureOptionSupport support =
            captureOptionSupport(mode, int(kOptionKinds[item]), settings_.book.pageSelection);
        // Tested before the idle state, because a forbidden option shows its reason even while the
        // page is busy. Any other support value counts as allowed.
        if (support == CaptureOptionSupport::Unavailable) {
            box->setEnabled(false);
            box->setCursor(Qt::ArrowCursor);
            box->setToolTip(unavailableOptionReason(mode, kOptionKinds[item]));
            continue;
        }
        box->setEnabled(idle);
        // Clears a reason left over from an earlier mode, which would otherwise stay on a box that
        // can be used again.
        box->setToolTip(QString());
        box->setCursor(idle ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // Has to follow the loop, which empties the tooltips. value(0) gives null on an empty list,
    // and a disabled box keeps the tooltip the loop left it.
    if (mode == int(CaptureMode::Book) && optionBoxes_.value(0) && optionBoxes_.value(0)->isEnabled()) {
        optionBoxes_.value(0)->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "在曲面展平后，对识别出的书页自动转正"));
    }
    syncSettingsButtons();
}

// Sets the shutter's text and then the enabled state of nearly all controls. The argument governs
// the controls handled here, while applyModeOptionConstraints and updateSessionActions read
// capturing_, so a caller has to bring the member to the same value first.
void CameraCapturePage::updateShutterButton(bool capturing)
{
    if (!shutterButton_) {
        return;
    }
    const int mode = currentCaptureMode();
    // Sequence numbers start at 0 or above and a negative one means not taken, so a pair with
    // front 4 and back -1 is incomplete.
    const bool pairComplete = duplexFrontSequence_ >= 0 && duplexBackSequence_ >= 0;
    QString text;
    if (capturing) {
        // The order of the branches sets the priority: a running capture hides the queue state,
        // and the queue state hides the text of the mode.
        text = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "处理中…");
    } else if (inFlight_ >= 3 || (mode == int(CaptureMode::Duplex) && pairComplete)) {
        text = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "队列处理中…");
    } else if (isSecondaryCameraSelected()) {
        text = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "拍照采集");
    } else if (mode == int(CaptureMode::Duplex)) {
        // Names the side to shoot next: with no front taken it asks for the front, and with a
        // front but no back it asks for the back.
        text = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "拍摄%1").arg(duplexFrontSequence_ < 0   ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "正面")
                                  : duplexBackSequence_ < 0 ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "反面")
                                                            : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "下一组正面"));
    } else if (mode == int(CaptureMode::Book)) {
        text = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "采集曲面书籍");
    } else {
        text = QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "拍照采集");
    }
    shutterButton_->setText(text);
    const bool ready = deviceOpen_ && firstFrameSeen_ && !deviceId_.isEmpty();
    // The secondary camera always keeps the original: a duplex pair does not hold it up.
    const bool secondary = isSecondaryCameraSelected();
    // Up to three shots may be in flight at once, so the button works again while earlier ones are
    // still processed. In duplex mode it stays usable between front and back and locks once both
    // are taken.
    shutterButton_->setEnabled(ready && !capturing && inFlight_ < 3
                               && !(mode == int(CaptureMode::Duplex) && !secondary && pairComplete));
    // A front waiting for its back counts as busy although nothing is running, so device, mode and
    // colours cannot change in the middle of a pair.
    const bool busy = capturing || inFlight_ > 0 || duplexFrontSequence_ >= 0;
    panel_->setCameraSettingsEnabled(!busy && ready && !controlsRequestInFlight_);
    // The secondary camera's shots are stored as taken: modes, colours and
    // processing options do not apply to them.
    const bool processingFree = !busy && !secondary;
    if (restoreDefaultsButton_) {
        restoreDefaultsButton_->setEnabled(processingFree);
    }
    deviceCombo_->setEnabled(!busy && !enumerating_ && !devices_.isEmpty());
    refreshButton_->setEnabled(!busy && !enumerating_);
    // The trailing pointer test leaves the button disabled when no device is selected.
    deviceInfoButton_->setEnabled(!busy && !enumerating_ && currentDevice());
    for (QAbstractButton* button : modeGroup_->buttons()) {
        button->setEnabled(processingFree);
    }
    for (QAbstractButton* button : colorGroup_->buttons()) {
        button->setEnabled(processingFree);
    }
    // Does not use busy, which a waiting front alone would make true; the button has to work in
    // exactly that state.
    clearDuplexButton_->setEnabled(!capturing && inFlight_ == 0);
    panel_->setSelectionEditable(!capturing);
    applyModeOptionConstraints();
    updateSessionActions();
}

void CameraCapturePage::updateSessionActions()
{
    // The control panel is built before the queue and the result buttons, so a call in between has
    // nothing to update yet.
    if (!queue_ || !finishButton_) {
        return;
    }
    const bool hasPages = queue_->count() > 0;
    // The output settings are fixed as soon as the queue holds a page and open up again when it is
    // empty.
    outputBar_->setSettingsLocked(hasPages);
    queue_->setClearEnabled(!capturing_ && inFlight_ == 0 && !saving_);
    // Insert mode swaps the two session buttons for the insert button, which is shown even with an
    // empty queue.
    const bool showActions = hasPages && !isInsertMode();
    finishButton_->setVisible(showActions);
    openEditorButton_->setVisible(showActions);
    finishButton_->setText(waitingToConfirm_ ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "保存后确认…") : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "完成并新建"));
    const bool saved = !outputBar_->sessionOutputFiles().isEmpty();
    // A click is allowed while saving is still running, not only after a file exists; the page
    // then waits, and waitingToConfirm_ blocks a second click. With neither a saved file nor a
    // save in progress the button stays disabled.
    finishButton_->setEnabled(!capturing_ && inFlight_ == 0 && !waitingToConfirm_ && (saved || saving_));
    finishButton_->setToolTip(waitingToConfirm_ ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "正在等待最新页面保存完成")
                              : saving_         ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "点击后将在当前页面保存完成时显示保存结果")
                              : saved           ? QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "查看当前文件保存结果，并选择是否开始下一份")
                                                : QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "当前采集保存成功后可开始下一份"));
    openEditorButton_->setEnabled(!sessionId_.isNull());
    openEditorButton_->setToolTip(QCoreApplication::translate("Quillo::doc-ui/pages/capture/cameracapturepage_ui", "直接移交采集会话到编辑器，最终 PDF/OFD 请在编辑页导出"));
    insertButton_->setVisible(isInsertMode());
    const QList<CaptureItem> items = queue_->items();
    // One finished page is enough. The checks on capturing_, inFlight_ and the front sequence
    // below keep insertion from starting in the middle of a shot or a pair.
    const bool finished = std::any_of(items.cbegin(), items.cend(), [](const CaptureItem& i) { return !i.pending; });
    insertButton_->setEnabled(finished && !capturing_ && inFlight_ == 0 && duplexFrontSequence_ < 0);
}

// Shows a message in the panel, in red tones for an error. The whole style is set on every call,
// so a normal message also removes the colours of an earlier error.
void CameraCapturePage::showStatusMessage(const QString& text, bool error)
{
    if (!statusLabel_) {
        return;
    }
    statusLabel_->setText(text);
    statusLabel_->setStyleSheet(
        QStringLiteral("background: %1; border: 1px solid %2; border-radius: 6px;font-size: 12px; color: %3; "
                       "padding: 8px;")
            .arg(error ? QStringLiteral("#FEF3F2") : QStringLiteral("#F8FAFC"),
                 error ? QStringLiteral("#FDA29B") : QStringLiteral("#E2E8F0"),
                 error ? QStringLiteral("#B42318") : QStringLiteral("#64748B")));
    // Errors stay on this page's label; only normal messages are passed on through the signal.
    if (!error) {
        emit statusMessage(text);
    }
}

QString CameraCapturePage::statusText() const
{
    // Reads the text back from the label, which is where the current message is kept; before the
    // label exists the result is an empty string.
    return statusLabel_ ? statusLabel_->text() : QString();
}
