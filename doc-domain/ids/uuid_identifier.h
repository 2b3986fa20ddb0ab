#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <compare>

namespace doc::domain {

// Common behaviour of every identifier that is one UUID. Each identifier is
// its own type (derived from this template) so a page id can never be passed
// where a workspace id is expected.
template <typename Derived>
struct UuidIdentifier {
    QUuid uuid;

    static Derived create()
    {
        Derived id;
        id.uuid = QUuid::createUuid();
        return id;
    }

    static Derived fromString(const QString& text)
    {
        Derived id;
        id.uuid = QUuid(text);
        return id;
    }

    bool isNull() const { return uuid.isNull(); }

    QString toString() const { return uuid.toString(QUuid::WithoutBraces); }

    friend bool operator==(const Derived& a, const Derived& b) { return a.uuid == b.uuid; }

    // Byte order of the RFC 4122 form, compared as unsigned bytes. QUuid's
    // own ordering looks at the variant first, which would make sorted
    // containers disagree with the textual order.
    friend std::strong_ordering operator<=>(const Derived& a, const Derived& b)
    {
        const QUuid& x = a.uuid;
        const QUuid& y = b.uuid;
        if (x.data1 != y.data1) {
            return x.data1 <=> y.data1;
        }
        if (x.data2 != y.data2) {
            return x.data2 <=> y.data2;
        }
        if (x.data3 != y.data3) {
            return x.data3 <=> y.data3;
        }
        for (int i = 0; i < 8; ++i) {
            if (x.data4[i] != y.data4[i]) {
                return x.data4[i] <=> y.data4[i];
            }
        }
        return std::strong_ordering::equal;
    }

    friend size_t qHash(const Derived& id, size_t seed = 0) noexcept { return qHash(id.uuid, seed); }
};

template <typename Id>
bool isValidId(const Id& id)
{
    return !id.isNull();
}

} // namespace doc::domain
