#pragma once
// The Appendix 8A amounts of one IRDX8A record as the statement prints them: no widgets, no SQL. The
// printed items add up to the printed total, and the annual value and the rent paid by the employee
// are the engine's, as the Appendix 8A file takes them.
#include "common/Currency.h"

#include <QVariantMap>

struct Appendix8aValues {
    Currency AnnualValue;           // 2a
    Currency ResidenceTaxableValue; // 2d: (2a + 2b) or 2c, as printed
    Currency ResidenceValueAmount;  // 2f: 2d - 2e, as printed; without those lines, RESIDENCE_VALUE
    Currency UtilitiesValue;        // 2j: 2g + 2h + 2i
    Currency HotelValue;            // 3c: 3a - 3b
    Currency BenefitsTotal;         // items 2 to 4

    Currency FurnitureValue; // 2b
    Currency FurnitureRent;  // 2c
    Currency RentPaid;       // 2e
    Currency Utilities;      // 2g
    Currency Driver;         // 2h
    Currency Upkeep;         // 2i
    Currency HotelCost;      // 3a
    Currency HotelPaid;      // 3b
    Currency HomeLeave;      // 4a
    Currency Interest;       // 4b
    Currency Insurance;      // 4c
    Currency Holidays;       // 4d
    Currency Education;      // 4e
    Currency ClubFees;       // 4f
    Currency AssetGains;     // 4g
    Currency VehicleCost;    // 4h
    Currency CarBenefit;     // 4i
    Currency OtherBenefits;  // 4j: awards and the other benefits of both kinds

    // RESIDENCE_VALUE as stored, before any rounding down.
    Currency StoredResidenceValue;
};

// 366 in a leap year, else 365.
int Appendix8aDaysInYear(int incomeYear);

// The values of a record (its columns by upper-case name; a missing or null amount counts 0). With
// `roundDown` every amount loses its cents before it is added, as the IR8A form's getValue does.
Appendix8aValues ComputeAppendix8aValues(const QVariantMap& record, int daysInYear, bool roundDown);

// A record gets a page when it carries a benefit, or else a stored residence value.
bool Appendix8aRecordPrints(const Appendix8aValues& values);
