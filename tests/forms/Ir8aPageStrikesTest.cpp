// The "Delete where applicable" marks of one IR8A page, set alike on Form IR8A, its customised layout
// and the checking report (user FX, employee E00001 with a monthly commission and donations to Mendaki
// and CDAC): the commission kind not paid is struck out, and a line crosses each fund not given to.
#include "FormFixture.h"
#include "forms/FormIR8A.h"
#include "forms/FormIR8ACHK.h"

namespace {

// Checks which "Delete where applicable" marks appear for one employee, using the same rows for
// three layouts. SetUp stores the commission and donations, firstPage() prints a form and returns
// its first page, and two helpers compare the marks under the element names given by a
// LayoutNames. Commission kinds are marked by a struck-out font, funds by separate line elements
// that are shown or hidden.
class Ir8aPageStrikes : public form_test::FormDemo {
protected:
    void SetUp() override {
        FormDemo::SetUp();
        if (HasFatalFailure())
            return;
        context.UserId = QStringLiteral("FX");
        exec(QStringLiteral("INSERT INTO EMPSERV (EMP_NO, USERID) VALUES ('E00001', 'FX')"));
        exec(QStringLiteral("DELETE FROM IRDX8A WHERE EMPCODE = 'E00001'"));
        exec(QStringLiteral("UPDATE IR8APARA SET COMM_PAYMENT = 'M'"));
        // The X marks Mendaki and CDAC as given to. FUNDAMT is not zero, so those marks count,
        // while OTHER_FUND of 0 leaves the line for other donations showing.
        exec(QStringLiteral("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, BATCH_IND, GROSSWAGE, COMMISSIONAMT, "
                            "FUNDAMT, OTHER_FUND, ISMOSQ, ISCOMC, ISSINDA, ISCDAC, ISEUCF) "
                            "VALUES ('FX', 'E00001', 'C', 'O', 45000, 800, 24, 0, 'X', '', '', 'X', '')"));
        options.EmpNo1 = QStringLiteral("E00001");
        options.EmpNo2 = QStringLiteral("E00001");
        options.BatchLetter = QStringLiteral("O");
        options.BatchRevision = 1;
        options.ActionCode = QStringLiteral("V");
        options.ReportMode = 1;
    }

    template <class Form> static report::RenderPage firstPage(Form& form) {
        const report::RenderedReport pages = printed(form, QStringLiteral("IR8A Report"));
        // A print without pages gives an empty page, and the helpers then stop at the first
        // element they cannot find.
        return pages.pages.empty() ? report::RenderPage{} : pages.pages.front();
    }

    FormRunOptions options;
};

// The names of the same marks in one layout. The order of fundLines has to match the crossed array
// in ExpectFundLines.
struct LayoutNames {
    const char* layout;
    const char* monthly;
    const char* oneTime;
    // Mendaki, Community Chest, SINDA, CDAC, ECF, other donations.
    const char* fundLines[6];
};

void ExpectCommissionStrikes(const report::RenderPage& page, const LayoutNames& names) {
    const report::RenderItem* monthly = page.find(QString::fromLatin1(names.monthly));
    const report::RenderItem* oneTime = page.find(QString::fromLatin1(names.oneTime));
    // An ASSERT in a helper leaves that helper alone; the calling test goes on with its next
    // check.
    ASSERT_NE(monthly, nullptr) << names.layout;
    ASSERT_NE(oneTime, nullptr) << names.layout;
    EXPECT_FALSE(monthly->font.strikeOut()) << names.layout;
    EXPECT_TRUE(oneTime->font.strikeOut()) << names.layout;
}

void ExpectFundLines(const report::RenderPage& page, const LayoutNames& names) {
    // True means not given to. Mendaki and CDAC, at positions 0 and 3, stay uncrossed.
    const bool crossed[6] = {false, true, true, false, true, true};
    for (int i = 0; i < 6; ++i) {
        const report::RenderItem* line = page.find(QString::fromLatin1(names.fundLines[i]));
        ASSERT_NE(line, nullptr) << names.layout << " " << names.fundLines[i];
        EXPECT_EQ(line->visible, crossed[i]) << names.layout << " " << names.fundLines[i];
    }
}

} // namespace

TEST_F(Ir8aPageStrikes, TheFormAndItsCustomisedLayoutMarkTheSameCommissionKindAndFunds) {
    const LayoutNames form{"form",
                           "ppLabelMTH",
                           "ppLabelONETIME",
                           {"plnMENDAKI", "plnCOMC", "plnSINDA", "plnCDAC", "plnEUCF", "plnOTH"}};
    const LayoutNames customised{"customised",
                                 "plbl179",
                                 "plbl180",
                                 {"plnMENDAKI2", "plnCOMC2", "plnSINDA2", "plnCDAC2", "plnEUCF2", "plnOTH2"}};
    for (const LayoutNames* names : {&form, &customised}) {
        // The address tells which entry is in turn, and so which layout the form prints.
        options.chkCustomEA.ticked = names == &customised;
        TFormIR8A ir8a(*conn, context, options);
        const report::RenderPage page = firstPage(ir8a);
        ExpectCommissionStrikes(page, *names);
        ExpectFundLines(page, *names);
    }
}

TEST_F(Ir8aPageStrikes, TheCheckingReportStrikesTheCommissionKindNotPaid) {
    TFormIR8ACHK checking(*conn, context, options);
    // The fund names stay null here, so this set of names serves the commission check alone.
    ExpectCommissionStrikes(firstPage(checking), {"checking", "ppLabelMTH", "ppLabelONETIME", {}});
}
