#pragma once

// How an amount is brought to fewer decimals. Half away from zero is the program's rule unless a
// calculation says otherwise (whole-dollar truncation, community funds rounded up).
enum class RoundingMode {
    HalfAwayFromZero,
    TruncateTowardZero,
    Ceiling,  // toward positive infinity
};
