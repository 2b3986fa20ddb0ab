#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtMultimedia/QAudioFormat>

class QAudioSink;
class QBuffer;

// The 130 ms shutter tone in `format`: two short sine blips; empty for a
// format it cannot be written in.
QByteArray synthesizeShutterTone(const QAudioFormat& format);

// Plays the shutter tone, synthesised in memory, on the default output.
class CaptureSoundPlayer : public QObject {
public:
    explicit CaptureSoundPlayer(QObject* parent = nullptr);
    ~CaptureSoundPlayer() override;

    // True when playback started.
    bool play();
    void stop();

private:
    QAudioSink* sink_ = nullptr;
    QBuffer* buffer_ = nullptr;
};
