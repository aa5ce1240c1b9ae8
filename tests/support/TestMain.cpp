// Shared main of the test executables: a QApplication (offscreen in CI) for the widget tests.
#include "platform/ui/DefaultButton.h"
#include "platform/ui/WheelRule.h"
#include "platform/ui/WindowFit.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("kovra-iras");
    // The windows answer Return as the program's do.
    ui::installDefaultButtonRule();
    ui::installPopupRule();
    ui::installWheelRule();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
