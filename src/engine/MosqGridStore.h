#pragma once
// The MOSQ grid's reads and writes of CONTR_FUND, every value bound.
#include "MosqGridRow.h"

#include <vector>

namespace db {
class Connection;
}

// The year's "MOSQ" rows with the employees' names, in employee order.
bool LoadMosqGridRows(db::Connection& connection, const QString& year, std::vector<MosqGridRow>& rows, QString* error);
// Writes the row's two parts and its overwrite mark.
bool SaveMosqGridRow(db::Connection& connection, const MosqGridRow& row, QString* error);
bool DeleteMosqGridRow(db::Connection& connection, const MosqGridRow& row, QString* error);
