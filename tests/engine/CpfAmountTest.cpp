// The months' possibly-empty amount: every amount, the saturated extremes included, stays apart from
// the empty one and comes back as it went in.
#include "engine/CpfYear.h"

#include "CurrencyPrinter.h"

#include <gtest/gtest.h>

namespace {

TEST(CpfAmount, EveryAmountComesBackAndOnlyTheEmptyOneIsEmpty)
{
    for (const Currency amount : {Currency(), Currency::fromWhole(-5000), Currency::fromRaw(1),
                                  Currency::fromRaw(Currency::MinRaw), Currency::fromRaw(Currency::MaxRaw)}) {
        const CpfAmount held(amount);
        ASSERT_TRUE(held.has_value()) << amount.raw();
        EXPECT_EQ(*held, amount);
        EXPECT_EQ(std::optional<Currency>(held), std::optional<Currency>(amount));
    }
    CpfAmount empty(Currency::fromWhole(7));
    empty.reset();
    EXPECT_FALSE(empty.has_value());
    EXPECT_EQ(empty.value_or(Currency::fromWhole(3)), Currency::fromWhole(3));
    EXPECT_EQ(std::optional<Currency>(empty), std::nullopt);
    EXPECT_FALSE(CpfAmount(std::optional<Currency>()).has_value());
    EXPECT_FALSE(CpfAmount().has_value());
}

} // namespace
