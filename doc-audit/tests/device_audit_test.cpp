/*
 * Tests how a machine is bound to an audit server and how its audit events are then queued and
 * sent, running the real manager, client, binding store and queue against a stub server. The usual
 * path is consent to plain HTTP, bindDevice, the enrolment answer, a first heartbeat that brings
 * the state to Online, then submitEvent, which records into a database before uploading. Tests
 * share binding files, settings and the audit folder on disk, so the fixture's SetUp clears them.
 * Within a test, server replies are queued and signal spies created before the call that needs
 * them, because answers arrive through the event loop.
 */
#include "doc-audit/device_audit_manager.h"
#include "doc-audit/tests/audit_test_support.h"
#include "doc-audit/tests/device_server_stub.h"
#include "doc-audit/tests/fake_device_server.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

using namespace doc::audit;
using namespace audit_test;

namespace {

// Text form of the code for JSON fields and manager calls; kDeviceCode itself is compared with the
// raw x-device-code header bytes.
const QString kCodeText = QString::fromLatin1(kDeviceCode);

// Binding files go to the private XDG folders of the test process and a home
// folder of its own.
class DeviceAuditTest : public ::testing::Test
{
protected:
    // HOME has to change before the candidate paths are asked for, because the third of them lies
    // in the home folder and would otherwise be a file in the real one.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        // The candidate paths outside the home folder survive from one test to the next. A binding
        // left there would make the next makeManager() start out bound.
        for (const QString& path : deviceBindingCandidatePaths()) {
            QFile::remove(path);
        }
        // QSettings removes a group with all keys below it, so this also drops the checksum prefix
        // that one test sets under deviceManagement.
        deviceManagementSettings()->remove(QStringLiteral("deviceManagement"));
        QDir(auditFolder()).removeRecursively();
    }

    // Only computes the path and creates nothing. Tests rely on that when they check that the
    // folder is absent or put a plain file in its place.
    static QString auditFolder()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
            .filePath(QStringLiteral("device-management"));
    }

    // Returns a manager that has already run initialize(), so it has looked for a saved binding.
    // Calling this twice in one test therefore plays a program restart on the same machine.
    std::unique_ptr<DeviceAuditManager> makeManager(const QString& code = kCodeText)
    {
        // The code is captured by value, since the manager may ask for it long after the parameter
        // is gone.
        auto manager = std::make_unique<DeviceAuditManager>([code] { return code; });
        manager->initialize();
        return manager;
    }

    // Binds through a plain-HTTP stub with the administrator's consent.
    void bindOverHttp(DeviceAuditManager& manager, DeviceServerStub& server, const QString& name)
    {
        // The targets depend on the current binding: the typed address alone on an unbound
        // machine, the bound server as well on a bound one. Consent lasts for one bindDevice call,
        // so it is given right before it.
        manager.allowPlainHttpOnce(manager.plainHttpPasswordTargets(server.url()));
        QSignalSpy finished(&manager, &DeviceAuditManager::enrollmentFinished);
        QString error;
        // True means just that the attempt was started; whether the server accepted it comes later
        // through enrollmentFinished.
        ASSERT_TRUE(manager.bindDevice(server.url(), name, QStringLiteral("secret-88"), &error)) << error.toStdString();
        // wait() counts signals emitted after it is called, which works because the answer needs
        // the event loop that wait() itself runs.
        ASSERT_TRUE(finished.wait(5000));
        ASSERT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    }

    // GoogleTest builds a new fixture for each test, so each one gets its own home folder, deleted
    // when the fixture goes.
    QTemporaryDir home;
};

// An accepted address is scheme, host and optional port. Surrounding blanks and trailing slashes
// are forgiven and cut off; a path, query, fragment, credentials, another scheme, a missing host
// or a missing scheme is refused.
TEST_F(DeviceAuditTest, ServerAddressesMustBeBareRoots)
{
    // A null normalized marks an address that must be refused; otherwise it is the exact text
    // expected back.
    struct Case {
        const char* text;
        const char* normalized;
    };
    // The first row loses its blanks and all three slashes. The second keeps "HTTP" in capitals,
    // so normalising does not change case, and code comparing schemes later has to allow for that.
    const Case cases[] = {
        {"  https://audit.example.com///  ", "https://audit.example.com"},
        {"HTTP://192.168.1.10:8080/", "HTTP://192.168.1.10:8080"},
        {"https://audit.example.com/api", nullptr},
        {"https://audit.example.com/?a=1", nullptr},
        {"https://audit.example.com/#top", nullptr},
        {"https://admin:pw@audit.example.com", nullptr},
        {"ftp://audit.example.com", nullptr},
        {"https://", nullptr},
        {"audit.example.com", nullptr},
    };
    for (const Case& c : cases) {
        QString normalized;
        QString error;
        const bool valid = DeviceApiClient::normalizeServerUrl(QString::fromUtf8(c.text), &normalized, &error);
        EXPECT_EQ(valid, c.normalized != nullptr) << c.text;
        if (c.normalized) {
            EXPECT_EQ(normalized, QString::fromUtf8(c.normalized));
        } else {
            // Just the start of the message is compared, as the full sentence goes on to list what
            // an address may not contain.
            EXPECT_TRUE(error.startsWith(QStringLiteral("服务器地址必须是 HTTP 或 HTTPS 根地址"))) << c.text;
        }
    }
}

