// Two payroll officers on one company at once, in a file and on a server, each on a logon of its own:
// a new record both began is made once (the second save is refused and shows the first one's record),
// an import and a new record meet as the import's own rows do, the benefits save refuses another
// officer's work by its code, and two runs that store a row per employee leave one row each, that of
// the run that stored last, both runs ending well.
#include "ServerAndFileDemo.h"

#include "common/Currency.h"
#include "distribution/ArchiveFiles.h"
#include "distribution/PayHistoryOptions.h"
#include "distribution/QRFormEmpYTD1.h"
#include "engine/Generation.h"
#include "engine/GenerationModules.h"
#include "forms/FormIR8A.h"
#include "forms/FormRunOptions.h"
#include "maintenance/BenefitDemo.h"
#include "maintenance/BenefitImport.h"
#include "maintenance/Ir8sRecords.h"
#include "maintenance/ShareOptions.h"
#include "maintenance/TwoOfficersBenefitSave.h"
#include "maintenance/ui/FormEmpRec.h"
#include "maintenance/ui/FormIR8S.h"
#include "maintenance/ui/FormShare.h"
#include "maintenance/ui/UntEmpAdj.h"
#include "platform/db/RecordSet.h"
#include "platform/db/Transaction.h"
#include "support/RecordingRunFeedback.h"
#include "support/ScriptedUi.h"
#include "support/SqlHelpers.h"

#include <QComboBox>
#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace {

// An editor begun by one officer: the employee picked, one amount typed.
class Officer {
public:
    virtual ~Officer() = default;
    virtual void Save() = 0;
    db::Table::Refusal Refusal() const { return set_->lastRefusal(); }
    // The amount the editor shows.
    QString Shown() const { return Currency::fromVariant(set_->value(column_)).toString(2); }

protected:
    // The amount typed into the editor's record.
    void type(db::RecordSet* set, const char* column, int amount)
    {
        set_ = set;
        column_ = QString::fromLatin1(column);
        EXPECT_TRUE(set->setValue(column_, amount)) << set->lastError().toStdString();
    }

private:
    db::RecordSet* set_ = nullptr;
    QString column_;
};

// The benefits record editor on the employee's original record, "New" (the employee picked) or "Edit"
// of the stored one: the telephone amount.
class BenefitOfficer : public Officer {
public:
    enum class Opened { New, Edit };
    BenefitOfficer(db::Connection& conn, const shell::WorkingContext& context, const QString& emp, int amount,
                   Opened opened = Opened::New)
        : form_(conn, context)
    {
        form_.DocumentType = QStringLiteral("O");
        if (opened == Opened::Edit) {
            form_.RequestedEmpNo = emp;
            form_.RequestedEmpName = QStringLiteral("Name of ") + emp;
            form_.RecordRevision = 1;
        } else {
            form_.RecordCompanyCode = QStringLiteral("NONE");
        }
        EXPECT_TRUE(form_.FormShow());
        if (opened == Opened::New)
            form_.EmployeeChosen(emp);
        EXPECT_EQ(form_.wwTableAPDX8A->state(), opened == Opened::New ? db::RecordSet::State::Insert : db::RecordSet::State::Edit);
        type(form_.wwTableAPDX8A, "TEL", amount);
    }
    void Save() override { form_.btnSaveClick(); }

private:
    TFormEmpRec form_;
};

// "1 - Add Record" in the adjustment editor: the gross salary.
class AdjustmentOfficer : public Officer {
public:
    AdjustmentOfficer(db::Connection& conn, const shell::WorkingContext& context, const QString& emp, int amount,
                      const QString& indicator)
        : form_(conn, context)
    {
        form_.setRunFeedback(&feedback_);
        EXPECT_TRUE(form_.PrepareForm());
        form_.EmployeeChosen(emp);
        form_.wwCbTYPE->setCurrentIndex(form_.wwCbTYPE->findData(QStringLiteral("C")));
        form_.wwCbBATCH_IND->setCurrentIndex(form_.wwCbBATCH_IND->findData(indicator));
        form_.btnAddRecordClick();
        EXPECT_EQ(form_.QueryAdj->state(), db::RecordSet::State::Insert);
        type(form_.QueryAdj, "GROSSWAGE", amount);
    }
    void Save() override { form_.btnSaveClick(); }

private:
    RecordingRunFeedback feedback_;
    TUntEmpAdj form_;
};

