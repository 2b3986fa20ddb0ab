/*
 * Lets the user choose a colour with a saturation and value square, a hue bar, a HEX field and
 * three RGB boxes, all kept in step. A control reports a change, its slot builds a full colour
 * from it, and `applyColor` stores that colour and writes it back to all controls with their
 * signals blocked. The slot then emits `colorChanged`, so a user's edit is announced and a
 * programmatic one is not. `getColor` wraps this in a modal call.
 */
#include "doc-ui/widgets/colorpickerpopup.h"

#include "doc-ui/widgets/appinputs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

double clamp01(double value)
{
    return std::min(1.0, std::max(0.0, value));
}

// Qt wraps a hue of 1 round to red at 0; the bar's right end stays there.
double barHue(double hue)
{
    return hue >= 1.0 ? 0.999 : hue;
}

int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

ColorSquare::ColorSquare(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(220, 200);
    setCursor(Qt::CrossCursor);
}

// Sets the marker without emitting `changed`; that signal is kept for picks with the mouse.
void ColorSquare::setHsv(double hue, double saturation, double value)
{
    m_hue = hue;
    m_saturation = saturation;
    m_value = value;
    update();
}

void ColorSquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // One pixel is left off at the right and bottom, because a one-pixel outline drawn by
    // `drawRect` extends that far beyond the rectangle's size.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    QImage field(r.size(), QImage::Format_ARGB32_Premultiplied);
    const int w = field.width();
    const int h = field.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(field.scanLine(y));
        // Value falls from 1 in the top row to 0 in the bottom row, and saturation rises from left
        // to right. The `max` guards against dividing by zero when the field is a single pixel
        // wide or high.
        const double v = 1.0 - double(y) / std::max(1, h - 1);
        for (int x = 0; x < w; ++x) {
            line[x] = QColor::fromHsvF(barHue(m_hue), double(x) / std::max(1, w - 1), v).rgb();
        }
    }
    painter.drawImage(r.topLeft(), field);
    painter.setPen(QColor(0, 0, 0, 40));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);

    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(r.left() + roundHalfAway(m_saturation * (r.width() - 1)),
                         r.top() + roundHalfAway((1.0 - m_value) * (r.height() - 1)));
    // A white ring inside a dark one keeps the marker visible on both dark and light colours.
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(centre, 6, 6);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1));
    painter.drawEllipse(centre, 7, 7);
}

void ColorSquare::pick(const QPoint& position)
{
    const int w = width();
    const int h = height();
    // The position is clamped first, so a drag beyond the widget sticks to its edge: at width 220,
    // x = 219 and x = 300 both give a saturation of 1.
    m_saturation = double(std::clamp(position.x(), 0, std::max(0, w - 1))) / std::max(1, w - 1);
    m_value = 1.0 - double(std::clamp(position.y(), 0, std::max(0, h - 1))) / std::max(1, h - 1);
    update();
    emit changed(m_saturation, m_value);
}

void ColorSquare::mousePressEvent(QMouseEvent* event)
{
    pick(event->position().toPoint());
}

void ColorSquare::mouseMoveEvent(QMouseEvent* event)
{
    // Move events carry no single button, so the held ones are checked; the square then follows a
    // drag but not a bare hover.
    if (event->buttons().testFlag(Qt::LeftButton)) {
        pick(event->position().toPoint());
    }
}

HueSlider::HueSlider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(14);
    setMinimumWidth(160);
    setCursor(Qt::PointingHandCursor);
}

void HueSlider::setHue(double hue)
{
    m_hue = hue;
    update();
}

void HueSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient gradient(r.topLeft(), r.topRight());
    // Seven stops, 60 degrees apart, are enough: between neighbours a single RGB channel changes,
    // and it changes linearly, just as the gradient blends.
    for (int i = 0; i <= 6; ++i) {
        gradient.setColorAt(i / 6.0, QColor::fromHsvF(barHue(i / 6.0), 1.0, 1.0));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);

    const QPointF centre(r.left() + roundHalfAway(m_hue * (r.width() - 1)), r.center().y());
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
    painter.drawEllipse(centre, 7, 7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsvF(barHue(m_hue), 1.0, 1.0));
    painter.drawEllipse(centre, 4, 4);
}

