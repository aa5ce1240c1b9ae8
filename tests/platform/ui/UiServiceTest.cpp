/*
 * Checks two implementations behind the ui functions: the Qt service, which passes addresses to
 * the desktop, and the scripted one that tests use in place of a user. For the first, URL handlers
 * catch what would otherwise open a browser or viewer. For the second, a guard makes its script
 * the current ui::service() for its scope, answers are queued before the calls that use them, and
 * the texts shown are read back afterwards.
 */
#include "platform/ui/QtUi.h"

#include "support/ScriptedUi.h"

#include <QDesktopServices>
#include <QDialog>
#include <QUrl>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's handlers of the schemes a test hands it.
class DesktopHandlers : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, "take", through the meta-object. Hence Q_OBJECT, the
    // public slot and the moc include at the end; renaming the slot means changing this string
    // too.
    DesktopHandlers()
    {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "take");
    }
    // URL handlers are registered for the whole process, so they are taken out again when the test
    // ends.
    ~DesktopHandlers() override
    {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList taken;

public slots:
    void take(const QUrl& address) { taken << address.toString(QUrl::FullyEncoded); }
};

TEST(QtUiService, HandsTheDesktopAWebPageAsAWebAddressAndADocumentAsAFile)
{
    DesktopHandlers desktop;
    ui::QtService service;

    QUrl page(QStringLiteral("https://help.example/update/?drawer=irasinfo"), QUrl::StrictMode);
    ASSERT_TRUE(page.isValid());
    EXPECT_TRUE(service.openWebPage(page));
    EXPECT_TRUE(service.openDocument(QStringLiteral("/tmp/reports/IR8A 2022.pdf")));

    // The addresses are joined by one space, in call order. The space in the file name arrives as
    // %20, so it can't be mistaken for the separator.
    EXPECT_EQ(desktop.taken.join(QLatin1Char(' ')).toStdString(),
              "https://help.example/update/?drawer=irasinfo file:///tmp/reports/IR8A%202022.pdf");
}

TEST(ScriptedUiService, AnswersQuestionsInOrderAndRecordsTheTexts)
{
    testing_support::ScriptedUiGuard ui;
    // The second argument ties the answer to a question containing that text: "Terminate" fits
    // "Terminate processing ?". The next answer has no such tie.
    ui->answer(ui::Answer::Yes, QStringLiteral("Terminate"));
    ui->answer(ui::Answer::Cancel);

    ui::showMessage(QStringLiteral("Done."), ui::Icon::Information, QStringLiteral("Caption"));
    EXPECT_TRUE(ui::confirm(QStringLiteral("Terminate processing ?")));
    EXPECT_EQ(ui::ask(QStringLiteral("Save changes?"), ui::Buttons::YesNoCancel), ui::Answer::Cancel);
    ui::showError(QStringLiteral("It failed."));

    EXPECT_EQ(ui->messages(), (QStringList{QStringLiteral("Done."), QStringLiteral("It failed.")}));
    EXPECT_EQ(ui->questions(), (QStringList{QStringLiteral("Terminate processing ?"), QStringLiteral("Save changes?")}));
    // Messages and questions share this one list in call order, so the error shown last is at
    // index 3.
    ASSERT_EQ(ui->shown().size(), 4u);
    EXPECT_EQ(ui->shown()[0].caption, QStringLiteral("Caption"));
    EXPECT_EQ(ui->shown()[3].icon, ui::Icon::Error);
    EXPECT_TRUE(ui->sawText(QStringLiteral("failed")));
    EXPECT_EQ(ui->pendingAnswers(), 0);
}

TEST(ScriptedUiService, AnswersConfirmWithNoAndScriptsDialogsAndChoices)
{
    testing_support::ScriptedUiGuard ui;
    ui->answer(ui::Answer::No);
    // The handler's return value becomes execDialog's result; 7 rather than -1 shows that it was
    // given the dialog titled "Pick".
    ui->onDialog([](QDialog& d) { return d.windowTitle() == QStringLiteral("Pick") ? 7 : -1; });
    ui->onFolder(QStringLiteral("/tmp/out"));

    EXPECT_FALSE(ui::confirm(QStringLiteral("Proceed?")));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Pick"));
    EXPECT_EQ(ui::execDialog(dialog), 7);
    EXPECT_EQ(ui::chooseFolder(QStringLiteral("Folder")), QStringLiteral("/tmp/out"));
    ui::quit(3);
    EXPECT_EQ(ui->quitCode, 3);
}

TEST(ScriptedUiService, FlagsQuestionsNobodyScripted)
{
    // The guard lives inside the statement, so a failure reported while it is destroyed is caught
    // here as well.
    EXPECT_NONFATAL_FAILURE(
        {
            testing_support::ScriptedUiGuard ui;
            ui::confirm(QStringLiteral("Unexpected?"));
        },
        "unexpected question");
    EXPECT_NONFATAL_FAILURE(
        {
            testing_support::ScriptedUiGuard ui;
            ui->answer(ui::Answer::Yes, QStringLiteral("Delete"));
            ui::confirm(QStringLiteral("Print?"));
        },
        "answered with the answer meant for");
}

TEST(ScriptedUiService, TheGuardRestoresThePreviousService)
{
    ui::Service* before = &ui::service();
    {
        testing_support::ScriptedUiGuard ui;
        EXPECT_EQ(&ui::service(), &ui.get());
        {
            testing_support::ScriptedUiGuard inner;
            EXPECT_EQ(&ui::service(), &inner.get());
        }
        EXPECT_EQ(&ui::service(), &ui.get());
    }
    EXPECT_EQ(&ui::service(), before);
}

}  // namespace

#include "UiServiceTest.moc"
