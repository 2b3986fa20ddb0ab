/*
 * Shows where captured pages are saved and lets the user change the folder, image format, quality
 * and file-name template. The values are read from AppConfig when the widget is built, held in
 * members and copied out through settings(). The settings dialog edits its own widgets and a
 * separate template copy; the answer "apply" passes them to applySettings(), which fills blanks,
 * stores and announces them. The path label has two sources: refreshPathLabel() derives it from
 * the first session file or the folder, while a failed save puts its message there until the next
 * refresh.
 */
#include "doc-ui/widgets/captureoutputbar.h"

#include "doc-domain/config/app_config.h"
#include "doc-ui/dialogs/nativefiledialoghelper.h"
#include "doc-ui/shell/revealinfilemanager.h"
#include "doc-ui/widgets/appcombobox.h"
#include "doc-ui/widgets/capturenamingdialog.h"
#include "doc-ui/widgets/icon_utils.h"
#include "doc-ui/widgets/overlaydialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

namespace {

// Built on each call rather than kept in a constant, so the translation installed at that moment
// is used. The tooltip of the locked button and the bubble shown on a click share it.
QString lockText()
{
    return QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar",
                                       "当前任务已有页面，请先完成并新建或清空当前页面，再修改输出设置。");
}

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: #475569; background: transparent;"));
    return label;
}

const QString kDialogButtonStyle = QStringLiteral(
    "QPushButton { border: 1px solid #CBD5E1; border-radius: 7px; background: #FFFFFF; font-size: 12px; color: #334155; "
    "padding: 6px 10px; }QPushButton:hover { background: #F8FAFC; border-color: #94A3B8; }");
// The right padding of 30px leaves room for the 26px drop-down area, so a long entry does not run
// under the arrow.
const QString kComboStyle = QStringLiteral(
    "QComboBox { border: 1px solid #CBD5E1; border-radius: 6px; padding: 5px 30px 5px 9px; font-size: 12px; "
    "color: #334155; background: #FFFFFF; }QComboBox:hover { border-color: #94A3B8; background: #F8FAFC; }"
    "QComboBox:focus { border-color: #60A5FA; background: #FFFFFF; }QComboBox:disabled { color: #94A3B8; "
    "background: #F8FAFC; border-color: #E2E8F0; }QComboBox::drop-down { subcontrol-origin: padding; "
    "subcontrol-position: top right; width: 26px; border: none; }QComboBox::down-arrow { image: "
    "url(:/icons/select-arrow.svg); width: 12px; height: 12px; }");

// Selects by the key stored with the entry, not by its visible text. findData() gives -1 for an
// unknown key, and setting that would leave the box blank with no current data to read back; the
// first entry is taken instead, which is JPG in the format list.
void selectData(AppComboBox* combo, const QString& data)
{
    const int index = combo->findData(data);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

CaptureOutputBar::CaptureOutputBar(QWidget* parent)
    : QWidget(parent)
{
    // Must come before loadSettings(), which ends in refreshPathLabel() and needs pathLabel_ to
    // exist.
    setupUi();
    loadSettings();
}

CaptureOutputBar::~CaptureOutputBar() = default;

// Falls back to the home directory when the platform names no documents folder. The path is only
// composed here, the folder is not created. Its last part goes through translate(), so the result
// depends on the language in use at the time of the call.
QString CaptureOutputBar::defaultOutputDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (base.isEmpty()) {
        base = QDir::homePath();
    }
    return QDir(base).filePath(QStringLiteral("Vellumo") + QLatin1Char('/') + QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "采集结果"));
}

// The parts in braces are placeholders for date and time, not words: a translation of this text
// has to carry them over unchanged.
QString CaptureOutputBar::defaultTemplate()
{
    return QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "采集件-{yyyyMMdd}-{HHmmss}");
}