void HueSlider::pick(const QPoint& position)
{
    // The stored hue may be exactly 1, so the marker can rest at the right end; `barHue` adjusts
    // it when a colour is built.
    m_hue = clamp01(double(position.x()) / std::max(1, width() - 1));
    update();
    emit hueChanged(m_hue);
}

void HueSlider::mousePressEvent(QMouseEvent* event)
{
    pick(event->position().toPoint());
}

void HueSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton)) {
        pick(event->position().toPoint());
    }
}

// Builds the controls and connects them. `applyColor` comes last because it writes to all of them
// and needs them to exist.
ColorPickerPopup::ColorPickerPopup(QWidget* parent)
    : AppSettingsDialog(tr("拾色器"), parent)
{
    setPreferredSize(QSize(620, 430));
    setPrimaryButtonText(tr("确定"));
    contentWidget()->setStyleSheet(
        QStringLiteral("QLabel{color:#475569;background:transparent;font-size:12px;}"
                       "QLineEdit{background:#F8FAFC;border:1px solid #CBD5E1;border-radius:7px;padding:6px 9px;"
                       "min-height:24px;font:12px 'Menlo';}"
                       "QLineEdit:focus{background:#FFFFFF;border-color:#3B82F6;}"));

    auto* row = new QHBoxLayout();
    row->setSpacing(20);
    m_square = new ColorSquare(contentWidget());
    row->addWidget(m_square, 1);

    auto* column = new QVBoxLayout();
    column->setSpacing(10);
    auto* swatchRow = new QHBoxLayout();
    swatchRow->setSpacing(8);
    m_swatch = new QLabel(contentWidget());
    m_swatch->setFixedSize(28, 28);
    m_swatch->setStyleSheet(QStringLiteral("border:1px solid #CBD5E1;border-radius:8px;background:#FF0000;"));
    swatchRow->addWidget(m_swatch);
    m_hueSlider = new HueSlider(contentWidget());
    swatchRow->addWidget(m_hueSlider, 1);
    column->addLayout(swatchRow);

    auto* hexRow = new QHBoxLayout();
    hexRow->setSpacing(6);
    auto* hexLabel = new QLabel(QStringLiteral("HEX"), contentWidget());
    hexLabel->setFixedWidth(28);
    hexRow->addWidget(hexLabel);
    m_hexEdit = new QLineEdit(contentWidget());
    m_hexEdit->setMaxLength(7);
    m_hexEdit->setPlaceholderText(QStringLiteral("#RRGGBB"));
    // The pattern must also accept unfinished input, even an empty field, or typing would be
    // blocked. Whether the text is a colour is settled in `onHexEdited`.
    m_hexEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^#?[0-9A-Fa-f]{0,6}$")), m_hexEdit));
    m_hexEdit->setMinimumWidth(96);
    hexRow->addWidget(m_hexEdit);
    column->addLayout(hexRow);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    const QString names[] = {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")};
    AppSpinBox** boxes[] = {&m_redBox, &m_greenBox, &m_blueBox};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(names[i], contentWidget());
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, i);
        auto* box = new AppSpinBox(contentWidget());
        box->setRange(0, 255);
        box->setMinimumWidth(62);
        box->setAlignment(Qt::AlignCenter);
        grid->addWidget(box, 1, i);
        *boxes[i] = box;
        // Applies a number when the entry is finished, not on each keystroke, so typing 255 does
        // not pass through 2 and 25.
        connect(box, &QSpinBox::editingFinished, this, &ColorPickerPopup::onRgbEdited);
    }
    column->addLayout(grid);
    column->addStretch();
    row->addLayout(column, 0);
    contentLayout()->addLayout(row);

    connect(m_square, &ColorSquare::changed, this, &ColorPickerPopup::onSquareChanged);
    connect(m_hueSlider, &HueSlider::hueChanged, this, &ColorPickerPopup::onHueChanged);
    connect(m_hexEdit, &QLineEdit::editingFinished, this, &ColorPickerPopup::onHexEdited);

    applyColor(m_color);
}

