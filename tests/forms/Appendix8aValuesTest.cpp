// The Appendix 8A values of one record, without and with the cut to whole dollars: the apportioned
// annual value, the taxable value of the residence, the utilities, hotel and other benefits, the total
// and the record filter. Every row also checks that the printed items add up to the printed total.
#include "forms/FormAppendixValues.h"

#include <gtest/gtest.h>

namespace {

// Expected amounts are written as decimal text and parsed, so the table does not depend on how a
// double stores the cents. Text that does not parse has no value to take, so each table entry must
// be a well-formed number.
Currency money(const char* text) {
    return Currency::parse(QString::fromLatin1(text)).value();
}

struct Case {
    const char* name;
    QVariantMap record;
    int year;
    // Pointer to the one member this row checks, read as v.*c.item. This lets rows about different
    // items share a single loop, as long as the member is a Currency.
    Currency Appendix8aValues::*item;
    const char* exact; // RoundDown off
    const char* roundDown;
    // The total has its own columns because it need not equal the item: rent paid by the employee
    // shows as 400.55 while the total is -400.55.
    const char* totalExact;
    const char* totalRoundDown;
};

// Adds only the items that enter the total directly. The annual value, furniture and rent paid are
// already inside ResidenceValueAmount, and Utilities, Driver and Upkeep inside UtilitiesValue, so
// adding them here would count them twice. A new benefit that enters the total must be added here
// too.
Currency itemsSum(const Appendix8aValues& v) {
    return v.ResidenceValueAmount + v.UtilitiesValue + v.HotelValue + v.HomeLeave + v.Interest + v.Insurance +
           v.Holidays + v.Education + v.ClubFees + v.AssetGains + v.VehicleCost + v.CarBenefit +
           v.OtherBenefits;
}

} // namespace

