/*
 * Takes the shared message window through its life: created on demand, filled, cleared, closed by
 * its button and freed, which must also reset the global pointer.
 */
#include "shell/ui/FormInit.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(MessageListWindow, CollectsLinesAndClosesWithItsButton)
{
    TFormInit* form = EnsureFormInit();
    ASSERT_EQ(form, FormInit);
    EXPECT_EQ(EnsureFormInit(), form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Payroll Initialization"));
    EXPECT_TRUE(form->Memo1->isReadOnly());
    EXPECT_EQ(form->bbtnCls->text(), QStringLiteral("&Close"));
    EXPECT_FALSE(form->HasMessages());

    form->AddLine(QStringLiteral("Employee E1 has no service record"));
    // A line put straight into the memo counts as well, so HasMessages has to follow the memo's
    // text and turns false once that is cleared.
    form->Memo1->appendPlainText(QStringLiteral("Employee E2 has no service record"));
    EXPECT_TRUE(form->HasMessages());
    EXPECT_EQ(form->Memo1->toPlainText(),
              QStringLiteral("Employee E1 has no service record\nEmployee E2 has no service record"));
    form->Memo1->clear();
    EXPECT_FALSE(form->HasMessages());

    form->show();
    form->bbtnCls->click();
    EXPECT_FALSE(form->isVisible());

    FreeFormInit();
    EXPECT_EQ(FormInit, nullptr);
}

}  // namespace