// The expanded template names a folder and the page is a file inside it: a template that expands
// to "Scan-7" with the extension "png" gives "Scan-7/page-001.png". A blank template is previewed
// as the default one, matching what settings() would hand out.
QString CaptureOutputBar::fileNamePreview(const QString& nameTemplate, CaptureOutputFormat format)
{
    const QString expanded =
        expandCaptureFileNameTemplate(nameTemplate.trimmed().isEmpty() ? defaultTemplate() : nameTemplate);
    // Both values go into one arg() call, which fills the markers in a single pass; with two
    // chained calls, a "%2" inside the expanded name would be taken for a marker.
    return QStringLiteral("%1/page-001.%2").arg(expanded, captureImageFormatExtension(format));
}

// After trimming and lower-casing, matches the bare name or the name as first or last part next to
// "_" or "-". So " PDF " and "image-ofd" match, while "pdfx", "a_pdf_b" and an empty text do not.
bool CaptureOutputBar::isLegacyFormatValue(const QString& value)
{
    const QString text = value.trimmed().toLower();
    for (const char* name : {"pdf", "ofd"}) {
        const QString n = QString::fromLatin1(name);
        if (text == n || text.startsWith(n + QLatin1Char('_')) || text.startsWith(n + QLatin1Char('-'))
            || text.endsWith(QLatin1Char('_') + n) || text.endsWith(QLatin1Char('-') + n)) {
            return true;
        }
    }
    return false;
}

void CaptureOutputBar::setupUi()
{
    // A subclass of QWidget does not paint the background and border of its style sheet by itself;
    // this attribute turns that on.
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(50);
    setStyleSheet(QStringLiteral(
        "CaptureOutputBar { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 8px; }"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 8, 8);
    layout->setSpacing(7);
    auto* title = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "页面保存"), this);
    title->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 700; color: #0F172A; background: transparent;"));
    layout->addWidget(title, 0);
    pathLabel_ = new QLabel(this);
    pathLabel_->setObjectName(QStringLiteral("CaptureOutputPathLabel"));
    pathLabel_->setAccessibleName(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "页面保存路径"));
    pathLabel_->setMinimumWidth(0);
    // The size hint of a label follows its text. Ignored keeps a long path from widening the bar
    // and lets the layout squeeze the label, after which updateElidedPath() fits the text to the
    // width that is left.
    pathLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pathLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(pathLabel_, 1);
    settingsButton_ = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "设置"), this);
    settingsButton_->setObjectName(QStringLiteral("CaptureOutputSettingsButton"));
    settingsButton_->setAccessibleName(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "页面保存设置"));
    settingsButton_->setIcon(makeStateIcon(QStringLiteral("settings"), 14, QColor(QStringLiteral("#475569"))));
    settingsButton_->setIconSize(QSize(14, 14));
    settingsButton_->setFixedSize(56, 30);
    settingsButton_->setCursor(Qt::PointingHandCursor);
    settingsButton_->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #CBD5E1; border-radius: 7px; background: #FFFFFF; font-size: 11px; "
        "color: #334155; padding: 0 7px; }QPushButton:hover { background: #F8FAFC; border-color: #94A3B8; }"
        "QPushButton:pressed { background: #F1F5F9; }"));
    connect(settingsButton_, &QPushButton::clicked, this, &CaptureOutputBar::openSettingsDialog);
    layout->addWidget(settingsButton_);
}