// The IR8S editor on the employee's January row: the ordinary wages.
class Ir8sOfficer : public Officer {
public:
    Ir8sOfficer(db::Connection& conn, const shell::WorkingContext& context, const QString& emp, int amount)
        : form_(conn, context, &feedback_)
    {
        form_.ChooseCode(emp);
        EXPECT_EQ(form_.Ir8sRows()->recordCount(), 12);
        EXPECT_TRUE(form_.Ir8sRows()->seek(0));
        type(form_.Ir8sRows(), "CPFOWWAGE", amount);
    }
    void Save() override { (void)form_.BitBtnSaveClick(); }

private:
    RecordingRunFeedback feedback_;
    TFormIR8S form_;
};

// The share-option entry form on the first line of the employee's page 1: the shares acquired.
class ShareOfficer : public Officer {
public:
    ShareOfficer(db::Connection& conn, const shell::WorkingContext& context, const QString& emp, int amount)
        : form_(conn, context)
    {
        form_.EntryEmployeeNo = emp;
        form_.EntryEmployeeName = QStringLiteral("Name of ") + emp;
        EXPECT_TRUE(form_.PrepareForm());
        EXPECT_EQ(form_.wwTable1->recordCount(), 3);
        type(form_.wwTable1, "NUM_SHARE_ACQ", amount);
    }
    void Save() override { form_.BitBtnSaveClick(); }

private:
    TFormShare form_;
};

using Begin = std::function<std::unique_ptr<Officer>(db::Connection&, const shell::WorkingContext&, const QString& emp, int amount)>;

template <class T>
Begin beginWith()
{
    return [](db::Connection& conn, const shell::WorkingContext& context, const QString& emp, int amount) -> std::unique_ptr<Officer> {
        return std::make_unique<T>(conn, context, emp, amount);
    };
}

Begin beginAdjustment(const char* indicator)
{
    return [indicator](db::Connection& conn, const shell::WorkingContext& context, const QString& emp, int amount) {
        return std::make_unique<AdjustmentOfficer>(conn, context, emp, amount, QString::fromLatin1(indicator));
    };
}

class TwoOfficers : public servertest::ServerAndFileDemo {
protected:
    static QString firstEmployee(db::Connection& conn)
    {
        return testing_support::column(conn, QStringLiteral("SELECT MIN(EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'")).value(0);
    }
    static void clearRecords(db::Connection& conn, const QString& emp)
    {
        for (const char* table : {"IRDX8A", "IR8A_ADJ", "IR8S", "IRREFUND"})
            testing_support::exec(conn, QStringLiteral("DELETE FROM %1 WHERE EMPCODE = :E").arg(QLatin1String(table)), {{"E", emp}});
        testing_support::exec(conn, QStringLiteral("DELETE FROM APPD8B WHERE EMP_NO = :E"), {{"E", emp}});
    }
    // The employee's first-address benefits records of the original, by telephone amount.
    static QStringList benefitRecords(db::Connection& conn, const QString& emp)
    {
        return testing_support::column(conn,
                                       QStringLiteral("SELECT CAST(TEL AS INTEGER) FROM IRDX8A WHERE EMPCODE = :E AND DOCUMENT = 'O' "
                                                      "AND COALESCE(REC_COUNT_ID, 1) = 1 ORDER BY TEL"),
                                       {{"E", emp}});
    }
};

