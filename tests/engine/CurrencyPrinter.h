#pragma once
// Failed comparisons of amounts print as amounts, and texts (also in lists) as texts.
#include "common/Currency.h"

#include <QString>
#include <ostream>

inline void PrintTo(const Currency& value, std::ostream* os) { *os << value.toString(4).toStdString(); }
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }
