#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuilloInstallPrep"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillo"));
    QTextStream(stderr) << "QuilloInstallPrep: no preparation steps are available in this build\n";
    return 2;
}