// Both officers pick the employee before either saves: the first save stands, the second is
// refused with the reload and its code, and its editor shows the first one's record.
TEST_F(TwoOfficers, ANewRecordBegunByBothIsMadeOnceAndTheSecondEditorShowsTheFirstOnesRecord)
{
    struct Case {
        const char* name;
        Begin begin;
        const char* stored;  // the employee's records afterwards
        const char* shown;
    };
    const Case cases[] = {
        {"benefits record", beginWith<BenefitOfficer>(), "benefits 111", "111.00"},
        {"original adjustment", beginAdjustment("O"), "adjustment O 1 111", "111.00"},
        {"amendment adjustment", beginAdjustment("A"), "adjustment A 1 111", "111.00"},
    };
    for (const testing_payroll::DemoInstall* demo : {files, server}) {
        SCOPED_TRACE(demo == server ? "on the server" : "in a file");
        auto mine = open(*demo);
        auto colleague = open(*demo);
        const shell::WorkingContext context = contextOf(*mine);
        testing_support::DemoScope scope(*demo);
        testing_support::ScriptedUiGuard ui;
        const QString emp = firstEmployee(*mine);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            clearRecords(*mine, emp);
            const std::unique_ptr<Officer> first = c.begin(*mine, context, emp, 111);
            const std::unique_ptr<Officer> second = c.begin(*colleague, context, emp, 222);
            ui->clear();
            first->Save();
            EXPECT_EQ(ui->texts().value(ui->texts().size() - 1), QStringLiteral("Record saved.")) << ui->texts().join('|').toStdString();
            EXPECT_EQ(first->Refusal(), db::Table::Refusal::None);
            ui->clear();
            second->Save();
            EXPECT_TRUE(ui->texts().contains(db::Table::kMadeByAnotherUser)) << ui->texts().join('|').toStdString();
            EXPECT_FALSE(ui->texts().contains(QStringLiteral("Record saved.")));
            EXPECT_EQ(second->Refusal(), db::Table::Refusal::MadeByAnotherUser);
            EXPECT_EQ(second->Shown(), QString::fromLatin1(c.shown));
            QStringList stored;
            for (const QString& tel : benefitRecords(*mine, emp))
                stored << QStringLiteral("benefits ") + tel;
            for (const QString& row : testing_support::column(*mine,
                                                              QStringLiteral("SELECT BATCH_IND || ' ' || Revision || ' ' || "
                                                                             "CAST(GROSSWAGE AS INTEGER) FROM IR8A_ADJ WHERE EMPCODE = :E "
                                                                             "ORDER BY BATCH_IND, Revision"),
                                                              {{"E", emp}}))
                stored << QStringLiteral("adjustment ") + row;
            EXPECT_EQ(stored, QStringList{QString::fromLatin1(c.stored)});
        }
        clearRecords(*mine, emp);
    }
}

