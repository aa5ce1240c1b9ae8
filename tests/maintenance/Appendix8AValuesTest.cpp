// The residence value of the benefits editor on the engine's computation: the worked values, the
// rent paid, the furniture-rent branch and a ticked "Overwrite?".
#include "common/Currency.h"
#include "maintenance/Appendix8AValues.h"

#include <gtest/gtest.h>

namespace {

QString amount(const QVariantMap& record, const char* column)
{
    return Currency::fromVariant(record.value(QLatin1String(column))).toString(2);
}

TEST(Appendix8AValues, RecomputeResidenceGivesTheWorkedValues)
{
    const QVariantMap shared{{"NO_OF_DAY", 100}, {"AV/RENT_EMPLOYER", 10000}, {"NO_OF_EMP_SHARE", 3},
                             {"FURNITURE_INDICATOR", "P"}, {"FURNITURE_VALUE", 1}};
    const struct {
        const char* name;
        QVariantMap record;
        int daysInYear;
        const char* furniture;
        const char* residence;
    } cases[] = {
        {"fully furnished, whole year", {{"NO_OF_DAY", 365}, {"AV/RENT_EMPLOYER", 24000}, {"NO_OF_EMP_SHARE", 1}, {"FURNITURE_INDICATOR", "F"}},
         365, "12000.00", "36000.00"},
        {"partly furnished, shared by three", shared, 366, "364.29", "1275.03"},
        {"with entered rent paid", [&] { auto r = shared; r.insert("AVRENT_EMPLOYEE1", 100.125); return r; }(), 366, "364.29", "1174.90"},
        {"with generated rent paid too", [&] { auto r = shared; r.insert("AVRENT_EMPLOYEE1", 100.125); r.insert("AV/RENT_EMPLOYEE", -50); return r; }(),
         366, "364.29", "1124.90"},
        {"rent to the landlord keeps the furniture value", {{"FURNITURE_RENT", 18000}, {"FURNITURE_VALUE", 777}, {"AVRENT_EMPLOYEE1", 1000}}, 365,
         "777.00", "17000.00"},
        {"no sharers take the landlord's rent", {{"AV/RENT_EMPLOYER", 5000}, {"FURNITURE_RENT", 300}, {"FURNITURE_VALUE", 9}}, 365, "9.00", "300.00"},
    };
    for (const auto& c : cases) {
        QVariantMap record = c.record;
        maintenance::RecomputeResidence(record, false, c.daysInYear);
        EXPECT_EQ(amount(record, "FURNITURE_VALUE"), c.furniture) << c.name;
        EXPECT_EQ(amount(record, "RESIDENCE_VALUE"), c.residence) << c.name;
    }
}

TEST(Appendix8AValues, ATickedOverwriteKeepsTheEnteredValues)
{
    QVariantMap record{{"NO_OF_DAY", 365}, {"AV/RENT_EMPLOYER", 24000}, {"NO_OF_EMP_SHARE", 1}, {"FURNITURE_INDICATOR", "F"},
                       {"RESIDENCE_VALUE", 5000}, {"FURNITURE_VALUE", 10}};
    maintenance::RecomputeResidence(record, true, 365);
    EXPECT_EQ(amount(record, "RESIDENCE_VALUE"), "5000.00");
    EXPECT_EQ(amount(record, "FURNITURE_VALUE"), "10.00");
}

} // namespace
