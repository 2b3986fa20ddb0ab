#pragma once

#include <QImage>
#include <QPageSize>
#include <QWidget>

// Shows one page on a sheet of the chosen paper, placed the way the printer
// will place it. It only paints what the print dialog hands it.
class PrintPreviewCanvas : public QWidget {
public:
    explicit PrintPreviewCanvas(QWidget* parent = nullptr);
    ~PrintPreviewCanvas() override;

    void setPageImage(const QImage& image);
    void setPageSize(const QPageSize& pageSize);
    void setOrientation(int orientation);
    void setScaleMode(int scaleMode);
    void setGrayscale(bool grayscale);

    const QImage& pageImage() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    QPageSize m_pageSize = QPageSize(QPageSize::A4);
    int m_orientation = 0;
    int m_scaleMode = 3;
    bool m_grayscale = false;
};
