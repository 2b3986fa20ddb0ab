#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// The tile of one file of a browsed folder: its preview, its name, an
// optional check box and a "双击打开" hint under the mouse.
class BrowseFileWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY checkedChanged)

public:
    BrowseFileWidget(const QString& filePath, int previewSize, QWidget* parent = nullptr);

    QString filePath() const { return m_filePath; }
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    bool isCheckable() const { return m_checkable; }
    void setCheckable(bool checkable);
    void setThumbnail(const QImage& image);
    QImage thumbnail() const { return m_preview; }
    void setSingleColumn(bool singleColumn);

signals:
    void clicked(const QString& filePath);
    void doubleClicked(const QString& filePath);
    void checkedChanged(const QString& filePath, bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect previewBox() const;

    QString m_filePath;
    QString m_fileName;
    QImage m_preview;
    QImage m_scaled;
    bool m_checked = false;
    bool m_checkable = false;
    bool m_hovered = false;
    int m_previewSize = 80;
    bool m_singleColumn = false;
};
