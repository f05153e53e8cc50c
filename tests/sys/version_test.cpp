/*
 * Compares the product version text with the expected constant, and runs a child program for the
 * case without a version resource.
 */
#include <gtest/gtest.h>
#include "sys/sys_version.h"
#include "sys/version.h"
#include "support/child_process.h"

TEST(ProductVersion, ReadFromVersionResource)
{
    EXPECT_STREQ(APP_GetProductVersion(), KOVA_VERSION_TEXT);
}

TEST(ProductVersion, EmptyWithoutVersionResource)
{
    EXPECT_EQ(RunChild("noversion_child.exe"), 0);
}
