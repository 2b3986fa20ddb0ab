import QtQuick
import QtMultimedia

Rectangle {
    property alias videoSink: cameraVideoOutput.videoSink
    color: "#F8FAFC"
    radius: 10
    clip: true

    VideoOutput {
        id: cameraVideoOutput
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectFit
    }
}
