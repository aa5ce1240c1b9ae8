// Main of the engine tests that must run without a QApplication: logic below the windows never needs one.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kovra-iras");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
