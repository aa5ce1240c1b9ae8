// Shared main of the test executables of logic without windows: a QCoreApplication, so a window
// created from the logic under test fails the test instead of appearing. Built with KOVRA_TEST_GUI
// it is a QGuiApplication (offscreen unless told otherwise), which Qt's fonts need; still no widgets.
#ifdef KOVRA_TEST_GUI
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
#ifdef KOVRA_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    TestApplication::setApplicationName("kovra-iras");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