TEST(Appendix8aValues, ItemsAndTotalWithAndWithoutRoundingDown) {
    // 12000 * 183 / 365 / 2 = 3008.219, and the rows expect 3008.21: even without the cut to
    // dollars, the fraction of a cent is dropped, not rounded.
    const QVariantMap residence{{"NO_OF_DAY", 183}, {"AV/RENT_EMPLOYER", 12000.0}, {"NO_OF_EMP_SHARE", 2}};
    QVariantMap furnished = residence;
    // insert replaces the value the copy already holds. With 0 sharers there is no division by the
    // count: the annual value is 0 and 2d is the furniture's 4800.00 alone.
    furnished.insert("NO_OF_EMP_SHARE", 0);
    furnished.insert("FURNITURE_VALUE", 4800.0);
    // 3008.21 + 1203.28 = 4211.49 exactly, and 3008 + 1203 = 4211 when the parts are cut first.
    QVariantMap furnishedShared = residence;
    furnishedShared.insert("FURNITURE_VALUE", 1203.28);
    // Here the count of sharers is null instead of 0. The rent of 9000.75 is then the whole of 2d,
    // although the record still has days and a yearly value.
    QVariantMap rented = residence;
    rented.insert("NO_OF_EMP_SHARE", QVariant());
    rented.insert("FURNITURE_RENT", 9000.75);
    // The rows pin down where the cut to dollars falls. TEL and PAGER of 2.60 are cut one by one,
    // 2 + 2 = 4, but the two interest columns are added first, so 5.20 becomes 5. The residence is
    // built from lines already cut: 36000 * 275 / 365 / 2 = 13561.64 and furniture of 6780.82 give
    // 13561 + 6780 = 20341, where cutting the stored 20342.46 would give 20342. That row's TEL of
    // "abc" adds nothing.
    const Case cases[] = {
        {"half a year shared by two", residence, 2022, &Appendix8aValues::AnnualValue, "3008.21", "3008.00",
         "3008.21", "3008.00"},
        {"as the file's field 206",
         {{"NO_OF_DAY", 100}, {"AV/RENT_EMPLOYER", 10000.0}, {"NO_OF_EMP_SHARE", 3}},
         2022,
         &Appendix8aValues::AnnualValue,
         "913.24",
         "913.00",
         "913.24",
         "913.00"},
        {"alone in a leap year",
         {{"NO_OF_DAY", 100}, {"AV/RENT_EMPLOYER", 10000.0}, {"NO_OF_EMP_SHARE", 1}},
         2024,
         &Appendix8aValues::AnnualValue,
         "2732.24",
         "2732.00",
         "2732.24",
         "2732.00"},
        {"no sharers: no annual value", furnished, 2022, &Appendix8aValues::AnnualValue, "0", "0", "4800.00",
         "4800.00"},
        {"no sharers: furniture alone", furnished, 2022, &Appendix8aValues::ResidenceTaxableValue, "4800.00",
         "4800.00", "4800.00", "4800.00"},
        {"2d is the printed 2a + 2b", furnishedShared, 2022, &Appendix8aValues::ResidenceTaxableValue,
         "4211.49", "4211.00", "4211.49", "4211.00"},
        {"2d is the landlord's rent without an annual value", rented, 2022,
         &Appendix8aValues::ResidenceTaxableValue, "9000.75", "9000.00", "9000.75", "9000.00"},
        {"2d is 2a without furniture", residence, 2022, &Appendix8aValues::ResidenceTaxableValue, "3008.21",
         "3008.00", "3008.21", "3008.00"},
        {"overwritten annual value",
         {{"OVERWRITE", "T"}, {"AV/RENT_EMPLOYER", 20000.50}, {"NO_OF_DAY", 10}, {"NO_OF_EMP_SHARE", 2}},
         2022,
         &Appendix8aValues::AnnualValue,
         "20000.50",
         "20000.00",
         "20000.50",
         "20000.00"},
        {"rent paid by the employee",
         {{"AV/RENT_EMPLOYEE", -300.55}, {"AVRENT_EMPLOYEE1", 100.0}},
         2022,
         &Appendix8aValues::RentPaid,
         "400.55",
         "400.00",
         "-400.55",
         "-400.00"},
        {"each utility is cut",
         {{"TEL", 2.60}, {"PAGER", 2.60}},
         2022,
         &Appendix8aValues::UtilitiesValue,
         "5.20",
         "4.00",
         "5.20",
         "4.00"},
        {"driver and upkeep",
         {{"DRIVER", 10.50}, {"SERVANT", 1.50}, {"UPKEEP", 1.50}},
         2022,
         &Appendix8aValues::UtilitiesValue,
         "13.50",
         "12.00",
         "13.50",
         "12.00"},
        {"a pair is added before the cut",
         {{"INTEREST_PAYMENT", 2.60}, {"INTEREST_PAYMENT1", 2.60}},
         2022,
         &Appendix8aValues::Interest,
         "5.20",
         "5.00",
         "5.20",
         "5.00"},
        {"hotel less what the employee paid",
         {{"HOTEL_ACCOMMODATION", 300.0}, {"HOTEL_AMT", 500.0}},
         2022,
         &Appendix8aValues::HotelValue,
         "-200.00",
         "-200.00",
         "-200.00",
         "-200.00"},
        {"4j carries awards and both other benefits",
         {{"NON_MONETORY_AWARD", 100.0},
          {"NON_MONETORY_AWARD1", 50.0},
          {"OTHER_BENEFIT", 20.0},
          {"OTHER_BENEFIT1", 100.0}},
         2022,
         &Appendix8aValues::OtherBenefits,
         "270.00",
         "270.00",
         "270.00",
         "270.00"},
        {"home leave is cut per column",
         {{"COST_OF_HOME", 0.60}, {"HOME_LEAVE_PASSAGE", 0.60}},
         2022,
         &Appendix8aValues::HomeLeave,
         "1.20",
         "0.00",
         "1.20",
         "0.00"},
        {"a float column keeps its cents",
         {{"CAR_BENEFIT", 10.0}, {"CAR_BENEFIT1", 0.1 + 0.2}},
         2022,
         &Appendix8aValues::CarBenefit,
         "10.30",
         "10.00",
         "10.30",
         "10.00"},
        {"2f is the printed 2d, not the stored value cut on its own",
         {{"NO_OF_DAY", 275},
          {"AV/RENT_EMPLOYER", 36000.0},
          {"NO_OF_EMP_SHARE", 2},
          {"FURNITURE_VALUE", 6780.82},
          {"RESIDENCE_VALUE", 20342.46},
          {"TEL", "abc"}},
         2022,
         &Appendix8aValues::ResidenceValueAmount,
         "20342.46",
         "20341.00",
         "20342.46",
         "20341.00"},
        {"2f is the printed 2d less the printed 2e",
         {{"FURNITURE_RENT", 9000.75}, {"AV/RENT_EMPLOYEE", 1000.60}, {"RESIDENCE_VALUE", 8000.15}},
         2022,
         &Appendix8aValues::ResidenceValueAmount,
         "8000.15",
         "8000.00",
         "8000.15",
         "8000.00"},
        {"a residence value entered without its lines",
         {{"RESIDENCE_VALUE", 1200.75}},
         2022,
         &Appendix8aValues::ResidenceValueAmount,
         "1200.75",
         "1200.00",
         "1200.75",
         "1200.00"},
        {"nulls count 0",
         {{"RESIDENCE_VALUE", QVariant()}, {"TEL", QVariant()}, {"OTHER_BENEFIT1", QVariant()}},
         2022,
         &Appendix8aValues::BenefitsTotal,
         "0",
         "0",
         "0",
         "0"},
    };
    for (const Case& c : cases) {
        for (const bool roundDown : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (roundDown ? " (round down)" : " (exact)"));
            // The day count comes from the row's year and changes the result: 10000 * 100 / 366 =
            // 2732.24 in 2024, where 365 days would give 2739.72.
            const Appendix8aValues v =
                ComputeAppendix8aValues(c.record, Appendix8aDaysInYear(c.year), roundDown);
            // Both sides are formatted with two decimals, so an expected "0" matches a result of
            // 0.00 and a failure shows readable amounts.
            EXPECT_EQ((v.*c.item).toString(2), money(roundDown ? c.roundDown : c.exact).toString(2));
            EXPECT_EQ(v.BenefitsTotal.toString(2),
                      money(roundDown ? c.totalRoundDown : c.totalExact).toString(2));
            // Compares the amounts themselves and not their two-decimal text, so the parts must
            // add up to the total without help from formatting.
            EXPECT_EQ(itemsSum(v), v.BenefitsTotal);
            // 2f equals 2d less 2e only if the record has at least one residence line. A bare
            // RESIDENCE_VALUE of 1200.75 is carried into 2f while 2d stays 0, so the check has to
            // skip such rows.
            if (!(v.AnnualValue.isZero() && v.FurnitureValue.isZero() && v.FurnitureRent.isZero() &&
                  v.RentPaid.isZero())) {
                EXPECT_EQ(v.ResidenceValueAmount, v.ResidenceTaxableValue - v.RentPaid);
            }
            // With a furniture rent above 0, 2d is not the sum of annual value and furniture
            // value, so those rows are left out. A missing or null column reads as 0 here and is
            // checked.
            if (c.record.value("FURNITURE_RENT").toDouble() <= 0) {
                EXPECT_EQ(v.ResidenceTaxableValue, v.AnnualValue + v.FurnitureValue);
            }
            EXPECT_EQ(v.UtilitiesValue, v.Utilities + v.Driver + v.Upkeep);
        }
    }
}

