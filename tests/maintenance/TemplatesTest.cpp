// The import templates that the build puts beside the program, read back in both formats.
#include "platform/xls/Workbook.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Opens each template twice, as .xls and as .xlsx, and holds both to the same expectations, so the
// two formats cannot drift apart. The named titles are samples; the cell count at the end covers
// the columns that are not named.
TEST(ImportTemplatesTest, TitleRowsHoldTheColumnTitlesAndTheFirstDataRowIsEmpty)
{
    const struct {
        const char* name;
        const char* title;
        // Counted from 1. The column titles stand in the row above, so 9 puts them in row 8.
        int firstDataRow;
        std::vector<std::pair<const char*, const char*>> titles;  // column, title
        const char* lastColumn;
    } templates[] = {
        {"Import_Detail_Template", "Import Benefits In Kind", 9,
         {{"A", "EMPCODE"}, {"B", "RESIDENCE_VALUE"}, {"J", "AV/RENT_EMPLOYER"}, {"AJ", "NO_OF_EMP_SHARE"}, {"BD", "ID_NOS"}, {"BE", "REC_COUNT_ID"}}, "BE"},
        {"Import_IR8AAdjustment_Template", "Import IR8A Adjustment", 4,
         {{"A", "EMPCODE"}, {"B", "GROSSWAGE"}, {"K", "GRATUITY2"}, {"S", "VALUEINKIND"}, {"W", "LIPD"}, {"X", "COMPANY_CODE"}}, "X"},
        {"Import_Share_Template", "Import Share Option", 10,
         {{"A", "Plan line kind (A_ESOP, B_EESOP, C_CSOP, D_ERIS)"}, {"B", "Employee number"}, {"F", "Date of grant (dd/mm/yyyy)"},
          {"H", "Exercise price (at most 5 decimals)"}, {"Q", "Company code"}}, "Q"},
    };
    for (const auto& t : templates) {
        for (const char* extension : {".xls", ".xlsx"}) {
            const QString path = QStringLiteral(KOVRA_BIN_DIR "/") + QString::fromLatin1(t.name) + QString::fromLatin1(extension);
            SCOPED_TRACE(path.toStdString());
            // A missing file ends the whole test here, so the templates after it in the table go
            // unchecked in that run.
            ASSERT_TRUE(QFileInfo::exists(path));
            xls::Workbook book;
            ASSERT_TRUE(book.open(path)) << book.errorString().toStdString();
            EXPECT_EQ(book.cellText(QStringLiteral("A1")).toStdString(), t.title);
            const QString header = QString::number(t.firstDataRow - 1);
            for (const auto& [column, title] : t.titles)
                EXPECT_EQ(book.cellText(QString::fromLatin1(column) + header).toStdString(), title) << column;
            // Nothing after the last column, nothing between the title and the header, no data.
            const QString last = QString::fromLatin1(t.lastColumn);
            // Steps the last letter by one: X gives Y, BE gives BF. A last column ending in Z
            // would not carry over, so such a template needs another calculation.
            const QString next = last.size() == 1 ? QString(QChar(last[0].unicode() + 1)) : last.left(1) + QChar(last[1].unicode() + 1);
            EXPECT_EQ(book.cellText(next + header), QString());
            EXPECT_EQ(book.cellText(QStringLiteral("A2")), QString());
            const QString data = QString::number(t.firstDataRow);
            EXPECT_EQ(book.cellText(QStringLiteral("A") + data), QString());
            EXPECT_EQ(book.cellText(last + data), QString());
            // One cell for the title in A1 plus one for each column up to the last: X gives 1 + 24
            // = 25, BE gives 1 + 26 * 2 + 5 = 58. A stray cell anywhere, or a column without its
            // title, changes the count.
            EXPECT_EQ(book.cellCount(), 1 + (last.size() == 1 ? last[0].unicode() - 'A' + 1 : 26 * (last[0].unicode() - 'A' + 1) + last[1].unicode() - 'A' + 1));
        }
    }
}

} // namespace