// Fills the members from the stored values and leaves none of them blank. Apart from the format
// migration it writes nothing back, and it does not emit settingsChanged().
void CaptureOutputBar::loadSettings()
{
    AppConfig& config = AppConfig::instance();
    outputDirectory_ =
        config.captureValue(QStringLiteral("captureOutput/dir"), defaultOutputDirectory()).toString().trimmed();
    // The default passed above serves a value that was never stored; this test serves one stored
    // as blanks, which trimming turns into an empty text. The template below is treated the same
    // way.
    if (outputDirectory_.isEmpty()) {
        outputDirectory_ = defaultOutputDirectory();
    }
    const QString format = config.captureValue(QStringLiteral("captureOutput/format"), QStringLiteral("jpg")).toString();
    format_ = parseCaptureImageFormat(format);
    // The stored text is tested, so the outcome does not depend on what the parser made of it.
    // Writing "jpg" back lets the next start take the normal path, and the separate flag keeps the
    // notice to one showing even if such a value turns up again.
    if (isLegacyFormatValue(format)) {
        format_ = CaptureOutputFormat::Jpg;
        config.setCaptureValue(QStringLiteral("captureOutput/format"), QStringLiteral("jpg"));
        if (!config.captureValue(QStringLiteral("captureOutput/imageOnlyMigrationNotified"), false).toBool()) {
            config.setCaptureValue(QStringLiteral("captureOutput/imageOnlyMigrationNotified"), true);
            // Delayed until the event loop runs, because the bubble is placed by the global
            // position and height of the button, which are not settled during construction. With
            // this as context, the call is dropped if the bar is destroyed first.
            QTimer::singleShot(0, this, &CaptureOutputBar::showImageOnlyMigrationNotice);
        }
    }
    assetQuality_ = parseCaptureQuality(
        config.captureValue(QStringLiteral("captureOutput/assetQuality"), QStringLiteral("medium")).toString());
    fileNameTemplate_ =
        config.captureValue(QStringLiteral("captureOutput/nameTemplate"), defaultTemplate()).toString().trimmed();
    if (fileNameTemplate_.isEmpty()) {
        fileNameTemplate_ = defaultTemplate();
    }
    refreshPathLabel();
}

// QToolTip expects screen coordinates, hence mapToGlobal(); the point lies 6 px below the button.
// The text stays for up to 6000 ms, long enough to read two sentences.
void CaptureOutputBar::showImageOnlyMigrationNotice()
{
    if (settingsButton_) {
        QToolTip::showText(settingsButton_->mapToGlobal(QPoint(0, settingsButton_->height() + 6)),
                           QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "采集页现在仅自动保存图片，原 PDF/OFD 设置已迁移为 JPG；多页 PDF/OFD 请在编辑页导出。"),
                           settingsButton_, {}, 6000);
    }
}

// Hands out a trimmed copy, so callers can change it freely without touching the bar. A blank
// template is replaced here too, which means saveSettings() and the tooltip do not depend on the
// member having been filled before.
CaptureOutputSettings CaptureOutputBar::settings() const
{
    CaptureOutputSettings settings;
    settings.outputDirectory = outputDirectory_.trimmed();
    settings.format = format_;
    settings.fileNameTemplate = fileNameTemplate_.trimmed().isEmpty() ? defaultTemplate() : fileNameTemplate_.trimmed();
    settings.assetQuality = assetQuality_;
    return settings;
}

// Goes through settings(), so the trimmed forms are what gets stored. The enums are written as
// keys that loadSettings() parses back; a key function and its parser have to stay a matching
// pair, or the choice is lost at the next start.
void CaptureOutputBar::saveSettings()
{
    const CaptureOutputSettings current = settings();
    AppConfig& config = AppConfig::instance();
    config.setCaptureValue(QStringLiteral("captureOutput/dir"), current.outputDirectory);
    config.setCaptureValue(QStringLiteral("captureOutput/format"), captureImageFormatKey(current.format));
    config.setCaptureValue(QStringLiteral("captureOutput/nameTemplate"), current.fileNameTemplate);
    config.setCaptureValue(QStringLiteral("captureOutput/assetQuality"), captureQualityKey(current.assetQuality));
}

// The single way by which dialog choices reach the members. Members, label and stored values are
// brought up to date before the signal goes out, so a receiver that reads the bar or AppConfig
// finds the new state.
void CaptureOutputBar::applySettings(const CaptureOutputSettings& settings)
{
    outputDirectory_ = settings.outputDirectory.trimmed();
    if (outputDirectory_.isEmpty()) {
        outputDirectory_ = defaultOutputDirectory();
    }
    format_ = settings.format;
    assetQuality_ = settings.assetQuality;
    fileNameTemplate_ = settings.fileNameTemplate.trimmed();
    if (fileNameTemplate_.isEmpty()) {
        fileNameTemplate_ = defaultTemplate();
    }
    // The earlier files were written under the old settings. While the list has entries the label
    // shows the first of them, so without clearing it the newly chosen folder would stay hidden.
    sessionOutputFiles_.clear();
    refreshPathLabel();
    saveSettings();
    // The parameter hides the method of the same name, hence this->. The signal carries the
    // completed values, not the argument: an empty folder passed in goes out as the default
    // directory.
    emit settingsChanged(this->settings());
}

