// The employee box of the three New editors (benefits in kind, IR8A adjustment, share options), driven
// as the officer drives it: clicks and keys through the windows. The box, the name beside it and every
// row written name one employee, or nothing is written.
#include "maintenance/BenefitRecords.h"
#include "maintenance/MaintenanceDemo.h"
#include "maintenance/ui/FormEmpRec.h"
#include "maintenance/ui/FormShare.h"
#include "maintenance/ui/UntEmpAdj.h"
#include "platform/dataui/BoundControls.h"
#include "support/ScriptedUi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A click as the window system delivers it: to the window under the pointer.
void Click(QWidget& target)
{
    QWidget* window = target.window();
    ASSERT_NE(window->windowHandle(), nullptr);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target.mapTo(window, target.rect().center()));
}

// Keys as the keyboard sends them to `window`: to its focused control, or to the list open in it.
void Type(QWidget& window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window.windowHandle(), c.toLatin1());
}

void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

// Opens the box's list with a click, as the officer does, and waits out the time in which the list
// takes the release of a click for that same click.
QWidget* OpenList(QComboBox& box)
{
    Click(box);
    QWidget* popup = QApplication::activePopupWidget();
    if (popup)
        QTest::qWait(QApplication::doubleClickInterval() + 100);
    return popup;
}

// A click on `code` in the box's open list.
void ClickInList(QComboBox& box, const QString& code)
{
    QWidget* popup = OpenList(box);
    ASSERT_NE(popup, nullptr) << "the list did not open";
    QAbstractItemView& list = *box.view();
    const QModelIndex item = box.model()->index(box.findText(code), box.modelColumn());
    ASSERT_TRUE(item.isValid()) << code.toStdString() << " is not listed";
    list.scrollTo(item);
    const QPoint at = list.viewport()->mapTo(popup, list.visualRect(item).center());
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

enum class Kind { Benefits, Adjustment, Share };

// One New editor behind the moves the cases make.
struct Editor {
    std::unique_ptr<QDialog> window;
    QComboBox* box = nullptr;
    QLineEdit* name = nullptr;
    // What asks for a record while nobody is chosen, and the refusal it meets.
    QAbstractButton* ask = nullptr;
    QString refusal;
    // Puts an amount on the chosen employee's record through the window and saves it.
    std::function<void()> enterAndSave;
};

class EmployeeBoxTest : public maintenance_demo::MaintenanceDemoTest {
protected:
    void SetUp() override
    {
        MaintenanceDemoTest::SetUp();
        if (HasFatalFailure())
            return;
        context.CoReg = rows("SELECT CO_REG FROM PAYPARA1 WHERE YEAR = '2022'").value(0);
        const QStringList staff = rows("SELECT EMP_NO FROM EMPSERV WHERE USERID = 'MASTER' ORDER BY EMP_NO");
        ASSERT_GE(staff.size(), 3);
        first = staff[0];
        unlisted = staff[1];
        last = staff[2];
        for (const char* table : {"IRDX8A", "IR8A_ADJ", "APPD8B"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)).toLatin1().constData());
    }

    // The editor of `kind` for a new record, shown, with `unlisted` kept out of its list the way that
    // editor keeps employees out.
    Editor open(Kind kind)
    {
        Editor e;
        switch (kind) {
        case Kind::Benefits: {
            exec("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, DOCUMENT, Revision, Recordid, REC_COUNT_ID) "
                 "VALUES (:E, '2022', 'O', 'O', 1, 0, 1)",
                 {{"E", unlisted}});
            auto form = std::make_unique<TFormEmpRec>(*conn, context);
            form->RequestedEmpNo = maintenance::NewBenefitMarker;
            form->DocumentType = QStringLiteral("O");
            form->RecordCompanyCode = QStringLiteral("NONE");
            EXPECT_TRUE(form->FormShow());
            TFormEmpRec* f = form.get();
            e.box = f->wwDBLookupComboEmp;
            e.name = f->EditName;
            e.ask = f->btnSave;
            e.refusal = QStringLiteral("Please select an Employee No.");
            e.enterAndSave = [f] {
                dataui::DbEdit* fee = nullptr;
                for (dataui::DbEdit* edit : f->findChildren<dataui::DbEdit*>())
                    if (edit->field() == QLatin1String("DIRECTOR_FEE") && edit->recordSet() == f->wwTableAPDX8A)
                        fee = edit;
                ASSERT_NE(fee, nullptr);
                Click(*fee);
                Type(*f, QStringLiteral("111"));
                Click(*f->btnSave);
            };
            e.window = std::move(form);
            break;
        }
        case Kind::Adjustment: {
            exec("UPDATE EMPLOYEE SET LAST_PAYMENT_DATE = '2020-12-31' WHERE EMP_NO = :E", {{"E", unlisted}});
            auto form = std::make_unique<TUntEmpAdj>(*conn, context);
            form->setRunFeedback(&feedback);
            EXPECT_TRUE(form->PrepareForm());
            TUntEmpAdj* f = form.get();
            e.box = f->wdblkpcmbdlgCode;
            e.name = f->EditName;
            e.ask = f->btnAddRecord;
            e.refusal = QStringLiteral("Please select an Employee No.");
            e.enterAndSave = [f] {
                Click(*f->btnAddRecord);
                Click(*f->amountEdits.value(QStringLiteral("GROSSWAGE")));
                Type(*f, QStringLiteral("77"));
                Click(*f->btnSave);
            };
            e.window = std::move(form);
            break;
        }
        case Kind::Share: {
            exec("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, SHARE_TYPE) VALUES (:E, '2022', 1, 'A_ESOP', 'ESOP')",
                 {{"E", unlisted}});
            auto form = std::make_unique<TFormShare>(*conn, context);
            form->EntryEmployeeNo = TFormShare::NewEmployeeMarker;
            EXPECT_TRUE(form->PrepareForm());
            TFormShare* f = form.get();
            e.box = f->wwDBLookupComboEmp;
            e.name = f->EditName;
            e.ask = f->BitBtnNew;
            e.refusal = QStringLiteral("Invalid Employee#  !");
            // Choosing the employee made the share group already.
            e.enterAndSave = [] {};
            e.window = std::move(form);
            break;
        }
        }
        e.window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(e.window.get()));
        QApplication::setActiveWindow(e.window.get());
        before_ = stored();
        return e;
    }

    // The employee of every row of the three editors' tables.
    QStringList stored()
    {
        return rows("SELECT EMPCODE FROM IRDX8A UNION ALL SELECT EMPCODE FROM IR8A_ADJ UNION ALL SELECT EMP_NO FROM APPD8B "
                    "ORDER BY 1");
    }
    // The employee of each row written since the editor opened, one a row.
    QStringList written()
    {
        QStringList now = stored();
        for (const QString& old : before_)
            now.removeOne(old);
        return now;
    }
    static std::string text(const QStringList& list) { return list.join(' ').toStdString(); }

    QString nameOf(const QString& empNo) { return rows("SELECT EMP_NAME FROM EMPLOYEE WHERE EMP_NO = :E", {{"E", empNo}}).value(0); }

    // The box, the name and the rows written, one text, for comparing with what one employee gives.
    std::string shown(const Editor& e) { return (e.box->currentText() + " | " + e.name->text()).toStdString(); }
    std::string of(const QString& empNo) { return (empNo + " | " + nameOf(empNo)).toStdString(); }

    testing_support::ScriptedUiGuard ui;
    QString first, unlisted, last;
    QStringList before_;
};

