#include "maintenance/AdjRecord.h"

#include <gtest/gtest.h>

namespace {

// One import file's keys in order: each row is tested against the rows before it, then added.
TEST(AdjRecordTest, DuplicatesAreTheSameTwoTextsWithoutTheirBlanks)
{
    const struct {
        const char* emp;
        QString company;
        bool duplicate;
    } rows[] = {
        {"E001", QStringLiteral("A"), false},
        {"E001", QStringLiteral("B"), false},   // another company
        {"E001", QStringLiteral("A"), true},
        {"E001", QStringLiteral("A"), true},    // a third occurrence is reported again
        {"e001", QStringLiteral("A"), false},   // case counts
        {"E001 ", QStringLiteral("A"), true},   // stored without its blanks, so the same record
        {" E001", QStringLiteral("A "), true},
        {"E002", QString(), false},
        {"E002", QStringLiteral(""), true},     // a null and an empty code are one key
        {"E002", QStringLiteral(" "), true},
    };
    QList<TAdjRecord> seen;
    for (const auto& row : rows) {
        const TAdjRecord record(QString::fromLatin1(row.emp), row.company);
        EXPECT_EQ(record.IsDuplicateIn(seen), row.duplicate) << row.emp << " [" << row.company.toStdString() << "]";
        seen.append(record);
    }
}

} // namespace
