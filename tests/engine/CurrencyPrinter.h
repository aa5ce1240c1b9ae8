#pragma once
// Failed comparisons of amounts print as amounts.
#include "common/Currency.h"

#include <ostream>

inline void PrintTo(const Currency& value, std::ostream* os) { *os << value.toString(4).toStdString(); }
