#include "resources/resources.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>

int main(int argc, char** argv)
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuilloTool"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vellumo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.8.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillo"));

    doc::resources::ensureResourcesLinked();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/AppIcon.ico")));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vellumo"));
    window.setMinimumSize(900, 480);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