// Replaces the list instead of adding to it. Order matters, because the first entry is shown as
// the path and is what revealSavedOutput() opens. An empty list brings the folder back, and in
// either case an error message in the label gives way.
void CaptureOutputBar::setSessionOutputFiles(const QStringList& files)
{
    sessionOutputFiles_ = files;
    refreshPathLabel();
}

// Shows the message only for a failure that has a text. Success, or a failure with a blank
// message, returns the label to the path, which is also how an earlier error disappears.
void CaptureOutputBar::setSaveStatus(const QString& message, bool failed)
{
    if (failed && !message.trimmed().isEmpty()) {
        setPathText(message.trimmed(), true);
        return;
    }
    refreshPathLabel();
}

void CaptureOutputBar::setSettingsLocked(bool locked)
{
    if (settingsLocked_ == locked) {
        return;
    }
    settingsLocked_ = locked;
    if (settingsButton_) {
        // Stays enabled while locked: a disabled button sends no clicks, and openSettingsDialog()
        // could then not tell the user why the settings are closed. The lock itself is enforced
        // there.
        settingsButton_->setEnabled(true);
        settingsButton_->setCursor(Qt::PointingHandCursor);
        settingsButton_->setProperty("settingsLocked", locked);
        settingsButton_->setToolTip(locked ? lockText() : QString());
    }
}

void CaptureOutputBar::refreshPathLabel()
{
    QString path = !sessionOutputFiles_.isEmpty() ? sessionOutputFiles_.first() : outputDirectory_;
    if (path.isEmpty()) {
        path = defaultOutputDirectory();
    }
    QString display = path;
    const QString home = QDir::homePath();
    if (!home.isEmpty() && path.startsWith(home)) {
        display = QStringLiteral("~") + path.mid(home.size());
    }
    setPathText(QDir::toNativeSeparators(display), false);
    // Has to follow setPathText(), which sets the tooltip to the shown text. This replaces it with
    // the path in its full form, plus a second line with the format and a sample file name.
    const CaptureOutputSettings current = settings();
    pathLabel_->setToolTip(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "%1\n%2 · %3")
                               .arg(QDir::toNativeSeparators(path), captureImageWriterFormat(current.format),
                                    fileNamePreview(current.fileNameTemplate, current.format)));
}

// Keeps the whole text in fullPathText_, since the label may hold a shortened form that cannot be
// lengthened again. The tooltip gets it too, so an error message cut in the middle can still be
// read in full.
void CaptureOutputBar::setPathText(const QString& text, bool error)
{
    if (!pathLabel_) {
        return;
    }
    fullPathText_ = text;
    pathLabel_->setToolTip(text);
    pathLabel_->setStyleSheet(QStringLiteral("font-size: 11px; color: %1; background: transparent; padding: 0 2px;")
                                  .arg(error ? QStringLiteral("#B42318") : QStringLiteral("#64748B")));
    updateElidedPath();
}

// The 4 px taken off are the 2 px of padding on both sides set in setPathText(): a label of 200 px
// leaves 196 for the text. Below 5 px nothing would be left, so the text is set whole. Cutting in
// the middle keeps the start of the path and the file name visible.
void CaptureOutputBar::updateElidedPath()
{
    const int w = pathLabel_->width();
    pathLabel_->setText(w < 5 ? fullPathText_
                              : pathLabel_->fontMetrics().elidedText(fullPathText_, Qt::ElideMiddle, w - 4));
}

void CaptureOutputBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Starts from the full text again, so a wider bar brings back characters that a narrow one had
    // dropped.
    updateElidedPath();
}