// A save that met another program's write lock, saved again once the lock is gone, is refused with
// the reload and its code when the other officer made or changed the record before the lock, as the
// first save would have been; between the two the editor keeps what was typed.
TEST_F(TwoOfficers, ASaveTriedAgainAfterALockIsRefusedAsTheFirstSaveWouldHaveBeen)
{
    using Refusal = db::Table::Refusal;
    using Prepare = std::function<void(db::Connection&, const shell::WorkingContext&, const QString& emp)>;
    struct Case {
        const char* name;
        Prepare stored;  // what is there before both officers begin (none: nothing)
        Begin begin;
        const char* rows;  // the amounts the officers type, as stored afterwards
        Refusal refusal;
    };
    const char* benefits = "SELECT CAST(TEL AS INTEGER) FROM IRDX8A WHERE EMPCODE = :E";
    const Case cases[] = {
        {"new benefits record", nullptr, beginWith<BenefitOfficer>(), benefits, Refusal::MadeByAnotherUser},
        {"new original adjustment", nullptr, beginAdjustment("O"), "SELECT CAST(GROSSWAGE AS INTEGER) FROM IR8A_ADJ WHERE EMPCODE = :E",
         Refusal::MadeByAnotherUser},
        {"new amendment adjustment", nullptr, beginAdjustment("A"), "SELECT CAST(GROSSWAGE AS INTEGER) FROM IR8A_ADJ WHERE EMPCODE = :E",
         Refusal::MadeByAnotherUser},
        {"stored benefits record",
         [](db::Connection& conn, const shell::WorkingContext& context, const QString& emp) { BenefitOfficer(conn, context, emp, 5).Save(); },
         [](db::Connection& conn, const shell::WorkingContext& context, const QString& emp, int amount) {
             return std::make_unique<BenefitOfficer>(conn, context, emp, amount, BenefitOfficer::Opened::Edit);
         },
         benefits, Refusal::ChangedByAnotherUser},
        {"IR8S month",
         [](db::Connection& conn, const shell::WorkingContext& context, const QString& emp) {
             const RunResult made = maintenance::NewIr8sRows(conn, context, emp);
             EXPECT_TRUE(made.IsOk()) << made.Message.toStdString();
         },
         beginWith<Ir8sOfficer>(), "SELECT CAST(CPFOWWAGE AS INTEGER) FROM IR8S WHERE EMPCODE = :E AND PERIOD = '202201'",
         Refusal::ChangedByAnotherUser},
        {"share-option line",
         [](db::Connection& conn, const shell::WorkingContext& context, const QString& emp) {
             const RunResult made = maintenance::AppendBlankShareRows(conn, emp, context.IncomeYear, 1, {});
             EXPECT_TRUE(made.IsOk()) << made.Message.toStdString();
             testing_support::exec(conn, QStringLiteral("UPDATE APPD8B SET SHARE_TYPE = 'ESOP' WHERE EMP_NO = :E"), {{"E", emp}});
         },
         beginWith<ShareOfficer>(), "SELECT CAST(NUM_SHARE_ACQ AS INTEGER) FROM APPD8B WHERE EMP_NO = :E AND NUM_SHARE_ACQ IS NOT NULL",
         Refusal::ChangedByAnotherUser},
    };
    for (const testing_payroll::DemoInstall* demo : {files, server}) {
        SCOPED_TRACE(demo == server ? "on the server" : "in a file");
        auto mine = open(*demo);
        auto colleague = open(*demo);
        auto locking = open(*demo);
        // Mine gives up on the lock soon; the lock is held until the test lets it go.
        mine->disconnect();
        mine->setBusyTimeout(200);
        ASSERT_TRUE(mine->connect()) << mine->lastError().toStdString();
        const shell::WorkingContext context = contextOf(*mine);
        testing_support::DemoScope scope(*demo);
        testing_support::ScriptedUiGuard ui;
        const QString emp = firstEmployee(*mine);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            clearRecords(*mine, emp);
            if (c.stored)
                c.stored(*mine, context, emp);
            const std::unique_ptr<Officer> first = c.begin(*mine, context, emp, 111);
            const std::unique_ptr<Officer> second = c.begin(*colleague, context, emp, 222);
            ui->clear();
            second->Save();
            ASSERT_EQ(second->Refusal(), Refusal::None) << ui->texts().join('|').toStdString();
            {
                db::Transaction lock(*locking);
                ASSERT_TRUE(lock.isOpen()) << locking->lastError().toStdString();
                ui->clear();
                first->Save();
                EXPECT_EQ(ui->texts().filter(QStringLiteral(" is locked: ")).size(), 1) << ui->texts().join('|').toStdString();
                EXPECT_FALSE(ui->texts().contains(QStringLiteral("Record saved.")));
                EXPECT_EQ(first->Refusal(), Refusal::None);
                EXPECT_EQ(first->Shown(), QStringLiteral("111.00")) << "what was typed is kept";
            }
            ui->clear();
            first->Save();
            EXPECT_FALSE(ui->texts().contains(QStringLiteral("Record saved.")));
            EXPECT_TRUE(ui->texts().contains(c.refusal == Refusal::MadeByAnotherUser ? db::Table::kMadeByAnotherUser
                                                                                      : db::Table::kChangedByAnotherUser))
                << ui->texts().join('|').toStdString();
            EXPECT_EQ(first->Refusal(), c.refusal);
            EXPECT_EQ(first->Shown(), QStringLiteral("222.00")) << "the colleague's record is shown";
            EXPECT_EQ(testing_support::column(*mine, QString::fromLatin1(c.rows), {{"E", emp}}), QStringList{"222"})
                << "the colleague's record, once";
        }
        clearRecords(*mine, emp);
    }
}

