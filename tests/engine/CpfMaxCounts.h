#pragma once
// What the CPF module tests count beside the module, on either kind of demo company.
#include "platform/db/Query.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace cpf_max_test {

// The first value of the statement's first row, as a whole number.
inline int count(db::Connection& conn, const QString& sql, const QVariantMap& binds = {})
{
    db::Query q(conn);
    q.setSql(sql);
    q.bindAll(binds);
    EXPECT_TRUE(q.open()) << q.lastError().toStdString();
    return q.value(0).toInt();
}

// The user's merged-account work rows.
inline int workRows(db::Connection& conn, const QString& user)
{
    return count(conn, QStringLiteral("SELECT COUNT(*) FROM WK_YTDEMPL WHERE USERID = :U"), {{"U", user}});
}

// MASTER's employees paid in the income year: the rows the module lists.
inline int paidEmployeesOfMaster(db::Connection& conn)
{
    return count(conn, QStringLiteral("SELECT COUNT(DISTINCT S.EMP_NO) FROM EMPSERV S JOIN YTDEMPL Y ON "
                                      "Y.EMPCODE = S.EMP_NO WHERE S.USERID = 'MASTER' AND Y.PERIOD LIKE '2022%'"));
}

} // namespace cpf_max_test
