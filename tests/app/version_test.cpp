/*
 * Compares the version read from the resource with KOVA_VERSION_TEXT; a child program covers
 * having no resource.
 */
#include <gtest/gtest.h>
#include "app/app_version.h"
#include "app/version.h"
#include "support/child_process.h"

TEST(ProductVersion, ReadFromVersionResource)
{
    EXPECT_STREQ(APP_GetProductVersion(), KOVA_VERSION_TEXT);
}

TEST(ProductVersion, EmptyWithoutVersionResource)
{
    EXPECT_EQ(RunChild("noversion_child.exe"), 0);
}
