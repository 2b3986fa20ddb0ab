/*
 * Gives the integer and the decimal spin box one shared look. Both constructors hand themselves to
 * a single template helper, which sets the size, the stepping behaviour and the style sheet, so a
 * change made there reaches both classes.
 */
#include "doc-ui/widgets/appinputs.h"

namespace {

// The 32-pixel right padding keeps the digits clear of the step buttons, which are 28 pixels wide;
// widen both together. The text is decoded as Latin-1, so it has to stay within that character
// set.
const char* const kSpinStyle =
    "QSpinBox, QDoubleSpinBox { background: #F8FAFC; border: 1px solid #CBD5E1; border-radius: 7px;"
    " padding: 5px 32px 5px 10px; color: #0F172A; font-size: 13px; selection-background-color: #BFDBFE;"
    " selection-color: #0F172A; }"
    "QSpinBox:hover, QDoubleSpinBox:hover { border-color: #93C5FD; background: #FFFFFF; }"
    "QSpinBox:focus, QDoubleSpinBox:focus { border-color: #3B82F6; background: #FFFFFF; }"
    "QSpinBox:disabled, QDoubleSpinBox:disabled { color: #94A3B8; background: #F1F5F9; border-color: #E2E8F0; }"
    "QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right;"
    " width: 28px; border: none; border-left: 1px solid #E2E8F0; border-bottom: 1px solid #E2E8F0;"
    " border-top-right-radius: 7px; background: #F8FAFC; }"
    "QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: border;"
    " subcontrol-position: bottom right; width: 28px; border: none; border-left: 1px solid #E2E8F0;"
    " border-bottom-right-radius: 7px; background: #F8FAFC; }"
    "QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover, QSpinBox::down-button:hover,"
    " QDoubleSpinBox::down-button:hover { background: #EFF6FF; }"
    "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(:/icons/spin-up.svg); width: 10px; height: 10px; }"
    "QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url(:/icons/spin-down.svg); width: 10px;"
    " height: 10px; }";

// A template lets one body serve both classes, which are siblings in Qt rather than one derived
// from the other.
template <typename SpinBox> void styleSpinBox(SpinBox* box)
{
    box->setFixedHeight(36);
    box->setMinimumWidth(180);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Holding a step button or arrow key down makes the value change faster the longer it is held,
    // which helps with wide ranges.
    box->setAccelerated(true);
    box->setStyleSheet(QString::fromLatin1(kSpinStyle));
}

} // namespace

AppSpinBox::AppSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    styleSpinBox(this);
}

AppDoubleSpinBox::AppDoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    styleSpinBox(this);
}