// The benefits editor's save without its window on the server, each officer on a connection of its
// own: a plain save, and another officer's change, deletion or new record meanwhile by its code.
TEST_F(TwoOfficers, TheBenefitsSaveOnTheServerStoresBothRecordsOrNothingAndNamesTheOtherUsersWork)
{
    auto conn = open(*server);
    const shell::WorkingContext context = contextOf(*conn);
    testing_support::DemoScope scope(*server);
    maintenance_demo::CheckTwoOfficersBenefitSave([] { return open(*server); }, context, firstEmployee(*conn));
}

// Holds a run in its feedback once, at the first step whose text begins with `at` (empty: any).
class HeldRun : public RecordingRunFeedback {
public:
    explicit HeldRun(std::function<void()> hold, int atStep = 1) : hold_(std::move(hold)), atStep_(atStep) {}
    [[nodiscard]] bool StepProgress() override
    {
        if (hold_ && ++taken_ == atStep_)
            std::exchange(hold_, nullptr)();
        return RecordingRunFeedback::StepProgress();
    }

private:
    std::function<void()> hold_;
    const int atStep_;
    int taken_ = 0;
};

// A new record and the benefits workbook import of the same employee (telephone 333), each on its
// own logon: a record made after the import began is replaced by the import's row, as the import's
// own rows are; a new record saved after the import wrote the employee is refused with the reload.
TEST_F(TwoOfficers, AnImportAndANewRecordOfOneEmployeeMeetAsTheImportsOwnRowsDo)
{
    for (const testing_payroll::DemoInstall* demo : {files, server}) {
        SCOPED_TRACE(demo == server ? "on the server" : "in a file");
        auto mine = open(*demo);
        auto importing = open(*demo);
        const shell::WorkingContext context = contextOf(*mine);
        testing_support::DemoScope scope(*demo);
        testing_support::ScriptedUiGuard ui;
        QTemporaryDir dir;
        const QString emp = firstEmployee(*mine);
        const QString workbook = maintenance_demo::WriteBenefitWorkbook(dir.filePath(QStringLiteral("b.xlsx")), {{emp, {{"N", "333"}}}});

        // The new record is begun, the import writes the employee, then the new record is saved.
        clearRecords(*mine, emp);
        {
            BenefitOfficer officer(*mine, context, emp, 111);
            RecordingRunFeedback feedback;
            const maintenance::BenefitImportResult imported = maintenance::ImportBenefitInKind(*importing, context, workbook, feedback);
            EXPECT_TRUE(imported.IsOk()) << imported.Message.toStdString() << imported.Lines.join('|').toStdString();
            EXPECT_EQ(imported.Inserted, 1);
            ui->clear();
            officer.Save();
            EXPECT_TRUE(ui->texts().contains(db::Table::kMadeByAnotherUser)) << ui->texts().join('|').toStdString();
            EXPECT_EQ(officer.Refusal(), db::Table::Refusal::MadeByAnotherUser);
            EXPECT_EQ(officer.Shown(), QStringLiteral("333.00"));
            EXPECT_EQ(benefitRecords(*mine, emp), QStringList{"333"});
        }

        // The import has begun (its checking pass) when the new record is saved: the import's row
        // replaces it.
        clearRecords(*mine, emp);
        {
            ui->clear();
            HeldRun feedback([&] {
                BenefitOfficer officer(*mine, context, emp, 111);
                officer.Save();
                EXPECT_EQ(officer.Refusal(), db::Table::Refusal::None);
                EXPECT_EQ(benefitRecords(*mine, emp), QStringList{"111"});
            });
            const maintenance::BenefitImportResult imported = maintenance::ImportBenefitInKind(*importing, context, workbook, feedback);
            EXPECT_TRUE(imported.IsOk()) << imported.Message.toStdString() << imported.Lines.join('|').toStdString();
            EXPECT_EQ(imported.Inserted, 0);
            EXPECT_EQ(imported.Updated, 1);
            EXPECT_EQ(benefitRecords(*mine, emp), QStringList{"333"});
        }
        clearRecords(*mine, emp);
    }
}

