#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

// One file of a browsed folder in the edit page's file panel: its preview,
// its name, an optional check box and a "双击打开" hint under the mouse. It
// reports clicks by file path and holds no document logic.
class BrowseFileWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY checkedChanged)

public:
    BrowseFileWidget(const QString& filePath, int previewSize, QWidget* parent = nullptr);
    ~BrowseFileWidget() override;

    void setChecked(bool checked);
    void setCheckable(bool checkable);
    void setThumbnail(const QImage& image);
    void setSingleColumn(bool singleColumn);

    bool isChecked() const { return checked_; }
    bool isCheckable() const { return checkable_; }
    QImage thumbnail() const { return preview_; }
    QString filePath() const { return filePath_; }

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

    QString filePath_;
    QString fileName_;
    QImage preview_;
    QImage scaledPreview_;
    bool checked_ = false;
    bool checkable_ = false;
    bool hovered_ = false;
    int previewSize_ = 80;
    bool singleColumn_ = false;
};
