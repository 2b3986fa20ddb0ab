/*
 * Supplies the application's look in two independent parts: a proxy style that changes one style
 * hint, and a style sheet kept as a constant string. installApplicationStyle() puts the proxy
 * around the current style and does so once per process. applicationStyleSheet() only returns the
 * text; the caller has to apply it to the application.
 */
#include "doc-ui/shell/apptheme.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QProxyStyle>

namespace AppTheme {

namespace {

// Style sheets cannot reach a platform menu-like combo popup, so every combo
// box drops down its list view instead.
class AppProxyStyle final : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the base style, so the style being replaced lives on inside
    // the proxy and must not be deleted elsewhere.
    explicit AppProxyStyle(QStyle* base)
        : QProxyStyle(base)
    {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Zero asks QComboBox for a plain list instead of a menu-like popup. The sheet's
        // combobox-popup: 0 sets the same hint for combo boxes it styles. Other hints go to the
        // base style unchanged.
        if (hint == QStyle::SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Without this flag each further call would wrap the current proxy in another one.
bool styleInstalled = false;

// Rule order matters here. A cssClass selector and a state such as :hover weigh the same, so the
// later rule wins: :pressed has to follow :hover, and the variants have to follow the general
// button rules. For that reason the primary variant needs its own :disabled rule, or it would keep
// its full blue when disabled. Names after # match a widget's objectName, not its class, so
// renaming an object silently drops its styling. After cssClass is changed on a widget already
// shown, the widget must be polished again for the new look to appear. Images with a :/ path come
// from the compiled-in Qt resources.
const char* const kStyleSheet = R"QSS(
QMainWindow, QWidget#WelcomePage, QWidget#EditPage, QWidget#ScannerCapturePage, QWidget#CameraCapturePage {
    background: transparent;
}
QStatusBar {
    background: #FFFFFF; border-top: 1px solid #E2E8F0; color: #94A3B8; font-size: 11px; padding: 2px 12px;
}
QMenuBar { background: #FFFFFF; border-bottom: 1px solid #E2E8F0; padding: 2px 6px; }
QMenuBar::item { padding: 4px 10px; background: transparent; color: #334155; border-radius: 4px; }
QMenuBar::item:selected { background: #EFF6FF; color: #3B82F6; }
QMenu { background: #FFFFFF; border: 1px solid #E2E8F0; border-radius: 6px; padding: 4px; }
QMenu::item { padding: 6px 18px; border-radius: 4px; }
QMenu::item:selected { background: #EFF6FF; color: #3B82F6; }
QPushButton {
    border: 1px solid #E2E8F0; border-radius: 8px; padding: 6px 14px; background: #FFFFFF; color: #334155;
    font-size: 13px;
}
QPushButton:hover { background: #EFF6FF; border-color: #93C5FD; color: #1D4ED8; }
QPushButton:pressed { background: #DBEAFE; }
QPushButton:disabled { background: #F8FAFC; color: #CBD5E1; border-color: #E2E8F0; }
QPushButton[cssClass="primary"] { background: #3B82F6; color: #FFFFFF; border: none; font-weight: 600; }
QPushButton[cssClass="primary"]:hover { background: #2563EB; }
QPushButton[cssClass="primary"]:pressed { background: #1D4ED8; }
QPushButton[cssClass="primary"]:disabled { background: #93C5FD; color: #FFFFFF; }
QPushButton[cssClass="danger"] { background: #FFFFFF; color: #DC2626; border: 1px solid #FCA5A5; }
QPushButton[cssClass="danger"]:hover { background: #FEF2F2; border-color: #F87171; }
QPushButton[cssClass="icon"] { border: none; background: transparent; padding: 4px; border-radius: 6px; }
QPushButton[cssClass="icon"]:hover { background: #EFF6FF; }
QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox {
    padding: 5px 10px; border: 1px solid #E2E8F0; border-radius: 6px; background: #FFFFFF; color: #0F172A;
    font-size: 13px; combobox-popup: 0;
}
QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus { border-color: #3B82F6; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; border: none; width: 24px; }
QComboBox::down-arrow { image: url(:/icons/select-arrow.svg); width: 12px; height: 12px; }
QComboBox QAbstractItemView {
    background: #FFFFFF; border: 1px solid #CBD5E1; border-radius: 8px; padding: 4px; outline: none;
    selection-background-color: #EFF6FF; selection-color: #1D4ED8;
}
QComboBox QAbstractItemView::item { min-height: 28px; padding: 6px 10px; border-radius: 5px; color: #334155; }
QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected {
    background: #EFF6FF; color: #1D4ED8;
}
QFrame#AppComboBoxPopup { background: #FFFFFF; border: 1px solid #CBD5E1; border-radius: 8px; }
QListView#AppComboBoxPopupList {
    background: transparent; border: none; outline: none; padding: 0;
    selection-background-color: #EFF6FF; selection-color: #1D4ED8;
}
QListView#AppComboBoxPopupList::item { min-height: 28px; padding: 6px 10px; border-radius: 5px; color: #334155; }
QListView#AppComboBoxPopupList::item:hover, QListView#AppComboBoxPopupList::item:selected {
    background: #EFF6FF; color: #1D4ED8;
}
QSlider::groove:horizontal { border: none; height: 4px; background: #E2E8F0; border-radius: 2px; }
QSlider::handle:horizontal {
    background: #3B82F6; border: 2px solid #FFFFFF; width: 14px; margin: -6px 0; border-radius: 8px;
}
QSlider::handle:horizontal:hover { background: #2563EB; }
QSlider::sub-page:horizontal { background: #3B82F6; border-radius: 2px; }
QCheckBox { spacing: 6px; color: #334155; font-size: 12px; }
QCheckBox::indicator {
    width: 16px; height: 16px; border: 1px solid #CBD5E1; border-radius: 4px; background: #FFFFFF;
}
QCheckBox::indicator:checked { background: #3B82F6; border-color: #3B82F6; image: url(:/icons/check.svg); }
QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 4px; min-height: 30px; }
QScrollBar::handle:vertical:hover { background: #94A3B8; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; background: transparent; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }
QScrollBar::handle:horizontal { background: #CBD5E1; border-radius: 4px; min-width: 30px; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; background: transparent; }
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }
QToolTip {
    background: #FFFFFF; color: #1E293B; border: 1px solid #E2E8F0; border-radius: 4px; padding: 4px 8px;
    font-size: 12px;
}
QLabel { color: #334155; background: transparent; }
QProgressBar {
    background: #E2E8F0; border: none; border-radius: 3px; height: 6px; text-align: center; font-size: 10px;
    color: transparent;
}
QProgressBar::chunk { background: #3B82F6; border-radius: 3px; }
)QSS";

} // namespace

// Must run on the GUI thread, since it replaces the application's style and the flag is not
// synchronised.
void installApplicationStyle()
{
    // The cast yields null both when no application object exists and when it is not a widget
    // application. In either case the flag stays false, so a later call, made once a QApplication
    // exists, still installs the style.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || styleInstalled) {
        return;
    }
    styleInstalled = true;
    // The application takes ownership of the style.
    QApplication::setStyle(new AppProxyStyle(QApplication::style()));
}

QString applicationStyleSheet()
{
    // Builds a new QString from the constant on each call, so a caller may append its own rules
    // without affecting others.
    return QString::fromUtf8(kStyleSheet);
}

} // namespace AppTheme
