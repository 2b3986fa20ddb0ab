#pragma once

#include "doc-audit/audit_event.h"
#include "doc-audit/audit_queue.h"

#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <memory>

namespace audit_test {

// The device code every binding and request of the tests carries.
inline const QByteArray kDeviceCode = "ABCD-1234-EF56-7890-AAAA";

inline QString eventId(int n)
{
    return QUuid::createUuidV5(QUuid(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8")),
                               QStringLiteral("audit-event-%1").arg(n))
        .toString(QUuid::WithoutBraces);
}

inline doc::audit::AuditEvent sampleEvent(int n)
{
    doc::audit::AuditEvent event;
    event.clientEventId = eventId(n);
    event.clientOccurredAt = QDateTime(QDate(2024, 6, 1), QTime(9, 0).addSecs(n), QTimeZone::utc());
    event.outcomeDetail = QStringLiteral("SUCCESS");
    event.externalDevice = QJsonObject{{QStringLiteral("type"), QStringLiteral("SCANNER")},
                                       {QStringLiteral("name"), QStringLiteral("扫描仪 %1").arg(n)}};
    return event;
}

inline doc::audit::AuditPage samplePage(int pageNo)
{
    doc::audit::AuditPage page;
    page.pageNo = pageNo;
    page.width = 100 * pageNo;
    page.height = 200;
    page.dpi = 300;
    page.originalPath = QStringLiteral("/spool/p%1.png").arg(pageNo);
    page.thumbnailPath = QStringLiteral("/spool/p%1.jpg").arg(pageNo);
    page.originalSha256 = QString(64, QLatin1Char('a'));
    page.thumbnailSha256 = QString(64, QLatin1Char('b'));
    page.originalSize = 1000 * pageNo;
    page.thumbnailSize = 10 * pageNo;
    return page;
}

// A connection of the test's own to a queue file, to look at and tamper
// with what the queue wrote.
class RawDatabase
{
public:
    explicit RawDatabase(const QString& path)
        : name_(QStringLiteral("raw-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    }
    ~RawDatabase()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }

    bool exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        query.prepare(sql);
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        return query.exec();
    }
    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        query.prepare(sql);
        for (const QVariant& value : values) {
            query.addBindValue(value);
        }
        return query.exec() && query.next() ? query.value(0) : QVariant();
    }
    QList<QVariantList> rows(const QString& sql, int columns)
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        QList<QVariantList> result;
        if (!query.exec(sql)) {
            return result;
        }
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i) {
                row.append(query.value(i));
            }
            result.append(row);
        }
        return result;
    }

private:
    QString name_;
};

} // namespace audit_test
