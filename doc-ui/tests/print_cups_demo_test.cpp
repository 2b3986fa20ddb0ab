// Prints through the real dialog to a CUPS printer on a bound machine. It
// needs a running cupsd with a PDF printer, so it is disabled here and run
// by scripts/print-demo.sh, which provides both (and by
// doc-ui/tests/print_rejecting_queue.sh with a queue that rejects jobs).
#include "doc-audit/device_audit_manager.h"
#include "doc-audit/tests/fake_device_server.h"
#include "doc-ui/print/print_service.h"
#include "doc-ui/print/printworkspacedialog.h"
#include "doc-ui/widgets/appcombobox.h"
#include "testing/generated_pdf.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Chooses the printer, the scale mode and A4 paper, then presses Print.
void answerDialog(QWidget* host, const QString& printer, int scaleMode)
{
    QTimer::singleShot(300, host, [host, printer, scaleMode] {
        auto* dialog = host->findChild<PrintWorkspaceDialog*>();
        ASSERT_NE(dialog, nullptr);
        auto* printers = dialog->findChild<AppComboBox*>(QStringLiteral("PrintPrinterCombo"));
        printers->setCurrentIndex(printers->findData(printer));
        auto* scale = dialog->findChild<AppComboBox*>(QStringLiteral("PrintScaleCombo"));
        scale->setCurrentIndex(scale->findData(scaleMode));
        auto* paper = dialog->findChild<AppComboBox*>(QStringLiteral("PrintPaperCombo"));
        paper->setCurrentIndex(std::max(0, paper->findText(QStringLiteral("A4"))));
        if (const QString shot = qEnvironmentVariable("QUILLO_DEMO_SHOT"); !shot.isEmpty()) {
            host->window()->grab().save(shot.arg(scaleMode));
        }
        dialog->findChild<QPushButton*>(QStringLiteral("PrintStartButton"))->click();
    });
}

// Binds the machine to the stand-in device-management server.
void bindTo(audit_test::FakeDeviceServer& server)
{
    auto& manager = doc::audit::DeviceAuditManager::instance();
    manager.allowPlainHttpOnce(manager.plainHttpPasswordTargets(server.url()));
    QSignalSpy enrolled(&manager, &doc::audit::DeviceAuditManager::enrollmentFinished);
    QString error;
    ASSERT_TRUE(manager.bindDevice(server.url(), QStringLiteral("打印演示"), QStringLiteral("secret-88"), &error))
        << error.toStdString();
    ASSERT_TRUE(enrolled.wait(10000));
}

TEST(PrintCupsDemo, DISABLED_ThreePagesFitAndActualSizeOnABoundMachine)
{
    const QString printer = qEnvironmentVariable("QUILLO_DEMO_PRINTER");
    ASSERT_FALSE(printer.isEmpty());
    QTemporaryDir dir;
    const QString source = generated_pdf::write(dir.filePath(QStringLiteral("three-a5.pdf")), QPageSize::A5, 3, 40,
                                                [](QPainter& painter, int index) {
                                                    const QRect page = painter.viewport();
                                                    painter.fillRect(page, QColor(250, 240 - 60 * index, 200));
                                                    painter.drawRect(page.adjusted(20, 20, -20, -20));
                                                    painter.drawText(page, Qt::AlignCenter,
                                                                     QStringLiteral("第 %1 页").arg(index + 1));
                                                });
    ASSERT_FALSE(source.isEmpty());

    auto& manager = doc::audit::DeviceAuditManager::instance();
    manager.initialize();
    audit_test::FakeDeviceServer server(manager.deviceCode().toUtf8());
    bindTo(server);
    ASSERT_TRUE(manager.isBound());

    QWidget window;
    window.resize(1280, 820);
    window.show();
    auto* host = new QWidget(&window);
    auto* service = new PrintService(host);
    QSignalSpy finished(service, &PrintService::printFinished);
    QSignalSpy failed(service, &PrintService::printError);
    for (const PrintScaleMode mode : {PrintScaleMode::FitToPaper, PrintScaleMode::ActualSize}) {
        answerDialog(&window, printer, static_cast<int>(mode));
        // The PDF printer names its files by the job's title.
        service->printFiles({source}, mode == PrintScaleMode::FitToPaper ? QStringLiteral("vellumo-fit")
                                                                         : QStringLiteral("vellumo-actual"));
    }
    EXPECT_EQ(failed.size(), 0) << (failed.isEmpty() ? "" : failed.first().first().toString().toStdString());
    EXPECT_EQ(finished.size(), 2);

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.completeCount() == 2; }, 60000))
        << "events uploaded: " << server.events.size();
    for (const auto& event : std::as_const(server.events)) {
        std::printf("audit event: %s\n", QJsonDocument(event.json).toJson(QJsonDocument::Compact).constData());
        EXPECT_EQ(event.json.value(QStringLiteral("pageCount")).toInt(), 3);
        EXPECT_EQ(event.pages.size(), 3);
    }
}

// Run by doc-ui/tests/print_rejecting_queue.sh with a queue that rejects
// jobs: Qt's engine ends the painter with success, the scheduler says no,
// and the print is reported and audited as failed.
TEST(PrintCupsRejected, DISABLED_ARejectingQueueIsAFailedPrint)
{
    const QString printer = qEnvironmentVariable("QUILLO_DEMO_PRINTER");
    ASSERT_FALSE(printer.isEmpty());
    QTemporaryDir dir;
    const QString source = generated_pdf::write(dir.filePath(QStringLiteral("one-a5.pdf")), QPageSize::A5, 1, 40,
                                                [](QPainter& painter, int) {
                                                    painter.drawText(painter.viewport(), Qt::AlignCenter,
                                                                     QStringLiteral("拒收"));
                                                });
    ASSERT_FALSE(source.isEmpty());
    auto& manager = doc::audit::DeviceAuditManager::instance();
    manager.initialize();
    audit_test::FakeDeviceServer server(manager.deviceCode().toUtf8());
    bindTo(server);
    ASSERT_TRUE(manager.isBound());

    QWidget window;
    window.resize(1280, 820);
    window.show();
    auto* host = new QWidget(&window);
    auto* service = new PrintService(host);
    QSignalSpy finished(service, &PrintService::printFinished);
    QSignalSpy failed(service, &PrintService::printError);
    answerDialog(&window, printer, static_cast<int>(PrintScaleMode::FitToPaper));
    service->printFiles({source}, QStringLiteral("vellumo-rejected"));
    EXPECT_EQ(finished.size(), 0);
    ASSERT_EQ(failed.size(), 1);
    const QString shown = failed.first().first().toString();
    std::printf("shown: %s\n", shown.toUtf8().constData());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("打印机拒绝了打印任务："))) << shown.toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.completeCount() == 1; }, 60000))
        << "events uploaded: " << server.events.size();
    const QJsonObject event = server.events.cbegin()->json;
    std::printf("audit event: %s\n", QJsonDocument(event).toJson(QJsonDocument::Compact).constData());
    EXPECT_EQ(event.value(QStringLiteral("result")).toString(), QStringLiteral("FAILED"));
    EXPECT_EQ(event.value(QStringLiteral("errorCode")).toString(), QStringLiteral("PRINT_SUBMIT_FAILED"));
    EXPECT_EQ(event.value(QStringLiteral("errorMessage")).toString(), shown);
}

} // namespace
