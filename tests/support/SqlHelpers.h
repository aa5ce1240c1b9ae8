#pragma once
// Statements that tests run beside the code under test, to set up data or read it back.
#include "platform/db/Query.h"

#include <QStringList>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace testing_support {

// The first column of every row of the statement.
inline QStringList column(db::Connection& conn, const QString& sql, const QVariantMap& binds = {})
{
    db::Query q(conn);
    q.setSql(sql);
    q.bindAll(binds);
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
    QStringList out;
    for (bool more = q.first(); more && !q.eof(); more = q.next())
        out << q.value(0).toString();
    return out;
}

inline void exec(db::Connection& conn, const QString& sql, const QVariantMap& binds = {})
{
    db::Query q(conn);
    q.setSql(sql);
    q.bindAll(binds);
    ASSERT_TRUE(q.exec()) << q.lastError().toStdString();
}

} // namespace testing_support
