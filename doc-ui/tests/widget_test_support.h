/*
 * Supplies widget tests with resource registration, waiting, synthetic mouse input and a patterned
 * test image. Mouse events go directly to the target widget and are handled before the call
 * returns, whereas waitUntil runs the event loop.
 */
#pragma once

#include "resources/resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <functional>

namespace widget_test {

// Icons are compiled-in resources that a static library only registers when
// asked.
inline void ensureResources()
{
    // The static initialiser runs once per process, so each fixture may call this freely.
    static const bool linked = [] {
        doc::resources::ensureResourcesLinked();
        return true;
    }();
    (void)linked;
}

// Tests the condition before waiting, so one that already holds returns true without running the
// event loop. The timeout is checked between polls of about 5 ms.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

inline void sendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// Press, moves and release, with positions local to the target. From x = 0 to 60 in 6 steps the
// moves land on 10, 20 and so on to 60, so the last move already reaches the end point.
inline void drag(QWidget* target, const QPoint& from, const QPoint& to, int steps = 6)
{
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        sendMouse(target, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    }
    sendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A page with structure everywhere, so any smoothing, shift or block shows.
inline QImage makePage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The pattern depends on the coordinates alone, so equal sizes give equal images. At x
            // = 40, y = 0 red is 280 & 0xFF = 24, green is 520 & 0xFF = 8 and blue is 40.
            line[x] = qRgb((x * 7 + y * 3) & 0xFF, ((x * 13) ^ (y * 5)) & 0xFF, (x + y * 11) & 0xFF);
        }
    }
    return image;
}

} // namespace widget_test
