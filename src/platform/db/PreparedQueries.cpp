/*
 * Looks queries up by exact SQL text; a repeated text shares one object, so its uses must not
 * overlap.
 */
#include "platform/db/PreparedQueries.h"

namespace db {

Query& PreparedQueries::query(const QString& sql)
{
    std::shared_ptr<Query>& q = queries_[sql];
    if (!q) {
        q = std::make_shared<Query>(conn_);
        q->setKeepPrepared(true);
        q->setSql(sql);
    }
    q->clearBinds();
    return *q;
}

} // namespace db
