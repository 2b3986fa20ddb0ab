/*
 * Builds a stateful device API on the stub by installing itself as the stub's handler. A request
 * passes the device code check, then any queued fault, and then reaches the event logic, which
 * works on the events map. An event must be sent before its pages, and its pages before its
 * completion; other orders get an error status. Tests read the counters and maps directly, and
 * these survive the server going down and coming back, because only the listener and the sockets
 * are closed.
 */
#pragma once

#include "doc-audit/tests/device_server_stub.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

namespace audit_test {

// One form part of a page upload.
struct FormPart {
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray body;
};

// Splits a multipart/form-data body by the boundary of its content type.
inline QList<FormPart> parseMultipart(const ReceivedRequest& request)
{
    const QByteArray type = request.headers.value("content-type");
    const int at = type.indexOf("boundary=");
    if (at < 0) {
        return {};
    }
    QByteArray boundary = type.mid(at + 9).trimmed();
    if (boundary.startsWith('"')) {
        // A quoted boundary loses its quotes: for "abc" the closing quote is at index 4, so 3
        // characters are taken from index 1.
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    }
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    qsizetype pos = request.body.indexOf(delimiter);
    while (pos >= 0) {
        const qsizetype start = pos + delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole form.
        if (request.body.mid(start, 2) == "--") {
            break;
        }
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and stays out of the part's body. A part with no delimiter after it is
        // dropped, while earlier parts are kept.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, start);
        if (next < 0) {
            break;
        }
        const QByteArray chunk = request.body.mid(start + 2, next - start - 2);
        const qsizetype headerEnd = chunk.indexOf("\r\n\r\n");
        FormPart part;
        for (const QByteArray& line : chunk.left(headerEnd).split('\n')) {
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("content-type:")) {
                part.contentType = line.mid(13).trimmed();
            } else if (lower.startsWith("content-disposition:")) {
                // The leading space keeps this pattern from matching inside filename=.
                static const QRegularExpression name(QStringLiteral(R"re( name="([^"]*)")re"));
                static const QRegularExpression file(QStringLiteral(R"re(filename="([^"]*)")re"));
                part.name = name.match(QString::fromUtf8(line)).captured(1).toUtf8();
                part.fileName = file.match(QString::fromUtf8(line)).captured(1).toUtf8();
            }
        }
        part.body = chunk.mid(headerEnd + 4);
        parts.append(part);
        // Skipping the line break puts pos on the dashes of the next delimiter, the same position
        // the first search gave.
        pos = next + 2;
    }
    return parts;
}

// The digest is lower-case hex and is compared as text, so a client must send lower case as well.
inline QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A device-management server with a memory: it keeps every event, every
// page and every completion it accepted, says which pages it holds when an
// event is sent again, checks the device code and the page digests, and
// counts anything it receives twice. Faults queued in `faults` answer the
// next event requests instead (an error, a drop, a slow answer).
class FakeDeviceServer
{
public:
    // Parts are keyed by form name, so images and their digests sit side by side. storedInRun is
    // the value of run when the page was last stored.
    struct Page {
        QMap<QByteArray, FormPart> parts;
        int storedInRun = 0;
    };
    // Sending the event again replaces json and adds to upsertTimes, but leaves pages and complete
    // as they were.
    struct Event {
        QJsonObject json;
        QMap<int, Page> pages;
        bool complete = false;
        QList<QDateTime> upsertTimes;
    };
    // A test sets kind; hitPath and hitAt are filled in when the fault is used, and the copy in
    // faultsHit carries them.
    struct Fault {
        enum Kind { Error503, Drop, Slow } kind;
        QByteArray hitPath;
        QDateTime hitAt;
    };

    explicit FakeDeviceServer(const QByteArray& deviceCode)
        : deviceCode_(deviceCode)
    {
        // The stub asks its own scripted replies first, so a reply queued there for a path
        // bypasses all the logic here.
        stub.handler = [this](const ReceivedRequest& request) { return handle(request); };
    }

    QString url() const { return stub.url(); }
    int completeCount() const
    {
        return static_cast<int>(
            std::count_if(events.cbegin(), events.cend(), [](const Event& e) { return e.complete; }));
    }
    static QString eventIdOf(const QByteArray& path)
    {
        // The path starts with a slash, so segment 0 is empty and "/a/b/c/events/e%201" has its id
        // at index 5, giving "e 1". Decoding comes after the split so that an encoded slash stays
        // inside the id.
        return QString::fromUtf8(QByteArray::fromPercentEncoding(path.split('/').value(5)));
    }

    DeviceServerStub stub;
    QHash<QString, Event> events;
    QList<Fault> faults;
    QList<Fault> faultsHit;
    // Nothing in this class changes it: a test raises it to tell pages stored before a restart
    // from later ones.
    int run = 1;
    int pageStoredTwice = 0;
    int completedTwice = 0;
    int wrongDeviceCode = 0;
    int badDigests = 0;
    // While true, answers to event traffic wait.
    bool holdEvents = false;
    // Called as each completion is recorded, before it is answered.
    std::function<void(const QString& eventId)> completed;
    // Checked after each stored page; true takes the server down at once.
    std::function<bool(const QString& eventId, int pageNo)> goDownAfterPage;

private:
    static StubReply ok(const QJsonObject& data = {})
    {
        QJsonObject envelope{{QStringLiteral("code"), 200},
                             {QStringLiteral("msg"), QStringLiteral("ok")},
                             {QStringLiteral("data"), data}};
        return {200, QJsonDocument(envelope).toJson(QJsonDocument::Compact)};
    }
    static StubReply error(int status, const char* message)
    {
        QJsonObject envelope{{QStringLiteral("code"), status}, {QStringLiteral("msg"), QString::fromUtf8(message)}};
        return {status, QJsonDocument(envelope).toJson(QJsonDocument::Compact)};
    }

    StubReply handle(const ReceivedRequest& request)
    {
        const QByteArray path = request.path;
        // Enrolling comes before the device code check, so it works without the header.
        if (path.endsWith("/devices/enroll")) {
            return ok();
        }
        if (request.headers.value("x-device-code") != deviceCode_) {
            ++wrongDeviceCode;
            return error(401, "unknown device");
        }
        if (!path.contains("/events/")) {
            return ok();
        }
        StubReply reply;
        if (!faults.isEmpty()) {
            // Faults are taken after the device code check and for event paths only, so other
            // requests do not use one up.
            Fault fault = faults.takeFirst();
            fault.hitPath = path;
            fault.hitAt = QDateTime::currentDateTimeUtc();
            faultsHit.append(fault);
            // An error or a drop returns before handleEvent, so nothing is stored. It also returns
            // before the holdEvents check and is answered at once.
            if (fault.kind == Fault::Error503) {
                return error(503, "maintenance");
            }
            if (fault.kind == Fault::Drop) {
                return StubReply(0, {}, 0, true);
            }
            // A slow request is stored first and answered 400 ms later, so a client that gives up
            // sooner has still left its data here.
            reply = handleEvent(request);
            reply.delayMs = 400;
        } else {
            reply = handleEvent(request);
        }
        if (holdEvents) {
            // The flag is read afresh on each poll, so clearing it releases answers already
            // waiting. Their requests have been handled by then.
            reply.holdWhile = [this] { return holdEvents; };
        }
        return reply;
    }

    StubReply handleEvent(const ReceivedRequest& request)
    {
        const QString id = eventIdOf(request.path);
        const QList<QByteArray> segments = request.path.split('/');
        // The segment count tells the endpoints apart: 6 for the event itself, 7 for its
        // completion and 8 for a page.
        if (request.method == "PUT" && segments.size() == 6) {
            Event& event = events[id];
            event.json = request.json();
            event.upsertTimes.append(QDateTime::currentDateTimeUtc());
            QJsonArray held;
            // The map is sorted, so page numbers are listed in ascending order. A new event gives
            // an empty list.
            for (auto it = event.pages.cbegin(); it != event.pages.cend(); ++it) {
                held.append(it.key());
            }
            return ok({{QStringLiteral("acceptedPages"), held}});
        }
        if (!events.contains(id)) {
            return error(404, "event not sent");
        }
        Event& event = events[id];
        if (request.method == "GET" && segments.size() == 6) {
            return ok({{QStringLiteral("state"), event.complete ? QStringLiteral("COMPLETE") : QStringLiteral("OPEN")}});
        }
        if (request.method == "PUT" && segments.size() == 8 && segments.at(6) == "pages") {
            const int pageNo = segments.at(7).toInt();
            Page page;
            page.storedInRun = run;
            for (const FormPart& part : parseMultipart(request)) {
                page.parts.insert(part.name, part);
            }
            // An image that is absent is not checked, but one sent without its digest part is
            // compared with an empty value and refused. The check comes before storing, so a bad
            // upload leaves an earlier copy of the page untouched.
            for (const char* kind : {"original", "thumbnail"}) {
                if (page.parts.contains(kind)
                    && sha256Hex(page.parts.value(kind).body) != page.parts.value(QByteArray(kind) + "Sha256").body) {
                    ++badDigests;
                    return error(400, "digest mismatch");
                }
            }
            // Counted before the insert, which would hide the duplicate by replacing the old page.
            if (event.pages.contains(pageNo)) {
                ++pageStoredTwice;
            }
            event.pages.insert(pageNo, page);
            if (goDownAfterPage && goDownAfterPage(id, pageNo)) {
                // The shutdown waits for the event loop because serve has yet to write the answer
                // to this socket. The page stays stored even if the client does not get that
                // answer.
                QTimer::singleShot(0, [this] { stub.goDown(); });
            }
            return ok();
        }
        if (request.method == "POST" && segments.size() == 7 && segments.at(6) == "complete") {
            // Distinct pages are counted: with a pageCount of 3 and pages 1 and 2 held, the answer
            // is 409. A missing pageCount reads as 0 and passes.
            if (event.pages.size() < event.json.value(QStringLiteral("pageCount")).toInt()) {
                return error(409, "pages missing");
            }
            // A repeated completion is counted but still answered with 200.
            if (event.complete) {
                ++completedTwice;
            }
            event.complete = true;
            // complete is already set here, so completeCount called from the callback includes
            // this event.
            if (completed) {
                completed(id);
            }
            return ok();
        }
        return error(404, "no such endpoint");
    }

    QByteArray deviceCode_;
};

} // namespace audit_test
