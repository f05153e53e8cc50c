// Common main of the test programs.
#include <gtest/gtest.h>

// The hook installers of the program's layers, bottom to top (made by the build for each test
// program, see kova_hook_installer_source).
void TEST_InstallHooks();

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TEST_InstallHooks();
    return RUN_ALL_TESTS();
}
