/*
 * Checks the download of an import template, from the choice of the file name to the copy on disk
 * and its opening. The fixture places two small templates in the program folder, and the tests
 * then either run the whole command with a scripted dialog or drive the dialog directly. File
 * contents serve as the evidence: each template has its own text, so a copy shows which source it
 * came from and whether it was overwritten. Windows paths are typed as a user would type them and
 * mapped to real ones before the files are read.
 */
#include "maintenance/TemplateDownload.h"
#include "maintenance/ui/FormDownload.h"
#include "platform/paths/Paths.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

using testing_support::ScriptedUiGuard;

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one, so a failed
// comparison shows which of the two happened.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces the whole content, as WriteOnly truncates, and closes the file when the function
// returns. It creates no folders. A failed ASSERT leaves only this helper, not the test that
// called it.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

class FormDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeAll(paths::join(paths::programFolder(), QStringLiteral("Import_Share_Template.xls")), "xls template");
        writeAll(paths::join(paths::programFolder(), QStringLiteral("Import_Share_Template.xlsx")), "xlsx template");
    }

    // Shows the command's dialog; the handler types the folder and presses the button.
    void download(const QString& fileType, const QString& folder)
    {
        ui->onDialog([folder](QDialog& dialog) {
            auto& form = static_cast<TFormDownload&>(dialog);
            // FormShow comes first so that the default folder can be checked. The folder typed
            // afterwards is then the one the button reads.
            form.FormShow();
            EXPECT_EQ(form.DirectoryEdit1->text(), QStringLiteral("C:\\REPORTS"));
            form.DirectoryEdit1->setText(folder);
            form.BitBtn1Click();
            return form.result();
        });
        DownloadImportTemplate(QStringLiteral("Import_Share_Template"), fileType);
    }

    // Declared before the scripted interface, so the environment is destroyed after it.
    testing_support::TestEnvironment env;
    ScriptedUiGuard ui;
};

// Spaces around the type are ignored, and a type that is not recognised falls back to xlsx.
TEST_F(FormDownloadTest, TheFileTypeChoosesTheTemplate)
{
    const struct {
        const char* fileType;
        const char* name;
    } cases[] = {
        {"Excel (*.xls)", "Import_Share_Template.xls"},
        {"Excel (*.xlsx)", "Import_Share_Template.xlsx"},
        {" Excel (*.xls) ", "Import_Share_Template.xls"},
        {"CSV", "Import_Share_Template.csv"},
        {"anything else", "Import_Share_Template.xlsx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maintenance::TemplateFileName(QStringLiteral("Import_Share_Template"), QString::fromLatin1(c.fileType)).toStdString(), c.name);
    EXPECT_EQ(maintenance::TemplateFileTypes().first(), QStringLiteral("Excel (*.xls)"));
}

// The second run adds a trailing backslash to the folder and must still reach the same file. The
// changed template text proves that the existing copy was replaced, not kept.
TEST_F(FormDownloadTest, DownloadIntoAMissingNestedFolderTwiceWritesThenOverwritesAndOpensTheCopy)
{
    const QString copy = paths::mapWindowsPath(QStringLiteral("C:\\REPORTS\\NEW\\DEEP\\Import_Share_Template.xls"));
    download(QStringLiteral("Excel (*.xls)"), QStringLiteral("C:\\REPORTS\\NEW\\DEEP"));
    EXPECT_EQ(readAll(copy), QByteArray("xls template"));
    EXPECT_EQ(ui->dialogTitles, std::vector<QString>{QStringLiteral("Download Template")});

    writeAll(paths::join(paths::programFolder(), QStringLiteral("Import_Share_Template.xls")), "newer template");
    download(QStringLiteral("Excel (*.xls)"), QStringLiteral("C:\\REPORTS\\NEW\\DEEP\\"));
    EXPECT_EQ(readAll(copy), QByteArray("newer template"));
    // The copy is opened after each download, the overwriting one included.
    EXPECT_EQ(ui->openedDocuments, (QStringList{copy, copy}));
    EXPECT_TRUE(ui->messages().isEmpty()) << ui->messages().join(QLatin1Char('|')).toStdString();
}

// SetUp writes no template of this name, so the command has to stop before it asks for a folder.
TEST_F(FormDownloadTest, AMissingTemplateIsReportedWithoutADialog)
{
    DownloadImportTemplate(QStringLiteral("Import_Detail_Template"), QStringLiteral("Excel (*.xlsx)"));
    EXPECT_EQ(ui->messages(), QStringList{QStringLiteral("Can not locate template : ") +
                                          paths::join(paths::programFolder(), QStringLiteral("Import_Detail_Template.xlsx"))});
    EXPECT_TRUE(ui->dialogTitles.empty());
}

TEST_F(FormDownloadTest, AnEmptyOrUnwritableFolderIsRefusedAndTheDialogStaysOpen)
{
    // A file where a folder would have to be created.
    ASSERT_TRUE(QDir().mkpath(paths::mapWindowsPath(QStringLiteral("C:\\"))));
    writeAll(paths::mapWindowsPath(QStringLiteral("C:\\BLOCKED")), "a file");
    const struct {
        const char* folder;
        const char* message;
    } cases[] = {
        {"", "Please select the folder to download to."},
        {"   ", "Please select the folder to download to."},
        {"C:\\BLOCKED\\SUB", "Cannot create the folder"},
    };
    for (const auto& c : cases) {
        ui->clear();
        TFormDownload form;
        // The dialog is built here without the command, so the test sets the source path and file
        // name itself.
        form.TemplatePath = paths::join(paths::programFolder(), QStringLiteral("Import_Share_Template.xls"));
        form.TemplateFileName = QStringLiteral("Import_Share_Template.xls");
        form.DirectoryEdit1->setText(QString::fromLatin1(c.folder));
        form.BitBtn1Click();
        ASSERT_EQ(ui->messages().size(), 1) << c.folder;
        EXPECT_TRUE(ui->messages().first().contains(QString::fromLatin1(c.message))) << ui->messages().first().toStdString();
        // Rejected is also the result a fresh QDialog starts with, so this shows that the button
        // did not accept the dialog.
        EXPECT_EQ(form.result(), QDialog::Rejected) << c.folder;
        EXPECT_TRUE(ui->openedDocuments.isEmpty());
    }
}

} // namespace
