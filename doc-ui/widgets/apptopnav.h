#pragma once

#include <QtWidgets/QWidget>

class QPushButton;

// The segmented switch in the top bar of the edit, scanner and camera pages.
// Each page owns one, marks its own section current and listens to the two
// requests that lead away from it; a click never moves the switch itself.
class AppTopNav : public QWidget
{
    Q_OBJECT

public:
    enum Section { Edit = 0, Scanner = 1, Camera = 2 };
    Q_ENUM(Section)

    explicit AppTopNav(QWidget* parent = nullptr);
    ~AppTopNav() override;

    void setCurrentSection(int section);

signals:
    void editRequested();
    void scannerRequested();
    void cameraRequested();

private:
    QPushButton* createNavButton(const QString& iconName, const QString& label, int section);
    void applyButtonState(QPushButton* button, int section);
    void applyAllButtonStates();
    void onButtonClicked(int section);

    int currentSection_ = Edit;
    QPushButton* editButton_ = nullptr;
    QPushButton* scannerButton_ = nullptr;
    QPushButton* cameraButton_ = nullptr;
};
