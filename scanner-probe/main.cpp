#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuilloScannerProbe"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillo"));
    QTextStream(stderr) << "QuilloScannerProbe: no scanner operations are available in this build\n";
    return 2;
}