// One officer's storing run, on a logon of its own; `officer` ('A', 'B', '0') marks what it stores.
using StoringRun = std::function<QString(db::Connection&, shell::WorkingContext, char officer, RunFeedback&)>;

// The run's officer of each employee's row, as "EMP=officer" in employee order ("?" when the row is
// no readable PDF of an officer's run).
using StoredRows = std::function<QStringList(db::Connection&, const QString& folder)>;

QString officerIn(const QString& text, const std::function<QString(char)>& marker)
{
    for (const char officer : {'A', 'B', '0'})
        if (text.contains(marker(officer)))
            return QString(QLatin1Char(officer));
    return QStringLiteral("?");
}

QString printDateOf(char officer)
{
    return QStringLiteral("0%1/01/2023").arg(officer == 'A' ? 2 : officer == 'B' ? 3 : 1);
}

QString companyNameOf(char officer)
{
    return QStringLiteral("OFFICER %1 COMPANY").arg(QLatin1Char(officer));
}

StoredRows pdfRows(const char* type, std::function<QString(char)> marker)
{
    return [type, marker](db::Connection& conn, const QString& folder) {
        QStringList out;
        db::Query q(conn);
        q.setSql(QStringLiteral("SELECT EMPNO, REPORT FROM E_IRAS WHERE TYPE = :T ORDER BY EMPNO"));
        q.bind(QStringLiteral("T"), QString::fromLatin1(type));
        if (!q.open())
            return QStringList{q.lastError()};
        for (; !q.eof(); q.next())
            out << q.asString(QStringLiteral("EMPNO")) + QLatin1Char('=') +
                       officerIn(archive_test::checkedPdfText(q.value(1).toByteArray(), folder), marker);
        return out;
    };
}

StoredRows logRows(const QString& sql)
{
    return [sql](db::Connection& conn, const QString&) {
        QStringList out;
        for (const QString& row : testing_support::column(conn, sql))
            out << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('=') +
                       officerIn(row.section(QLatin1Char('|'), 1), [](char officer) { return QStringLiteral("_%1.pdf").arg(QLatin1Char(officer)); });
        return out;
    };
}

// Three of the user's employees with records of the user's generation.
QStringList staffOf(db::Connection& conn)
{
    return testing_support::column(conn, QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER' AND EMP_NO IN "
                                                        "(SELECT EMPCODE FROM IR8AR WHERE USERID = 'MASTER') ORDER BY EMP_NO"))
        .mid(0, 3);
}

TFormIR8A& ir8aForm(std::unique_ptr<TFormIR8A>& form, std::unique_ptr<FormRunOptions>& options, db::Connection& conn,
                    const shell::WorkingContext& context, const QStringList& staff)
{
    options = std::make_unique<FormRunOptions>();
    options->EmpNo1 = staff.front();
    options->EmpNo2 = staff.back();
    options->SelectedEmployees = staff;
    form = std::make_unique<TFormIR8A>(conn, context, *options);
    form->BatchLetter = QStringLiteral("O");
    form->ApplyStatementLayout();
    return *form;
}

QString ended(const PdfRunResult& result)
{
    return result.IsOk() ? QString() : QStringLiteral("the run did not end well: ") + result.Message + result.Lines.join(QLatin1Char(' '));
}

// Two officers' runs at once: the first is held in its feedback after its first employee until the
// second has ended, or (secondEndsLast) until the second is held in turn after its first employee,
// which goes on when the first has ended. Each run's connection is its own, made on its thread.
struct TwoRuns {
    QString first;
    QString second;
    bool overlapped = false;
};