// A record prints if its total is not 0 or it stores a residence value. Hotel cost of 100 less 100
// paid gives 0 and does not print, but a residence value of 100 with the same 100 paid also totals
// 0 and does. Furniture of 500 less rent of 500 has no stored residence value, so it does not
// print.
TEST(Appendix8aValues, ARecordPrintsWithABenefitOrAStoredResidenceValue) {
    const struct {
        QVariantMap record;
        bool prints;
    } cases[] = {
        {{}, false},
        {{{"HOTEL_ACCOMMODATION", 100.0}, {"HOTEL_AMT", 100.0}}, false},
        {{{"RESIDENCE_VALUE", 100.0}}, true},
        // Cut to 0 on the page, yet the record carries a residence value.
        {{{"RESIDENCE_VALUE", 0.50}}, true},
        {{{"RESIDENCE_VALUE", 100.0}, {"HOTEL_AMT", 100.0}}, true},
        {{{"TEL", 0.40}}, false},
        // Its printed 2d and 2f carry the furniture's value.
        {{{"FURNITURE_VALUE", 500.0}}, true},
        {{{"FURNITURE_VALUE", 500.0}, {"AV/RENT_EMPLOYEE", 500.0}}, false},
    };
    for (const auto& c : cases) {
        // The cut is on, which is what makes the small amounts telling: TEL of 0.40 becomes 0 and
        // prints nothing, while a residence value of 0.50 also becomes 0 but still prints.
        const Appendix8aValues v = ComputeAppendix8aValues(c.record, 365, true);
        EXPECT_EQ(Appendix8aRecordPrints(v), c.prints)
            << QVariant(c.record).toString().toStdString() << v.BenefitsTotal.toString(2).toStdString();
    }
}
