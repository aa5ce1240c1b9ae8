#pragma once
// Amounts of a db::Row, read as Currency::fromVariant reads the same value after Query::open().
#include "common/Currency.h"
#include "platform/db/Query.h"

#include <optional>

// Empty for NULL.
std::optional<Currency> RowAmountOrNull(const db::Row& row, int column);
// NULL as 0.
Currency RowAmount(const db::Row& row, int column);
