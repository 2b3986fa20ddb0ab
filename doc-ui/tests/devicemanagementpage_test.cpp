/*
 * Runs the device binding page in a shown window against stub servers, and checks what the page
 * displays, what the servers receive and what is left on disk. A click on the primary button
 * returns only after the dialogs it opens directly are answered, so each test arms the answer
 * before it clicks. The network result comes later, through enrollmentFinished or a change of the
 * manager's state, and has to be waited for. All tests go through the same DeviceAuditManager
 * instance, whose binding decides which layout and button text the page shows.
 */
#include "doc-audit/device_audit_manager.h"
#include "doc-audit/tests/device_server_stub.h"
#include "doc-ui/tests/shell_test_support.h"
#include "doc-ui/widgets/devicemanagementsettingspage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace shell_test;
using doc::audit::DeviceAuditManager;

namespace {

// One administrator's session with the page, from the first binding to a
// changed device name; the manager is the process-wide one the page uses.
class DeviceManagementPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (doc::audit::machineDeviceCode().isEmpty()) {
            // Skipping in SetUp also keeps the test body from running, so no test meets a null
            // page.
            GTEST_SKIP() << "this machine has no machine id for a device code";
        }
        // Static, so that the directory outlives the single test, as the manager does. HOME is
        // redirected before the page is built, which keeps files placed under it out of the user's
        // real home.
        static QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        widget_test::ensureResources();
        window.resize(900, 700);
        // The window owns the page and deletes it at the end of the test.
        page = new DeviceManagementSettingsPage(&window);
        page->setGeometry(0, 0, 900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    template <typename T = QWidget> T* named(const char* name)
    {
        // Gives null when no child has both this name and this type. The default type is enough
        // for visibility checks; text and state need the concrete widget.
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* primary() { return named<QPushButton>("DevicePrimaryButton"); }
    QLabel* message() { return named<QLabel>("DeviceMessageLine"); }

    // Types into the access-password dialog once it shows, then runs `then`.
    void typePassword(const QString& text, std::function<void(QLineEdit*)> then)
    {
        // The dialog does not exist yet when this is called, so a timer looks for its field every
        // 10 ms from within the event loop that the dialog runs.
        auto* timer = new QTimer(&window);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, &window, [this, timer, text, then] {
            auto* field = window.findChild<QLineEdit*>(QStringLiteral("AccessPasswordDialogField"));
            if (!field || !field->isVisible()) {
                return;
            }
            // Stopped before the text is set, so the password is typed once even if `then` lets
            // the event loop run again.
            timer->stop();
            // The timer is still emitting its signal here, so it must not be deleted directly.
            timer->deleteLater();
            field->setText(text);
            then(field);
        });
        timer->start();
    }

    QWidget window;
    DeviceManagementSettingsPage* page = nullptr;
};

TEST_F(DeviceManagementPageTest, BindThenChangeTheBinding)
{
    DeviceAuditManager& manager = DeviceAuditManager::instance();
    // The expectations below describe the unbound layout, so the shared manager must not hold a
    // binding yet.
    ASSERT_FALSE(manager.isBound());
    audit_test::DeviceServerStub server;

    // Unbound: the password row shows, the name suggests an example.
    EXPECT_EQ(primary()->text(), QStringLiteral("绑定后台"));
    EXPECT_TRUE(named("DevicePasswordField")->isVisible());
    EXPECT_FALSE(named("DeviceCancelButton")->isVisible());
    EXPECT_EQ(named<QLineEdit>("DeviceNameField")->placeholderText(), QStringLiteral("例如：财务部扫描电脑"));
    EXPECT_EQ(named<QLineEdit>("DeviceCodeField")->text(), doc::audit::maskedDeviceCode(manager.deviceCode()));
    // Guards the check above: it would also pass if masking returned the code unchanged.
    EXPECT_NE(named<QLineEdit>("DeviceCodeField")->text(), manager.deviceCode());
    EXPECT_EQ(named<QLabel>("DeviceStatusDetail")->text(), QStringLiteral("输入后台地址和接入密码完成绑定"));

    named<QLineEdit>("DeviceServerField")->setText(server.url());
    named<QLineEdit>("DeviceNameField")->setText(QStringLiteral("财务部扫描电脑"));
    named<QLineEdit>("DevicePasswordField")->setText(QStringLiteral("secret-88"));

    // Declining the plain-HTTP warning sends nothing.
    QStringList warning;
    answerOverlayLater(&window, QStringLiteral("cancel"), &warning);
    primary()->click();
    EXPECT_TRUE(warning.join(QString()).contains(server.url()));
    // Gives a wrongly sent request time to arrive. Without the wait the list could be empty just
    // because no event had been handled.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(primary()->isEnabled());

    // Allowed: the request goes out and both buttons wait for the answer.
    QSignalSpy finished(&manager, &DeviceAuditManager::enrollmentFinished);
    answerOverlayLater(&window, QStringLiteral("allowHttp"));
    primary()->click();
    // The click has returned, as its dialog is answered, but the server's reply is not handled
    // yet. The button stays disabled in between, which prevents a second enrolment.
    EXPECT_FALSE(primary()->isEnabled());
    ASSERT_TRUE(finished.wait(5000));
    // The first argument of the signal tells whether the enrolment succeeded.
    ASSERT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(server.requests.at(0).json().value(QStringLiteral("accessPassword")).toString(),
              QStringLiteral("secret-88"));
    EXPECT_TRUE(primary()->isEnabled());
    EXPECT_EQ(primary()->text(), QStringLiteral("修改绑定信息"));
    // The password is not kept in the field after a successful binding.
    EXPECT_TRUE(named<QLineEdit>("DevicePasswordField")->text().isEmpty());
    EXPECT_FALSE(named("DevicePasswordField")->isVisible());
    EXPECT_TRUE(named<QLineEdit>("DeviceNameField")->isReadOnly());

    // The password dialog: 7 characters are not enough, Return does nothing;
    // 8 (spaces count) turn the hint green and Return confirms.
    bool confirmAt7 = true;
    QString hintAt8;
    // "1234 67" has seven characters with its space. Capturing locals by reference works because
    // the click below does not return until the dialog has closed.
    typePassword(QStringLiteral("1234 67"), [&](QLineEdit* field) {
        confirmAt7 = overlayButton(&window, QStringLiteral("confirm"))->isEnabled();
        QTest::keyClick(field, Qt::Key_Return);
        field->setText(QStringLiteral("1234 678"));
        hintAt8 = window.findChild<QLabel*>(QStringLiteral("AccessPasswordDialogHint"))->styleSheet();
        QTest::keyClick(field, Qt::Key_Return);
    });
    primary()->click();
    // The flag starts as true, so this check also fails if the dialog never appeared and the
    // lambda never ran.
    EXPECT_FALSE(confirmAt7);
    EXPECT_TRUE(hintAt8.contains(QLatin1String("#15803D")));
    EXPECT_EQ(primary()->text(), QStringLiteral("保存修改"));
    EXPECT_TRUE(named("DeviceCancelButton")->isVisible());
    EXPECT_FALSE(named<QLineEdit>("DeviceNameField")->isReadOnly());

    // Refused before sending (blank name): the message shows and the next
    // save goes straight out with the password already given.
    named<QLineEdit>("DeviceNameField")->setText(QStringLiteral("  "));
    answerOverlayLater(&window, QStringLiteral("allowHttp"));
    primary()->click();
    EXPECT_TRUE(message()->isVisible());
    EXPECT_EQ(message()->text(), QStringLiteral("设备名称不能为空"));

    // Remembers how many requests came earlier, so that the first enrolment is not taken for the
    // new one.
    const int before = server.requests.size();
    finished.clear();
    named<QLineEdit>("DeviceNameField")->setText(QStringLiteral("财务部二号机"));
    answerOverlayLater(&window, QStringLiteral("allowHttp"));
    primary()->click();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // The bound device also sends heartbeats, which may come first.
    QJsonObject enrolment;
    for (qsizetype i = before; i < server.requests.size(); ++i) {
        if (server.requests.at(i).path == "/api/device/v1/devices/enroll") {
            enrolment = server.requests.at(i).json();
            break;
        }
    }
    // No dialog was answered with a password for this save: it is the one typed when editing was
    // unlocked, kept across the refused attempt.
    EXPECT_EQ(enrolment.value(QStringLiteral("accessPassword")).toString(), QStringLiteral("1234 678"));
    EXPECT_EQ(manager.deviceName(), QStringLiteral("财务部二号机"));
    EXPECT_EQ(primary()->text(), QStringLiteral("修改绑定信息"));

    // Once online the detail line tells when the server last answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.state() == DeviceAuditManager::Online; }, 5000));
    EXPECT_TRUE(named<QLabel>("DeviceStatusDetail")->text().startsWith(QStringLiteral("最近验证：")));
    EXPECT_TRUE(named<QLabel>("DeviceStatusPill")->styleSheet().contains(QLatin1String("#15803D")));
}

// Moving to another server needs the bound one's approval. When that server
// is gone, an administrator may unbind here after a confirmation naming it;
// a refusal or a cancelled confirmation changes nothing.
TEST_F(DeviceManagementPageTest, ADeadServerCanBeLeftAfterAConfirmation)
{
    DeviceAuditManager& manager = DeviceAuditManager::instance();
    audit_test::DeviceServerStub a;
    audit_test::DeviceServerStub b;
    QSignalSpy finished(&manager, &DeviceAuditManager::enrollmentFinished);
    // Works from the unbound layout, where the password field is on the page. A timeout gives
    // false too, and the && keeps at(0) from being read on an empty spy.
    const auto bindTo = [&](const QString& url) {
        finished.clear();
        named<QLineEdit>("DeviceServerField")->setText(url);
        named<QLineEdit>("DeviceNameField")->setText(QStringLiteral("财务部扫描电脑"));
        named<QLineEdit>("DevicePasswordField")->setText(QStringLiteral("secret-88"));
        answerOverlayLater(&window, QStringLiteral("allowHttp"));
        primary()->click();
        return finished.wait(5000) && finished.at(0).at(0).toBool();
    };
    ASSERT_TRUE(bindTo(a.url()));
    // Maps each binding file that can be opened to its content. Missing files are left out, so an
    // empty map means that no binding could be read.
    const auto bindingFiles = [] {
        QMap<QString, QByteArray> files;
        for (const QString& path : doc::audit::deviceBindingCandidatePaths()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                files.insert(path, file.readAll());
            }
        }
        return files;
    };
    // Kept for the cases that must change nothing: they compare paths and contents byte for byte,
    // not just the manager's state.
    const QMap<QString, QByteArray> bound = bindingFiles();
    ASSERT_FALSE(bound.isEmpty());

