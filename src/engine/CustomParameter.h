#pragma once
// A customer switch of the CUSTOM table read by the engine's modules. Unlike the shell's
// GetCustomParameter, which clears the query it is given (and with it any table password), this
// gives CUSTOM its password on a free-table connection, so switches work there too.
#include <QString>

namespace db {
class Connection;
}

// PARAMETER_VALUE of the CUSTOM row (MODULE, PARAMETER); empty when there is none or it cannot be read.
QString ReadCustomParameter(db::Connection& connection, const QString& module, const QString& parameter);