// Collects the edits in the dialog's widgets and in localTemplate, and touches neither members nor
// stored values until the answer is "apply". Cancelling therefore needs no undo.
void CaptureOutputBar::openSettingsDialog()
{
    if (settingsLocked_) {
        QToolTip::showText(settingsButton_->mapToGlobal(QPoint(0, settingsButton_->height() + 6)),
                           lockText(), settingsButton_, {}, 4000);
        return;
    }
    // Hosted by the top-level window rather than by this bar, whose height is fixed at 50 px.
    QWidget* host = window() ? window() : this;
    auto* dialog = new OverlayDialog(host);
    dialog->setObjectName(QStringLiteral("CaptureOutputSettingsDialog"));
    dialog->setCardWidth(560);
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "页面保存设置"));
    dialog->setMessage(QString());
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("CaptureOutputSettingsContent"));
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    grid->setColumnMinimumWidth(0, 58);
    grid->setColumnStretch(1, 1);

    auto* folderRow = new QWidget(content);
    folderRow->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(8);
    auto* folderEdit = new QLineEdit(outputDirectory_, folderRow);
    folderEdit->setObjectName(QStringLiteral("CaptureOutputDirectoryEdit"));
    folderEdit->setToolTip(outputDirectory_);
    folderEdit->setMinimumWidth(0);
    folderEdit->setClearButtonEnabled(true);
    folderEdit->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #CBD5E1; border-radius: 7px; padding: 6px 9px; font-size: 12px; color: #334155; "
        "background: #FFFFFF; }QLineEdit:focus { border-color: #60A5FA; }"));
    auto* browse = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "浏览"), folderRow);
    browse->setObjectName(QStringLiteral("CaptureOutputBrowseButton"));
    browse->setCursor(Qt::PointingHandCursor);
    browse->setStyleSheet(kDialogButtonStyle);
    folderLayout->addWidget(folderEdit, 1);
    folderLayout->addWidget(browse);

    auto* formatCombo = new AppComboBox(content);
    formatCombo->setObjectName(QStringLiteral("CaptureOutputFormatCombo"));
    formatCombo->setStyleSheet(kComboStyle);
    formatCombo->setMinimumWidth(0);
    // Pairs of visible text and key; the key is what selectedFormat() parses later. JPG stands
    // first because selectData() falls back to index 0.
    for (const auto& [text, key] : {std::pair{"JPG", "jpg"}, std::pair{"JPEG", "jpeg"}, std::pair{"PNG", "png"},
                                    std::pair{"BMP", "bmp"}, std::pair{"TIFF", "tiff"}}) {
        formatCombo->addItem(QString::fromLatin1(text), QString::fromLatin1(key));
    }
    selectData(formatCombo, captureImageFormatKey(format_));

    auto* qualityCombo = new AppComboBox(content);
    qualityCombo->setObjectName(QStringLiteral("captureAssetQualityCombo"));
    qualityCombo->setStyleSheet(kComboStyle);
    qualityCombo->setMinimumWidth(0);
    // The list decides which levels can be chosen: a new CaptureQuality value has to be added here
    // to appear in the box.
    for (CaptureQuality quality : {CaptureQuality::Low, CaptureQuality::Medium, CaptureQuality::High}) {
        qualityCombo->addItem(captureQualityDisplayName(quality), captureQualityKey(quality));
    }
    selectData(qualityCombo, captureQualityKey(assetQuality_));

    auto* nameRow = new QWidget(content);
    nameRow->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(8);
    auto* preview = new QLabel(nameRow);
    preview->setObjectName(QStringLiteral("CaptureOutputFileNamePreview"));
    preview->setMinimumWidth(0);
    // Keeps a long file name from widening the dialog. What does not fit is cut off, which is why
    // refreshPreview() repeats the text as a tooltip.
    preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    preview->setStyleSheet(QStringLiteral(
        "QLabel { border: 1px solid #CBD5E1; border-radius: 7px; padding: 7px 9px; font-size: 12px; color: #334155; "
        "background: #F8FAFC; }"));
    auto* naming = new QPushButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "命名规则"), nameRow);
    naming->setObjectName(QStringLiteral("CaptureOutputNameButton"));
    naming->setCursor(Qt::PointingHandCursor);
    naming->setStyleSheet(kDialogButtonStyle);
    nameLayout->addWidget(preview, 1);
    nameLayout->addWidget(naming);

    // The position in this list is the grid row, from the folder at 0 to the file name at 3. A
    // further setting needs a pair here and has to be read back after exec().
    const QList<std::pair<QString, QWidget*>> rows = {
        {QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "保存到"), folderRow}, {QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "格式"), formatCombo}, {QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "采集质量"), qualityCombo}, {QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "文件名"), nameRow}};
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(rowLabel(rows.at(row).first, content), row, 0, Qt::AlignVCenter);
        grid->addWidget(rows.at(row).second, row, 1);
    }

    // Shared, because lambdas copy what they capture: the naming handler writes the new template,
    // and both refreshPreview() and the code after exec() must see it. With a plain QString each
    // would hold its own unchanging copy.
    auto localTemplate = std::make_shared<QString>(fileNameTemplate_);
    const auto selectedFormat = [formatCombo] { return parseCaptureImageFormat(formatCombo->currentData().toString()); };
    const auto refreshPreview = [=] {
        const QString text = fileNamePreview(*localTemplate, selectedFormat());
        preview->setText(text);
        preview->setToolTip(text);
    };
    refreshPreview();
    // The label is the context object, so the connection ends with the widget the lambda writes
    // to.
    connect(formatCombo, &QComboBox::currentIndexChanged, preview, refreshPreview);
    connect(browse, &QPushButton::clicked, dialog, [dialog, folderEdit] {
        const QString start =
            folderEdit->text().trimmed().isEmpty() ? defaultOutputDirectory() : folderEdit->text().trimmed();
        const QString chosen = NativeFileDialogHelper::getExistingDirectory(dialog, QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "选择保存位置"), start);
        // An empty result leaves the typed folder as it was.
        if (!chosen.isEmpty()) {
            folderEdit->setText(chosen);
            folderEdit->setToolTip(chosen);
        }
    });
    connect(naming, &QPushButton::clicked, dialog, [=] {
        // Starts from the pending template, so reopening it continues earlier edits. An accepted
        // template is still pending: it takes effect when this dialog is answered with "apply".
        // The local name hides the button of the same name.
        CaptureNamingDialog naming(*localTemplate, selectedFormat(), dialog);
        if (naming.exec() == QDialog::Accepted) {
            *localTemplate = naming.nameTemplate();
            refreshPreview();
        }
    });
    dialog->setContentWidget(content);
    // The second argument is the answer that exec() returns. The test after exec() compares with
    // "apply", so the two places must change together.
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "取消"), QStringLiteral("cancel"), false);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "应用"), QStringLiteral("apply"), true);
    // exec() runs an event loop in which the bar or the content may be destroyed. self has to be
    // checked before members are used, and alive before folderEdit and the boxes are read, as
    // those are raw pointers to children of the content.
    const QPointer<CaptureOutputBar> self(this);
    const QPointer<QWidget> alive(content);
    // The dialog is deleted later, so its widgets can still be read here.
    const QString answer = dialog->exec();
    if (!self || !alive || answer != QLatin1String("apply")) {
        return;
    }
    // Starts from the present settings, so a field without a control in the dialog would keep its
    // value.
    CaptureOutputSettings chosen = settings();
    chosen.outputDirectory =
        folderEdit->text().trimmed().isEmpty() ? defaultOutputDirectory() : folderEdit->text().trimmed();
    chosen.format = selectedFormat();
    chosen.assetQuality = parseCaptureQuality(qualityCombo->currentData().toString());
    chosen.fileNameTemplate = *localTemplate;
    applySettings(chosen);
}