    // Static because the message handler is a plain function pointer: its lambda cannot capture,
    // but it can reach a static variable.
    static QStringList warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.append(text); });
    // The order matters. The first two cases leave the device bound to `a`, which the next one
    // needs, and only the last removes that binding. A null answer means that no offer to unbind
    // is expected.
    const struct {
        const char* what;
        bool aDown;
        const char* answer;
    } cases[] = {
        {"A refuses", false, nullptr},
        {"A down, cancelled", true, "cancel"},
        {"A down, confirmed", true, "unbind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        if (c.aDown) {
            a.goDown();
        } else {
            // A server that answers with a refusal is still there, so its 403 must not lead to the
            // offer to unbind.
            a.queue("/api/device/v1/devices/enroll", {403, R"({"code":403,"msg":"密码错误"})"});
        }
        typePassword(QStringLiteral("secret-88"), [](QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); });
        primary()->click();
        ASSERT_EQ(primary()->text(), QStringLiteral("保存修改"));
        named<QLineEdit>("DeviceServerField")->setText(b.url());
        QStringList offer;
        bool offered = false;
        answerOverlayLater(&window, QStringLiteral("allowHttp"), nullptr, [&] {
            if (!c.answer) {
                return;
            }
            // Armed only once this dialog has gone: it has a "cancel" of its own.
            auto* closed = new QTimer(&window);
            closed->setInterval(10);
            // The timer pointer is captured by value because the variable ends with the enclosing
            // callback, while the timer goes on ticking. The captured references belong to the
            // loop body, which waits for the result below.
            QObject::connect(closed, &QTimer::timeout, &window, [&, closed] {
                // The plain-HTTP dialog is still open; look again at the next tick.
                if (shell_test::overlayButton(&window, QStringLiteral("allowHttp"))) {
                    return;
                }
                closed->stop();
                closed->deleteLater();
                answerOverlayLater(&window, QString::fromLatin1(c.answer), &offer, [&] { offered = true; }, 30000);
            });
            closed->start();
        });
        finished.clear();
        primary()->click();
        // Allows more time than the other waits, since an unreachable server must first be noticed
        // and the confirmation then answered.
        ASSERT_TRUE(finished.wait(20000));
        // False even after a confirmed unbinding: the old binding is gone, but nothing has been
        // enrolled with `b`.
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        EXPECT_EQ(offered, c.aDown);
        if (c.aDown) {
            EXPECT_TRUE(offer.join(QString()).contains(a.url()));
        }
        // Refused and cancelled cases share these checks: the manager is still bound, the files
        // are identical and `b` was never contacted.
        if (QLatin1String(c.answer ? c.answer : "") != QLatin1String("unbind")) {
            EXPECT_TRUE(manager.isBound());
            EXPECT_EQ(bindingFiles(), bound);
            EXPECT_TRUE(b.requests.isEmpty());
            // Leaves the edit mode, so that the primary button opens the password dialog again in
            // the next case.
            named<QPushButton>("DeviceCancelButton")->click();
            if (c.aDown) {
                // The next case has to start with a server that is up, as it takes it down itself.
                ASSERT_TRUE(a.comeBack());
            }
            continue;
        }
        EXPECT_FALSE(manager.isBound());
        EXPECT_EQ(manager.state(), DeviceAuditManager::Unconfigured);
        EXPECT_TRUE(bindingFiles().isEmpty());
        // Removing a binding locally must leave a trace in the log that names the server and tells
        // how many events were still queued, here none.
        EXPECT_TRUE(std::any_of(warnings.cbegin(), warnings.cend(), [&](const QString& line) {
            return line.contains(QStringLiteral("binding removed locally")) && line.contains(a.url())
                   && line.contains(QStringLiteral("queuedEvents=0"));
        }));
        // Unbinding does not move the device by itself; `b` hears from it only through the
        // separate binding that follows.
        EXPECT_TRUE(b.requests.isEmpty());
        ASSERT_TRUE(bindTo(b.url()));
        EXPECT_EQ(b.requests.at(0).path, QByteArray("/api/device/v1/devices/enroll"));
        EXPECT_EQ(manager.serverUrl(), b.url());
    }
    qInstallMessageHandler(previous);
}