const Kind AllKinds[] = {Kind::Benefits, Kind::Adjustment, Kind::Share};

const char* LabelOf(Kind kind)
{
    switch (kind) {
    case Kind::Benefits:
        return "benefits in kind";
    case Kind::Adjustment:
        return "IR8A adjustment";
    case Kind::Share:
        return "share options";
    }
    return "";
}

// An employee picked from the open list stays the one the box, the name and the saved rows name when
// another code is typed into the closed box afterwards.
TEST_P(EmployeeBoxTest, ACodeTypedAfterAPickChangesNeitherTheBoxNorTheEmployeeSaved)
{
    for (const Kind kind : AllKinds) {
        SCOPED_TRACE(LabelOf(kind));
        Editor e = open(kind);
        ClickInList(*e.box, first);
        EXPECT_EQ(shown(e), of(first));
        e.box->setFocus(Qt::OtherFocusReason);
        Type(*e.window, last);
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Up})
            Press(*e.window, key);
        EXPECT_EQ(shown(e), of(first)) << "the closed box moved";
        e.enterAndSave();
        const QStringList saved = written();
        EXPECT_FALSE(saved.isEmpty()) << ui->texts().join('|').toStdString();
        EXPECT_EQ(text(saved), text(QStringList(saved.size(), first))) << "rows of another employee";
        EXPECT_EQ(shown(e), of(first));
        ui->clear();
    }
}

// In the open list a code that no listed employee has highlights nobody and Return chooses nobody; the
// whole code of a listed one, typed next, is chosen by Return.
TEST_P(EmployeeBoxTest, ReturnInTheOpenListChoosesOnlyTheEmployeeWhoseWholeCodeWasTyped)
{
    for (const Kind kind : AllKinds) {
        SCOPED_TRACE(LabelOf(kind));
        Editor e = open(kind);
        QWidget* list = OpenList(*e.box);
        ASSERT_NE(list, nullptr);
        Type(*list, unlisted);
        Press(*list, Qt::Key_Return);
        EXPECT_EQ(shown(e), " | ");
        EXPECT_EQ(text(written()), "");
        ASSERT_EQ(QApplication::activePopupWidget(), list) << "Return on nobody closed the list";

        Type(*list, last.left(3));
        Press(*list, Qt::Key_Return);
        EXPECT_EQ(shown(e), " | ") << "a part of a code chose an employee";
        Type(*list, last.mid(3));
        Press(*list, Qt::Key_Return);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(shown(e), of(last));
        e.enterAndSave();
        const QStringList saved = written();
        EXPECT_FALSE(saved.isEmpty()) << ui->texts().join('|').toStdString();
        EXPECT_EQ(text(saved), text(QStringList(saved.size(), last)));
        ui->clear();
    }
}

// With nobody chosen, a code typed into the closed box chooses nobody, and asking for a record is
// refused with nothing written.
TEST_P(EmployeeBoxTest, ACodeTypedWithNobodyChosenChoosesNobodyAndNothingIsWritten)
{
    for (const Kind kind : AllKinds) {
        SCOPED_TRACE(LabelOf(kind));
        Editor e = open(kind);
        e.box->setFocus(Qt::TabFocusReason);
        Type(*e.window, last);
        Press(*e.window, Qt::Key_Down);
        EXPECT_EQ(shown(e), " | ");
        Click(*e.ask);
        e.enterAndSave();
        EXPECT_EQ(text(written()), "");
        EXPECT_TRUE(ui->texts().contains(e.refusal)) << ui->texts().join('|').toStdString();
        EXPECT_EQ(shown(e), " | ");
        ui->clear();
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, EmployeeBoxTest, KOVRA_BOTH_DEMO_KINDS);

} // namespace
