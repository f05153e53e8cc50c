// Temporary folder per test and the record clean-up shared by the file-layer tests.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "support/scratch_files.h"
#include "sys/s_file.h"

// Releases every record still in the open-file list (those left behind by a fatal report).
void DropAllRecords();

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeScratchFolder("kova_file", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        DropAllRecords();
        FILE_Layer.quiet = 0;
        RemoveTree(dir);
    }
    std::string Path(const std::string& name) const { return dir + "\\" + name; }
    std::string dir;
};

// Makes the layer (and so every record opened meanwhile) quiet for the lifetime of the object.
struct QuietLayer {
    QuietLayer() { FILE_Layer.quiet = 1; }
    ~QuietLayer() { FILE_Layer.quiet = 0; }
};
