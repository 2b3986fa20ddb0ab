/*
 * Swaps in a Qt message handler for the lifetime of an object and stores each message under a
 * mutex. A Qt handler is a plain function without a user pointer, so it finds the object through
 * one static slot, which means only one capture may live at a time.
 */
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace doc::imaging::testing {

// Collects the log lines written while it lives (from any thread) and passes
// them on to the previous handler.
class LogCapture {
public:
    LogCapture()
    {
        // Set before the handler is installed, so the first message already finds its capture.
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }

    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

    bool contains(const QString& text) const
    {
        return lines().filter(text).size() > 0;
    }

    int count(const QString& text) const
    {
        // Counts lines containing the text, case-sensitively; a line holding it twice counts once.
        return int(lines().filter(text).size());
    }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = current();
        if (!capture) {
            return;
        }
        {
            // Released before the message is forwarded, so the previous handler never runs under
            // this lock.
            QMutexLocker lock(&capture->m_mutex);
            capture->m_lines << message;
        }
        if (capture->m_previous) {
            capture->m_previous(type, context, message);
        }
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace doc::imaging::testing
