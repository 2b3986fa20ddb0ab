#pragma once

#include "doc-ui/shell/apptheme.h"
#include "doc-ui/tests/widget_test_support.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace shell_test {

// The program's look as start-up gives it: proxy style, application style
// sheet and the 13 px interface font.
inline void applyProgramLook()
{
    widget_test::ensureResources();
    AppTheme::installApplicationStyle();
    qApp->setStyleSheet(AppTheme::applicationStyleSheet());
    QFont font = QApplication::font();
    font.setPixelSize(13);
    QApplication::setFont(font);
}

// The live button of an in-window dialog under `root`, by the id it was
// added with.
inline QPushButton* overlayButton(QWidget* root, const QString& id)
{
    // A dialog that already ran may still wait for its deferred deletion.
    for (QPushButton* button : root->findChildren<QPushButton*>(QStringLiteral("overlayDialogButton_") + id)) {
        if (button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

// Texts of the card that holds `button` (title and message).
inline QStringList cardTexts(QPushButton* button)
{
    QStringList texts;
    if (QWidget* card = button ? button->parentWidget() : nullptr) {
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                texts.append(label->text());
            }
        }
    }
    return texts;
}

// Clicks the button `id` of the next in-window dialog that shows up under
// `root`, first handing its card texts to `seen`. Runs from the dialog's own
// event loop, so it is armed before the call that opens the dialog. A dialog
// that comes only after a network round trip may need more than the default
// patience on a loaded machine.
inline void answerOverlayLater(QWidget* root, const QString& id, QStringList* seen = nullptr,
                               std::function<void()> before = {}, int patienceMs = 5000)
{
    auto* timer = new QTimer(root);
    timer->setInterval(10);
    auto ticks = std::make_shared<int>(0);
    const int maxTicks = patienceMs / 10;
    QObject::connect(timer, &QTimer::timeout, root, [timer, root, id, seen, before, ticks, maxTicks] {
        QPushButton* button = overlayButton(root, id);
        if (!button) {
            // Nothing showed up: give up rather than click a later dialog.
            if (++*ticks > maxTicks) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (seen) {
            *seen = cardTexts(button);
        }
        if (before) {
            before();
        }
        button->click();
    });
    timer->start();
}

} // namespace shell_test