// Writes one good binding, then builds variants of its file that each break a single rule, and
// finally checks that a good copy repairs a damaged one.
TEST_F(DeviceAuditTest, BindingFilesRefuseAnythingButTheirOwnMachinesUntouchedCopy)
{
    DeviceBindingStore store;
    // Fatal on purpose: the indexes 0 to 2 used below need all three paths.
    ASSERT_EQ(store.paths().size(), 3);
    EXPECT_EQ(store.paths().at(2), QDir(home.path()).filePath(QStringLiteral(".quillo_device_binding")));
    // A name whose payload in standard base64 holds "+" or "/", so that form
    // can be told apart from the file's own alphabet.
    DeviceBinding binding{QStringLiteral("https://audit.example.com"), QStringLiteral("财务部扫描电脑"), kCodeText,
                          QStringLiteral("8b0e6c7c-1f5e-4d47-9a36-0c2ad0e6a111")};
    for (int extra = 0; extra < 64; ++extra) {
        // The probe has to hold the same fields as the payload the store writes, or its base64
        // would say nothing about the real file. The assertion on standardBase64 further down
        // confirms this on the written bytes.
        QJsonObject probe;
        probe.insert(QStringLiteral("version"), 1);
        probe.insert(QStringLiteral("serverUrl"), binding.serverUrl);
        probe.insert(QStringLiteral("deviceName"), binding.deviceName);
        probe.insert(QStringLiteral("deviceCode"), binding.deviceCode);
        probe.insert(QStringLiteral("installationId"), binding.installationId);
        const QByteArray standard = QJsonDocument(probe).toJson(QJsonDocument::Compact).toBase64();
        if (standard.contains('+') || standard.contains('/')) {
            break;
        }
        // "?" is 0x3F, whose low six bits are all ones. As the third byte of a base64 group it
        // encodes to 63, which is "/" in the standard alphabet and "_" in the URL-safe one. Three
        // in a row cover each position in a group, so a few rounds are enough and 64 is a generous
        // limit.
        binding.deviceName += QLatin1Char('?');
    }
    ASSERT_TRUE(store.writeDeviceBinding(binding, nullptr));
    QFile first(store.paths().at(0));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QJsonObject outer = QJsonDocument::fromJson(first.readAll()).object();
    first.close();
    // The file wraps the binding twice: an outer object with payload and checksum, and the
    // binding's JSON in URL-safe base64 inside payload. The checksum covers these decoded bytes,
    // not the base64 text.
    const QByteArray inner = QByteArray::fromBase64(outer.value(QStringLiteral("payload")).toString().toLatin1(),
                                                    QByteArray::Base64UrlEncoding);

    DeviceBinding read;
    // Trailing blanks in the device code are ignored when it is compared with the one in the file.
    ASSERT_TRUE(store.readDeviceBinding(kCodeText + QStringLiteral("  "), &read));
    EXPECT_EQ(read.deviceName, binding.deviceName);
    EXPECT_EQ(read.installationId, binding.installationId);
    // The file itself is intact here; the device code alone decides, so a binding copied to
    // another machine does not bind it.
    EXPECT_FALSE(store.readDeviceBinding(QStringLiteral("OTHER-MACHINE"), nullptr));

    // Builds a binding file from inner bytes. A null payload or checksum, written {} in the table,
    // is derived correctly from those bytes, so a row spoils only what it passes explicitly.
    const auto variant = [&](const QByteArray& innerBytes, QString payload, QString checksum) {
        if (payload.isNull()) {
            payload = QString::fromLatin1(
                innerBytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        }
        if (checksum.isNull()) {
            checksum = deviceBindingChecksum(innerBytes);
        }
        QJsonObject file;
        file.insert(QStringLiteral("payload"), payload);
        file.insert(QStringLiteral("checksum"), checksum);
        return QJsonDocument(file).toJson(QJsonDocument::Compact);
    };
    // "evil!" is as long as "audit" and needs no escaping, so the payload stays well-formed JSON.
    // Its row keeps the checksum of the unchanged bytes, which is what no longer matches.
    QByteArray tampered = inner;
    tampered.replace("audit", "evil!");
    // This and the blank id are encoded again with a matching checksum, so they get past the
    // integrity check and must be refused for their content.
    QJsonObject version2 = QJsonDocument::fromJson(inner).object();
    version2.insert(QStringLiteral("version"), 2);
    QJsonObject blankId = QJsonDocument::fromJson(inner).object();
    blankId.insert(QStringLiteral("installationId"), QStringLiteral("   "));
    // The same bytes under the same valid checksum, with the alphabet as the sole difference.
    // Without a "+" or "/" in it the text would equal the good payload and the row would prove
    // nothing, hence the assertion.
    const QString standardBase64 = QString::fromLatin1(inner.toBase64(QByteArray::OmitTrailingEquals));
    ASSERT_TRUE(standardBase64.contains(QLatin1Char('+')) || standardBase64.contains(QLatin1Char('/')));

    const QList<QPair<const char*, QByteArray>> refused = {
        {"changed payload", variant(tampered, {}, deviceBindingChecksum(inner))},
        {"upper-case checksum", variant(inner, {}, deviceBindingChecksum(inner).toUpper())},
        {"standard base64", variant(inner, standardBase64, {})},
        {"version 2", variant(QJsonDocument(version2).toJson(QJsonDocument::Compact), {}, {})},
        {"blank installation id", variant(QJsonDocument(blankId).toJson(QJsonDocument::Compact), {}, {})},
        {"not JSON", QByteArray("{payload")},
    };
    for (const auto& [what, bytes] : refused) {
        // The bad file goes to all three places, because one good copy left anywhere would be
        // found and would bind.
        for (const QString& path : store.paths()) {
            // Declared inside the loop so that its destructor flushes and closes the file before
            // the store reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        EXPECT_FALSE(store.readDeviceBinding(kCodeText, nullptr)) << what;
    }

    // A damaged first copy: the home copy binds and the first is restored.
    ASSERT_TRUE(store.writeDeviceBinding(binding, nullptr));
    QFile damaged(store.paths().at(0));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(refused.at(0).second);
    damaged.close();
    ASSERT_TRUE(store.readDeviceBinding(kCodeText, &read));
    // Shows that the read above repaired the first copy: with the other two deleted, a new store
    // can only find the binding at path 0.
    DeviceBindingStore fresh;
    QFile::remove(fresh.paths().at(2));
    QFile::remove(fresh.paths().at(1));
    EXPECT_TRUE(fresh.readDeviceBinding(kCodeText, nullptr));

    QString error;
    // A default binding has empty fields and is refused before writing, so an incomplete set never
    // replaces a good one.
    EXPECT_FALSE(store.writeDeviceBinding(DeviceBinding{}, &error));
    EXPECT_EQ(error, QStringLiteral("设备绑定信息不完整"));
}

TEST_F(DeviceAuditTest, BindRequestsAreCheckedBeforeAnythingIsSent)
{
    DeviceServerStub server;
    auto manager = makeManager();
    EXPECT_EQ(manager->state(), DeviceAuditManager::Unconfigured);
    EXPECT_FALSE(manager->isBound());
    manager->initialize();

    struct Case {
        QString address;
        QString name;
        QString password;
        QString message;
    };
    // Each row breaks one rule and is valid otherwise. "1234567" has seven characters, one short
    // of the minimum of eight that "12345678" just meets, and a name of blanks counts as empty.
    const Case cases[] = {
        {QStringLiteral("https://a.example.com/x"), QStringLiteral("扫描电脑"), QStringLiteral("12345678"),
         QStringLiteral("服务器地址必须是 HTTP 或 HTTPS 根地址，不能包含账号密码、路径、查询参数或片段")},
        {QStringLiteral("https://a.example.com"), QStringLiteral("   "), QStringLiteral("12345678"),
         QStringLiteral("设备名称不能为空")},
        {QStringLiteral("https://a.example.com"), QStringLiteral("扫描电脑"), QStringLiteral("1234567"),
         QStringLiteral("请输入至少 8 位设备接入密码")},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(manager->bindDevice(c.address, c.name, c.password, &error));
        EXPECT_EQ(error, c.message);
    }
    // The code provider returns an empty string. As the code identifies the machine in the
    // enrolment body, a bind without it stops locally, even with a valid address, name and
    // password.
    auto codeless = makeManager(QString());
    QString error;
    EXPECT_FALSE(codeless->bindDevice(QStringLiteral("https://a.example.com"), QStringLiteral("扫描电脑"),
                                      QStringLiteral("12345678"), &error));
    EXPECT_EQ(error, QStringLiteral("无法取得本机设备码"));
    EXPECT_TRUE(server.requests.isEmpty());
}

// The access password never goes out unencrypted unless an administrator
// allowed that very address for this attempt.
TEST_F(DeviceAuditTest, PlainHttpCarriesThePasswordOnlyWithConsent)
{
    DeviceServerStub server;
    auto manager = makeManager();
    QString error;
    EXPECT_FALSE(manager->bindDevice(server.url(), QStringLiteral("扫描电脑"), QStringLiteral("secret-88"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("HTTPS")));
    // Runs the event loop for a moment, so that a request started in spite of the refusal would
    // reach the stub and be noticed.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests.isEmpty());

    // Consent for another address does not count, and is used up.
    manager->allowPlainHttpOnce({QStringLiteral("http://10.0.0.1")});
    EXPECT_FALSE(manager->bindDevice(server.url(), QStringLiteral("扫描电脑"), QStringLiteral("secret-88"), &error));
    // The machine is not bound yet, so the typed address is the only one that would receive the
    // password.
    EXPECT_EQ(manager->plainHttpPasswordTargets(server.url()), QStringList{server.url()});

    // A policy may arrive with the enrolment answer. Here queueLimitGb is usable, while imageMode
    // is a number instead of text, so the checks below expect 5 for the first and the default for
    // the second.
    server.queue("/api/device/v1/devices/enroll",
                 {200, R"({"code":200,"msg":"绑定成功","data":{"policy":{"queueLimitGb":5,"imageMode":7}}})"});
    QSignalSpy changes(manager.get(), &DeviceAuditManager::statusChanged);
    bindOverHttp(*manager, server, QStringLiteral("  财务部扫描电脑 "));
    // At least one, not exactly one: the heartbeat that follows enrolment may already have
    // arrived.
    ASSERT_GE(server.requests.size(), 1);
    // Copied, because the stub's list can grow while later waits run the event loop.
    const ReceivedRequest enrol = server.requests.at(0);
    EXPECT_EQ(enrol.method, "POST");
    EXPECT_EQ(enrol.path, "/api/device/v1/devices/enroll");
    EXPECT_EQ(enrol.json().value(QStringLiteral("accessPassword")).toString(), QStringLiteral("secret-88"));
    // The name was typed with blanks around it; the trimmed form is what is sent and later shown.
    EXPECT_EQ(enrol.json().value(QStringLiteral("deviceName")).toString(), QStringLiteral("财务部扫描电脑"));
    EXPECT_EQ(enrol.json().value(QStringLiteral("deviceCode")).toString(), kCodeText);
    // Enrolment names the device in the body. The header belongs to the requests of a device that
    // is already enrolled.
    EXPECT_FALSE(enrol.headers.contains("x-device-code"));
    // The installation id is a lower-case UUID without braces: 32 hex digits and four hyphens make
    // the 36 characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$"))
                    .match(enrol.json().value(QStringLiteral("installationId")).toString())
                    .hasMatch());

    EXPECT_TRUE(manager->isBound());
    EXPECT_EQ(manager->serverUrl(), server.url());
    EXPECT_EQ(manager->deviceName(), QStringLiteral("财务部扫描电脑"));
    // Read back from the settings, since that is where the manager stores an accepted policy and
    // where a restart would find it.
    const DevicePolicy policy = loadDevicePolicy(*deviceManagementSettings());
    EXPECT_EQ(policy.queueLimitGb, 5);
    EXPECT_EQ(policy.imageMode, QStringLiteral("ORIGINAL_AND_THUMBNAIL"));

    // The heartbeat that follows carries the device code and brings it online.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->state() == DeviceAuditManager::Online; }, 5000));
    EXPECT_EQ(server.requests.last().path, "/api/device/v1/heartbeat");
    EXPECT_EQ(server.requests.last().headers.value("x-device-code"), kDeviceCode);
    EXPECT_TRUE(manager->lastHeartbeatAt().isValid());

    // A new manager on the same machine finds the binding again.
    auto restarted = makeManager();
    EXPECT_TRUE(restarted->isBound());
    EXPECT_EQ(restarted->serverUrl(), server.url());
    // No event loop has run since initialize(), so no answer can have come in yet and the state
    // cannot be Online.
    EXPECT_EQ(restarted->state(), DeviceAuditManager::Connecting);
}

// Moving a bound machine to a newly typed address: the bound server sees the
// password first, and the new address gets nothing unless it said yes.
TEST_F(DeviceAuditTest, ANewAddressWaitsForTheBoundServersApproval)
{
    DeviceServerStub bound;
    DeviceServerStub typed;
    auto manager = makeManager();
    bindOverHttp(*manager, bound, QStringLiteral("扫描电脑"));
    // The binding's first heartbeat ends before the move is tried, so its
    // late answer cannot bring the machine back online after the refusal.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->state() == DeviceAuditManager::Online; }, 5000));
    // Taken before the list is cleared, to check at the end that the installation id survives the
    // move to another server.
    const QString installationId = bound.requests.at(0).json().value(QStringLiteral("installationId")).toString();
    bound.requests.clear();

    // Both addresses are plain HTTP and both would see the password, so the administrator has to
    // allow both. The order is that of sending: the bound server first.
    const QStringList targets = manager->plainHttpPasswordTargets(typed.url());
    EXPECT_EQ(targets, (QStringList{bound.url(), typed.url()}));

    // The bound server refuses: nothing reaches the new address.
    bound.queue("/api/device/v1/devices/enroll", {200, R"({"code":403,"msg":"接入密码错误"})"});
    manager->allowPlainHttpOnce(targets);
    QSignalSpy finished(manager.get(), &DeviceAuditManager::enrollmentFinished);
    QString error;
    // Starting succeeds although the password is wrong; the refusal comes from the bound server,
    // as code 403 inside an HTTP 200.
    ASSERT_TRUE(manager->bindDevice(typed.url(), QStringLiteral("新名称"), QStringLiteral("wrong-pass"), &error));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(finished.at(0).at(1).toString().contains(QStringLiteral("接入密码错误")));
    // Gives a second step towards the new address time to show itself before its absence is
    // checked.
    QTest::qWait(50);
    EXPECT_TRUE(typed.requests.isEmpty());
    // Re-enrolment of the binding in force: its own name and installation.
    const auto enrolments = [](const DeviceServerStub& server) {
        // Heartbeats land in the same list, so enrolments are picked out by path before they are
        // counted.
        QList<ReceivedRequest> found;
        for (const ReceivedRequest& request : server.requests) {
            if (request.path == "/api/device/v1/devices/enroll") {
                found.append(request);
            }
        }
        return found;
    };
    ASSERT_EQ(enrolments(bound).size(), 1);
    EXPECT_EQ(enrolments(bound).at(0).json().value(QStringLiteral("deviceName")).toString(),
              QStringLiteral("扫描电脑"));
    // A refused move leaves the old binding in force, though the state drops to Offline.
    EXPECT_EQ(manager->serverUrl(), bound.url());
    EXPECT_EQ(manager->state(), DeviceAuditManager::Offline);

    // The bound server approves: now the new address enrols.
    finished.clear();
    // The refused attempt used up the consent given for it, so a new attempt needs it again.
    manager->allowPlainHttpOnce(targets);
    ASSERT_TRUE(manager->bindDevice(typed.url(), QStringLiteral("新名称"), QStringLiteral("secret-88"), &error));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_FALSE(enrolments(typed).isEmpty());
    // One from the refused attempt and one from this approved one; the new address was enrolled
    // only after the second.
    EXPECT_EQ(enrolments(bound).size(), 2);
    EXPECT_EQ(typed.requests.at(0).json().value(QStringLiteral("accessPassword")).toString(),
              QStringLiteral("secret-88"));
    // The machine keeps its identity when it moves: the id is the one first sent to the old
    // server.
    EXPECT_EQ(typed.requests.at(0).json().value(QStringLiteral("installationId")).toString(), installationId);
    EXPECT_EQ(manager->serverUrl(), typed.url());
    EXPECT_EQ(manager->deviceName(), QStringLiteral("新名称"));
}

class HttpsTest : public DeviceAuditTest
{
protected:
    void SetUp() override
    {
        // The base part comes first, as it moves HOME and clears the saved binding; overriding
        // SetUp would otherwise drop it.
        DeviceAuditTest::SetUp();
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty() || !QSslSocket::supportsSsl()) {
            GTEST_SKIP() << "no TLS backend or openssl command";
        }
        ASSERT_TRUE(keys.isValid());
        QProcess make;
        // The subjectAltName entry matters because a TLS client compares the address it dials with
        // it; without it the certificate could be refused for its name even when its issuer is
        // trusted. -nodes leaves the key without a passphrase, so it can be loaded unattended.
        make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                             QStringLiteral("-keyout"), keys.filePath(QStringLiteral("key.pem")),
                             QStringLiteral("-out"), keys.filePath(QStringLiteral("cert.pem"))});
        // Also false when the program could not be started, so the exit code below is read only
        // after a real run.
        ASSERT_TRUE(make.waitForFinished(30000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        certificate = readAll(QStringLiteral("cert.pem"));
        key = readAll(QStringLiteral("key.pem"));
    }
    // A file that cannot be opened gives an empty array here, not a failure.
    QByteArray readAll(const QString& name)
    {
        QFile file(keys.filePath(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Holds the generated files and deletes them with the fixture; the two fields below keep the
    // PEM text for the stub and the trust settings.
    QTemporaryDir keys;
    QByteArray certificate;
    QByteArray key;
};

TEST_F(HttpsTest, AnUntrustedCertificateGetsNoPassword)
{
    DeviceServerStub server(certificate, key);
    auto manager = makeManager();
    // Consent is about plain HTTP alone, so an HTTPS address needs none and the list is empty.
    EXPECT_TRUE(manager->plainHttpPasswordTargets(server.url("https")).isEmpty());
    QSignalSpy finished(manager.get(), &DeviceAuditManager::enrollmentFinished);
    QString error;
    ASSERT_TRUE(
        manager->bindDevice(server.url("https"), QStringLiteral("扫描电脑"), QStringLiteral("secret-88"), &error));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    // The handshake fails before any HTTP is written, so neither the password nor the rest of the
    // body leaves the machine.
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_FALSE(manager->isBound());
    // A failed first enrolment stores nothing, and the machine is as unconfigured as before.
    EXPECT_EQ(manager->state(), DeviceAuditManager::Unconfigured);
}

TEST_F(HttpsTest, ATrustedCertificateEnrols)
{
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    const QSslConfiguration original = trusting;
    // A self-signed certificate is its own issuer, so adding it as an authority makes its chain
    // complete.
    trusting.addCaCertificate(QSslCertificate(certificate));
    // This default is shared by the whole process, so it is in place before the manager exists and
    // has to be put back afterwards.
    QSslConfiguration::setDefaultConfiguration(trusting);
    DeviceServerStub server(certificate, key);
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &DeviceAuditManager::enrollmentFinished);
    QString error;
    ASSERT_TRUE(
        manager->bindDevice(server.url("https"), QStringLiteral("扫描电脑"), QStringLiteral("secret-88"), &error));
    // The result is kept and asserted only after the default is restored; asserting here would
    // return on a timeout and leave the extra authority in force for later tests.
    const bool done = finished.wait(10000);
    QSslConfiguration::setDefaultConfiguration(original);
    ASSERT_TRUE(done);
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    ASSERT_FALSE(server.requests.isEmpty());
    EXPECT_EQ(server.requests.at(0).json().value(QStringLiteral("accessPassword")).toString(),
              QStringLiteral("secret-88"));
}

TEST_F(DeviceAuditTest, RepliesAreReadByTheEnvelopeRules)
{
    DeviceServerStub server;
    DeviceApiClient client;
    client.setBaseUrl(server.url());
    // The leading blanks must not reach the header, which is compared with the plain code after
    // the loop.
    client.setDeviceCode(QStringLiteral("  ") + kCodeText);
    // Allows device traffic such as heartbeats over plain HTTP. The access password has a
    // permission of its own, given separately before the enrolment below.
    client.setPlainHttpServers({server.url()});
    QSignalSpy heartbeats(&client, &DeviceApiClient::heartbeatFinished);
    QSignalSpy rejected(&client, &DeviceApiClient::authorizationInvalid);

    // authorization says whether authorizationInvalid must be emitted beside the failed result;
    // success and message are the arguments of heartbeatFinished.
    struct Case {
        StubReply reply;
        bool success;
        const char* message;
        bool authorization;
    };
    // Success takes a JSON envelope whose code is 200; the HTTP status alone is not enough. A
    // missing msg is replaced by a default text for success or failure. Refusal of the device is
    // recognised both from the code in the body (401 under HTTP 200) and from the HTTP status (403
    // without a code).
    const Case cases[] = {
        // A 200 that is not the server's envelope (a portal's page) is no
        // acceptance: audit files were deleted on the strength of it.
        {{200, "not json"}, false, "后台应答不是有效的 JSON，未被视为成功", false},
        {{200, ""}, false, "后台应答不是有效的 JSON，未被视为成功", false},
        {{200, R"({"code":200})"}, true, "操作成功", false},
        {{200, R"({"code":500})"}, false, "后台返回了未知错误", false},
        {{200, R"({"code":401,"msg":"设备已停用"})"}, false, "设备已停用", true},
        {{403, R"({"msg":"拒绝"})"}, false, "拒绝", true},
        {{200, R"({"code":200,"msg":"好","data":{"policy":{}}})"}, true, "好", false},
    };
    for (const Case& c : cases) {
        // Both spies are emptied for each row, since the checks read entry 0 and an absolute
        // count.
        heartbeats.clear();
        rejected.clear();
        server.queue("/api/device/v1/heartbeat", c.reply);
        client.heartbeat(QJsonArray());
        ASSERT_TRUE(heartbeats.wait(5000)) << c.message;
        EXPECT_EQ(heartbeats.at(0).at(0).toBool(), c.success) << c.message;
        EXPECT_EQ(heartbeats.at(0).at(1).toString(), QString::fromUtf8(c.message));
        EXPECT_EQ(rejected.count(), c.authorization ? 1 : 0) << c.message;
    }
    EXPECT_EQ(server.requests.last().headers.value("x-device-code"), kDeviceCode);

    // A body that never ends is cut off as a failure long before its end.
    heartbeats.clear();
    StubReply endless;
    // 64 MiB against a limit of 1 MB: the reply can end early only if the client aborts it.
    endless.streamBytes = 64 * 1048576;
    server.queue("/api/device/v1/heartbeat", endless);
    client.heartbeat(QJsonArray());
    ASSERT_TRUE(heartbeats.wait(10000));
    EXPECT_FALSE(heartbeats.at(0).at(0).toBool());
    EXPECT_EQ(heartbeats.at(0).at(1).toString(), QStringLiteral("后台应答超过 1 MB，已中止接收"));
    // The bound is well above 1 MB because the stub may already have handed data to socket buffers
    // when the client hangs up.
    EXPECT_LT(server.streamedBytes, 16 * 1048576);

    // Enrolment is not authenticated: a 403 there is just a failure.
    QSignalSpy enrolled(&client, &DeviceApiClient::deviceEnrollFinished);
    rejected.clear();
    // The server list set at the top does not cover the password, so enrolment over HTTP needs
    // this as well.
    client.allowPlainHttpPassword({server.url()});
    server.queue("/api/device/v1/devices/enroll", {403, R"({"msg":"密码错误"})"});
    client.enrollDevice(QStringLiteral("secret-88"), QStringLiteral("名称"), QStringLiteral("id"));
    ASSERT_TRUE(enrolled.wait(5000));
    EXPECT_FALSE(enrolled.at(0).at(0).toBool());
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_FALSE(server.requests.last().headers.contains("x-device-code"));
}

TEST_F(DeviceAuditTest, ASavedAddressThatNoLongerPassesIsAnError)
{
    DeviceBindingStore store;
    // Written through the store, which accepts this address; bindDevice would have refused it for
    // its path. The address is checked again when a manager loads the binding.
    ASSERT_TRUE(store.writeDeviceBinding(
        {QStringLiteral("https://audit.example.com/admin"), QStringLiteral("名称"), kCodeText, QStringLiteral("id-1")},
        nullptr));
    auto manager = makeManager();
    // Error rather than Unconfigured, so a damaged setup can be told from a machine that was never
    // bound.
    EXPECT_EQ(manager->state(), DeviceAuditManager::Error);
    EXPECT_EQ(manager->statusMessage(), QStringLiteral("已保存的后台地址无效"));
    EXPECT_EQ(manager->stateText(), QStringLiteral("审计模块异常"));
    EXPECT_FALSE(manager->isBound());
    // A second initialize changes nothing.
    QSignalSpy changes(manager.get(), &DeviceAuditManager::statusChanged);
    manager->initialize();
    EXPECT_EQ(changes.count(), 0);
}

// The heartbeat's own failure used to follow the refusal and turn
// "Rejected" into "Offline", as if the server could not be reached.
TEST_F(DeviceAuditTest, ARefusedDeviceShowsRejectedAndStillQueuesItsEvents)
{
    DeviceServerStub server;
    auto manager = makeManager();
    bindOverHttp(*manager, server, QStringLiteral("扫描电脑"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->state() == DeviceAuditManager::Online; }, 5000));

    // Queued before the heartbeat is set off, so that this one is refused and not answered by the
    // stub's default.
    server.queue("/api/device/v1/heartbeat", {401, R"({"code":401,"msg":"设备已被管理员停用"})"});
    // Reporting the external devices sets off a heartbeat, which spares the test from waiting for
    // the next regular one.
    manager->setExternalDevices(QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("CAMERA")}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->state() != DeviceAuditManager::Online; }, 5000));
    // Waits on after the first change, so that a second one overwriting Rejected would be caught.
    QTest::qWait(100);
    EXPECT_EQ(manager->state(), DeviceAuditManager::Rejected);
    EXPECT_EQ(manager->statusMessage(), QStringLiteral("设备已被管理员停用"));
    EXPECT_EQ(manager->stateText(), QStringLiteral("设备未被后台接受"));

    // Still bound: events are queued, nothing goes out.
    const qsizetype sent = server.requests.size();
    // Recording runs in the background. The status change tells the test that the event has been
    // dealt with and that the database can be read.
    QSignalSpy changes(manager.get(), &DeviceAuditManager::statusChanged);
    AuditEvent event = sampleEvent(1);
    QString error;
    ASSERT_TRUE(manager->submitEvent(event, {}, &error)) << error.toStdString();
    ASSERT_TRUE(changes.wait(5000));
    // Time in which an upload could start; the unchanged request count below shows that none did.
    QTest::qWait(300);
    RawDatabase queue(QDir(auditFolder()).filePath(QStringLiteral("audit-queue.db")));
    EXPECT_EQ(queue.value(QStringLiteral("SELECT state FROM audit_event")).toString(), QStringLiteral("PENDING"));
    EXPECT_EQ(server.requests.size(), sent);
}