// Whatever a server says is shown as the characters it sent: markup in its
// "msg" must neither format the page nor load an image or offer a link.
TEST_F(DeviceManagementPageTest, ServerTextsShowAsTheySentThem)
{
    DeviceAuditManager& manager = DeviceAuditManager::instance();
    audit_test::DeviceServerStub server;
    // Built through QJsonDocument because the texts contain double quotes, which have to be
    // escaped to keep the reply valid JSON.
    const auto envelope = [](int code, const QString& text) {
        return QJsonDocument(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), text}})
            .toJson(QJsonDocument::Compact);
    };
    const QString refused = QStringLiteral("<b>拒绝</b><img src=\"http://127.0.0.1:9/x.png\">");
    const QString down = QStringLiteral("<a href=\"http://127.0.0.1:9/\">点此修复</a><i>维护中</i>");
    // One refusal is queued, so it meets the first enrolment and the second one gets the stub's
    // usual answer. The heartbeat failure is queued now because heartbeats start once the device
    // is bound.
    server.queue("/api/device/v1/devices/enroll", {403, envelope(403, refused)});
    server.queue("/api/device/v1/heartbeat", {500, envelope(500, down)});

    named<QLineEdit>("DeviceServerField")->setText(server.url());
    named<QLineEdit>("DeviceNameField")->setText(QStringLiteral("财务部扫描电脑"));
    QSignalSpy finished(&manager, &DeviceAuditManager::enrollmentFinished);
    // Returns only whether an answer came, not whether it was a success, since the first call is
    // meant to be refused.
    const auto bind = [&] {
        finished.clear();
        named<QLineEdit>("DevicePasswordField")->setText(QStringLiteral("secret-88"));
        answerOverlayLater(&window, QStringLiteral("allowHttp"));
        primary()->click();
        return finished.wait(5000);
    };
    const auto expectPlain = [&](const char* name, const QString& text) {
        SCOPED_TRACE(name);
        const QLabel* label = named<QLabel>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), text);
        // text() returns the same string whether the label draws it as markup or not, so only the
        // format proves that tags appear as characters.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    };

    // A refused enrolment: the message line and the status detail.
    ASSERT_TRUE(bind());
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    expectPlain("DeviceMessageLine", refused);
    expectPlain("DeviceStatusDetail", refused);

    // A failed heartbeat once bound: the status detail.
    ASSERT_TRUE(bind());
    ASSERT_TRUE(finished.at(0).at(0).toBool());
    // The queued 500 reply to the heartbeat takes the bound device offline, and the server's text
    // then replaces the status detail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.state() == DeviceAuditManager::Offline; }, 5000));
    expectPlain("DeviceStatusDetail", down);
    EXPECT_EQ(named<QLabel>("DeviceStatusPill")->textFormat(), Qt::PlainText);
}

} // namespace
