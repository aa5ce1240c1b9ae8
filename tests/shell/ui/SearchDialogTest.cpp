// The "Search Dialog" over the demo company's code table: a contained text ignoring case, the
// caller's column list, and the value the opener reads afterwards.
#include "shell/ui/FormSearch2.h"
#include "shell/SearchDialog.h"
#include "WindowSelectionDemo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Drives TFormSearch2 over the demo's CODE table, both directly and through ShowSearchDialog with
// a scripted answer. The form gets a base statement and a list of searchable columns, FormShow
// fills the combo and the grid, and SearchClick lists the rows whose chosen column contains the
// typed text. The tests run once for each database kind in the parameter list.
class SearchDialogTest : public selectiontest::WindowSelectionDemoBothKinds {
protected:
    void SetUp() override { openDemo(); }

    // DESC is an SQL keyword and needs its quotes. The order of the selected columns fixes the
    // grid: DESC is column 2.
    const QString base = "SELECT CODE, CATEGORY, \"DESC\" FROM CODE ";
    const QStringList columns{"\"DESC\"", "CODE"};

    static QStringList gridColumn(const TFormSearch2& form, int c)
    {
        QStringList values;
        // item() returns null for a cell that was never filled, so this relies on the form setting
        // an item even for a NULL description.
        for (int row = 0; row < form.Grid->rowCount(); ++row)
            values << form.Grid->item(row, c)->text();
        return values;
    }
};

TEST_P(SearchDialogTest, FindsByContainedTextIgnoringCase)
{
    // A code without a description: its DESC is stored as NULL and an empty search still lists it.
    db::Query add(conn());
    add.setSql("INSERT INTO CODE (CATEGORY, CODE, \"DESC\") VALUES ('DEP', 'NODESC', :D)");
    add.bind("D", QString());
    ASSERT_TRUE(add.exec()) << add.lastError().toStdString();
    // Confirms that the null QString was stored as NULL and not as an empty text, which the empty
    // search below depends on.
    ASSERT_EQ(column("SELECT COUNT(*) FROM CODE WHERE \"DESC\" IS NULL"), QStringList{"1"});
    QStringList descs = column("SELECT COALESCE(\"DESC\", '') FROM CODE");
    struct Case {
        const char* typed;
    } cases[] = {{"man"}, {"MAN"}, {"eR"}, {""}, {"zzz"}};
    TFormSearch2 form(conn());
    form.setBaseSql(base);
    form.setSearchColumns(columns);
    form.FormShow();
    EXPECT_EQ(form.ComboSearchBy->currentText(), "\"DESC\"");
    EXPECT_EQ(form.resultCount(), descs.size());
    for (const Case& c : cases) {
        form.EditSearchText->setText(c.typed);
        ASSERT_TRUE(form.SearchClick());
        QStringList expected;
        for (const QString& d : descs)
            if (d.contains(QString(c.typed), Qt::CaseInsensitive))
                expected << d;
        // The form gets its order from the database, so this sort must agree with it for the
        // demo's descriptions.
        expected.sort();
        QStringList found = gridColumn(form, 2);
        EXPECT_EQ(found, expected) << c.typed;  // ordered by the searched column
    }
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join('|').toStdString();
}

TEST_P(SearchDialogTest, TypedQuotesAreBoundAndOnlyListedColumnsAreSearched)
{
    TFormSearch2 form(conn());
    form.setBaseSql(base);
    form.setSearchColumns(columns);
    form.FormShow();
    // Pasted into the statement, this text could match every row; as a bound value it is merely a
    // text that no description contains.
    form.EditSearchText->setText("x') OR 1=1 --");
    ASSERT_TRUE(form.SearchClick());
    EXPECT_EQ(form.resultCount(), 0);

    db::Query q(conn());
    // CATEGORY is in the base statement but not in the caller's list. The next call lists its
    // column, yet that is no plain column name. Both are refused and leave the statement empty.
    EXPECT_FALSE(shell::SetSearchStatement(q, base, "CATEGORY", columns, "DEP"));
    EXPECT_FALSE(shell::SetSearchStatement(q, base, "CODE) OR (1", {"CODE) OR (1"}, "DEP"));
    EXPECT_TRUE(q.sql().isEmpty());
}

TEST_P(SearchDialogTest, OpenerReadsTheResultColumnOfTheCurrentRow)
{
    ui->onDialog([](QDialog& d) {
        auto& form = dynamic_cast<TFormSearch2&>(d);
        form.FormShow();
        // Index 1 is CODE, the second entry of the column list.
        form.ComboSearchBy->setCurrentIndex(1);
        form.EditSearchText->setText("sal");
        form.SearchClick();
        form.GridDoubleClick(0);  // SAL before SALES
        return form.result();
    });
    QString value = "stale";
    EXPECT_TRUE(shell::ShowSearchDialog(base, "DESC", columns, value, {"Y"}, {"CODE"}));
    EXPECT_EQ(value, "Sales");

    ui->onDialog([](QDialog& d) {
        auto& form = dynamic_cast<TFormSearch2&>(d);
        form.FormShow();
        form.EditSearchText->setText("no such text");
        form.SearchClick();
        return int(QDialog::Rejected);
    });
    // The value still holds "Sales" from the first call, so an empty result shows that a cancel
    // clears it.
    EXPECT_FALSE(shell::ShowSearchDialog(base, "CODE", columns, value, {}, {}));
    EXPECT_EQ(value, QString());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothKinds, SearchDialogTest, KOVRA_BOTH_DEMO_KINDS);