TEST_F(DeviceAuditTest, TheServersPolicyIsKeptWithinSaneBounds)
{
    DeviceServerStub server;
    auto manager = makeManager();
    // Each number lies outside its allowed range, and imageMode is 100 characters of an unknown
    // value. The reply is still accepted: bad fields are corrected one by one instead of the whole
    // policy being dropped.
    server.queue("/api/device/v1/devices/enroll",
                 {200, R"({"code":200,"data":{"policy":{"policyVersion":3,"uploadEnabled":false,"queueLimitGb":100000,
                       "maxPageMb":0,"imageRetentionDays":-5,"metadataRetentionDays":99999999,"imageMode":")"
                           + QByteArray(100, 'X') + R"("}}})"});
    bindOverHttp(*manager, server, QStringLiteral("扫描电脑"));
    DevicePolicy policy = loadDevicePolicy(*deviceManagementSettings());
    EXPECT_EQ(policy.version, 3);
    EXPECT_FALSE(policy.uploadEnabled);
    // Too large a value falls to the upper bound, as 100000 to 100 here and 99999999 to 3650
    // below. Zero or a negative rises to the lower bound, as 0 MB and -5 days both to 1.
    EXPECT_EQ(policy.queueLimitGb, 100);
    EXPECT_EQ(policy.maxPageMb, 1);
    EXPECT_EQ(policy.imageRetentionDays, 1);
    EXPECT_EQ(policy.metadataRetentionDays, 3650);
    EXPECT_EQ(policy.imageMode, QStringLiteral("ORIGINAL_AND_THUMBNAIL"));

    // Sane values pass unchanged; a reply without a policy keeps it.
    server.queue("/api/device/v1/heartbeat",
                 {200, R"({"code":200,"data":{"policy":{"queueLimitGb":5,"imageMode":"THUMBNAIL","maxPageMb":2.5}}})"});
    // Called for the heartbeat it sets off, whose reply carries the next policy.
    manager->setExternalDevices({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadDevicePolicy(*deviceManagementSettings()).queueLimitGb == 5; }, 5000));
    // The policy is an array, not an object, so it counts as no policy at all.
    server.queue("/api/device/v1/heartbeat", {200, R"({"code":200,"data":{"policy":[1]}})"});
    manager->setExternalDevices({});
    // A fixed wait, because the expected outcome is that nothing changes and there is no event to
    // wait for.
    QTest::qWait(200);
    policy = loadDevicePolicy(*deviceManagementSettings());
    EXPECT_EQ(policy.queueLimitGb, 5);
    EXPECT_EQ(policy.imageMode, QStringLiteral("THUMBNAIL"));
    // 2.5 is not a whole number, so it is neither rounded nor cut to 2; the earlier value 1 stays,
    // while the valid fields of the same reply were taken.
    EXPECT_EQ(policy.maxPageMb, 1);
}

