/*
 * Converts a database column to Currency by its stored type, keeping NULL apart from zero.
 */
#include "RowAmounts.h"

std::optional<Currency> RowAmountOrNull(const db::Row& row, int column)
{
    switch (row.type(column)) {
    case db::Row::Type::Null:
        return std::nullopt;
    case db::Row::Type::Real:
        // A real number that cannot be converted becomes 0, not empty, so empty still means NULL
        // here.
        return Currency::fromDouble(row.real(column)).value_or(Currency{});
    case db::Row::Type::Integer:
        return Currency::fromWhole(row.integer(column));
    default:
        return Currency::fromVariant(row.value(column));
    }
}

Currency RowAmount(const db::Row& row, int column) { return RowAmountOrNull(row, column).value_or(Currency{}); }
