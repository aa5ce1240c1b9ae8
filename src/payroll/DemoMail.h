#pragma once
// The demo company's e-mail setup: one e-mail profile for a local mail sink, an address on every
// employee but one, and a mail password on every employee.
#include <QString>

namespace db {
class Connection;
}

namespace payroll {

// Runs inside the demo company's transaction, before its tables are protected.
bool writeDemoMailRows(db::Connection& conn, QString* error = nullptr);

// The profile's port and SSL mode, whose columns only the program's schema upgrade adds.
bool completeDemoMailProfile(db::Connection& conn, QString* error = nullptr);

} // namespace payroll
