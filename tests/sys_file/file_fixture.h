// Temporary folder per test and small file helpers shared by the file-layer tests.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "sys/s_file.h"

std::string MakeTempFolder(const char* tag);
void RemoveTree(const std::string& folder);
std::vector<unsigned char> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes);
void WriteText(const std::string& path, const std::string& text);
bool PathExists(const std::string& path);
// Releases every record still in the open-file list (those left behind by a fatal report).
void DropAllRecords();

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MakeTempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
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
