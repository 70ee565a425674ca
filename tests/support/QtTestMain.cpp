#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Tests run inside a Qt application so that event loops, timers and paths behave as in the program;
// test mode keeps the standard folders away from the user's real data.
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
