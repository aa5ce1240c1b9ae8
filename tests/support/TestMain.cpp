// Shared main of the test executables: a QApplication (offscreen in CI) for the widget tests.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("kovra-iras");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