// The budget is the policy's queue limit, shared by what is queued, what is
// being recorded and the new event.
TEST_F(DeviceAuditTest, SubmissionsAreAdmittedWithinTheQueueBudget)
{
    auto unbound = makeManager();
    // An unbound machine reports success and records nothing, so callers need not ask first
    // whether auditing is set up. The missing folder proves that no queue was opened.
    EXPECT_TRUE(unbound->submitEvent(sampleEvent(1), {{QImage(10, 10, QImage::Format_RGB32), 300, {}, {}}}, nullptr));
    QTest::qWait(100);
    EXPECT_FALSE(QFileInfo::exists(auditFolder()));

    DeviceServerStub server;
    auto manager = makeManager();
    bindOverHttp(*manager, server, QStringLiteral("扫描电脑"));
    DevicePolicy policy;
    // Zero is raised to the lower bound of 1 GB, the smallest budget available; leaveRoomFor
    // counts with it as 1073741824 bytes.
    policy.queueLimitGb = 0;
    saveDevicePolicy(*deviceManagementSettings(), policy);

    QImage page(1000, 1000, QImage::Format_ARGB32);
    page.fill(Qt::white);
    const QList<AuditPageImage> pages{{page, 300, {}, {}}};
    const qint64 estimate = estimateAuditMemoryBytes(pages, policy);
    // The page takes 1000 x 1000 pixels at 4 bytes, 4,000,000 in all. With the second image term
    // of 5,760,000 and two fixed additions of 65,536, the estimate is 9,891,072 bytes.
    ASSERT_EQ(estimate, 4000000 + 65536 + 1200 * 1200 * 4 + 65536);

    // A filler event stands for what is queued already.
    AuditQueue filler(QDir(auditFolder()).filePath(QStringLiteral("audit-queue.db")));
    ASSERT_TRUE(filler.open(nullptr));
    ASSERT_TRUE(filler.enqueue(sampleEvent(90), {audit_test::samplePage(1)}, nullptr));
    RawDatabase raw(QDir(auditFolder()).filePath(QStringLiteral("audit-queue.db")));
    // Makes exactly room bytes free by rewriting the recorded size of the filler's page; no large
    // file is needed, since the budget is counted from these columns. On the first call nothing
    // else is queued and room is 9,891,071, so the filler is set to 1,063,850,753.
    const auto leaveRoomFor = [&](qint64 room) {
        const qint64 others = raw.value(QStringLiteral("SELECT coalesce(sum(original_size+thumbnail_size),0) FROM "
                                                       "audit_page WHERE client_event_id!=?"),
                                        {eventId(90)})
                                  .toLongLong();
        raw.exec(QStringLiteral("UPDATE audit_page SET original_size=?, thumbnail_size=0 WHERE client_event_id=?"),
                 {1073741824LL - others - room, eventId(90)});
    };
    QSignalSpy changes(manager.get(), &DeviceAuditManager::statusChanged);
    leaveRoomFor(estimate - 1);
    QString error;
    EXPECT_FALSE(manager->submitEvent(sampleEvent(1), pages, &error));
    EXPECT_EQ(error, QStringLiteral("审计图片队列容量不足，未提交后台编码任务"));
    // The one row is the filler: a refused submission leaves no trace in the queue.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM audit_event")).toInt(), 1);

    // With exactly the estimate free the event is admitted, so the limit itself may be reached.
    // One byte less was refused above.
    leaveRoomFor(estimate);
    ASSERT_TRUE(manager->submitEvent(sampleEvent(2), pages, &error)) << error.toStdString();
    // While it is being recorded its estimate is spoken for.
    leaveRoomFor(estimate);
    // Even a single pixel finds no room: the database shows space for one estimate, but event 2
    // has reserved it until its real sizes are stored.
    EXPECT_FALSE(manager->submitEvent(sampleEvent(3), {{QImage(1, 1, QImage::Format_RGB32), 300, {}, {}}}, &error));
    // Two rows are the filler and event 2; the refused events 1 and 3 never appear.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return raw.value(QStringLiteral("SELECT count(*) FROM audit_event")).toInt() == 2; }, 10000));
    EXPECT_EQ(
        raw.value(QStringLiteral("SELECT count(*) FROM audit_page WHERE client_event_id=?"), {eventId(2)}).toInt(), 1);
}

