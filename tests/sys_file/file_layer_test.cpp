/*
 * Tests the FILE_ layer: versioned files with a 128-byte header, plain files, error codes, and the
 * questions put to the user when the disk is full or a file is protected. The tests work in a
 * temporary folder from TempFolderTest and replace single Windows calls through the SEAM_
 * variables. A failure ends in one of two ways: a quiet record returns an error and leaves code
 * and operation in FILE_Layer, while a reported one shows a box and ends the program, which
 * FatalCapture intercepts. The scripted functions keep file-wide state, which has to be set before
 * the call under test.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <ctime>
#include "sys/diag.h"
#include "sys/sys_hooks.h"
#include "sys/s_file.h"
#include "seams/seams_file.h"
#include "support/fake_msgbox.h"
#include "support/fatal_capture.h"
#include "support/seam_override.h"
#include "file_fixture.h"

namespace {
// The low byte comes first: bytes 0x67 0x00 give 103.
short HeaderShort(const std::vector<unsigned char>& b, size_t at) { return (short)(b[at] | (b[at + 1] << 8)); }

std::vector<unsigned char> Bytes(const char* s) { return std::vector<unsigned char>(s, s + strlen(s)); }

// Builds a versioned file with the given header values and a few data bytes.
void WriteVersionedFile(const std::string& path, const char* magic, short version, short openFlag, size_t size = 140)
{
    // The magic takes bytes 0 to 7, the version 8 and 9, the open flag 10 and 11. Everything else
    // stays zero, and a small size cuts the header short for the tests of damaged files.
    std::vector<unsigned char> b(size, 0);
    memcpy(b.data(), magic, 8 < size ? 8 : size);
    if (size >= 12) {
        b[8] = (unsigned char)version;
        b[9] = (unsigned char)(version >> 8);
        b[10] = (unsigned char)openFlag;
        b[11] = 0;
    }
    WriteAll(path, b);
}

// Scripted WriteFile: fails the first `failures` calls with `error`, then writes for real.
struct WriteScript {
    static int failures;
    static DWORD error;
    // It is cleared when used, so the call that follows writes in full.
    static DWORD shortBy;  // the first successful call writes this many bytes less
    static std::vector<DWORD> requests;
    static BOOL WINAPI Write(HANDLE h, LPCVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov)
    {
        // Recorded before the outcome is decided, so refused requests are counted too.
        requests.push_back(n);
        if (failures > 0) {
            --failures;
            *done = 0;
            SetLastError(error);
            return FALSE;
        }
        // The comparison keeps the unsigned subtraction from wrapping. With n = 10 and shortBy =
        // 4, six bytes are written and reported with success.
        if (shortBy && n > shortBy) {
            DWORD k = n - shortBy;
            shortBy = 0;
            return WriteFile(h, buf, k, done, ov);
        }
        return WriteFile(h, buf, n, done, ov);
    }
    // Also clears shortBy, so a test that wants a short write must set it after this call.
    static void Reset(int f, DWORD e)
    {
        failures = f;
        error = e;
        shortBy = 0;
        requests.clear();
    }
};
int WriteScript::failures = 0;
DWORD WriteScript::error = 0;
DWORD WriteScript::shortBy = 0;
std::vector<DWORD> WriteScript::requests;

// WriteFile that refuses any request above 1 MiB for lack of system resources.
BOOL WINAPI WriteOnlySmallChunks(HANDLE h, LPCVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov)
{
    // Shares the list with WriteScript, so a test clears it before using this function.
    WriteScript::requests.push_back(n);
    if (n > (1u << 20)) {
        *done = 0;
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return FALSE;
    }
    return WriteFile(h, buf, n, done, ov);
}

int g_closeFailures = 0;
BOOL WINAPI CloseFailingDiskFull(HANDLE h)
{
    // A scripted failure leaves the handle open, so a retry has something real to close.
    if (g_closeFailures > 0) {
        --g_closeFailures;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return CloseHandle(h);
}

unsigned long long g_freeBytes = 0;
// Sector size times free clusters equals g_freeBytes. Sectors of 1024 bytes keep the cluster count
// within a DWORD for large disks: 12.5 GiB gives 13107200 clusters. A number not divisible by
// 1024, such as 10241, uses sectors of one byte so that nothing is lost.
BOOL WINAPI FakeDiskFree(LPCSTR, LPDWORD spc, LPDWORD bps, LPDWORD freeClusters, LPDWORD total)
{
    *spc = 1;
    *bps = g_freeBytes % 1024 ? 1 : 1024;
    *freeClusters = (DWORD)(g_freeBytes / *bps);
    *total = *freeClusters;
    return TRUE;
}
}  // namespace

class FileLayer : public TempFolderTest {};

TEST_F(FileLayer, VersionedFileHeaderLifecycle)
{
    const std::string p = Path("v103.dat");
    // Taken before the file is created, as a lower limit for the creation time in the header.
    const long long before = (long long)time(nullptr);
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "wb", 103);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->state, 2);
    // Positions of a versioned file count from the end of the header, so a new file starts at 0
    // and stands at 7 after the payload.
    EXPECT_EQ(FILE_Tell(r), 0);
    const char data[] = "payload";
    EXPECT_EQ(FILE_Write(data, 1, 7, r), 7u);
    EXPECT_EQ(FILE_Tell(r), 7);
    // Read while the record is still open, to see the header as a crash would leave it. The size
    // is 128 header bytes plus 7 of data.
    std::vector<unsigned char> open = ReadAll(p);
    ASSERT_EQ(open.size(), 135u);
    EXPECT_EQ(std::string(open.begin(), open.begin() + 8), "KOVA    ");
    EXPECT_EQ(HeaderShort(open, 8), 103);
    EXPECT_EQ(HeaderShort(open, 10), 1) << "open flag is set while the file is open";
    EXPECT_EQ(FILE_CloseVersioned(r), 0);

    std::vector<unsigned char> closed = ReadAll(p);
    ASSERT_EQ(closed.size(), 135u);
    // The proper close resets the flag and leaves the data in place behind the header.
    EXPECT_EQ(HeaderShort(closed, 10), 0);
    EXPECT_EQ(std::string(closed.begin() + 128, closed.end()), "payload");
    FILE_HEADER h;
    memcpy(&h, closed.data(), sizeof h);
    EXPECT_GE(h.created.writeTime, before);
    EXPECT_GE(h.updated.writeTime, h.created.writeTime);
    EXPECT_STREQ(h.created.programName, "test_sys");
    // The end of the header, bytes 100 to 127, holds no values and must be written as zeros.
    for (size_t i = 100; i < 128; ++i)
        EXPECT_EQ(closed[i], 0) << "byte " << i;

    short version = 0;
    EXPECT_EQ(FILE_GetFileVersion(p.c_str(), &version), 0);
    EXPECT_EQ(version, 103);
    r = FILE_OpenVersioned(p.c_str(), "rb", 103);
    ASSERT_NE(r, nullptr);
    char back[8] = {};
    EXPECT_EQ(FILE_Read(back, 1, 7, r), 7u);
    EXPECT_STREQ(back, "payload");
    FILE_CloseVersioned(r);
}

// One damaged or foreign header, with the code the layer records for it and the first line of the
// reported text. Both tests of the fixture run over the same cases.
struct BadHeaderCase {
    const char* name;
    const char* magic;
    short version;
    size_t size;
    short code;
    const char* text;
};

class FileLayerBadHeader : public TempFolderTest, public ::testing::WithParamInterface<BadHeaderCase> {};

TEST_P(FileLayerBadHeader, QuietOpenFailsWithCode)
{
    const BadHeaderCase& c = GetParam();
    const std::string p = Path("bad.dat");
    WriteVersionedFile(p, c.magic, c.version, 0, c.size);
    // With the layer quiet, the refusal comes back as a null pointer and a code, without a box.
    QuietLayer quiet;
    const int openBefore = FILE_GetOpenCount();
    EXPECT_EQ(FILE_OpenVersioned(p.c_str(), "rb", 103), nullptr);
    EXPECT_EQ(FILE_Layer.lastError, c.code);
    EXPECT_STREQ(FILE_Layer.lastOperation, "open");
    EXPECT_EQ(FILE_GetOpenCount(), openBefore) << "the refused record is released";
}

TEST_P(FileLayerBadHeader, ReportedOpenShowsTextAndEndsInOrder)
{
    const BadHeaderCase& c = GetParam();
    const std::string p = Path("bad.dat");
    WriteVersionedFile(p, c.magic, c.version, 0, c.size);
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    // The same refusal without QuietLayer shows one box and then ends the program, and the
    // ending's message contains the same text.
    EXPECT_TRUE(fatal.Run([&] { FILE_OpenVersioned(p.c_str(), "rb", 103); }));
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].caption, "エラー");
    EXPECT_EQ(b[0].type, 0x2010u);
    // A result of 0 from rfind with start 0 means that the text begins with the given string.
    EXPECT_EQ(b[0].text.rfind(std::string(c.text) + "\n", 0), 0u) << b[0].text;
    EXPECT_NE(b[0].text.find("関数:open\n"), std::string::npos);
    EXPECT_NE(b[0].text.find("file:" + p + "\n"), std::string::npos);
    EXPECT_NE(b[0].text.find("Ver:103    open mode:rb\n"), std::string::npos);
    EXPECT_NE(std::string(DIAG_FatalMessage).find(c.text), std::string::npos);
}

// The file of 127 bytes has the right magic and version, but is one byte shorter than the header,
// so it counts as a wrong format. The version is compared when the format is right: 102 against
// the requested 103.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileLayerBadHeader,
    ::testing::Values(BadHeaderCase{"OtherVersion", "KOVA    ", 102, 140, 0x1012, "ファイルバージョンエラー。"},
                      BadHeaderCase{"Short", "KOVA    ", 103, 127, 0x1010, "ファイル形式が違います。"},
                      BadHeaderCase{"OtherMagic", "KOVB    ", 103, 140, 0x1010, "ファイル形式が違います。"}),
    [](const ::testing::TestParamInfo<BadHeaderCase>& i) { return std::string(i.param.name); });

TEST_F(FileLayer, NotClosedProperlyWarnsAndOpensAllTheSame)
{
    const std::string p = Path("crashed.dat");
    WriteVersionedFile(p, "KOVA    ", 103, 1);
    FakeMessageBoxes boxes;
    // The flag of the last writer is still 1. That is a warning and not a refusal: the box
    // appears, and the record comes back ready to use.
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "rb", 103);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->state, 2);
    EXPECT_EQ(FILE_Tell(r), 0);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text.rfind("ファイルが前回正常クローズされていません。\n", 0), 0u);
    FILE_CloseVersioned(r);
    EXPECT_EQ(HeaderShort(ReadAll(p), 10), 1) << "a read-only use leaves the header as it is";
}

TEST_F(FileLayer, GetFileVersionCases)
{
    // Preset to 99 so that the 0 is seen to be written. A missing file gives -1; a file without
    // the magic, or one of 100 bytes that cannot hold the header, gives success with version 0.
    short v = 99;
    EXPECT_EQ(FILE_GetFileVersion(Path("missing.dat").c_str(), &v), -1);
    EXPECT_EQ(v, 0);
    WriteText(Path("plain.txt"), std::string(200, 'x'));
    v = 99;
    EXPECT_EQ(FILE_GetFileVersion(Path("plain.txt").c_str(), &v), 0);
    EXPECT_EQ(v, 0);
    WriteVersionedFile(Path("short.dat"), "KOVA    ", 7, 0, 100);
    v = 99;
    EXPECT_EQ(FILE_GetFileVersion(Path("short.dat").c_str(), &v), 0);
    EXPECT_EQ(v, 0);
    WriteVersionedFile(Path("v7.dat"), "KOVA    ", 7, 0);
    EXPECT_EQ(FILE_GetFileVersion(Path("v7.dat").c_str(), &v), 0);
    EXPECT_EQ(v, 7);
}

TEST_F(FileLayer, ZeroSizedWritesAndReadsAtEndOfFile)
{
    const std::string p = Path("items.bin");
    // Version 0 writes no header: the file is still empty after the open and after the two
    // zero-sized writes.
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "wb", 0);
    ASSERT_NE(r, nullptr);
    const char ten[] = "0123456789";
    EXPECT_EQ(FILE_Write(ten, 0, 5, r), 0u);
    EXPECT_EQ(FILE_Write(ten, 5, 0, r), 0u);
    EXPECT_EQ(ReadAll(p).size(), 0u);
    EXPECT_EQ(FILE_Write(ten, 10, 1, r), 1u);
    FILE_CloseVersioned(r);

    r = FILE_OpenVersioned(p.c_str(), "rb", 0);
    ASSERT_NE(r, nullptr);
    char buf[20] = {};
    // Ten bytes hold two whole items of four. The two bytes left over do not make an item, so the
    // next read returns 0.
    EXPECT_EQ(FILE_Read(buf, 4, 5, r), 2u) << "two whole items of four bytes";
    EXPECT_EQ(FILE_Read(buf, 4, 1, r), 0u) << "at the end of the file";
    FILE_CloseVersioned(r);
}

TEST_F(FileLayer, WriteStringStoresLengthWithTerminator)
{
    const std::string p = Path("strings.bin");
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "wb", 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(FILE_WriteString("", r), 1u);
    EXPECT_EQ(FILE_WriteString("表示", r), 1u);
    FILE_CloseVersioned(r);
    std::vector<unsigned char> b = ReadAll(p);
    // A string is stored as a 16-bit length, low byte first, then the text with its terminator,
    // which the length includes. The empty string gives length 1, and 表示 gives four bytes plus
    // one, length 5.
    const unsigned char expected[] = {1, 0, 0, 5, 0, 0x95, 0x5C, 0x8E, 0xA6, 0};
    ASSERT_EQ(b.size(), sizeof expected);
    EXPECT_EQ(memcmp(b.data(), expected, sizeof expected), 0);
}

TEST_F(FileLayer, WriteStringRefusesTextLongerThanItsLengthField)
{
    const std::string p = Path("long.bin");
    QuietLayer quiet;
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "wb", 0);
    ASSERT_NE(r, nullptr);
    // With the terminator this makes 65536, which would wrap to 0 in the 16-bit length field. The
    // string of 65534 characters below gives 65535, the largest length that fits.
    std::string big(65535, 'a');
    EXPECT_EQ(FILE_WriteString(big.c_str(), r), 0u);
    EXPECT_EQ(FILE_Layer.lastError, 22);
    EXPECT_EQ(ReadAll(p).size(), 0u) << "nothing with a wrapped length is written";
    // A refused argument does not stop the record, so the next valid string is still written.
    EXPECT_EQ(FILE_WriteString(std::string(65534, 'b').c_str(), r), 1u);
    FILE_CloseVersioned(r);
    EXPECT_EQ(ReadAll(p).size(), 2u + 65535u);
}

struct ModeCase {
    const char* mode;
    unsigned flags;
};
class FileLayerModes : public TempFolderTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FileLayerModes, OpenFlagsFollowTheMode)
{
    const std::string p = Path("mode.bin");
    // The file must exist beforehand, since the modes beginning with "r" do not create one.
    WriteText(p, "abc");
    FILE_RECORD* r = FILE_Open(p.c_str(), GetParam().mode);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->openFlags, GetParam().flags);
    EXPECT_EQ(r->state, 1);
    EXPECT_STREQ(r->mode, GetParam().mode);
    FILE_Close(r);
}

// A third letter that has no meaning here is accepted: "rbx" gives the same flags as "rb", while
// the record keeps the mode text as it was passed.
INSTANTIATE_TEST_SUITE_P(Table, FileLayerModes,
                         ::testing::Values(ModeCase{"r", 0x8000}, ModeCase{"rb", 0x8000}, ModeCase{"r+b", 0x8002},
                                           ModeCase{"wb", 0x8302}, ModeCase{"w+b", 0x8302},
                                           ModeCase{"ab", 0x810A}, ModeCase{"a+b", 0x800A},
                                           ModeCase{"rbx", 0x8000}));

// An empty path means a missing file in the test's own folder, whose name is not known yet when
// the table is built.
struct RefusedOpenCase {
    const char* name;
    std::string path;
    const char* mode;
    short code;
};
class FileLayerRefusedOpen : public TempFolderTest, public ::testing::WithParamInterface<RefusedOpenCase> {};

TEST_P(FileLayerRefusedOpen, QuietOpenRecordsCode)
{
    const RefusedOpenCase& c = GetParam();
    std::string p = c.path.empty() ? Path("missing.bin") : c.path;
    QuietLayer quiet;
    const int before = FILE_GetOpenCount();
    EXPECT_EQ(FILE_Open(p.c_str(), c.mode), nullptr);
    // Code 0 means that the layer has no code of its own and the platform's error applies, as for
    // the missing file. Refused modes and the overlong path give 22 instead.
    EXPECT_EQ(FILE_Layer.lastError, c.code);
    EXPECT_EQ(FILE_GetOpenCount(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileLayerRefusedOpen,
    ::testing::Values(RefusedOpenCase{"MissingForReading", "", "rb", 0},
                      RefusedOpenCase{"NoAccessLetter", "", "b+", 22},
                      RefusedOpenCase{"TextMode", "", "wt", 22},
                      RefusedOpenCase{"ModeTooLong", "", "rb+xx", 22},
                      RefusedOpenCase{"PathTooLong", "C:\\" + std::string(300, 'a'), "wb", 22}),
    [](const ::testing::TestParamInfo<RefusedOpenCase>& i) { return std::string(i.param.name); });

TEST_F(FileLayer, MissingFileReportNamesTheApiError)
{
    const std::string p = Path("missing.bin");
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    // The report names the platform's error 2, file not found, then the operation, path, version
    // and mode, and the free space of the drive. A plain open reports version 0.
    EXPECT_TRUE(fatal.Run([&] { FILE_Open(p.c_str(), "rb"); }));
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text.rfind("ＡＰＩファイル I/O エラー　2\nAPI_ERROR_NO:2  (", 0), 0u) << b[0].text;
    EXPECT_NE(b[0].text.find("関数:open\nfile:" + p + "\nVer:0    open mode:rb\n"), std::string::npos);
    EXPECT_NE(b[0].text.find("ドライブ空容量("), std::string::npos);
}

TEST_F(FileLayer, AppendKeepsWhatTheFileHolds)
{
    const std::string p = Path("append.txt");
    WriteText(p, "abc");
    FILE_RECORD* r = FILE_Open(p.c_str(), "ab");
    ASSERT_NE(r, nullptr);
    FILE_Write("def", 1, 3, r);
    FILE_Close(r);
    std::vector<unsigned char> b = ReadAll(p);
    EXPECT_EQ(std::string(b.begin(), b.end()), "abcdef");
}

TEST_F(FileLayer, CloseAllClosesEveryRecord)
{
    // Other records might still be open, so the sum is relative; after FILE_CloseAll the count
    // must be 0 whatever it was before.
    const int before = FILE_GetOpenCount();
    FILE_RECORD* a = FILE_Open(Path("a.bin").c_str(), "wb");
    FILE_RECORD* b = FILE_OpenVersioned(Path("b.bin").c_str(), "wb", 5);
    FILE_RECORD* c = FILE_Open(Path("c.bin").c_str(), "wb");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(FILE_GetOpenCount(), before + 3);
    FILE_CloseAll();
    EXPECT_EQ(FILE_GetOpenCount(), 0);
    EXPECT_EQ(HeaderShort(ReadAll(Path("b.bin")), 10), 0) << "the versioned file is closed properly";
    // Windows refuses to delete a file that is held open without delete sharing, so the deletion
    // shows that the handle was closed.
    EXPECT_TRUE(DeleteFileA(Path("a.bin").c_str())) << "handles are released";
}

TEST_F(FileLayer, ExitStepIsInstalledAndClosesQuietly)
{
    ASSERT_EQ(DIAG_Hooks.exitCloseFiles, &FILE_ExitCloseFiles);
    FILE_RECORD* r = FILE_Open(Path("x.bin").c_str(), "wb");
    FILE_RECORD* v = FILE_OpenVersioned(Path("unfinished.dat").c_str(), "wb", 9);
    ASSERT_TRUE(r && v);
    FILE_WriteString("half", v);
    // Unlike FILE_CloseAll, the exit step releases the records without finishing them, so a
    // versioned file keeps its open flag and the next open will warn. It also leaves the layer
    // quiet, which TearDown undoes.
    DIAG_Hooks.exitCloseFiles();
    EXPECT_EQ(FILE_Layer.quiet, 1);
    EXPECT_EQ(FILE_GetOpenCount(), 0);
    EXPECT_TRUE(DeleteFileA(Path("x.bin").c_str())) << "handles are released";
    EXPECT_EQ(HeaderShort(ReadAll(Path("unfinished.dat")), 10), 1) << "an unfinished file is not marked good";
}

// The user's answer to the question about the full disk, and the item count FILE_Write should then
// return.
struct DiskFullCase {
    const char* name;
    int answer;
    size_t expected;
};
class FileLayerDiskFull : public TempFolderTest, public ::testing::WithParamInterface<DiskFullCase> {};

TEST_P(FileLayerDiskFull, AsksAndRetriesOrGivesUp)
{
    const DiskFullCase& c = GetParam();
    const std::string p = Path("full.bin");
    // Quiet suppresses the error report but not the question about the full disk, which is still
    // shown once.
    QuietLayer quiet;
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "wb", 0);
    ASSERT_NE(r, nullptr);
    SeamOverride<decltype(SEAM_WriteFile)> seam(SEAM_WriteFile, &WriteScript::Write);
    // One failure is enough: after Retry the second call writes all six bytes, after Cancel
    // nothing has been written.
    WriteScript::Reset(1, ERROR_DISK_FULL);
    FakeMessageBoxes boxes;
    boxes.QueueAnswer(c.answer);
    EXPECT_EQ(FILE_Write("abcdef", 1, 6, r), c.expected);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].caption, "ディスク空きエラー");
    EXPECT_EQ(b[0].type, 0x2035u);
    EXPECT_NE(b[0].text.find("  " + p + "\n"), std::string::npos);
    // Giving up records the layer's own code for a full disk together with the operation.
    if (c.answer == IDCANCEL) {
        EXPECT_EQ(FILE_Layer.lastError, 28);
        EXPECT_STREQ(FILE_Layer.lastOperation, "write");
    }
    FILE_CloseVersioned(r);
    std::vector<unsigned char> bytes = ReadAll(p);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.answer == IDRETRY ? "abcdef" : "");
}

INSTANTIATE_TEST_SUITE_P(Answers, FileLayerDiskFull,
                         ::testing::Values(DiskFullCase{"Retry", IDRETRY, 6}, DiskFullCase{"Cancel", IDCANCEL, 0}),
                         [](const ::testing::TestParamInfo<DiskFullCase>& i) { return std::string(i.param.name); });

// After ｷｬﾝｾﾙ on a full disk the record writes nothing more and asks nothing more: the later
// writes and strings fail at once with the first failure's code, a full disk at the close is not
// asked about either, and the file is left marked "not closed properly". (A refused argument,
// as an overlong string, does not stop the record: see above.)
struct StopCase {
    const char* name;
    bool existing;   // an existing versioned file changed in place, else a new one
    bool closeFull;  // the close reports a full disk too
};
class FileLayerStopsAfterCancel : public TempFolderTest, public ::testing::WithParamInterface<StopCase> {};

BOOL WINAPI CloseOnFullDisk(HANDLE h)
{
    // The handle is really closed before the failure is reported, so the file can be read and
    // removed later. The error is set last because CloseHandle could change it.
    CloseHandle(h);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

TEST_P(FileLayerStopsAfterCancel, AsksOnceAndWritesNothingMore)
{
    const StopCase& c = GetParam();
    const std::string p = Path("stop.dat");
    QuietLayer quiet;
    if (c.existing)
        WriteVersionedFile(p, "KOVA    ", 7, 0, 200);
    // The state before the open, compared at the end only for the existing file.
    const std::vector<unsigned char> before = ReadAll(p);
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), c.existing ? "r+b" : "wb", 7);
    ASSERT_NE(r, nullptr);
    FakeMessageBoxes boxes;
    boxes.QueueAnswer(IDCANCEL);
    int closed = -1;
    {
        SeamOverride<decltype(SEAM_WriteFile)> seam(SEAM_WriteFile, &WriteScript::Write);
        // Just the first write fails. If later ones reached the disk they would succeed, so their
        // return of 0 and the unchanged request count show that the record itself refuses them.
        WriteScript::Reset(1, ERROR_DISK_FULL);
        EXPECT_EQ(FILE_Write("abcdef", 1, 6, r), 0u);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(WriteScript::requests.size(), 1u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(FILE_Write("ghij", 1, 4, r), 0u) << k;
            EXPECT_EQ(FILE_Layer.lastError, FILE_ERR_DISK_FULL) << k;
            // The refused calls also set the platform's error again, so a caller that asks
            // GetLastError sees the reason of the first failure.
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL) << k;
        }
        EXPECT_EQ(FILE_WriteString("text", r), 0u);
        EXPECT_EQ(WriteScript::requests.size(), 1u) << "nothing more reaches the disk";
        EXPECT_EQ(boxes.Count(), 1u) << "and nothing more is asked";
        EXPECT_EQ(r->writeFailed, 1) << "the record knows its file is not complete";
        SeamOverride<decltype(SEAM_CloseHandle)> close(SEAM_CloseHandle, c.closeFull ? &CloseOnFullDisk : CloseHandle);
        closed = FILE_CloseVersioned(r);
        // Only the header's own bytes are rewritten at the close: the open flag stays set.
        EXPECT_EQ(WriteScript::requests.size(), 2u);
    }
    // The earlier failed write does not count here: the result is 1 only if closing fails, and
    // writeFailed tells about the data.
    EXPECT_EQ(closed, c.closeFull ? 1 : 0) << "the close tells whether the close itself failed";
    EXPECT_EQ(boxes.Count(), 1u) << "the close does not ask again";
    std::vector<unsigned char> after = ReadAll(p);
    ASSERT_GE(after.size(), 128u);
    EXPECT_EQ(HeaderShort(after, 10), 1) << "not marked good";
    if (c.existing) {
        ASSERT_EQ(after.size(), before.size());
        // Compared from byte 100 on because the header fields before it are rewritten, the open
        // flag among them. The rest of the header and the 72 data bytes must be unchanged.
        EXPECT_TRUE(std::equal(after.begin() + 100, after.end(), before.begin() + 100)) << "the data stays";
    } else {
        EXPECT_EQ(after.size(), 128u) << "no data byte after the header area";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FileLayerStopsAfterCancel,
                         ::testing::Values(StopCase{"NewFile", false, false}, StopCase{"ExistingFile", true, false},
                                           StopCase{"NewFileCloseFull", false, true},
                                           StopCase{"ExistingFileCloseFull", true, true}),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

TEST_F(FileLayer, CancelledDiskFullIsFatalForReportedRecord)
{
    FILE_RECORD* r = FILE_OpenVersioned(Path("full.bin").c_str(), "wb", 0);
    ASSERT_NE(r, nullptr);
    SeamOverride<decltype(SEAM_WriteFile)> seam(SEAM_WriteFile, &WriteScript::Write);
    WriteScript::Reset(1, ERROR_DISK_FULL);
    FakeMessageBoxes boxes;
    boxes.QueueAnswer(IDCANCEL);
    FatalCapture fatal;
    // The record is not quiet, so Cancel leads to a second box with the report and then to the end
    // of the program.
    EXPECT_TRUE(fatal.Run([&] { FILE_Write("abc", 1, 3, r); }));
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].text.rfind("ディスクに空がありません。\n", 0), 0u) << b[1].text;
    EXPECT_NE(b[1].text.find("関数:write\n"), std::string::npos);
}

TEST_F(FileLayer, ShortWriteAsksThenWritesTheRest)
{
    const std::string p = Path("short.bin");
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "wb", 0);
    ASSERT_NE(r, nullptr);
    SeamOverride<decltype(SEAM_WriteFile)> seam(SEAM_WriteFile, &WriteScript::Write);
    WriteScript::Reset(0, 0);
    // Set after Reset, which clears it. The first call takes six of the ten bytes, the user is
    // asked, and the retry sends only the four that remain.
    WriteScript::shortBy = 4;
    FakeMessageBoxes boxes;
    boxes.QueueAnswer(IDRETRY);
    EXPECT_EQ(FILE_Write("0123456789", 1, 10, r), 10u);
    EXPECT_EQ(boxes.Count(), 1u);
    ASSERT_EQ(WriteScript::requests.size(), 2u);
    EXPECT_EQ(WriteScript::requests[0], 10u);
    EXPECT_EQ(WriteScript::requests[1], 4u);
    FILE_CloseVersioned(r);
    std::vector<unsigned char> b = ReadAll(p);
    EXPECT_EQ(std::string(b.begin(), b.end()), "0123456789");
}

TEST_F(FileLayer, LackOfSystemResourcesSplitsTheTransfer)
{
    const std::string p = Path("split.bin");
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "wb", 0);
    ASSERT_NE(r, nullptr);
    // The request is halved until the system accepts it: 3145745 and 1572872 bytes are above the
    // limit of 1048576 and refused, 786436 passes.
    std::vector<unsigned char> data(3 * 1024 * 1024 + 17);
    // The pattern repeats after 256 bytes, and the chunk size of 786436 is not a multiple of that,
    // so a chunk written at the wrong place would not match.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (unsigned char)(i * 31 + 7);
    SeamOverride<decltype(SEAM_WriteFile)> seam(SEAM_WriteFile, &WriteOnlySmallChunks);
    WriteScript::requests.clear();
    // One item of the full size: the split stays hidden from the caller, who gets a count of 1.
    EXPECT_EQ(FILE_Write(data.data(), data.size(), 1, r), 1u);
    FILE_CloseVersioned(r);
    EXPECT_EQ(ReadAll(p), data);
    ASSERT_GE(WriteScript::requests.size(), 3u);
    EXPECT_EQ(WriteScript::requests[0], data.size());
    EXPECT_EQ(WriteScript::requests[1], data.size() / 2);
    EXPECT_EQ(WriteScript::requests[2], data.size() / 4);
}

TEST_F(FileLayer, FailedWriteLeavesVersionedFileMarkedNotClosed)
{
    const std::string p = Path("broken.dat");
    {
        QuietLayer quiet;
        FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "wb", 4);
        ASSERT_NE(r, nullptr);
        SeamOverride<decltype(SEAM_WriteFile)> seam(SEAM_WriteFile, &WriteScript::Write);
        // Access denied during a write brings no question, and the code is 0 because the error is
        // the platform's own.
        WriteScript::Reset(1, ERROR_ACCESS_DENIED);
        EXPECT_EQ(FILE_Write("abc", 1, 3, r), 0u) << "a failed write is never reported as success";
        EXPECT_EQ(FILE_Layer.lastError, 0);
        EXPECT_STREQ(FILE_Layer.lastOperation, "write");
        FILE_CloseVersioned(r);
    }
    EXPECT_EQ(HeaderShort(ReadAll(p), 10), 1);
    QuietLayer quiet;
    FILE_RECORD* again = FILE_OpenVersioned(p.c_str(), "rb", 4);
    ASSERT_NE(again, nullptr);
    // A quiet open passes the warning on in the record itself instead of a box, and still returns
    // the record.
    EXPECT_EQ(again->error, 0x1011);
    FILE_CloseVersioned(again);
}

// A unit is used when the amount is above 10 of it: 10241 bytes give 10KB, 10240 give no unit at
// all, and exactly 10 GiB is still shown as 10240MB. Fractions are cut, so 12.5 GiB gives 12GB.
struct FreeSpaceCase {
    unsigned long long bytes;
    const char* tail;
};
class FileLayerFreeSpace : public TempFolderTest, public ::testing::WithParamInterface<FreeSpaceCase> {};

TEST_P(FileLayerFreeSpace, ReportLineUsesTheRightUnit)
{
    const FreeSpaceCase& c = GetParam();
    FILE_RECORD* r = FILE_OpenVersioned(Path("space.bin").c_str(), "wb", 0);
    ASSERT_NE(r, nullptr);
    SeamOverride<decltype(SEAM_WriteFile)> w(SEAM_WriteFile, &WriteScript::Write);
    SeamOverride<decltype(SEAM_GetDiskFreeSpaceA)> d(SEAM_GetDiskFreeSpaceA, &FakeDiskFree);
    // The failing write is just the way to obtain a report. Its error causes no question, so the
    // report is the only box.
    WriteScript::Reset(1, ERROR_INVALID_HANDLE);
    g_freeBytes = c.bytes;
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([&] { FILE_Write("x", 1, 1, r); }));
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    char expected[128];
    snprintf(expected, sizeof expected, "):%lluByte%s", c.bytes, c.tail);
    const std::string& t = b[0].text;
    // Without this check, the subtraction below could wrap for a text shorter than the expected
    // ending.
    ASSERT_GE(t.size(), strlen(expected));
    EXPECT_EQ(t.substr(t.size() - strlen(expected)), expected) << t;
    EXPECT_NE(t.find("ファイルポインタ:0\nファイルサイズ:0\n"), std::string::npos) << t;
}

INSTANTIATE_TEST_SUITE_P(Units, FileLayerFreeSpace,
                         ::testing::Values(FreeSpaceCase{12ULL * 1073741824ULL + 536870912ULL, "(12GB)\n"},
                                           FreeSpaceCase{10ULL * 1073741824ULL, "(10240MB)\n"},
                                           FreeSpaceCase{10241ULL, "(10KB)\n"},
                                           FreeSpaceCase{10240ULL, "\n"}, FreeSpaceCase{0ULL, "\n"}));

TEST_F(FileLayer, CloseFailingWithFullDiskAsks)
{
    QuietLayer quiet;
    FILE_RECORD* r = FILE_Open(Path("c.bin").c_str(), "wb");
    ASSERT_NE(r, nullptr);
    // Kept because the record is released by the close, while the handle is examined afterwards.
    HANDLE h = r->handle;
    SeamOverride<decltype(SEAM_CloseHandle)> seam(SEAM_CloseHandle, &CloseFailingDiskFull);
    g_closeFailures = 1;
    FakeMessageBoxes boxes;
    boxes.QueueAnswer(IDRETRY);
    FILE_Close(r);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(FILE_Layer.lastError, 0);
    // Closing a handle that is already closed fails, which proves that the second attempt reached
    // the real CloseHandle.
    EXPECT_FALSE(CloseHandle(h)) << "the retry closed the handle";

    r = FILE_Open(Path("d.bin").c_str(), "wb");
    ASSERT_NE(r, nullptr);
    h = r->handle;
    g_closeFailures = 1;
    boxes.QueueAnswer(IDCANCEL);
    FILE_Close(r);
    EXPECT_EQ(FILE_Layer.lastError, 28);
    EXPECT_STREQ(FILE_Layer.lastOperation, "close");
    // After Cancel the handle was not closed, so the test does it; otherwise the open file would
    // hinder removal of the folder.
    CloseHandle(h);
}

BOOL WINAPI CloseFailingWriteFault(HANDLE h)
{
    CloseHandle(h);
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
}

// A close that fails with only the platform's error (no code of the layer's own) is still a
// failure of the versioned close: a writer must not take the file for complete.
TEST_F(FileLayer, VersionedCloseFailingWithAPlatformErrorIsReported)
{
    QuietLayer quiet;
    FILE_RECORD* r = FILE_OpenVersioned(Path("v.bin").c_str(), "wb", 103);
    ASSERT_NE(r, nullptr);
    SeamOverride<decltype(SEAM_CloseHandle)> seam(SEAM_CloseHandle, &CloseFailingWriteFault);
    // The error is a write fault and not a full disk, so no question is expected and the failure
    // comes back as the result 1.
    EXPECT_EQ(FILE_CloseVersioned(r), 1);
    EXPECT_STREQ(FILE_Layer.lastOperation, "close");
}

// A wrong use of the interface and the number that the error text must show for it. The callbacks
// are plain function pointers; they receive a record from FILE_Open, which the versioned functions
// refuse, and those testing null ignore it.
struct MisuseCase {
    const char* name;
    int line;
    void (*call)(FILE_RECORD* plain);
};
class FileLayerMisuse : public TempFolderTest, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(FileLayerMisuse, IsLibraryErrorWithSourceLine)
{
    FILE_RECORD* plain = FILE_Open(Path("plain.bin").c_str(), "wb");
    ASSERT_NE(plain, nullptr);
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    EXPECT_TRUE(fatal.Run([&] { GetParam().call(plain); }));
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    char expected[80];
    snprintf(expected, sizeof expected, " L1000:ライブラリーエラー(FILE\\S_FILE:%d)", GetParam().line);
    EXPECT_EQ(b[0].text, expected);
    // The refused call has left the record intact, so it can still be closed normally.
    FILE_Close(plain);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FileLayerMisuse,
    ::testing::Values(
        MisuseCase{"ReadNull", 608, [](FILE_RECORD*) { char c; FILE_Read(&c, 1, 1, nullptr); }},
        MisuseCase{"ReadPlain", 612, [](FILE_RECORD* p) { char c; FILE_Read(&c, 1, 1, p); }},
        MisuseCase{"TellNull", 426, [](FILE_RECORD*) { FILE_Tell(nullptr); }},
        MisuseCase{"TellPlain", 430, [](FILE_RECORD* p) { FILE_Tell(p); }},
        MisuseCase{"CloseVersionedPlain", 180, [](FILE_RECORD* p) { FILE_CloseVersioned(p); }},
        MisuseCase{"WriteStringNull", 742, [](FILE_RECORD*) { FILE_WriteString("a", nullptr); }},
        MisuseCase{"WriteStringPlain", 746, [](FILE_RECORD* p) { FILE_WriteString("a", p); }}),
    [](const ::testing::TestParamInfo<MisuseCase>& i) { return std::string(i.param.name); });

TEST_F(FileLayer, ReadWithoutBufferIsLibraryError)
{
    FILE_RECORD* r = FILE_OpenVersioned(Path("v.bin").c_str(), "wb", 0);
    ASSERT_NE(r, nullptr);
    FakeMessageBoxes boxes;
    FatalCapture fatal;
    // The record is valid in both calls, so the check of the data pointer is what fails. The same
    // FatalCapture serves twice.
    EXPECT_TRUE(fatal.Run([&] { FILE_Read(nullptr, 1, 1, r); }));
    EXPECT_TRUE(fatal.Run([&] { FILE_WriteString(nullptr, r); }));
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].text, " L1000:ライブラリーエラー(FILE\\S_FILE:616)");
    EXPECT_EQ(b[1].text, " L1000:ライブラリーエラー(FILE\\S_FILE:750)");
    FILE_CloseVersioned(r);
}

struct ErrorTextCase {
    short code;
    std::string text;
};
class FileLayerErrorText : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(FileLayerErrorText, Text)
{
    char out[1024];
    // Code 0 takes its number from the platform's last error, hence the 5 in the first expected
    // text. The last row also has a 5, but there it is the code itself and the text comes from
    // strerror.
    SetLastError(5);
    FILE_ErrorText(GetParam().code, out);
    EXPECT_EQ(std::string(out), GetParam().text);
}

// Codes from 0x8000 up do not fit a positive short, so they are cast and arrive as negative
// numbers. One without a registered text still gives a message.
INSTANTIATE_TEST_SUITE_P(
    Codes, FileLayerErrorText,
    ::testing::Values(ErrorTextCase{0, "ＡＰＩファイル I/O エラー　5"},
                      ErrorTextCase{2, "ファイル又はディレクトリが存在しません。"},
                      ErrorTextCase{0x1011, "ファイルが前回正常クローズされていません。"},
                      ErrorTextCase{0x1012, "ファイルバージョンエラー。"},
                      ErrorTextCase{(short)0xF001, "無効なファンクションコード。"},
                      ErrorTextCase{(short)0xF013, "ディスクがライトプロテクト状態です。"},
                      ErrorTextCase{(short)0xF020, "共有違反"},
                      ErrorTextCase{(short)0xF00E, " F2014：未登録エラーメッセージ"},
                      ErrorTextCase{5, std::string("FF0005:") + strerror(5) + "\n"}));

namespace {
// CreateFileA as Windows treats the read-only attribute for every user: write access to a file
// that carries it is refused with "access denied" (the test may run as a user that the host
// system lets write anything).
HANDLE WINAPI CreateHonouringReadOnly(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                      DWORD creation, DWORD flags, HANDLE templ)
{
    // A missing file yields INVALID_FILE_ATTRIBUTES, which has the read-only bit set like the
    // others, so it must be ruled out before that bit is tested.
    DWORD a = GetFileAttributesA(name);
    if ((access & GENERIC_WRITE) && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(name, access, share, sa, creation, flags, templ);
}
}  // namespace

TEST_F(FileLayer, ReadOnlyFileAsksWriteProtectQuestion)
{
    const std::string p = Path("ro.bin");
    WriteText(p, "keep");
    ASSERT_TRUE(SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_READONLY));
    SeamOverride<decltype(SEAM_CreateFileA)> seam(SEAM_CreateFileA, &CreateHonouringReadOnly);
    FakeMessageBoxes boxes;
    // First answer: the user clears the attribute, then retries.
    boxes.onShow = [&](const BoxRecord& b) {
        if (b.caption == "書き込み禁止エラー")
            SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    };
    // The callback clears the attribute while the box is shown, so the attempt that follows this
    // answer succeeds.
    boxes.QueueAnswer(IDRETRY);
    FILE_RECORD* r = FILE_Open(p.c_str(), "r+b");
    ASSERT_NE(r, nullptr);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].caption, "書き込み禁止エラー");
    EXPECT_EQ(b[0].type, 0x2035u);
    EXPECT_EQ(b[0].text.rfind("  次のファイル又はフォルダが書き込み禁止になっています。\n\n  " + p + "\n\n", 0), 0u);
    FILE_Close(r);

    // Cancel: the open fails, quietly here; the file is untouched.
    ASSERT_TRUE(SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_READONLY));
    // Without the callback the attribute stays set, so Cancel is what ends the attempt.
    boxes.onShow = nullptr;
    boxes.QueueAnswer(IDCANCEL);
    {
        QuietLayer quiet;
        // Mode "wb" would empty the file, so the kept content shows that the refusal came before
        // anything was changed.
        EXPECT_EQ(FILE_Open(p.c_str(), "wb"), nullptr);
    }
    // The count runs on from the first part: one box there and one here.
    EXPECT_EQ(boxes.Count(), 2u);
    std::vector<unsigned char> kept = ReadAll(p);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");

    // A file that is not read-only but refused all the same is not asked about.
    SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    QuietLayer quiet;
    // Opening a folder as a file is refused by Windows although the read-only attribute is not the
    // cause, so the count stays at 2.
    EXPECT_EQ(FILE_Open(dir.c_str(), "rb"), nullptr);
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(FileLayer, RetryAfterApiErrorAsksWithSystemText)
{
    FakeMessageBoxes boxes;
    // The answers are used in order: Cancel makes the function return 1, to give up, and Retry
    // returns 0, to try again.
    boxes.QueueAnswer(IDCANCEL);
    boxes.QueueAnswer(IDRETRY);
    // The function works from the platform's last error, so it is set directly before each call.
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FILE_RetryAfterApiError("C:\\x\\y.dat"), 1);
    SetLastError(ERROR_FILE_NOT_FOUND);
    // Without a path, the text is the system message and one line break, with no file name.
    EXPECT_EQ(FILE_RetryAfterApiError(nullptr), 0);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].caption, "エラー");
    EXPECT_EQ(b[0].type, 0x2035u);
    EXPECT_EQ(b[0].text, std::string(DIAG_FormatSystemError(2)) + "\n\nC:\\x\\y.dat");
    EXPECT_EQ(b[1].text, std::string(DIAG_FormatSystemError(2)) + "\n");
}

TEST_F(FileLayer, AccessDeniedOnAWritableFolderLetsTheUserDecide)
{
    // A folder opened as a file is refused with "access denied" although nothing is read-only:
    // a silent retry would repeat for ever.
    FakeMessageBoxes boxes;
    boxes.QueueAnswer(IDCANCEL);
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(FILE_RetryAfterApiError(dir.c_str()), 1);
    EXPECT_EQ(boxes.Count(), 1u);
}

namespace {
// ReadFile that fails the first call with the given error, or refuses requests above 1 MiB.
DWORD g_readError = 0;
std::vector<DWORD> g_readRequests;
BOOL WINAPI ScriptedRead(HANDLE h, LPVOID buf, DWORD n, LPDWORD done, LPOVERLAPPED ov)
{
    g_readRequests.push_back(n);
    // The error applies once and is cleared, so a second read would go through.
    if (g_readError) {
        SetLastError(g_readError);
        g_readError = 0;
        *done = 0;
        return FALSE;
    }
    if (n > (1u << 20)) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        *done = 0;
        return FALSE;
    }
    return ReadFile(h, buf, n, done, ov);
}
}  // namespace

TEST_F(FileLayer, ReadSplitsWhenSystemResourcesRunShort)
{
    const std::string p = Path("big.bin");
    // 2097157 bytes are refused, and half of that, 1048578, is still two bytes above the limit, so
    // the request has to be halved twice.
    std::vector<unsigned char> data(2 * 1024 * 1024 + 5);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (unsigned char)(i * 7);
    WriteAll(p, data);
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "rb", 0);
    ASSERT_NE(r, nullptr);
    SeamOverride<decltype(SEAM_ReadFile)> seam(SEAM_ReadFile, &ScriptedRead);
    g_readRequests.clear();
    std::vector<unsigned char> back(data.size());
    EXPECT_EQ(FILE_Read(back.data(), back.size(), 1, r), 1u);
    EXPECT_EQ(back, data);
    ASSERT_GE(g_readRequests.size(), 3u);
    EXPECT_EQ(g_readRequests[1], data.size() / 2);
    FILE_CloseVersioned(r);
}

TEST_F(FileLayer, FailingReadIsRecordedForTheReadOperation)
{
    const std::string p = Path("r.bin");
    WriteText(p, "abcdefgh");
    QuietLayer quiet;
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "rb", 0);
    ASSERT_NE(r, nullptr);
    SeamOverride<decltype(SEAM_ReadFile)> seam(SEAM_ReadFile, &ScriptedRead);
    // A damaged block is not a matter for the user to retry: the read returns 0 items, and the
    // platform's error, the operation and the record are noted in the layer.
    g_readError = ERROR_CRC;
    char buf[8];
    EXPECT_EQ(FILE_Read(buf, 4, 2, r), 0u);
    EXPECT_EQ(FILE_Layer.lastError, 0);
    EXPECT_STREQ(FILE_Layer.lastOperation, "read");
    EXPECT_EQ(FILE_Layer.lastRecord, r);
    FILE_CloseVersioned(r);
}

TEST_F(FileLayer, ClosingARecordThatIsNotOpenIsReportedAndFreesIt)
{
    QuietLayer quiet;
    FILE_RECORD* r = FILE_Open(Path("n.bin").c_str(), "wb");
    ASSERT_NE(r, nullptr);
    HANDLE h = r->handle;
    // Forced by hand, so that the close meets a record that claims not to be open.
    r->state = 0;
    const int before = FILE_GetOpenCount();
    FILE_Close(r);
    EXPECT_EQ(FILE_Layer.lastError, 0x1002);
    EXPECT_STREQ(FILE_Layer.lastOperation, "close");
    // The record leaves the list although the close is refused, so it must not be used afterwards.
    // That is why the handle was saved and is closed by the test.
    EXPECT_EQ(FILE_GetOpenCount(), before - 1);
    CloseHandle(h);
}

TEST_F(FileLayer, DiskFreeOfDriveLetters)
{
    // Anything that is not a letter gives -1 without asking the system; small letters are
    // accepted.
    EXPECT_EQ(FILE_GetDiskFree('1'), -1);
    EXPECT_EQ(FILE_GetDiskFree(0), -1);
    EXPECT_GT(FILE_GetDiskFree('c'), 0);
    // The fake reports one sector of 1024 bytes per cluster and four free clusters, which multiply
    // back to 4096.
    g_freeBytes = 4096;
    SeamOverride<decltype(SEAM_GetDiskFreeSpaceA)> d(SEAM_GetDiskFreeSpaceA, &FakeDiskFree);
    EXPECT_EQ(FILE_GetDiskFree('Q'), 4096);
}

TEST_F(FileLayer, RetryAfterAccessDeniedAsksAboutReadOnlyFiles)
{
    const std::string p = Path("ro.dat");
    WriteText(p, "x");
    SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_READONLY);
    FakeMessageBoxes boxes;
    boxes.QueueAnswer(IDRETRY);
    SetLastError(ERROR_ACCESS_DENIED);
    // The attribute is really set on the file, so the function asks the write-protection question,
    // and Retry gives 0. It does not change the attribute itself.
    EXPECT_EQ(FILE_RetryAfterApiError(p.c_str()), 0);
    // Cleared again, because a read-only file cannot be deleted with the folder.
    SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "書き込み禁止エラー");
}

TEST_F(FileLayer, RetryAfterAccessDeniedInAFolderWithoutWriteAccessGivesUp)
{
    // A folder of the probe's name makes the folder's write probe fail.
    CreateDirectoryA(Path("locked").c_str(), NULL);
    CreateDirectoryA(Path("locked\\TMP$$$$.$$$").c_str(), NULL);
    const std::string p = Path("locked\\data.bkf");
    WriteText(p, "x");
    FakeMessageBoxes boxes;
    SetLastError(ERROR_ACCESS_DENIED);
    // The write probe fails, so there is nothing to retry: the box merely informs, and the
    // function gives up without a queued answer.
    EXPECT_EQ(FILE_RetryAfterApiError(p.c_str()), 1);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "ファイル又はフォルダーに書き込みアクセス権がありません。\n\nファイル名：" + p);
    EXPECT_EQ(b[0].type, 0x2010u);
}

TEST_F(FileLayer, QuietCloseTellsWhenTheHeaderCouldNotBeRewritten)
{
    const std::string p = Path("h.dat");
    QuietLayer quiet;
    FILE_RECORD* r = FILE_OpenVersioned(p.c_str(), "wb", 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(FILE_Write("abc", 1, 3, r), 3u);
    SeamOverride<decltype(SEAM_WriteFile)> seam(SEAM_WriteFile, &WriteScript::Write);
    // Armed after the data has been written, so the one failure hits the rewriting of the header
    // during the close.
    WriteScript::Reset(1, ERROR_WRITE_FAULT);
    EXPECT_EQ(FILE_CloseVersioned(r), 1);
    // The operation is the failed header write and not the close, yet the versioned close returns
    // 1 all the same.
    EXPECT_STREQ(FILE_Layer.lastOperation, "write");
    EXPECT_EQ(HeaderShort(ReadAll(p), 10), 1) << "still marked as not closed properly";
    // The record is released even though the close reported a failure.
    EXPECT_EQ(FILE_GetOpenCount(), 0);
}
