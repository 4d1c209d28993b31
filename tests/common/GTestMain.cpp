// The entry of the GoogleTest suites: the platform's main-thread set-up, then
// every test. The suites run on the thread that set the platform up, so that
// posted messages and Synchronize requests reach them.

#include "MessagePump.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    MainThreadSetup setup(argc, argv);
    return RUN_ALL_TESTS();
}