// A machine bound to a plain-HTTP address with the administrator's consent
// keeps using it; without that consent nothing carrying the device code or
// page images goes out unencrypted.
TEST_F(DeviceAuditTest, PlainHttpCarriesDeviceTrafficOnlyToAnAllowedServer)
{
    FakeDeviceServer server(kDeviceCode);
    DeviceApiClient client;
    // No plain-HTTP server is allowed on this client, so the three calls below must fail without
    // sending.
    client.setBaseUrl(server.url());
    client.setDeviceCode(kCodeText);
    QSignalSpy heartbeats(&client, &DeviceApiClient::heartbeatFinished);
    QSignalSpy pages(&client, &DeviceApiClient::pageUploadFinished);
    QSignalSpy upserts(&client, &DeviceApiClient::eventUpsertFinished);
    client.heartbeat({});
    client.upsertEvent(sampleEvent(1));
    client.uploadPage(eventId(1), audit_test::samplePage(1), false, false);
    // A request that is refused locally still reports through its own signal, so callers waiting
    // for a result do not hang.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heartbeats.count() + pages.count() + upserts.count() == 3; }, 5000));
    // The success flag sits at a different index in each signal: 0 for the heartbeat, 1 for the
    // upsert and 2 for the page, where the message follows at 3.
    EXPECT_FALSE(heartbeats.at(0).at(0).toBool());
    EXPECT_FALSE(upserts.at(0).at(1).toBool());
    EXPECT_FALSE(pages.at(0).at(2).toBool());
    EXPECT_EQ(pages.at(0).at(3).toString(),
              QStringLiteral("后台地址未使用 HTTPS，且管理员未允许以 HTTP 连接该地址，未发送请求"));
    EXPECT_TRUE(server.stub.requests.isEmpty());

    auto manager = makeManager();
    bindOverHttp(*manager, server.stub, QStringLiteral("扫描电脑"));
    // The consent was for one attempt, but a successful binding stores the address as allowed,
    // which is what lets heartbeats and uploads use it from then on.
    EXPECT_EQ(readPlainHttpServers(*deviceManagementSettings()), QStringList{server.url()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->state() == DeviceAuditManager::Online; }, 5000));
    ASSERT_TRUE(manager->submitEvent(sampleEvent(2), {{QImage(64, 48, QImage::Format_RGB32), 96, {}, {}}}, nullptr));
    // Counts events the server has seen through to completion, so the page has been uploaded by
    // then and can be checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.completeCount() == 1; }, 10000));
    EXPECT_EQ(server.events.value(eventId(2)).pages.size(), 1);
}