// Describes the files last passed to setSessionOutputFiles(), so that call has to come first. The
// page count is taken from the caller and is not compared with the file list.
int CaptureOutputBar::showSavedDialog(int pageCount)
{
    QWidget* host = window() ? window() : this;
    auto* dialog = new OverlayDialog(host);
    dialog->setObjectName(QStringLiteral("captureSavedFileDialog"));
    dialog->setCardWidth(620);
    dialog->setTitle(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "采集文件已保存"));
    dialog->setMessage(QString());
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("captureSavedFileContent"));
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* success = new QWidget(content);
    success->setObjectName(QStringLiteral("captureSavedSuccessPanel"));
    // The rule names the panel by its object name, which must match the one set above. Without a
    // selector the border and background would spread to the labels inside.
    success->setStyleSheet(QStringLiteral(
        "QWidget#captureSavedSuccessPanel { background: #ECFDF3; border: 1px solid #ABEFC6; border-radius: 9px; }"));
    auto* successLayout = new QHBoxLayout(success);
    successLayout->setContentsMargins(14, 11, 14, 11);
    successLayout->setSpacing(10);
    auto* tick = new QLabel(QStringLiteral("✓"), success);
    tick->setAlignment(Qt::AlignCenter);
    tick->setFixedSize(26, 26);
    // A radius of 13 px on a 26 px square makes the badge a circle.
    tick->setStyleSheet(QStringLiteral(
        "background: #12B76A; color: #FFFFFF; border-radius: 13px; font-size: 15px; font-weight: 700;"));
    auto* count = new QLabel(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "已成功保存 %1 页").arg(qMax(pageCount, 0)), success);
    count->setObjectName(QStringLiteral("captureSavedFilePageCountLabel"));
    count->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #067647; background: transparent;"));
    successLayout->addWidget(tick);
    successLayout->addWidget(count, 1);
    column->addWidget(success);

    auto* details = new QWidget(content);
    details->setObjectName(QStringLiteral("captureSavedDetailsPanel"));
    details->setStyleSheet(QStringLiteral(
        "QWidget#captureSavedDetailsPanel { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 9px; }"));
    auto* grid = new QGridLayout(details);
    grid->setContentsMargins(16, 13, 16, 13);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    grid->setColumnMinimumWidth(0, 72);
    grid->setColumnStretch(1, 1);
    // value(0) gives an empty text for an empty list, where first() must not be called. One file
    // is shown by name and full path; several are shown by their count and the folder of the
    // first, so /a/x.jpg and /a/y.jpg give the count 2 and /a.
    const QString first = sessionOutputFiles_.value(0);
    const bool single = sessionOutputFiles_.size() == 1;
    const QString name = single ? QFileInfo(first).fileName() : QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "%1 个文件").arg(sessionOutputFiles_.size());
    const QString where = single ? QFileInfo(first).absoluteFilePath() : QFileInfo(first).absolutePath();
    const QList<std::tuple<QString, QString, QString>> rows = {
        {QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "输出文件"), QStringLiteral("captureSavedFileNameLabel"), name},
        {QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "保存位置"), QStringLiteral("captureSavedFilePathLabel"), QDir::toNativeSeparators(where)}};
    for (int row = 0; row < rows.size(); ++row) {
        auto* key = new QLabel(std::get<0>(rows.at(row)), details);
        key->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        key->setStyleSheet(QStringLiteral("font-size: 12px; color: #64748B; background: transparent;"));
        auto* value = new QLabel(std::get<2>(rows.at(row)), details);
        value->setObjectName(std::get<1>(rows.at(row)));
        // Lets the user copy the name or path; word wrap gives a long value further lines instead
        // of widening the card.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        value->setStyleSheet(QStringLiteral("font-size: 13px; color: #0F172A; background: transparent;"));
        grid->addWidget(key, row, 0);
        grid->addWidget(value, row, 1);
    }
    column->addWidget(details);
    dialog->setContentWidget(content);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "打开保存位置"), QStringLiteral("open"), false);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "返回继续采集"), QStringLiteral("continue"), false);
    dialog->addButton(QCoreApplication::translate("Quillo::doc-ui/widgets/captureoutputbar", "开始下一份"), QStringLiteral("next"), true);
    const QString answer = dialog->exec();
    // An answer other than "next" or "open" counts as 0, so a dialog closed in some other way
    // means going on with the capture. The method reports the choice and opens nothing itself.
    if (answer == QLatin1String("next")) {
        return 2;
    }
    return answer == QLatin1String("open") ? 1 : 0;
}

// The emptiness test must come first, as first() needs an entry. False means either that no file
// is known or that revealInFileManager() reported failure.
bool CaptureOutputBar::revealSavedOutput()
{
    return !sessionOutputFiles_.isEmpty() && revealInFileManager(sessionOutputFiles_.first());
}
