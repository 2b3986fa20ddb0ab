/*
 * Plays a short shutter tone that is computed on the spot for the output device's format. play()
 * builds the samples, puts them in a memory buffer and lets an audio sink read from it. Buffer and
 * sink live for one tone and are released by stop(), which runs when the tone ends, when starting
 * fails or when the next play() begins. At most one tone sounds at a time.
 */
#include "doc-ui/widgets/capturesoundplayer.h"

#include <QtCore/QBuffer>
#include <QtCore/QtMath>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>

#include <cmath>
#include <cstring>

namespace {

// One decaying sine burst, silent outside [start, start + length). `u` is the progress from 0 to
// 1; the half sine wave brings the level to zero at both ends, so that neither edge clicks, and
// the exponential puts the loudest point about a third of the way in.
double blip(double t, double start, double length, double frequency)
{
    const double u = (t - start) / length;
    if (u < 0.0 || u >= 1.0) {
        return 0.0;
    }
    return std::sin(2.0 * M_PI * frequency * (t - start)) * std::sin(M_PI * u) * std::exp(-1.8 * u);
}

} // namespace

QByteArray synthesizeShutterTone(const QAudioFormat& format)
{
    const QAudioFormat::SampleFormat sampleFormat = format.sampleFormat();
    const bool known = sampleFormat == QAudioFormat::UInt8 || sampleFormat == QAudioFormat::Int16
                       || sampleFormat == QAudioFormat::Int32 || sampleFormat == QAudioFormat::Float;
    if (format.channelCount() <= 0 || format.sampleRate() < 8000 || !known) {
        return {};
    }
    // At 48000 Hz this gives 6240 frames, or 12480 bytes for 16-bit mono.
    const int frames = qMax(1, int(format.sampleRate() * 0.13 + 0.5));
    QByteArray bytes(format.bytesForFrames(frames), '\0');
    char* out = bytes.data();
    for (int n = 0; n < frames; ++n) {
        const double t = double(n) / format.sampleRate();
        // The bursts cover 0 to 55 ms and 52 to 124 ms, so they overlap by 3 ms. Their weights add
        // up to 0.78, which stays inside the bounds; the clamp protects the integer conversions if
        // the weights are raised.
        const double s = qBound(-1.0, 0.42 * blip(t, 0.0, 0.055, 1320.0) + 0.36 * blip(t, 0.052, 0.072, 990.0), 1.0);
        // Channels are interleaved, and each gets the same sample.
        for (int channel = 0; channel < format.channelCount(); ++channel) {
            switch (sampleFormat) {
            // Unsigned samples rest at 128: -1, 0 and 1 become 1, 128 and 255.
            case QAudioFormat::UInt8:
                *reinterpret_cast<quint8*>(out) = quint8(std::lround(s * 127 + 128));
                out += 1;
                break;
            case QAudioFormat::Int16: {
                const qint16 v = qint16(std::lround(s * 32767));
                std::memcpy(out, &v, 2);
                out += 2;
                break;
            }
            case QAudioFormat::Int32: {
                const qint32 v = qint32(s * 2147483647.0);
                std::memcpy(out, &v, 4);
                out += 4;
                break;
            }
            default: {
                const float v = float(s);
                std::memcpy(out, &v, 4);
                out += 4;
                break;
            }
            }
        }
    }
    return bytes;
}

CaptureSoundPlayer::CaptureSoundPlayer(QObject* parent)
    : QObject(parent)
{
}

CaptureSoundPlayer::~CaptureSoundPlayer() = default;

// A second call cuts off the tone that is still sounding and starts again from the beginning.
bool CaptureSoundPlayer::play()
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return false;
    }
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(1);
    format.setSampleRate(48000);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
    }
    const QByteArray bytes = synthesizeShutterTone(format);
    if (format.sampleRate() <= 0 || format.channelCount() <= 0 || format.sampleFormat() == QAudioFormat::Unknown
        || bytes.isEmpty()) {
        return false;
    }
    auto* buffer = new QBuffer(this);
    buffer->setData(bytes);
    if (!buffer->open(QIODevice::ReadOnly)) {
        buffer->deleteLater();
        return false;
    }
    auto* sink = new QAudioSink(device, format, this);
    sink->setVolume(0.72);
    sink_ = sink;
    buffer_ = buffer;
    connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
        // Idle means the sink has used up the buffer, so the tone is over. The comparison ignores
        // a signal from a sink that has since been replaced.
        if ((state == QAudio::StoppedState || state == QAudio::IdleState) && sink == sink_) {
            stop();
        }
    });
    sink->start(buffer);
    // The handler may already have called stop() during start(); the sink can still be read here
    // because it is deleted later, from the event loop.
    if (sink->state() == QAudio::StoppedState && sink->error() != QAudio::NoError) {
        stop();
        return false;
    }
    return true;
}

void CaptureSoundPlayer::stop()
{
    // The members are emptied first, so a nested or repeated call finds nothing left to do.
    QAudioSink* sink = std::exchange(sink_, nullptr);
    QBuffer* buffer = std::exchange(buffer_, nullptr);
    if (sink) {
        // Stopping changes the sink's state, which would otherwise call back into this method.
        disconnect(sink, nullptr, this, nullptr);
        sink->stop();
        // Deletion is deferred because this can run inside a signal of the very sink being
        // released.
        sink->deleteLater();
    }
    if (buffer) {
        buffer->close();
        buffer->deleteLater();
    }
}
