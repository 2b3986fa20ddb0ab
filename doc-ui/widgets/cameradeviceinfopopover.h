#pragma once

#include "doc-integration/camera/camera_types.h"

#include <QtWidgets/QFrame>

// A small card next to the camera page's device list: the open camera's
// role and preview resolution. It decides nothing; the page acts on its
// requests.
class CameraDeviceInfoPopover : public QFrame {
    Q_OBJECT

public:
    CameraDeviceInfoPopover(const doc::integration::CameraDevice& device, const QSize& currentPreviewSize,
                            const QList<QSize>& resolutions, const QSize& selectedResolution, QWidget* parent);

    // Shows the card below (or, near the screen's bottom, above) anchor, in
    // global coordinates, kept 8 px inside the screen's available area.
    void showNear(const QRect& anchor);

signals:
    void previewResolutionChangeRequested(QSize resolution);
    void roleChangeRequested(doc::integration::CameraDeviceRole role);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Where a card of size w x h goes next to anchor within area.
QPoint popoverPosition(const QRect& anchor, const QSize& card, const QRect& area);
