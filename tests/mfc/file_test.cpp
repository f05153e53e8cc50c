// CFile: open modes, reading, writing and positions, with a Shift-JIS file name.
#include <gtest/gtest.h>
#include "afx.h"

#include <string>

namespace {

CString TempPath(LPCTSTR name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    CString path(dir);
    path += name;
    return path;
}

TEST(CFileTest, WriteReadSeekAndModes)
{
    CString path = TempPath("表ソ能_cfile.bin");
    DeleteFileA(path);

    CFile f;
    EXPECT_FALSE(f.Open(path, CFile::modeRead));  // no such file yet
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite));
    EXPECT_EQ(f.GetFilePath(), path);
    EXPECT_TRUE(f.Write("0123456789", 10));
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.GetPosition(), 10u);
    f.Close();

    // modeNoTruncate keeps the contents; writing in the middle overwrites.
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.Seek(4, CFile::begin), 4u);
    EXPECT_TRUE(f.Write("ab", 2));
    EXPECT_EQ(f.Seek(-1, CFile::end), 9u);
    EXPECT_EQ(f.Seek(-3, CFile::current), 6u);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "6789");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);  // at the end
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buf, 10), 10u);
    EXPECT_EQ(std::string(buf, 10), "0123ab6789");
    EXPECT_EQ(f.SeekToEnd(), 10u);
    f.Close();

    // modeCreate alone empties the file.
    ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(f.GetLength(), 0u);
    f.Close();
    EXPECT_TRUE(DeleteFileA(path));
}

} // namespace