TEST_F(DeviceAuditTest, TheBindingChecksumPrefixIsASettingWithTheFormerDefault)
{
    const QByteArray inner = R"({"deviceCode":"X"})";
    // The checksum is the SHA-256 of the prefix followed by the inner bytes, in lower-case hex.
    // The line break is part of the prefix, so a configured one has to bring its own.
    EXPECT_EQ(deviceBindingChecksum(inner),
              QString::fromLatin1(
                  QCryptographicHash::hash("Quillo.DeviceBinding.v1\n" + inner, QCryptographicHash::Sha256).toHex()));
    const DeviceBinding binding{QStringLiteral("https://audit.example.com"), QStringLiteral("名称"), kCodeText,
                                QStringLiteral("8b0e6c7c-1f5e-4d47-9a36-0c2ad0e6a111")};
    ASSERT_TRUE(DeviceBindingStore().writeDeviceBinding(binding, nullptr));

    deviceManagementSettings()->setValue(QStringLiteral("deviceManagement/bindingChecksumPrefix"),
                                         QStringLiteral("Site.Prefix.2\n"));
    DeviceBindingStore site;
    // The file still carries a checksum made with the default prefix, so changing the setting
    // makes existing bindings unreadable until they are written again.
    EXPECT_FALSE(site.readDeviceBinding(kCodeText, nullptr));
    ASSERT_TRUE(site.writeDeviceBinding(binding, nullptr));
    DeviceBinding read;
    // A separate store with the same settings reads the new file, so the prefix comes from the
    // settings and not from the object that wrote it.
    EXPECT_TRUE(DeviceBindingStore().readDeviceBinding(kCodeText, &read));
    EXPECT_EQ(read.installationId, binding.installationId);
}

