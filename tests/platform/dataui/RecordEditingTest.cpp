/*
 * Drives the data-bound boxes, the lookup combo and the record grid with key events and signals on
 * a small table, and checks both what a control shows and what SQL then finds stored. Input goes
 * from the control into a shared RecordSet, which changes from Browse to Edit or Insert; the table
 * changes when the record is posted, directly or by moving to another row. Messages and questions
 * go to the scripted UI, so no dialog waits for a user. The grid tests extend the same fixture
 * with a model and a grid on that record set.
 */
#include "platform/dataui/RecordGrid.h"
#include "platform/db/DbFixture.h"
#include "support/ScriptedUi.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>

using namespace dbtest;
using testing_support::ScriptedUiGuard;

namespace {

// Sends press and release straight to the widget, which needs neither focus nor a visible window.
// sendEvent returns after the event is handled, so the stack objects suffice and the effect can be
// checked on the next line.
void press(QWidget* target, int key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

// The boxes insert the event's text, not its key code. A digit still gets its own code, so 7 goes
// out as Key_0 + 7, while any other character, a slash or minus included, travels as Key_A with
// its real text.
void type(QWidget* target, const QString& text)
{
    for (const QChar c : text)
        press(target, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
}

// A small table of the editors' kind: a key, a name, an amount, a date and coded answers.
class RecordEditingTest : public DbFixture {
protected:
    // Opens the set on three rows before a test binds any control to it.
    void SetUp() override
    {
        DbFixture::SetUp();
        conn = newCompany(db::Kind::FreeTables);
        // The UNIQUE key gives the tests a real database error to provoke.
        exec(*conn, "CREATE TABLE ADJ (EMPCODE CHAR(12) NOT NULL UNIQUE, NAME CHAR(40), AMOUNT CURDOUBLE, "
                    "ENTRY_DATE DATE, MANDATORY CHAR(1), TAXTYPE CHAR(1))");
        // The rows differ on purpose: TAXTYPE is a code, NULL and a blank in turn, and the
        // lower-case name lets the search test tell l from L.
        exec(*conn, "INSERT INTO ADJ VALUES ('E001', 'TAN', 10, '2022-01-31', 'Y', 'F'), "
                    "('E002', 'LIM', 20, NULL, 'N', NULL), ('E003', 'lee', 30, NULL, 'N', ' ')");
        set = std::make_unique<db::RecordSet>(*conn, QStringLiteral("ADJ"));
        // Sorting by EMPCODE fixes the zero-based record numbers used below: E001 is 0, E002 is 1
        // and E003 is 2.
        set->table().setIndexFields(QStringLiteral("EMPCODE"));
        ASSERT_TRUE(set->open()) << set->lastError().toStdString();
    }

    // Reads past the record set, so an edit that has not been posted does not show here.
    QVariant stored(const char* sql) { return scalar(*conn, sql); }

    // Members are destroyed in reverse order, so the record set goes before the connection it was
    // built on. Keep conn declared first.
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::RecordSet> set;
    ScriptedUiGuard ui;
};

TEST_F(RecordEditingTest, TypingPutsTheRecordInEditAndARefusedStoreKeepsTheTypedValue)
{
    dataui::DbEdit amount(set.get(), QStringLiteral("AMOUNT"));
    amount.setNumberMask(dataui::amountMask());
    EXPECT_EQ(amount.text(), QStringLiteral("10.00"));
    // A non-empty text from the hook refuses the store and becomes the message; an empty one lets
    // it through.
    set->setBeforePostHook([](db::RecordSet& row) {
        return row.value(QStringLiteral("AMOUNT")).toDouble() > 100 ? QStringLiteral("Amount above 100!") : QString();
    });

    amount.selectAll();
    type(&amount, QStringLiteral("123.456"));  // the mask stops the third decimal
    EXPECT_EQ(set->state(), db::RecordSet::State::Edit);
    EXPECT_EQ(amount.text(), QStringLiteral("123.45"));

    EXPECT_FALSE(dataui::postOrShow(*set));
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Amount above 100!")});
    EXPECT_EQ(set->state(), db::RecordSet::State::Edit);
    EXPECT_DOUBLE_EQ(set->value(QStringLiteral("AMOUNT")).toDouble(), 123.45);
    EXPECT_EQ(amount.text(), QStringLiteral("123.45"));
    // The refusal came before the write, so the table still holds the old amount.
    EXPECT_DOUBLE_EQ(stored("SELECT AMOUNT FROM ADJ WHERE EMPCODE = 'E001'").toDouble(), 10);

    // Moving off the row is refused the same way: the record stays where it was.
    EXPECT_FALSE(set->next());
    EXPECT_EQ(set->recNo(), 0);

    amount.selectAll();
    // Below the hook's limit, so the same edit, still open from the refused store, can now be
    // completed.
    type(&amount, QStringLiteral("-99.5"));
    ASSERT_TRUE(dataui::postOrShow(*set)) << set->lastError().toStdString();
    EXPECT_EQ(set->state(), db::RecordSet::State::Browse);
    EXPECT_DOUBLE_EQ(stored("SELECT AMOUNT FROM ADJ WHERE EMPCODE = 'E001'").toDouble(), -99.5);
    // After the store the box shows the value in its mask again, with the second decimal that was
    // not typed.
    EXPECT_EQ(amount.text(), QStringLiteral("-99.50"));
}

TEST_F(RecordEditingTest, ADatabaseErrorShowsTheDriversMessageAndLeavesTheRowInEdit)
{
    dataui::DbEdit code(set.get(), QStringLiteral("EMPCODE"));
    code.selectAll();
    // E002 belongs to the second row, so the table's UNIQUE constraint refuses the update, not a
    // hook.
    type(&code, QStringLiteral("E002"));
    EXPECT_FALSE(dataui::postOrShow(*set));
    ASSERT_EQ(ui->messages().size(), 1);
    EXPECT_TRUE(ui->messages().first().contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive)) << ui->messages().first().toStdString();
    EXPECT_EQ(set->state(), db::RecordSet::State::Edit);
    EXPECT_EQ(set->asString(QStringLiteral("EMPCODE")), QStringLiteral("E002"));
    // The duplicate stayed in the record up to here; cancelling brings the stored key back into
    // the box.
    set->cancel();
    EXPECT_EQ(code.text(), QStringLiteral("E001"));
}

TEST_F(RecordEditingTest, FieldChecksAndReadOnlyFieldsRefuseTheValue)
{
    // A field check judges one value on its way into the record, while the before-post hook judges
    // the whole record. Their refusals differ for the user: here the box falls back to the old
    // value, there it keeps the typed one.
    set->setFieldCheck(QStringLiteral("NAME"), [](db::RecordSet&, const QVariant& value) {
        return value.toString().startsWith(QLatin1Char('X')) ? QStringLiteral("Names never start with X.") : QString();
    });
    set->setFieldReadOnly(QStringLiteral("EMPCODE"));
    dataui::DbEdit name(set.get(), QStringLiteral("NAME"));
    dataui::DbEdit code(set.get(), QStringLiteral("EMPCODE"));

    name.selectAll();
    type(&name, QStringLiteral("XU"));
    EXPECT_FALSE(dataui::postOrShow(*set));
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Names never start with X.")});
    EXPECT_EQ(name.text(), QStringLiteral("TAN"));  // the control shows the record's value again

    // Read-only holds for a write from code as well as for typing in the box.
    EXPECT_FALSE(set->setValue(QStringLiteral("EMPCODE"), QStringLiteral("E009")));
    type(&code, QStringLiteral("9"));
    EXPECT_EQ(code.text(), QStringLiteral("E001"));
    // With the refused name gone from the record, nothing stands in the way of a store, and TAN is
    // still there.
    ASSERT_TRUE(dataui::postOrShow(*set));
    EXPECT_EQ(stored("SELECT NAME FROM ADJ WHERE EMPCODE = 'E001'").toString(), QStringLiteral("TAN"));
}

TEST_F(RecordEditingTest, ARecordForTheTaxFilesRefusesTextOutsideLatin1NamingTheField)
{
    // Without the rule (a remark that reaches no file) a line break is kept as typed.
    ASSERT_TRUE(set->setValue(QStringLiteral("NAME"), QStringLiteral("TAN\nAH KOW")));
    ASSERT_TRUE(set->post()) << set->lastError().toStdString();
    EXPECT_EQ(stored("SELECT NAME FROM ADJ WHERE EMPCODE = 'E001'").toString(), QStringLiteral("TAN\nAH KOW"));

    // Switched on after the first store, so the line break that was accepted above is refused
    // below by this rule alone.
    set->setLatin1Only();
    // Only the first text has characters beyond Latin-1. The others hold control characters: line
    // feed, tab, carriage return, U+0085 and U+007F. These fit into Latin-1, so a check of the
    // encoding alone would let them pass.
    for (const QString& refused : {QStringLiteral("TAN \u5317\u4eac"), QStringLiteral("TAN\nAH KOW"), QStringLiteral("12\tKampong Lane"),
                                   QStringLiteral("END\r"), QStringLiteral("A\u0085B"), QStringLiteral("DEL\u007f")}) {
        // The refusal comes from setValue, before any post, and the message names the field.
        EXPECT_FALSE(set->setValue(QStringLiteral("NAME"), refused)) << refused.toStdString();
        EXPECT_TRUE(set->lastError().startsWith(QStringLiteral("The field NAME holds characters that the tax files cannot carry")))
            << set->lastError().toStdString();
    }
    // Accented letters up to U+00FF are within the rule and are stored unchanged.
    EXPECT_TRUE(set->setValue(QStringLiteral("NAME"), QStringLiteral("Ren\u00e9e M\u00fcller")));
    ASSERT_TRUE(set->post()) << set->lastError().toStdString();
    EXPECT_EQ(stored("SELECT NAME FROM ADJ WHERE EMPCODE = 'E001'").toString(), QStringLiteral("Ren\u00e9e M\u00fcller"));
}

TEST_F(RecordEditingTest, DatesChecksAndChoicesStoreTheirCodes)
{
    dataui::DbDateEdit date(set.get(), QStringLiteral("ENTRY_DATE"));
    // The last two arguments are the codes stored for ticked and unticked.
    dataui::DbCheckBox mandatory(QStringLiteral("Mandatory"), set.get(), QStringLiteral("MANDATORY"), QStringLiteral("Y"), QStringLiteral("N"));
    dataui::DbChoice tax(set.get(), QStringLiteral("TAXTYPE"),
                         {{QStringLiteral("Fully borne"), QStringLiteral("F")}, {QStringLiteral("None"), QString()}, {QStringLiteral("Blank"), QStringLiteral(" ")}});
    EXPECT_EQ(date.text(), QStringLiteral("31/01/2022"));
    EXPECT_TRUE(mandatory.isChecked());
    EXPECT_EQ(tax.currentText(), QStringLiteral("Fully borne"));

    // The cases build on each other: the refused 31 February expects the date stored by the case
    // before it.
    const struct {
        const char* typed;
        const char* stored;  // nullptr: no date
        bool refused;
    } dates[] = {
        {"29/02/2024", "2024-02-29", false},
        {"31/02/2022", "2024-02-29", true},
        {"", nullptr, false},
    };
    for (const auto& c : dates) {
        // Drops the messages of the previous case, so that the count below is this case's own.
        ui->clear();
        date.selectAll();
        // Delete empties the box even when nothing is typed afterwards, which is how the last case
        // clears the date.
        press(&date, Qt::Key_Delete);
        type(&date, QString::fromLatin1(c.typed));
        EXPECT_EQ(dataui::postOrShow(*set), !c.refused) << c.typed;
        EXPECT_EQ(ui->messages().size(), c.refused ? 1 : 0) << c.typed;
        // Abandons the edit a refused date leaves behind, so the next case starts from the stored
        // record.
        set->cancel();
        // From here to the end of the loop body the name date means the stored value and hides the
        // box.
        const QVariant date = stored("SELECT ENTRY_DATE FROM ADJ WHERE EMPCODE = 'E001'");
        EXPECT_EQ(date.isNull(), c.stored == nullptr) << c.typed;
        if (c.stored) {
            EXPECT_EQ(date.toString(), QString::fromLatin1(c.stored)) << c.typed;
        }
    }

    mandatory.click();
    tax.setCurrentIndex(1);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand to stand for the user.
    emit tax.activated(1);
    ASSERT_TRUE(dataui::postOrShow(*set)) << set->lastError().toStdString();
    EXPECT_EQ(stored("SELECT MANDATORY FROM ADJ WHERE EMPCODE = 'E001'").toString(), QStringLiteral("N"));
    // The choice with the null code stores a database NULL, which stays distinct from the single
    // blank stored next.
    EXPECT_TRUE(stored("SELECT TAXTYPE FROM ADJ WHERE EMPCODE = 'E001'").isNull());

    tax.setCurrentIndex(2);
    emit tax.activated(2);
    ASSERT_TRUE(dataui::postOrShow(*set));
    EXPECT_EQ(stored("SELECT TAXTYPE FROM ADJ WHERE EMPCODE = 'E001'").toString(), QStringLiteral(" "));

    // Reading back: the null code and the blank code show their own captions.
    ASSERT_TRUE(set->seek(1));
    EXPECT_EQ(tax.currentText(), QStringLiteral("None"));
    EXPECT_FALSE(mandatory.isChecked());
    ASSERT_TRUE(set->seek(2));
    EXPECT_EQ(tax.currentText(), QStringLiteral("Blank"));
}

TEST_F(RecordEditingTest, TheLookupComboStoresTheKeyChosenInItsListItsDialogOrTyped)
{
    dataui::DbLookupCombo name(set.get(), QStringLiteral("NAME"));
    // The first column of each row is the key that is stored and shown; the second is further
    // information for the list.
    name.setRows({QStringLiteral("Name"), QStringLiteral("Full name")},
                 {{QStringLiteral("LIM"), QStringLiteral("Lim Ah Kow")}, {QStringLiteral("TAN"), QStringLiteral("Tan Mei")},
                  {QStringLiteral("WONG"), QStringLiteral("Wong Siew")}});
    EXPECT_EQ(name.model()->columnCount(), 2);
    EXPECT_EQ(name.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Full name"));
    EXPECT_EQ(name.currentText(), QStringLiteral("TAN"));
    // TAN is found as the second row, so the list opens at the record's own value.
    EXPECT_EQ(name.currentIndex(), 1);

    name.setCurrentIndex(2);
    emit name.activated(2);
    ASSERT_TRUE(dataui::postOrShow(*set)) << set->lastError().toStdString();
    EXPECT_EQ(stored("SELECT NAME FROM ADJ WHERE EMPCODE = 'E001'").toString(), QStringLiteral("WONG"));

    QStringList asked;
    QString answer;
    // The lambda captures by reference, so changing answer between two key presses changes what
    // the dialog returns.
    name.setLookupDialog([&](const QString& current) {
        asked << current;
        return answer;
    });
    press(&name, Qt::Key_F2);  // cancelled: nothing changes
    // A cancelled dialog must not even put the record in Edit, or leaving the row would cause a
    // needless store.
    EXPECT_FALSE(set->isEditing());
    answer = QStringLiteral("LIM");
    press(&name, Qt::Key_F2);
    // Both calls were offered the record's current key, since the cancelled one changed nothing.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("WONG"), QStringLiteral("WONG")}));
    ASSERT_TRUE(dataui::postOrShow(*set)) << set->lastError().toStdString();
    EXPECT_EQ(stored("SELECT NAME FROM ADJ WHERE EMPCODE = 'E001'").toString(), QStringLiteral("LIM"));

    // A key typed beside the list is stored as typed, without the blanks around it.
    name.lineEdit()->selectAll();
    // Text goes to the combo's inner line edit, whereas F2 above is handled by the combo itself.
    press(name.lineEdit(), Qt::Key_Delete);
    type(name.lineEdit(), QStringLiteral("0 "));
    ASSERT_TRUE(dataui::postOrShow(*set)) << set->lastError().toStdString();
    // The key 0 is not in the list, so the list only suggests values and does not limit them.
    EXPECT_EQ(stored("SELECT NAME FROM ADJ WHERE EMPCODE = 'E001'").toString(), QStringLiteral("0"));

    ASSERT_TRUE(set->seek(1));
    EXPECT_EQ(name.currentText(), QStringLiteral("LIM"));
    // Moving to another record selects that record's row: LIM is the first.
    EXPECT_EQ(name.currentIndex(), 0);
}

// On an empty form the first key, click or choice creates the record; the new record's defaults fill
// the other boxes, while the box that created it keeps what the user gave it.
TEST_F(RecordEditingTest, TheFirstInputOnAnEmptyFormCreatesTheRecordAndIsKept)
{
    // No row has this key, so the set opens empty. The hook below gives new records the same key,
    // which keeps them inside the filter.
    set->table().setFilter(QStringLiteral("EMPCODE = :E"), {{QStringLiteral("E"), QStringLiteral("E009")}});
    ASSERT_TRUE(set->open()) << set->lastError().toStdString();
    ASSERT_EQ(set->recordCount(), 0);
    // These defaults arrive while the first input is being handled. NAME becomes NA at the first
    // letter, yet the box must end with the whole word hello.
    set->setNewRecordHook([](db::RecordSet& row) {
        row.setValue(QStringLiteral("EMPCODE"), QStringLiteral("E009"));
        row.setValue(QStringLiteral("NAME"), QStringLiteral("NA"));
        row.setValue(QStringLiteral("MANDATORY"), QStringLiteral("N"));
        row.setValue(QStringLiteral("TAXTYPE"), QStringLiteral("F"));
    });
    const QList<dataui::DbChoice::Item> taxTypes{{QStringLiteral("Fully borne"), QStringLiteral("F")},
                                                 {QStringLiteral("Partly borne"), QStringLiteral("P")}};
    // Each expected text differs from the defaults NA|N|F in the one field that the input touched.
    const struct {
        const char* what;
        std::function<void(dataui::DbEdit&, dataui::DbCheckBox&, dataui::DbChoice&)> input;
        const char* stored;  // NAME|MANDATORY|TAXTYPE
    } cases[] = {
        {"a name typed", [](dataui::DbEdit& name, dataui::DbCheckBox&, dataui::DbChoice&) { type(&name, QStringLiteral("hello")); },
         "hello|N|F"},
        {"the box ticked", [](dataui::DbEdit&, dataui::DbCheckBox& box, dataui::DbChoice&) { box.click(); }, "NA|Y|F"},
        {"a type chosen",
         [](dataui::DbEdit&, dataui::DbCheckBox&, dataui::DbChoice& choice) {
             choice.setCurrentIndex(1);
             emit choice.activated(1);
         },
         "NA|N|P"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the record stored by the previous case; the refresh then makes the form empty
        // again, which every case needs.
        exec(*conn, "DELETE FROM ADJ WHERE EMPCODE = 'E009'");
        ASSERT_TRUE(set->refresh());
        // Fresh boxes for each case, so that no text or tick is carried over from the last one.
        dataui::DbEdit name(set.get(), QStringLiteral("NAME"));
        dataui::DbCheckBox mandatory(QStringLiteral("Mandatory"), set.get(), QStringLiteral("MANDATORY"), QStringLiteral("Y"),
                                     QStringLiteral("N"));
        dataui::DbChoice tax(set.get(), QStringLiteral("TAXTYPE"), taxTypes);
        c.input(name, mandatory, tax);
        EXPECT_EQ(set->state(), db::RecordSet::State::Insert);
        // Taken before the store, so it shows that the defaults reached the other boxes at once.
        const QString shown = name.text() + '|' + (mandatory.isChecked() ? "Y" : "N") + '|' + tax.currentCode();
        EXPECT_EQ(shown.toStdString(), c.stored) << "the boxes show the new record with the input in it";
        ASSERT_TRUE(dataui::postOrShow(*set)) << set->lastError().toStdString();
        EXPECT_EQ(stored("SELECT NAME || '|' || MANDATORY || '|' || TAXTYPE FROM ADJ WHERE EMPCODE = 'E009'").toString().toStdString(),
                  c.stored);
    }
}

// A two-digit year (a desktop's short format, d/M/yy or M/d/yy) is a year of this century, and four
// digits are taken in the same box; the box shows the year with its century.
TEST_F(RecordEditingTest, ATwoDigitYearIsOfThisCenturyAndTheBoxShowsItsCentury)
{
    // 99 becomes 2099, as there is no sliding window back into the last century. For a two-digit
    // format, years of one or three digits are refused, and a four-digit format refuses 22.
    // Impossible days such as 31/2/22 are refused rather than moved into March. A quoted yy in the
    // format is plain text, not a year.
    const struct {
        const char* format;
        const char* typed;
        const char* date;  // empty: refused
    } cases[] = {
        {"d/M/yy", "15/3/22", "2022-03-15"},     {"d/M/yy", "1/12/22", "2022-12-01"},  {"d/M/yy", "1/12/2022", "2022-12-01"},
        {"d/M/yy", "29/2/00", "2000-02-29"},     {"d/M/yy", "31/12/99", "2099-12-31"}, {"M/d/yy", "3/15/22", "2022-03-15"},
        {"dd.MM.yy", "15.03.22", "2022-03-15"},  {"d MMM yy", "15 Mar 22", "2022-03-15"}, {"'yy' d/M/yy", "yy 15/3/22", "2022-03-15"},
        {"d/M/yy", "15/3/2", ""},                {"d/M/yy", "15/3/022", ""},           {"d/M/yy", "31/2/22", ""},
        {"dd/MM/yyyy", "15/03/2022", "2022-03-15"}, {"dd/MM/yyyy", "15/03/22", ""},
        {"dd/MM/yyyy", "1/7/2022", "2022-07-01"}, {"dd/MM/yyyy", "1/7", ""},         {"dd/MM/yyyy", "31/02/2022", ""},   {"d MMM yyyy", "15 Mar 2022", "2022-03-15"},
    };
    for (const auto& c : cases) {
        // A refused text gives an invalid QDate, whose ISO text is empty and so matches the empty
        // column of the table.
        const QDate date = dataui::typedDate(QString::fromLatin1(c.typed), QString::fromLatin1(c.format));
        EXPECT_EQ(date.toString(Qt::ISODate).toStdString(), c.date) << c.format << " " << c.typed;
    }
    // Only an unquoted two-digit year is widened; formats that already have four digits come back
    // unchanged.
    const struct {
        const char* format;
        const char* shown;
    } formats[] = {{"d/M/yy", "d/M/yyyy"}, {"M/d/yy", "M/d/yyyy"}, {"dd.MM.yy", "dd.MM.yyyy"}, {"'yy' d/M/yy", "'yy' d/M/yyyy"},
                   {"dd/MM/yyyy", "dd/MM/yyyy"}, {"d MMM yyyy", "d MMM yyyy"}};
    for (const auto& f : formats)
        EXPECT_EQ(dataui::fourDigitYearFormat(QString::fromLatin1(f.format)).toStdString(), f.shown) << f.format;

    // Through the box, as typed.
    dataui::DbDateEdit date(set.get(), QStringLiteral("ENTRY_DATE"));
    // Changing the format redraws the date the box already holds, at once with four digits.
    date.setDateFormat(QStringLiteral("d/M/yy"));
    EXPECT_EQ(date.text(), QStringLiteral("31/1/2022"));
    date.selectAll();
    press(&date, Qt::Key_Delete);
    type(&date, QStringLiteral("15/3/22"));
    ASSERT_TRUE(dataui::postOrShow(*set)) << set->lastError().toStdString();
    EXPECT_EQ(stored("SELECT ENTRY_DATE FROM ADJ WHERE EMPCODE = 'E001'").toString(), QStringLiteral("2022-03-15"));
    EXPECT_EQ(date.text(), QStringLiteral("15/3/2022"));
}

// Adds a grid over the same record set, so edits made through the model can be checked against the
// set and the table.
class RecordGridTest : public RecordEditingTest {
protected:
    void SetUp() override
    {
        RecordEditingTest::SetUp();
        // The grid is the model's parent and deletes it. The tilde in a title marks a line break,
        // and the final true makes EMPCODE read-only.
        model = new dataui::RecordGridModel(set.get(),
                                            {{QStringLiteral("EMPCODE"), QStringLiteral("Employee~No"), dataui::GridColumn::Editor::Text, {}, {}, {}, {}, {}, true},
                                             {QStringLiteral("NAME"), QStringLiteral("Name")},
                                             {QStringLiteral("AMOUNT"), QStringLiteral("Amount"), dataui::GridColumn::Editor::Number, QStringLiteral("#,##0.00")}},
                                            &grid);
        // The tick column takes position 0 and moves the fields up by one: EMPCODE is 1, NAME 2
        // and AMOUNT 3 in the tests below.
        model->setSelectionColumn(true);
        grid.setRecordModel(model);
    }
    // A member of the derived class, so it is destroyed before the record set and connection of
    // the base class.
    dataui::RecordGrid grid;
    dataui::RecordGridModel* model = nullptr;
};

TEST_F(RecordGridTest, TitlesFormatsAndReadOnlyColumns)
{
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Employee\nNo"));
    EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("10.00"));
    exec(*conn, "UPDATE ADJ SET AMOUNT = 1234567.5 WHERE EMPCODE = 'E001'");
    // The update above went past the record set, so the grid learns of it through this refresh.
    ASSERT_TRUE(set->refresh());
    EXPECT_EQ(model->data(model->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("1,234,567.50"));
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    // The model refuses the write itself and does not rely on the view respecting the flags.
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("X"), Qt::EditRole));
}

TEST_F(RecordGridTest, TheRowIsStoredWhenTheUserMovesOffIt)
{
    // The row is made current first, because the record set edits its current record.
    grid.setCurrentIndex(model->index(1, 2));
    ASSERT_TRUE(model->setData(model->index(1, 2), QStringLiteral("LIM WEI"), Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(1, 3), QStringLiteral("25.5"), Qt::EditRole));
    EXPECT_EQ(set->state(), db::RecordSet::State::Edit);
    // Two cells have been changed, but both wait in the open edit until the cursor leaves the row.
    EXPECT_EQ(stored("SELECT NAME FROM ADJ WHERE EMPCODE = 'E002'").toString(), QStringLiteral("LIM"));

    // Moving to the third row posts both changes together and then moves the record set along.
    grid.setCurrentIndex(model->index(2, 2));
    EXPECT_EQ(set->state(), db::RecordSet::State::Browse);
    EXPECT_EQ(set->recNo(), 2);
    EXPECT_EQ(stored("SELECT NAME FROM ADJ WHERE EMPCODE = 'E002'").toString(), QStringLiteral("LIM WEI"));
    EXPECT_DOUBLE_EQ(stored("SELECT AMOUNT FROM ADJ WHERE EMPCODE = 'E002'").toDouble(), 25.5);

    // A refused store keeps the cursor on the edited row.
    set->setBeforePostHook([](db::RecordSet& row) {
        return row.asString(QStringLiteral("NAME")).isEmpty() ? QStringLiteral("Name required") : QString();
    });
    // Empties the name in memory, which the hook refuses when the next move tries to store the
    // row.
    ASSERT_TRUE(model->setData(model->index(2, 2), QString(), Qt::EditRole));
    grid.setCurrentIndex(model->index(0, 2));
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Name required")});
    EXPECT_EQ(set->recNo(), 2);
    // The view is back on row 2 as well; otherwise grid and record set would point at different
    // records.
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(set->state(), db::RecordSet::State::Edit);
}

TEST_F(RecordGridTest, InsertFillsTheDefaultsAndF4DeletesAfterTheQuestion)
{
    // The hook supplies the key, which the user could not type in the read-only EMPCODE column.
    set->setNewRecordHook([](db::RecordSet& row) {
        row.setValue(QStringLiteral("EMPCODE"), QStringLiteral("E100"));
        row.setValue(QStringLiteral("AMOUNT"), 0);
    });
    press(&grid, Qt::Key_Insert);
    EXPECT_EQ(set->state(), db::RecordSet::State::Insert);
    // The unsaved record already counts as a row, at index 3 after the three stored ones.
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(model->data(model->index(3, 1), Qt::DisplayRole).toString(), QStringLiteral("E100"));
    ASSERT_TRUE(model->setData(model->index(3, 2), QStringLiteral("NEW"), Qt::EditRole));
    // Leaving the new row stores it, just as with an edited one.
    grid.setCurrentIndex(model->index(0, 2));
    EXPECT_EQ(stored("SELECT NAME FROM ADJ WHERE EMPCODE = 'E100'").toString(), QStringLiteral("NEW"));
    EXPECT_EQ(model->rowCount(), 4);

    grid.setCurrentIndex(model->index(1, 2));
    // Answers are queued before the key press, because the question is asked and answered while
    // the press is handled.
    ui->answer(ui::Answer::No, QStringLiteral("Delete record?"));
    press(&grid, Qt::Key_F4);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM ADJ").toInt(), 4);
    ui->answer(ui::Answer::Yes, QStringLiteral("Delete record?"));
    press(&grid, Qt::Key_F4);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM ADJ WHERE EMPCODE = 'E002'").toInt(), 0);
    EXPECT_EQ(model->rowCount(), 3);
    // Nothing is left in the queue, so F4 asked its question both times.
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

TEST_F(RecordGridTest, TheSelectedTitleMarksAndClearsEveryRow)
{
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Selected"));
    ASSERT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model->selectedRows(), QList<int>{1});

    // Stands for a click on the title. One row is already ticked, and the click marks all three
    // instead of inverting each.
    emit grid.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(model->selectedRows(), (QList<int>{0, 1, 2}));
    // The title changes with the state and so tells which of the two the next click will do.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("De-Selected"));
    EXPECT_EQ(model->data(model->index(2, 0), Qt::CheckStateRole).toInt(), Qt::Checked);

    emit grid.horizontalHeader()->sectionClicked(0);
    EXPECT_TRUE(model->selectedRows().isEmpty());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Selected"));

    emit grid.horizontalHeader()->sectionClicked(2);  // another title changes nothing
    EXPECT_TRUE(model->selectedRows().isEmpty());
}

TEST_F(RecordGridTest, TheSearchBoxMovesToTheFirstRowBeginningWithTheText)
{
    QComboBox fields;
    QLineEdit text;
    // Each pair is the caption offered in the box and the field that is searched for it.
    dataui::GridSearch search(set.get(), &fields, &text, {{QStringLiteral("EMP_NO"), QStringLiteral("EMPCODE")}, {QStringLiteral("EMP_NAME"), QStringLiteral("NAME")}});
    EXPECT_EQ(fields.currentText(), QStringLiteral("EMP_NO"));
    // The position carries over from case to case. E00 fits all three rows and takes the first; X
    // fits none and leaves the cursor on row 2. The match respects case, so L finds LIM and l
    // finds lee. TAN is found although it lies above the current row.
    const struct {
        int field;
        const char* typed;
        int row;  // where the grid stands afterwards
    } cases[] = {
        {0, "E00", 0}, {0, "E003", 2}, {0, "X", 2}, {1, "L", 1}, {1, "l", 2}, {1, "TAN", 0},
    };
    for (const auto& c : cases) {
        fields.setCurrentIndex(c.field);
        text.clear();
        type(&text, QString::fromLatin1(c.typed));
        EXPECT_EQ(set->recNo(), c.row) << c.typed;
        // The grid has to follow the record set, which is what the search moves.
        EXPECT_EQ(grid.currentIndex().row(), c.row) << c.typed;
    }
}

} // namespace
