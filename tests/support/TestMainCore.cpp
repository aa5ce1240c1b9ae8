// Shared main of the test executables of logic without windows: a QCoreApplication, so a window
// created from the logic under test fails the test instead of appearing.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kovra-iras");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