TwoRuns runTogether(const std::function<QString(char, RunFeedback&)>& run, bool secondEndsLast)
{
    TwoRuns out;
    std::promise<void> secondHeld;
    std::promise<void> firstEnded;
    std::shared_future<void> firstEndedFuture = firstEnded.get_future().share();
    std::thread other;
    HeldRun firstFeedback([&] {
        out.overlapped = true;
        std::future<void> held = secondHeld.get_future();
        other = std::thread([&] {
            bool signalled = false;
            const auto signal = [&] {
                if (!std::exchange(signalled, true))
                    secondHeld.set_value();
            };
            HeldRun secondFeedback([&] {
                if (secondEndsLast) {
                    signal();
                    firstEndedFuture.wait();
                }
            }, 2);
            out.second = run('B', secondFeedback);
            signal();
        });
        if (secondEndsLast)
            held.wait();
        else
            other.join();
    }, 2);
    out.first = run('A', firstFeedback);
    firstEnded.set_value();
    if (other.joinable())
        other.join();
    return out;
}

// Two officers store the same employees' PDFs at once (the E-IR8A store, the annual tax statement
// archive's log rows of the IR8A forms, the pay history's store and its archive's log rows), with
// nothing stored before and with the rows stored before: one row per employee, each that of the run
// that stored last, both runs ending well; the run of the first officer's feedback is held after its
// first employee until the second has stored.
TEST_F(TwoOfficers, TwoRunsStoringTheSameEmployeesAtOnceLeaveOneRowEachOfTheRunThatStoredLast)
{
    struct Case {
        const char* name;
        StoringRun run;
        const char* clear;
        StoredRows stored;
    };
    const auto ir8aStore = [](db::Connection& conn, shell::WorkingContext context, char officer, RunFeedback& feedback) {
        context.PrintDate = QDate::fromString(printDateOf(officer), QStringLiteral("dd/MM/yyyy"));
        const QStringList staff = staffOf(conn);
        std::unique_ptr<TFormIR8A> form;
        std::unique_ptr<FormRunOptions> options;
        return ended(ir8aForm(form, options, conn, context, staff).StoreIr8aPdfs(feedback, nullptr));
    };
    const auto ir8aArchive = [](db::Connection& conn, shell::WorkingContext context, char officer, RunFeedback& feedback) {
        const QStringList staff = staffOf(conn);
        QTemporaryDir folder;
        std::unique_ptr<TFormIR8A> form;
        std::unique_ptr<FormRunOptions> options;
        return ended(ir8aForm(form, options, conn, context, staff)
                         .ExportIr8aPdfs(folder.path(), QStringLiteral("<GPID>_%1.pdf").arg(QLatin1Char(officer)), QStringLiteral("IR8A"),
                                         feedback, nullptr));
    };
    const auto payHistory = [](bool archive) -> StoringRun {
        return [archive](db::Connection& conn, shell::WorkingContext context, char officer, RunFeedback& feedback) {
            context.CompanyName = companyNameOf(officer);
            const QStringList staff = staffOf(conn);
            PayHistoryOptions dialog;
            dialog.FromPeriod = QStringLiteral("202201");
            dialog.ToPeriod = QStringLiteral("202212");
            dialog.FromEmployee = staff.front();
            dialog.ToEmployee = staff.back();
            QTemporaryDir folder;
            TQRFormEmpYTD1 form(conn, context, QString(), QString());
            form.ArchiveMode = archive;
            form.ArchiveReportName = QStringLiteral("EHISTZIP");
            form.ArchiveFolder = folder.path();
            form.ArchiveFileTemplate = QStringLiteral("<GPID>_%1.pdf").arg(QLatin1Char(officer));
            return ended(form.GeneratePayHistoryPdfs(dialog, feedback));
        };
    };
    const Case cases[] = {
        {"the E-IR8A store", ir8aStore, "DELETE FROM E_IRAS WHERE TYPE = '1'", pdfRows("1", printDateOf)},
        {"the annual tax statement archive's log rows", ir8aArchive, "DELETE FROM P_HIST2 WHERE USERID = 'MASTER'",
         logRows(QStringLiteral("SELECT EMP_NO || '|' || COL_DESC2 FROM P_HIST2 WHERE USERID = 'MASTER' AND DEPT_CODE = 'IR8A' "
                                "ORDER BY EMP_NO, COL_DESC2"))},
        {"the pay history's store", payHistory(false), "DELETE FROM E_IRAS WHERE TYPE = '4'", pdfRows("4", companyNameOf)},
        {"the pay history archive's log rows", payHistory(true), "DELETE FROM P_HIST4 WHERE USERID = 'MASTER'",
         logRows(QStringLiteral("SELECT EMP_CODE || '|' || DESCR2 FROM P_HIST4 WHERE USERID = 'MASTER' AND DEPT_CODE = 'EHISTZIP' "
                                "ORDER BY EMP_CODE, DESCR2"))},
    };
    for (const testing_payroll::DemoInstall* demo : {files, server}) {
        SCOPED_TRACE(demo == server ? "on the server" : "in a file");
        auto conn = open(*demo);
        const shell::WorkingContext context = contextOf(*conn);
        testing_support::DemoScope scope(*demo);
        QTemporaryDir scratch;
        // The user's generation gives the employees their records.
        {
            RecordingRunFeedback quiet;
            GenerationModules modules(*conn, context, quiet);
            ASSERT_TRUE(modules.Created().IsOk()) << modules.Created().Message.toStdString();
            GenerationOptions options;
            options.Batch = QStringLiteral("O");
            options.Revision = 1;
            const GenerationResult generated = RunGeneration(modules, options, quiet);
            ASSERT_TRUE(generated.IsOk()) << generated.Message.toStdString();
        }
        const QStringList staff = staffOf(*conn);
        ASSERT_EQ(staff.size(), 3);
        // Each employee has a pay history line of the user.
        testing_support::exec(*conn, QStringLiteral("DELETE FROM P_HIST1 WHERE USERID = 'MASTER'"));
        for (const QString& emp : staff)
            testing_support::exec(*conn, QStringLiteral("INSERT INTO P_HIST1 (USERID, EMPCODE, ID, ALW_CODE, ALW_DESC, YTD01) VALUES "
                                                        "('MASTER', :E, '1', 'BAS', 'Basic Salary', 100)"),
                                  {{"E", emp}});
        const auto onOwnLogon = [&](const StoringRun& run) {
            return [&, run](char officer, RunFeedback& feedback) {
                auto own = open(*demo);
                return run(*own, context, officer, feedback);
            };
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            for (const bool before : {false, true}) {
                for (const bool secondEndsLast : {false, true}) {
                    SCOPED_TRACE(std::string(before ? "rows stored before" : "nothing stored before") +
                                 (secondEndsLast ? ", the second run ends last" : ", the held run ends last"));
                    testing_support::exec(*conn, QString::fromLatin1(c.clear));
                    if (before) {
                        RecordingRunFeedback quiet;
                        ASSERT_EQ(onOwnLogon(c.run)('0', quiet), QString());
                    }
                    const TwoRuns runs = runTogether(onOwnLogon(c.run), secondEndsLast);
                    ASSERT_TRUE(runs.overlapped) << "the first run made no second step";
                    EXPECT_EQ(runs.first, QString());
                    EXPECT_EQ(runs.second, QString());
                    // Each employee that has a document once, with the document of the run that ended last.
                    const QStringList stored = c.stored(*conn, scratch.path());
                    QStringList employees;
                    QStringList expected;
                    for (const QString& row : stored) {
                        employees << row.section(QLatin1Char('='), 0, 0);
                        expected << employees.last() + (secondEndsLast ? QStringLiteral("=B") : QStringLiteral("=A"));
                    }
                    EXPECT_EQ(stored, expected);
                    EXPECT_EQ(employees.removeDuplicates(), 0) << stored.join(' ').toStdString();
                    EXPECT_GE(employees.size(), 2) << stored.join(' ').toStdString();
                }
            }
            testing_support::exec(*conn, QString::fromLatin1(c.clear));
        }
        testing_support::exec(*conn, QStringLiteral("DELETE FROM P_HIST1 WHERE USERID = 'MASTER'"));
    }
}

} // namespace
