#pragma once
// Two officers on one company, each on a connection of its own, save one employee's amendment
// benefits records through the editor's save: a plain save stores both records and the value in
// kind, and the other officer's change, deletion or new record meanwhile refuses it with its code,
// storing nothing of it. Run over a company file by maintenance_tests and over a server by the
// server tests.
#include "maintenance/BenefitRecords.h"
#include "platform/db/RecordSet.h"
#include "support/SqlHelpers.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace maintenance_demo {

// One officer's editor: the employee's two records of the amendment, revision 1.
struct BenefitEditor {
    BenefitEditor(db::Connection& conn, const shell::WorkingContext& context, const QString& emp)
        : conn(conn), context(context), first(conn, QStringLiteral("IRDX8A")), second(conn, QStringLiteral("IRDX8A")),
          emp(emp)
    {
        const maintenance::BenefitRecordKey key{emp, context.IncomeYear, 1, QString(), QStringLiteral("A")};
        EXPECT_TRUE(maintenance::OpenBenefitRecord(first, context, key, maintenance::BenefitAddress::First)) << first.lastError().toStdString();
        EXPECT_TRUE(maintenance::OpenBenefitRecord(second, context, key, maintenance::BenefitAddress::Second)) << second.lastError().toStdString();
    }
    // Puts the set in edit (a new record with the values a new record of the address starts with)
    // and sets the value.
    void type(db::RecordSet& set, const char* field, const QVariant& value)
    {
        if (set.recordCount() == 0 && !set.isEditing()) {
            const maintenance::NewBenefitRecord fresh = maintenance::NewBenefitRecordValues(
                conn, context, emp, QStringLiteral("A"), QString(),
                &set == &first ? maintenance::BenefitAddress::First : maintenance::BenefitAddress::Second);
            ASSERT_TRUE(fresh.IsOk()) << fresh.Message.toStdString();
            ASSERT_TRUE(set.append());
            for (auto it = fresh.Values.cbegin(); it != fresh.Values.cend(); ++it)
                ASSERT_TRUE(set.setValue(it.key(), it.value())) << set.lastError().toStdString();
        }
        ASSERT_TRUE(set.setValue(QLatin1String(field), value)) << set.lastError().toStdString();
    }
    maintenance::RecordsSaveResult save()
    {
        return maintenance::SaveBenefitRecords(conn, context, {.First = &first, .Second = &second, .EmpNo = emp, .Revision = 1,
                                                               .Document = QStringLiteral("A")});
    }

    db::Connection& conn;
    const shell::WorkingContext& context;
    db::RecordSet first;
    db::RecordSet second;
    QString emp;
};

