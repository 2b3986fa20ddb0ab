#pragma once

#include "doc-imaging/book/book_geometry.h"
#include "doc-ui/widgets/appsettingsdialog.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QWidget>

// Shows a captured spread with its spine and both page outlines as
// draggable polylines; the image itself is never changed.
class BookCorrectionCanvas : public QWidget {
    Q_OBJECT

public:
    enum class Target { None, Spine, Left, Right };

    BookCorrectionCanvas(const QImage& image, const doc::imaging::BookGeometry& geometry, QWidget* parent = nullptr);
    ~BookCorrectionCanvas() override;

    doc::imaging::BookGeometry geometry() const;
    QRectF imageRect() const;
    // The point nearest to a widget position within 14 pixels; the spine wins
    // a tie over the outlines and the left outline over the right.
    std::pair<Target, int> hitTest(const QPointF& position) const;
    QPointF toWidget(const QPointF& imagePoint) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void moveSpinePoint(int index, const QPointF& point);
    void followSpine(QList<QPointF>& outline, const QList<QPointF>& oldSpine) const;
    void resetToDefaultGeometry();
    void drawOutline(QPainter& painter, const QList<QPointF>& points, const QColor& color, bool closed) const;

    QImage image_;
    QList<QPointF> spine_;
    QList<QPointF> left_;
    QList<QPointF> right_;
    double confidence_ = 0.0;
    bool manuallyAdjusted_ = false;
    Target dragTarget_ = Target::None;
    int dragIndex_ = -1;
};

// The manual correction of a book spread: "应用并重新展平" returns 1 and the
// caller flattens the spread again with correctedGeometry().
class BookCorrectionDialog : public AppSettingsDialog {
    Q_OBJECT

public:
    BookCorrectionDialog(const QImage& image, const doc::imaging::BookGeometry& geometry, QWidget* parent = nullptr);

    doc::imaging::BookGeometry correctedGeometry() const;
    BookCorrectionCanvas* canvas() const { return canvas_; }

private:
    BookCorrectionCanvas* canvas_ = nullptr;
};
