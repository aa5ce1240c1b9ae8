/*
 * Checks that a pool returns one shared copy for equal texts: fromLatin1 builds a new buffer on
 * each call, so the two texts can share data only through the pool, while null and empty texts
 * stay distinct.
 */
#include "common/TextPool.h"

#include <gtest/gtest.h>

TEST(TextPool, EqualTextsShareOneCopyAndNullStaysApartFromEmpty)
{
    TextPool pool;
    const QString first = pool.Share(QString::fromLatin1("PR_ER"));
    const QString second = pool.Share(QString::fromLatin1("PR_ER"));
    EXPECT_EQ(second, QStringLiteral("PR_ER"));
    EXPECT_TRUE(second.isSharedWith(first));
    EXPECT_FALSE(pool.Share(QString::fromLatin1("PR")).isSharedWith(first));

    EXPECT_TRUE(pool.Share(QString()).isNull());
    const QString empty = pool.Share(QString::fromLatin1(""));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(pool.Share(QString()).isNull()) << "an empty text seen first must not stand for null";
}
