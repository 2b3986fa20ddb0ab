#include "doc-domain/ids/identifiers.h"

#include <QSet>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>

using namespace doc::domain;

TEST(Identifiers, TextRoundTripAcceptsBracesAndRejectsGarbage)
{
    const PageId id = PageId::create();
    const QString text = id.toString();
    EXPECT_EQ(text.size(), 36);
    EXPECT_FALSE(text.contains(QLatin1Char('{')));
    EXPECT_EQ(text, text.toLower());

    EXPECT_EQ(PageId::fromString(text), id);
    EXPECT_EQ(PageId::fromString(QLatin1Char('{') + text + QLatin1Char('}')), id);
    EXPECT_TRUE(PageId::fromString(QStringLiteral("x")).isNull());
    EXPECT_FALSE(isValidId(PageId{}));
    EXPECT_TRUE(isValidId(id));
}

TEST(Identifiers, OrderFollowsUnsignedRfc4122Bytes)
{
    // QUuid's own operator< weighs the variant field first; these two differ
    // in variant, so a naive ordering would put them the other way round.
    const auto low = WorkspaceId::fromString(QStringLiteral("7f000000-0000-0000-c000-000000000000"));
    const auto high = WorkspaceId::fromString(QStringLiteral("80000000-0000-0000-0000-000000000000"));
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);

    // Same first bytes; the difference is in the last one, read unsigned.
    const auto a = AnnotationId::fromString(QStringLiteral("00000000-0000-0000-0000-00000000007f"));
    const auto b = AnnotationId::fromString(QStringLiteral("00000000-0000-0000-0000-000000000080"));
    EXPECT_TRUE(a < b);

    std::map<WorkspaceId, int> ordered{{high, 2}, {low, 1}};
    EXPECT_EQ(ordered.begin()->second, 1);
    // Sorting through the meta type (models, variant lists) agrees.
    EXPECT_EQ(QVariant::compare(QVariant::fromValue(low), QVariant::fromValue(high)), QPartialOrdering::Less);
}

TEST(Identifiers, HashAndMetaTypeUseIdentifierEquality)
{
    const AnnotationId a = AnnotationId::create();
    AnnotationId sameAsA;
    sameAsA.uuid = a.uuid;
    QSet<AnnotationId> set{a, sameAsA, AnnotationId::create()};
    EXPECT_EQ(set.size(), 2);

    const QVariant first = QVariant::fromValue(a);
    const QVariant second = QVariant::fromValue(sameAsA);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, QVariant::fromValue(AnnotationId::create()));
    EXPECT_EQ(first.value<AnnotationId>(), a);
}
