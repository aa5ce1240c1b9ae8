// The report's windows: the preview and the print dialog, answered through the scripted ui service.
#include "../ListingFixture.h"
#include "platform/report/QtOutput.h"
#include "support/ScriptedUi.h"

#include <QDialog>
#include <QPrintPreviewWidget>
#include <gtest/gtest.h>

using namespace report;
using report_testing::makeListing;

namespace {

TEST(ReportOutput, PreviewWindowIsMaximisedWithTheLayoutsCaptionAndAllPages)
{
    testing_support::ScriptedUiGuard scripted;
    auto listing = makeListing(100);
    listing->layout.setPreviewCaption("Error Report");
    // The start value -1 differs from any real count, so a dialog without a preview widget fails
    // the check below.
    int pages = -1;
    bool maximised = false;
    // The handler stands in for the user: it looks at the dialog while it exists and then rejects
    // it. Results go out by reference and are checked after preview returns.
    scripted->onDialog([&](QDialog& dialog) {
        maximised = dialog.windowState().testFlag(Qt::WindowMaximized);
        if (auto* widget = dialog.findChild<QPrintPreviewWidget*>()) {
            // The widget builds its pages on an update, so the count is read only after one.
            widget->updatePreview();
            pages = widget->pageCount();
        }
        return int(QDialog::Rejected);
    });
    QtOutput().preview(listing->layout);
    ASSERT_EQ(scripted->dialogTitles.size(), 1u);
    EXPECT_EQ(scripted->dialogTitles[0], "Error Report");
    EXPECT_TRUE(maximised);
    EXPECT_EQ(pages, 3);
}

TEST(ReportOutput, CancelledPrintDialogPrintsNothing)
{
    testing_support::ScriptedUiGuard scripted;
    auto listing = makeListing(3);
    // Refusing the printer is the user's choice and not an error, so print returns false without a
    // message.
    scripted->onPrinter(false);
    EXPECT_FALSE(QtOutput().print(listing->layout, {}));
    EXPECT_TRUE(scripted->messages().isEmpty());
}

} // namespace