// A queue that cannot be opened leaves the manager in Error; a later
// submission tries again and records, but uploads and heartbeats wait for
// the next start.
TEST_F(DeviceAuditTest, AQueueThatOpensLateRecordsButDoesNotSync)
{
    DeviceServerStub server;
    // Stored directly, so that the manager finds a binding at its first start and opens the queue
    // while the folder is blocked.
    ASSERT_TRUE(DeviceBindingStore().writeDeviceBinding(
        {server.url(), QStringLiteral("名称"), kCodeText, QStringLiteral("8b0e6c7c-1f5e-4d47-9a36-0c2ad0e6a111")}, nullptr));
    // Without this, the empty request list at the end could come from the ban on plain HTTP and
    // would not show that syncing is off.
    writePlainHttpServers(*deviceManagementSettings(), {server.url()});
    // The parent must exist for the blocker to be created. A plain file at the folder's own path
    // then makes creating the folder fail.
    QDir().mkpath(QFileInfo(auditFolder()).absolutePath());
    QFile blocker(auditFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto manager = makeManager();
    // The binding is loaded although the queue failed, so the two conditions are independent.
    EXPECT_TRUE(manager->isBound());
    EXPECT_EQ(manager->state(), DeviceAuditManager::Error);
    EXPECT_TRUE(manager->statusMessage().startsWith(QStringLiteral("无法创建审计队列目录：")));
    QString error;
    EXPECT_FALSE(manager->submitEvent(sampleEvent(1), {}, &error));
    EXPECT_EQ(error, manager->statusMessage());

    ASSERT_TRUE(QFile::remove(auditFolder()));
    QSignalSpy changes(manager.get(), &DeviceAuditManager::statusChanged);
    // With the blocker gone, this submission opens the queue that initialize() could not open.
    ASSERT_TRUE(manager->submitEvent(sampleEvent(2), {}, &error)) << error.toStdString();
    ASSERT_TRUE(changes.wait(5000));
    QTest::qWait(200);
    RawDatabase queue(QDir(auditFolder()).filePath(QStringLiteral("audit-queue.db")));
    EXPECT_EQ(queue.value(QStringLiteral("SELECT state FROM audit_event")).toString(), QStringLiteral("PENDING"));
    // Recording works again, but the state stays Error and the event stays PENDING until a
    // restart.
    EXPECT_EQ(manager->state(), DeviceAuditManager::Error);
    EXPECT_TRUE(server.requests.isEmpty());
}

// A program killed between staging and its queue's commit leaves a spool
// folder no row names: the next open removes it, but neither an event's own
// folder nor one a recording is filling right now, and a link only as a link.
TEST_F(DeviceAuditTest, OpeningTheQueueRemovesOrphanedSpoolFoldersOnly)
{
    namespace fs = std::filesystem;
    const QDir spool(QDir(auditFolder()).filePath(QStringLiteral("spool")));
    // Creates the spool folder of event n with one thumbnail in it. old tells a leftover from a
    // folder still being filled.
    const auto makeFolder = [&](int n, bool old) {
        const QString path = spool.filePath(eventId(n));
        QDir().mkpath(path);
        QFile file(QDir(path).filePath(QStringLiteral("page-0001-thumbnail.jpg")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        file.close();
        // Done last, since creating the file inside has just renewed the folder's modification
        // time.
        if (old) {
            fs::last_write_time(path.toStdString(), fs::file_time_type::clock::now() - std::chrono::hours(1));
        }
        return path;
    };
    {
        // The block closes this queue before the manager opens the same database. Event 1 gets a
        // row here, which makes folder 1 an owned one.
        AuditQueue queue(QDir(auditFolder()).filePath(QStringLiteral("audit-queue.db")));
        ASSERT_TRUE(queue.open(nullptr));
        ASSERT_TRUE(queue.enqueue(sampleEvent(1), {}, nullptr));
    }
    const QString outside = home.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    QFile kept(QDir(outside).filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    const QString owned = makeFolder(1, true);
    const QString orphan = makeFolder(2, true);
    // A link inside the orphan, pointing outside the spool: deleting the orphan has to remove the
    // link without emptying the folder it leads to.
    ASSERT_TRUE(QFile::link(outside, QDir(orphan).filePath(QStringLiteral("page-0002-original.png"))));
    // Adding the link renewed the folder's time, so it is set back once more; otherwise the orphan
    // would pass for one in use.
    fs::last_write_time(orphan.toStdString(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    const QString inFlight = makeFolder(3, false);
    const QString link = spool.filePath(eventId(4));
    // A link standing directly in the spool under an event's name. It is expected to go although
    // it was just made, so being recent does not spare it as it spares folder 3.
    ASSERT_TRUE(QFile::link(outside, link));

    DeviceServerStub server;
    ASSERT_TRUE(DeviceBindingStore().writeDeviceBinding(
        {server.url(), QStringLiteral("名称"), kCodeText, QStringLiteral("8b0e6c7c-1f5e-4d47-9a36-0c2ad0e6a111")}, nullptr));
    writePlainHttpServers(*deviceManagementSettings(), {server.url()});
    auto manager = makeManager();
    // An unbound manager opens no queue, and then nothing would be cleaned up and the checks below
    // would mean nothing.
    ASSERT_TRUE(manager->isBound());

    EXPECT_TRUE(QFileInfo::exists(QDir(owned).filePath(QStringLiteral("page-0001-thumbnail.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(orphan));
    EXPECT_TRUE(QFileInfo::exists(QDir(inFlight).filePath(QStringLiteral("page-0001-thumbnail.jpg"))));
    // Asks about the link itself; exists() would follow it and report on its target.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(kept.fileName()));
}

// Audit evidence is this account's alone: whatever the umask, each folder
// the audit makes is 0700 and each file 0600, and what an earlier run left
// wider is tightened when the queue opens again.
TEST_F(DeviceAuditTest, AuditFilesAreOwnerOnlyWhateverTheUmask)
{
    // The umask belongs to the whole process. The destructor restores it even when a failed
    // assertion leaves the test early.
    struct Umask {
        mode_t previous = ::umask(022);
        ~Umask() { ::umask(previous); }
    } umask022;
    // Maps each audit and binding path to its permission bits, as a negative number for folders:
    // 0700 becomes -448, and a file's 0600 becomes 384.
    const auto modes = [] {
        QMap<QString, int> result;
        const auto add = [&result](const QString& path) {
            struct stat info {};
            // lstat looks at a link itself, not at its target; a path that does not exist is left
            // out of the table.
            if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
                result.insert(path, S_ISDIR(info.st_mode) ? -int(info.st_mode & 0777) : int(info.st_mode & 0777));
            }
        };
        add(auditFolder());
        QDirIterator it(auditFolder(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            add(it.next());
        }
        for (const QString& path : deviceBindingCandidatePaths()) {
            add(path);
            // One binding file lies directly in the home folder, whose mode is not the audit's to
            // set, so that parent is skipped.
            if (QFileInfo(path).absolutePath() != QDir::homePath()) {
                add(QFileInfo(path).absolutePath());
            }
        }
        return result;
    };
    // Folders as negative modes, so one table shows both.
    const auto expectOwnerOnly = [](const QMap<QString, int>& found) {
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            // The sign picks the expected mode, so a folder left at 0755 shows up as -493 instead
            // of -448.
            EXPECT_EQ(it.value(), it.value() < 0 ? -0700 : 0600) << it.key().toStdString();
        }
    };

    DeviceServerStub server;
    // Event requests fail with 503, so the upload cannot finish and the page files stay in the
    // spool to be examined. Other paths, such as enrolment, get the default reply.
    server.handler = [](const ReceivedRequest& request) {
        return request.path.contains("/events/") ? StubReply(503, R"({"code":503,"msg":"维护中"})") : StubReply();
    };
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    {
        auto manager = makeManager();
        bindOverHttp(*manager, server, QStringLiteral("扫描电脑"));
        ASSERT_TRUE(manager->submitEvent(sampleEvent(1), {{image, 96, {}, {}}, {image, 96, {}, {}}}, nullptr));
        // An event request on the wire means that recording is over and the spool files are in
        // place.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::any_of(server.requests.cbegin(), server.requests.cend(),
                                   [](const ReceivedRequest& r) { return r.path.contains("/events/"); });
            },
            10000));
        const QMap<QString, int> found = modes();
        const QString db = QDir(auditFolder()).filePath(QStringLiteral("audit-queue.db"));
        // The mode check passes on an empty table, so the paths that matter are required by name.
        // The -wal and -shm files are kept by SQLite beside a database that is open in WAL mode.
        for (const QString& path : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"),
                                    QDir(auditFolder()).filePath(QStringLiteral("spool/%1/page-0002-original.png"))
                                        .arg(eventId(1))}) {
            EXPECT_TRUE(found.contains(path)) << path.toStdString();
        }
        expectOwnerOnly(found);
    }

    // An earlier version's files, as the umask made them.
    const QString spool = QDir(auditFolder()).filePath(QStringLiteral("spool"));
    const QString page = QDir(spool).filePath(eventId(1) + QStringLiteral("/page-0001-thumbnail.jpg"));
    // Widens two folders and two files now that the first manager is gone, so that the next one
    // has something to tighten.
    for (const auto& [path, mode] : {std::pair{auditFolder(), 0755}, std::pair{spool, 0755},
                                     std::pair{QDir(auditFolder()).filePath(QStringLiteral("audit-queue.db")), 0644},
                                     std::pair{page, 0644}}) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
    }
    auto again = makeManager();
    ASSERT_TRUE(again->isBound());
    // Checked right after initialize(), so the tightening has to be part of opening the queue and
    // not of a later write.
    expectOwnerOnly(modes());
}

// A code with hyphens keeps its first and last group and hides those between. A plain one keeps
// two characters at each end, so "12345678" becomes "12****78". One as short as "ABC" is hidden
// entirely, and an empty one stays empty.
TEST(DeviceCodeDisplay, ShowsOnlyTheEndsOfTheCode)
{
    const struct {
        const char* code;
        const char* shown;
    } cases[] = {
        {"ABCD-1234-EF56-7890-AAAA", "ABCD-****-****-****-AAAA"},
        {"12345678", "12****78"},
        {"ABC", "***"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskedDeviceCode(QString::fromLatin1(c.code)), QString::fromLatin1(c.shown));
    }
}

} // namespace