// Runs the dialog modally and returns the chosen colour. An invalid colour means that it was
// cancelled or destroyed while open, so callers must test `isValid()`.
QColor ColorPickerPopup::getColor(QWidget* parent, const QColor& initial, const QString& title)
{
    // On the heap: the window that parents the card may close while the
    // card runs its own event loop, and take the card with it.
    const QPointer<ColorPickerPopup> popup = new ColorPickerPopup(parent ? parent->window() : nullptr);
    if (initial.isValid()) {
        popup->applyColor(initial);
    }
    if (!title.isEmpty()) {
        popup->setWindowTitle(title);
    }
    const int result = popup->exec();
    // The `QPointer` turns null when the dialog is destroyed, so this check has to come before any
    // access to it.
    if (!popup) {
        return QColor();
    }
    // The colour is copied out before the dialog is deleted.
    const QColor chosen = result == 1 ? popup->m_color : QColor();
    delete popup.data();
    return chosen;
}

// The one place where the colour and the controls are brought together. It emits nothing itself;
// the slots do that after calling it.
void ColorPickerPopup::applyColor(const QColor& color)
{
    const QColor c = color.toRgb();
    float h = 0;
    float s = 0;
    float v = 0;
    c.getHsvF(&h, &s, &v);
    // Greys have no hue, and Qt reports -1 for them; 0 puts the bar's marker at its left end.
    if (h < 0) {
        h = 0;
    }
    m_color = c;

    // The blockers last until the function returns. They keep the writes below from being answered
    // as if the user had made them.
    const QSignalBlocker squareBlock(m_square);
    const QSignalBlocker hueBlock(m_hueSlider);
    const QSignalBlocker hexBlock(m_hexEdit);
    const QSignalBlocker redBlock(m_redBox);
    const QSignalBlocker greenBlock(m_greenBox);
    const QSignalBlocker blueBlock(m_blueBox);
    m_square->setHsv(clamp01(h), clamp01(s), clamp01(v));
    m_hueSlider->setHue(clamp01(h));
    // The text has no alpha part. A transparent initial colour keeps its alpha in `m_color` until
    // the first edit, as the slots build opaque colours.
    m_hexEdit->setText(c.name(QColor::HexRgb).toUpper());
    m_redBox->setValue(c.red());
    m_greenBox->setValue(c.green());
    m_blueBox->setValue(c.blue());
    m_swatch->setStyleSheet(
        QStringLiteral("border:1px solid #CBD5E1;border-radius:8px;background:%1;").arg(c.name(QColor::HexRgb)));
}

// The square knows saturation and value but not the chosen hue, which comes from the bar. With the
// bar at 0.5 and both others at 1, the result is #00FFFF.
void ColorPickerPopup::onSquareChanged(double s, double v)
{
    applyColor(QColor::fromHsvF(barHue(m_hueSlider->hue()), s, v, 1.0));
    emit colorChanged(m_color);
}

// The counterpart of `onSquareChanged`: the hue is new, while saturation and value are read from
// the square.
void ColorPickerPopup::onHueChanged(double h)
{
    applyColor(QColor::fromHsvF(barHue(h), m_square->saturation(), m_square->value(), 1.0));
    emit colorChanged(m_color);
}

void ColorPickerPopup::onHexEdited()
{
    QString text = m_hexEdit->text().trimmed();
    // The leading # is optional for the user, but Qt needs it to read the text as hexadecimal
    // digits.
    if (!text.startsWith(QLatin1Char('#'))) {
        text.prepend(QLatin1Char('#'));
    }
    const QColor parsed = QColor::fromString(text);
    // Unfinished text such as #12 is no colour, so the field returns to the current one and no
    // signal is sent. Three digits are valid: #F0C is read as #FF00CC.
    if (!parsed.isValid()) {
        m_hexEdit->setText(m_color.name(QColor::HexRgb).toUpper());
        return;
    }
    applyColor(parsed);
    emit colorChanged(m_color);
}

// Reads all three boxes whichever one was edited; the other two still hold the current colour from
// the last `applyColor`.
void ColorPickerPopup::onRgbEdited()
{
    applyColor(QColor(m_redBox->value(), m_greenBox->value(), m_blueBox->value(), 255));
    emit colorChanged(m_color);
}
