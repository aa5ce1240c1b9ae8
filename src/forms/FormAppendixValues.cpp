#include "FormAppendixValues.h"

#include "Ir8aCellRules.h"
#include "common/DateFunctions.h"
#include "engine/ResidenceValue.h"

namespace {

class Record {
public:
    Record(const QVariantMap& values, bool roundDown) : values_(values), roundDown_(roundDown) {}

    Currency Amount(const QString& column) const { return Currency::fromVariant(values_.value(column)); }
    // r(x): the amount cut to whole dollars when rounding down.
    Currency R(Currency amount) const { return ir8a::GetValue(amount, !roundDown_); }
    Currency R(const QString& column) const { return R(Amount(column)); }
    // A benefit entered in two columns (the generated one and the one typed in) is added before the cut.
    Currency Pair(const QString& column) const {
        return R(Amount(column) + Amount(column + QLatin1Char('1')));
    }
    bool Ticked(const QString& column) const {
        const QString text = values_.value(column).toString().trimmed().toUpper();
        return text == QLatin1String("T") || text == QLatin1String("TRUE") || text == QLatin1String("1") ||
               text == QLatin1String("Y");
    }
    int Whole(const QString& column) const { return values_.value(column).toInt(); }

private:
    const QVariantMap& values_;
    bool roundDown_;
};

} // namespace

int Appendix8aDaysInYear(int incomeYear) {
    return LeapYear(incomeYear) ? 366 : 365;
}

Appendix8aValues ComputeAppendix8aValues(const QVariantMap& record, int daysInYear, bool roundDown) {
    const Record r(record, roundDown);
    Appendix8aValues v;

    const Currency employerValue = r.Amount("AV/RENT_EMPLOYER");
    v.AnnualValue = r.Ticked("OVERWRITE")
                        ? r.R(employerValue)
                        : r.R(ApportionedAnnualValue(r.Amount("NO_OF_DAY"), daysInYear, employerValue,
                                                     r.Whole("NO_OF_EMP_SHARE")));
    v.FurnitureValue = r.R("FURNITURE_VALUE");
    v.FurnitureRent = r.R("FURNITURE_RENT");
    // 2d and 2f are worked from the lines as printed, so the statement's own sums hold under every
    // rounding; rounding the stored value on its own could miss 2d - 2e by a dollar. Without furniture
    // 2b is nothing and 2d is 2a.
    if (r.Amount("FURNITURE_RENT") > Currency() && !(r.Amount("FURNITURE_VALUE") > Currency()))
        v.ResidenceTaxableValue = v.FurnitureRent;
    else
        v.ResidenceTaxableValue = v.AnnualValue + v.FurnitureValue;

    ResidenceRow paid;
    paid.AvRentEmployee = r.Amount("AV/RENT_EMPLOYEE");
    paid.AvRentEmployee1 = r.Amount("AVRENT_EMPLOYEE1");
    v.RentPaid = r.R(EmployeeRentPaid(paid));
    v.StoredResidenceValue = r.Amount("RESIDENCE_VALUE");
    // A residence value entered without any of the lines it comes from prints as it was entered.
    const bool lines = !v.AnnualValue.isZero() || !v.FurnitureValue.isZero() || !v.FurnitureRent.isZero() ||
                       !v.RentPaid.isZero();
    v.ResidenceValueAmount = lines ? v.ResidenceTaxableValue - v.RentPaid : r.R(v.StoredResidenceValue);

    v.Utilities =
        r.R("PUBLICUTILITIES") + r.R("SUITCASE") + r.R("TEL") + r.R("PAGER") + r.R("GOLFBAG") + r.R("CAMERA");
    v.Driver = r.R("DRIVER");
    v.Upkeep = r.R("SERVANT") + r.R("UPKEEP");
    v.UtilitiesValue = v.Utilities + v.Driver + v.Upkeep;

    v.HotelCost = r.R("HOTEL_ACCOMMODATION");
    v.HotelPaid = r.R("HOTEL_AMT");
    v.HotelValue = v.HotelCost - v.HotelPaid;

    v.HomeLeave = r.R("COST_OF_HOME") + r.R("HOME_LEAVE_PASSAGE");
    v.Interest = r.Pair("INTEREST_PAYMENT");
    v.Insurance = r.Pair("LIFE_INSURANCE");
    v.Holidays = r.Pair("FREE_HOLIDAY");
    v.Education = r.Pair("EDUCATIOANL_EXPENSE");
    v.ClubFees = r.Pair("CLUD_FEE");
    v.AssetGains = r.Pair("ASSET_GAIN");
    v.VehicleCost = r.Pair("VEHICLE_COST");
    v.CarBenefit = r.Pair("CAR_BENEFIT");
    // Line k of the form never prints, so 4j carries the other benefits of both columns.
    v.OtherBenefits = r.Pair("NON_MONETORY_AWARD") + r.Pair("OTHER_BENEFIT");

    v.BenefitsTotal = v.HomeLeave + v.ResidenceValueAmount + v.UtilitiesValue + v.HotelValue + v.Interest +
                      v.Insurance + v.Holidays + v.Education + v.ClubFees + v.AssetGains + v.VehicleCost +
                      v.CarBenefit + v.OtherBenefits;
    return v;
}

bool Appendix8aRecordPrints(const Appendix8aValues& values) {
    return !values.BenefitsTotal.isZero() || !values.StoredResidenceValue.isZero();
}
