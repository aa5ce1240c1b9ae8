/*
 * Holds two connections for the whole program, each created on its first use and then shared by
 * reference.
 */
#include "shell/core/Connections.h"

#include <memory>

namespace {
std::unique_ptr<db::Connection>& slot1()
{
    static std::unique_ptr<db::Connection> c;
    return c;
}
std::unique_ptr<db::Connection>& slot2()
{
    static std::unique_ptr<db::Connection> c;
    return c;
}
} // namespace

db::Connection& AdsConnection1()
{
    auto& c = slot1();
    if (!c)
        c = std::make_unique<db::Connection>(QStringLiteral("AdsConnection1"));
    return *c;
}

db::Connection& AdsConnection2()
{
    auto& c = slot2();
    if (!c)
        c = std::make_unique<db::Connection>(QStringLiteral("AdsConnection2"));
    return *c;
}

// References handed out earlier are invalid after this; the next call for a connection creates a
// new one.
void releaseConnections()
{
    slot1().reset();
    slot2().reset();
}
