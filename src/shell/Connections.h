#pragma once
// The two named connections of the run, owned here so every subsystem binds to the same objects:
// AdsConnection1 is the company database, AdsConnection2 the company list in the data folder.
#include "platform/db/Connection.h"

db::Connection& AdsConnection1();
db::Connection& AdsConnection2();

// Disconnects and frees both; called at the program's end (before the application object goes).
void releaseConnections();
