#include "shell/Connections.h"

#include <QCoreApplication>

namespace {

// Plain pointers, freed by releaseConnections: Qt's connection registry is gone by the time static
// objects are destroyed, so the connections must go with the application object at the latest.
db::Connection* connection1 = nullptr;
db::Connection* connection2 = nullptr;

db::Connection& create(db::Connection*& slot, const char* name)
{
    if (!slot) {
        static bool routineAdded = false;
        if (!routineAdded) {
            qAddPostRoutine(releaseConnections);
            routineAdded = true;
        }
        slot = new db::Connection(QString::fromLatin1(name));
    }
    return *slot;
}

} // namespace

db::Connection& AdsConnection1() { return create(connection1, "AdsConnection1"); }
db::Connection& AdsConnection2() { return create(connection2, "AdsConnection2"); }

void releaseConnections()
{
    delete connection1;
    connection1 = nullptr;
    delete connection2;
    connection2 = nullptr;
}