// `open` gives a new connection to the company as the logon makes it.
inline void CheckTwoOfficersBenefitSave(const std::function<std::unique_ptr<db::Connection>()>& open,
                                        const shell::WorkingContext& context, const QString& emp)
{
    using Refusal = db::Table::Refusal;
    struct Case {
        const char* name;
        bool secondStored;                                   // the second address is stored before either begins
        std::function<void(BenefitEditor& colleague)> meanwhile;  // what the other officer does before mine saves
        Refusal refusal;
        QString message;
        const char* stored;  // REC_COUNT_ID|TEL|PUBLICUTILITIES of the records afterwards
        const char* adjustments;  // BATCH_IND|Revision|VALUEINKIND: both records' items count
    };
    const Case cases[] = {
        {"a plain save", true, nullptr, Refusal::None, QString(), "1|70|1 / 2|20|2", "A|1|93"},
        {"the second record changed by the other officer", true,
         [](BenefitEditor& colleague) {
             colleague.type(colleague.second, "PUBLICUTILITIES", 102);
             const maintenance::RecordsSaveResult saved = colleague.save();
             EXPECT_TRUE(saved.IsOk()) << saved.Message.toStdString();
         },
         Refusal::ChangedByAnotherUser, db::Table::kChangedByAnotherUser, "1|40|1 / 2|5|102", ""},
        {"the second record deleted by the other officer", true,
         [](BenefitEditor& colleague) {
             ASSERT_TRUE(colleague.second.remove()) << colleague.second.lastError().toStdString();
         },
         Refusal::DeletedByAnotherUser, db::Table::kDeletedByAnotherUser, "1|40|1", ""},
        {"a second record made by the other officer", false,
         [](BenefitEditor& colleague) {
             colleague.type(colleague.second, "TEL", 9);
             const maintenance::RecordsSaveResult saved = colleague.save();
             EXPECT_TRUE(saved.IsOk()) << saved.Message.toStdString();
         },
         Refusal::MadeByAnotherUser, db::Table::kMadeByAnotherUser, "1|40|1 / 2|9|0", ""},
    };
    const std::unique_ptr<db::Connection> mine = open();
    const std::unique_ptr<db::Connection> other = open();
    ASSERT_TRUE(mine->isConnected() && other->isConnected()) << mine->lastError().toStdString() << other->lastError().toStdString();
    const auto rows = [&](const char* sql) {
        return testing_support::column(*mine, QString::fromLatin1(sql), {{"E", emp}}).join(QStringLiteral(" / ")).toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::exec(*mine, QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :E"), {{"E", emp}});
        testing_support::exec(*mine, QStringLiteral("DELETE FROM IR8A_ADJ WHERE EMPCODE = :E"), {{"E", emp}});
        {
            BenefitEditor setUp(*mine, context, emp);
            setUp.type(setUp.first, "TEL", 40);
            setUp.type(setUp.first, "PUBLICUTILITIES", 1);
            if (c.secondStored) {
                setUp.type(setUp.second, "TEL", 5);
                setUp.type(setUp.second, "PUBLICUTILITIES", 2);
            }
            ASSERT_TRUE(setUp.first.post() && setUp.second.postPending()) << setUp.first.lastError().toStdString();
        }

        // Mine types into both records; the other officer, who read them too, acts; mine saves.
        BenefitEditor editor(*mine, context, emp);
        BenefitEditor colleague(*other, context, emp);
        editor.type(editor.first, "TEL", 70);
        editor.type(editor.second, "TEL", 20);
        if (c.meanwhile)
            c.meanwhile(colleague);
        const maintenance::RecordsSaveResult saved = editor.save();
        EXPECT_EQ(saved.IsOk(), c.refusal == Refusal::None) << saved.Message.toStdString();
        EXPECT_EQ(saved.Refusal, c.refusal);
        EXPECT_EQ(saved.Message, c.message);
        EXPECT_EQ(rows("SELECT COALESCE(REC_COUNT_ID, 1) || '|' || CAST(TEL AS INTEGER) || '|' || "
                       "CAST(COALESCE(PUBLICUTILITIES, 0) AS INTEGER) FROM IRDX8A "
                       "WHERE EMPCODE = :E ORDER BY REC_COUNT_ID"),
                  c.stored)
            << "the first record is stored with the second or not at all";
        EXPECT_EQ(rows("SELECT BATCH_IND || '|' || Revision || '|' || CAST(VALUEINKIND AS INTEGER) FROM IR8A_ADJ WHERE EMPCODE = :E"), c.adjustments);

        // What mine shows afterwards: a refused save keeps what was typed into the first record, to be
        // stored again, unless the other officer made a record meanwhile; after the other's change the
        // second record is the other's.
        const bool typedStays = c.refusal == Refusal::ChangedByAnotherUser || c.refusal == Refusal::DeletedByAnotherUser;
        EXPECT_EQ(editor.first.isEditing(), typedStays);
        EXPECT_EQ(editor.first.value(QStringLiteral("TEL")).toInt(), typedStays || c.refusal == Refusal::None ? 70 : 40);
        if (c.refusal == Refusal::ChangedByAnotherUser) {
            EXPECT_FALSE(editor.second.isEditing());
            EXPECT_EQ(editor.second.value(QStringLiteral("PUBLICUTILITIES")).toInt(), 102);
        }
        if (c.refusal == Refusal::MadeByAnotherUser) {
            EXPECT_FALSE(editor.second.isEditing());
            EXPECT_EQ(editor.second.value(QStringLiteral("TEL")).toInt(), 9);
        }
    }
    testing_support::exec(*mine, QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = :E"), {{"E", emp}});
    testing_support::exec(*mine, QStringLiteral("DELETE FROM IR8A_ADJ WHERE EMPCODE = :E"), {{"E", emp}});
}

} // namespace maintenance_demo
