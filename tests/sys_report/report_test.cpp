/*
 * Tests a crash reporter from two sides: a helper program is made to fail in its own process, and
 * the exception filter and report writer are called directly. A child run leaves its evidence in a
 * temporary folder, as report files plus boxes.txt and copy.txt, which the tests read after the
 * process has ended. The direct calls run with a fixed clock, a fake save dialog and fake message
 * boxes. Plain callbacks carry no context, so these fakes exchange data with the tests through
 * file-level globals, and the fixture sets the folder and the dialog record anew before each test.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "sys/diag.h"
#include "sys/diag_report.h"
#include "seams/seams.h"
#include "seams/seams_file.h"
#include "support/fake_msgbox.h"
#include "support/seam_override.h"

namespace {
// The process id separates test programs running at the same time, and the growing serial
// separates calls within one program. GetTempPathA ends its result with a backslash, so the name
// follows directly: process 1234 with tag "writer" gets kova_report_1234_1_writer on its first
// call.
std::string TempFolder(const char* tag)
{
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    static int serial = 0;
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%skova_report_%lu_%d_%s", base, GetCurrentProcessId(), ++serial, tag);
    CreateDirectoryA(path, NULL);
    return path;
}

// Works depth first, because RemoveDirectoryA removes only an empty directory. The search handle
// is closed before that call, since an open search can keep the directory in use.
void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            // Without this test the recursion would enter the folder itself again and climb into
            // its parent.
            if (name == "." || name == "..")
                continue;
            std::string full = folder + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

// Binary mode keeps CR LF pairs as they are on disk, which the line-end checks depend on. A file
// that cannot be opened gives the same empty string as an empty file.
std::string ReadText(const std::string& path)
{
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return s;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

std::vector<std::string> ReportFiles(const std::string& folder)
{
    std::vector<std::string> files;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\ERR_LOG_*.txt").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return files;
    do
        files.push_back(folder + "\\" + fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return files;
}

// Continues behind each match, so overlapping matches are not counted: "aa" occurs twice in
// "aaaa". The part must not be empty, because the search would then find the same place forever.
size_t CountOf(const std::string& s, const std::string& part)
{
    size_t n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + part.size()))
        ++n;
    return n;
}

// Every line end of a text-mode file is CR LF.
bool AllLineEndsAreCrLf(const std::string& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
            return false;
    return true;
}

struct Box {
    std::string caption, text;
};
// Splits a log in which byte 1 ends a caption and byte 2 ends a text. For a three-letter caption
// and a three-letter text, sep is 3 and end is 7, so the text has 7 - 3 - 1 = 3 characters and the
// next record starts at 8. An incomplete last record is dropped, and a missing log gives no boxes.
std::vector<Box> LoggedBoxes(const std::string& folder)
{
    std::vector<Box> boxes;
    std::string s = ReadText(folder + "\\boxes.txt");
    size_t at = 0;
    while (at < s.size()) {
        size_t sep = s.find('\x01', at), end = s.find('\x02', at);
        if (sep == std::string::npos || end == std::string::npos)
            break;
        boxes.push_back(Box{s.substr(at, sep - at), s.substr(sep + 1, end - sep - 1)});
        at = end + 1;
    }
    return boxes;
}

// Runs report_child.exe from the test program's own folder and returns its exit code. A process
// that could not be started gives 0xFFFFFFFF, and one still running after 60 seconds is ended with
// code 99. The folder is quoted because a temporary path may contain spaces.
DWORD RunChild(const std::string& kind, const std::string& folder, const char* fixedTime = nullptr)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(NULL, exe, sizeof exe);
    std::string path = exe;
    path = path.substr(0, path.find_last_of('\\') + 1) + "report_child.exe";
    std::string command = "\"" + path + "\" " + kind + " \"" + folder + "\"";
    if (fixedTime)
        command += std::string(" ") + fixedTime;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable command line, so the text is copied into a buffer with its
    // own terminator.
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    if (!CreateProcessA(path.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return 0xFFFFFFFF;
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        // Termination is asynchronous. Waiting again lets the exit code settle and the child's
        // file handles close before the folder is removed.
        WaitForSingleObject(pi.hProcess, 5000);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

class ChildReport : public ::testing::Test {
protected:
    void SetUp() override { folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { RemoveTree(folder); }
    // The count check does not stop the test. With no report it returns an empty string, so the
    // caller's searches fail normally instead of indexing an empty vector.
    std::string OnlyReport()
    {
        std::vector<std::string> files = ReportFiles(folder);
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::string() : ReadText(files[0]);
    }
    std::string folder;
};
}  // namespace

TEST_F(ChildReport, AccessViolationShowsExceptionWritesTraceAndEnds)
{
    DWORD rc = RunChild("av", folder);
    EXPECT_NE(rc, 0u);
    // Only the low byte is compared; for C0000005 it is 5.
    EXPECT_EQ(rc & 0xFF, 5u);
    std::string report = OnlyReport();
    // A reverse search limited to position 0 succeeds only if the text starts with the given part.
    EXPECT_EQ(report.rfind("発生年月日：[", 0), 0u);
    EXPECT_NE(report.find("\r\nＰＧファイル："), std::string::npos);
    EXPECT_NE(report.find("report_child.exe\r\n      年月日：["), std::string::npos);
    EXPECT_NE(report.find("例外エラー C0000005  アクセス違反\r\n\r\nアドレス   "), std::string::npos);
    EXPECT_NE(report.find("CrashByAccessViolation"), std::string::npos) << report.substr(0, 4000);
    EXPECT_NE(report.find("report_child.cpp ("), std::string::npos) << "the trace names source lines";
    EXPECT_NE(report.find(">D\r\n"), std::string::npos) << "raw stack dump";
    EXPECT_TRUE(AllLineEndsAreCrLf(report));

    std::vector<Box> boxes = LoggedBoxes(folder);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "致命的例外エラー");
    // The box text keeps plain LF, while the same passage in the report file has CR LF.
    EXPECT_EQ(boxes[0].text.rfind("例外エラー C0000005  アクセス違反\n\nアドレス   ", 0), 0u);
    EXPECT_EQ(boxes[1].caption, "エラーレポート");
    EXPECT_NE(boxes[1].text.find(ReportFiles(folder)[0]), std::string::npos) << "names the report's path";
    EXPECT_EQ(ReadText(folder + "\\copy.txt"), report) << "the copy offered at the end";
}

TEST_F(ChildReport, FatalErrorWritesItsTextAfterTheExceptionWithoutExceptionBox)
{
    DWORD rc = RunChild("fatal", folder);
    EXPECT_EQ(rc & 0xFF, 1u);
    std::string report = OnlyReport();
    size_t exception = report.find("例外エラー E0000001  プログラムの例外\r\n");
    size_t fatal = report.find("子プロセスの致命的エラー\r\n\r\n詳細の行\r\n\r\n");
    // These two must stop the test: a missing part has position npos, which would make the order
    // check below meaningless.
    ASSERT_NE(exception, std::string::npos);
    ASSERT_NE(fatal, std::string::npos);
    EXPECT_LT(exception, fatal);
    EXPECT_NE(report.find("EndByFatalError"), std::string::npos);
    for (const Box& b : LoggedBoxes(folder))
        EXPECT_NE(b.caption, "致命的例外エラー");
}

TEST_F(ChildReport, FloatingPointTrapIsReported)
{
    DWORD rc = RunChild("fp", folder);
    EXPECT_EQ(rc & 0xFF, 0x8E);
    std::string report = OnlyReport();
    EXPECT_NE(report.find("例外エラー C000008E  浮動小数点演算のｾﾞﾛ除算"), std::string::npos);
    EXPECT_NE(report.find("TrapOnZeroDivide"), std::string::npos);
}

// A code without a known name leaves the place of the name empty, so the two separating spaces are
// followed directly by the line end.
TEST_F(ChildReport, UnknownCodeHasAnEmptyName)
{
    EXPECT_NE(RunChild("unknown", folder), 0u);
    EXPECT_NE(OnlyReport().find("例外エラー E0000123  \r\n\r\nアドレス"), std::string::npos);
}

TEST_F(ChildReport, WithoutFolderCallbackOnlyTheBoxIsShown)
{
    EXPECT_EQ(RunChild("nocallback", folder) & 0xFF, 5u);
    EXPECT_TRUE(ReportFiles(folder).empty());
    std::vector<Box> boxes = LoggedBoxes(folder);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "致命的例外エラー");
}

// The file name resolves time only to seconds, so two processes given the same time arrive at the
// same name. Two headings and the order of the codes show that the second report is appended and
// the first one kept.
TEST_F(ChildReport, TwoReportsInOneSecondShareOneFile)
{
    RunChild("av", folder, "20270102030405");
    RunChild("fatal", folder, "20270102030405");
    std::vector<std::string> files = ReportFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], folder + "\\ERR_LOG_270102_030405.txt");
    std::string report = ReadText(files[0]);
    EXPECT_EQ(CountOf(report, "発生年月日：[2027-01-02 03:04:05]\r\n"), 2u);
    EXPECT_LT(report.find("C0000005"), report.find("E0000001"));
}

TEST_F(ChildReport, SecondThreadFailingDuringTheReportWaitsAndMakesNoSecondReport)
{
    EXPECT_EQ(RunChild("twothreads", folder) & 0xFF, 5u);
    std::string report = OnlyReport();
    EXPECT_EQ(CountOf(report, "発生年月日："), 1u);
    EXPECT_EQ(LoggedBoxes(folder).size(), 2u) << "the exception box and the report's path, once";
}

TEST_F(ChildReport, StackOverflowIsReportedFromAFreshStack)
{
    DWORD rc = RunChild("stack", folder);
    EXPECT_NE(rc, 0u);
    EXPECT_NE(OnlyReport().find("例外エラー C00000FD  スタック オーバーフロー"), std::string::npos);
}

// In-process checks of the filter and the report writer.

namespace {
std::string g_reportFolder;
void ReportFolder(char* out) { snprintf(out, MAX_PATH, "%s", g_reportFolder.c_str()); }
// SYSTEMTIME has the day of the week between month and day, so 4 is Thursday and 31 is the day.
SYSTEMTIME g_now = {2026, 12, 4, 31, 23, 59, 58, 0};
void WINAPI FixedNow(LPSYSTEMTIME t) { *t = g_now; }

struct DialogSeen {
    std::string initial, title, defExt, filter;
    DWORD flags = 0;
    std::string answer;
} g_dialog;
BOOL WINAPI FakeSaveDialog(LPOPENFILENAMEA ofn)
{
    g_dialog.initial = ofn->lpstrFile;
    g_dialog.title = ofn->lpstrTitle;
    g_dialog.defExt = ofn->lpstrDefExt;
    // A dialog filter is a list of strings separated by zero bytes. Assigning it as a C string
    // would stop after the first entry, so a fixed length is taken.
    g_dialog.filter.assign(ofn->lpstrFilter, ofn->lpstrFilter + 60);
    g_dialog.flags = ofn->Flags;
    // An empty answer plays the user cancelling, which is also the state after SetUp.
    if (g_dialog.answer.empty())
        return FALSE;
    snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s", g_dialog.answer.c_str());
    return TRUE;
}

DWORD g_endedWith = 0;
void RecordEnd(DWORD code) { g_endedWith = code; }
}  // namespace

class ReportWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TempFolder("writer");
        // Neither level of this path exists yet, so a written report also proves that the missing
        // parent folders are created.
        g_reportFolder = root + "\\nested\\ERR_LOG";
        DIAG_ReportFolderCallback = ReportFolder;
        g_dialog = DialogSeen();
        DIAG_FatalMessage.Empty();
    }
    void TearDown() override
    {
        // The callback is process-wide, and the test of the default folder expects this function
        // to be installed.
        DIAG_ReportFolderCallback = DIAG_ReportFolderBesideProgram;
        RemoveTree(root);
    }
    std::string root;
    SeamOverride<decltype(SEAM_GetLocalTime)> clock{SEAM_GetLocalTime, &FixedNow};
    SeamOverride<decltype(SEAM_GetSaveFileNameA)> dialog{SEAM_GetSaveFileNameA, &FakeSaveDialog};
};

TEST_F(ReportWriter, CreatesFolderWritesContentInOrderAndOffersCopy)
{
    FakeMessageBoxes boxes;
    g_dialog.answer = root + "\\kept.txt";
    DIAG_FatalMessage = "致命的な内容\n\n";
    DIAG_WriteErrorReport("例外の説明", "frame one\nframe two\n");
    const std::string path = g_reportFolder + "\\ERR_LOG_261231_235958.txt";
    std::string report = ReadText(path);
    ASSERT_FALSE(report.empty()) << path;
    const char* order[] = {"発生年月日：[2026-12-31 23:59:58]\r\n", "ＰＧファイル：", "\r\n      年月日：[",
                           "    サイズ：", "\r\n\r\n例外の説明\r\n\r\n", "致命的な内容\r\n\r\n\r\n\r\n",
                           "frame one\r\nframe two\r\n\r\n"};
    // Each search begins where the previous part was found, so a part that occurs only earlier in
    // the file fails. Neighbouring parts may share characters, such as the line ends between them.
    size_t at = 0;
    for (const char* part : order) {
        size_t found = report.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << report;
        at = found;
    }
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].caption, "エラーレポート");
    EXPECT_EQ(b[0].type, 0x2010u);
    EXPECT_EQ(b[0].text, "致命的なエラーが発生しました。\nプログラムの開発元にエラーレポートの報告をお願いします。\n\n"
                         "エラーレポートファイル：\n" + path + "\n");
    EXPECT_EQ(g_dialog.initial, "ERR_LOG_261231_235958.txt");
    EXPECT_EQ(g_dialog.title, "エラーレポートの保存");
    EXPECT_EQ(g_dialog.defExt, "txt");
    EXPECT_EQ(g_dialog.flags, (DWORD)(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
    // The explicit length on both sides keeps the embedded zero bytes in the comparison.
    EXPECT_EQ(g_dialog.filter.substr(0, 32), std::string("TXTﾌｧｲﾙ(*.txt)\0*.txt\0すべてのﾌｧｲﾙ(*.*)\0*.*\0", 32));
    EXPECT_EQ(ReadText(root + "\\kept.txt"), report);
    DIAG_FatalMessage.Empty();
}

TEST_F(ReportWriter, CancelledCopyLeavesOnlyTheReport)
{
    FakeMessageBoxes boxes;
    // The dialog's answer is still empty, so the copy is cancelled. The call also covers a null
    // description and an empty trace.
    DIAG_WriteErrorReport(nullptr, "");
    EXPECT_EQ(ReportFiles(g_reportFolder).size(), 1u);
    EXPECT_FALSE(GetFileAttributesA((root + "\\kept.txt").c_str()) != INVALID_FILE_ATTRIBUTES);
}

TEST_F(ReportWriter, WithoutCallbackNothingIsWritten)
{
    DIAG_ReportFolderCallback = nullptr;
    FakeMessageBoxes boxes;
    DIAG_WriteErrorReport("x", "y");
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(GetFileAttributesA(g_reportFolder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ReportWriter, UncreatableFolderWritesNothingAndShowsNothing)
{
    // An ordinary file stands where a parent folder would be needed, so creating the report folder
    // below it must fail.
    const std::string blocker = root + "\\file";
    FILE* f = fopen(blocker.c_str(), "wb");
    fclose(f);
    g_reportFolder = blocker + "\\ERR_LOG";
    FakeMessageBoxes boxes;
    DIAG_WriteErrorReport("x", "y");
    EXPECT_EQ(boxes.Count(), 0u);
}

namespace {
// Supplies the filter with exception data without raising anything. The pointers member refers to
// this object's own record and context, so a copy would still point into the original.
struct SyntheticException {
    EXCEPTION_RECORD record = {};
    CONTEXT context = {};
    EXCEPTION_POINTERS pointers = {&record, &context};
    explicit SyntheticException(DWORD code)
    {
        // A context captured from the running thread gives the stack walk real frames to follow,
        // which lets a trace contain the name of the calling test.
        RtlCaptureContext(&context);
        record.ExceptionCode = code;
        record.ExceptionAddress = (void*)(ULONG_PTR)context.Rip;
        record.NumberParameters = 2;
    }
};
}  // namespace

// The verdict is the filter's result as structured exception handling reads it: -1 resumes
// execution and 0 passes the exception on. To resume, Rip must move past the one-byte breakpoint
// instruction, hence an advance of 1; otherwise the same breakpoint would be hit again.
struct BreakpointCase {
    int answer;
    LONG verdict;
    DWORD64 advance;
};
class BreakpointFilter : public ::testing::TestWithParam<BreakpointCase> {};

TEST_P(BreakpointFilter, RetryStepsOverTheInstruction)
{
    FakeMessageBoxes boxes;
    boxes.QueueAnswer(GetParam().answer);
    SyntheticException e(EXCEPTION_BREAKPOINT);
    const DWORD64 rip = e.context.Rip;
    EXPECT_EQ(DIAG_ExceptionFilter(&e.pointers), GetParam().verdict);
    EXPECT_EQ(e.context.Rip, rip + GetParam().advance);
    EXPECT_EQ(DIAG_ReporterActive, 0) << "a breakpoint is no report";
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "例外  80000003  ブレークポイント");
    EXPECT_EQ(b[0].caption, "警告 DEBUG ");
    EXPECT_EQ(b[0].type, 0x2035u);
    EXPECT_EQ(b[0].owner, (HWND)NULL);
}

INSTANTIATE_TEST_SUITE_P(Answers, BreakpointFilter,
                         ::testing::Values(BreakpointCase{IDRETRY, -1, 1}, BreakpointCase{IDCANCEL, 0, 0}));

TEST_F(ReportWriter, FilterReportsOnceAndThenAbandonsEveryLaterCall)
{
    // Records the final code in place of the real ending, so the test can go on to inspect the
    // state after the report.
    SeamOverride<decltype(DIAG_EndAfterReport)> end(DIAG_EndAfterReport, &RecordEnd);
    FakeMessageBoxes boxes;
    SyntheticException e(EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(DIAG_ExceptionFilter(&e.pointers), 0);
    EXPECT_EQ(g_endedWith, EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(DIAG_ReporterActive, 1);
    auto b = boxes.Boxes();
    ASSERT_EQ(b.size(), 2u);
    char expected[200];
    snprintf(expected, sizeof expected, "例外エラー C0000005  アクセス違反\n\nアドレス   %016llX  Flag:0  Params:2",
             (unsigned long long)e.context.Rip);
    EXPECT_EQ(b[0].text, expected);
    EXPECT_EQ(b[0].caption, "致命的例外エラー");
    EXPECT_EQ(b[0].type, 0x1010u);
    EXPECT_EQ(b[1].caption, "エラーレポート");
    std::string report = ReadText(ReportFiles(g_reportFolder).at(0));
    EXPECT_NE(report.find("FilterReportsOnceAndThenAbandonsEveryLaterCall"), std::string::npos)
        << "the trace starts at the given context";

    // DIAG_ReporterActive is still 1 from the first report. The filter therefore answers 1, which
    // abandons the failing code, and shows no further box.
    SyntheticException later(EXCEPTION_INT_DIVIDE_BY_ZERO);
    EXPECT_EQ(DIAG_ExceptionFilter(&later.pointers), 1);
    EXPECT_EQ(boxes.Count(), 2u);
    // The flag outlives this test. Left at 1, it would make the filter abandon exceptions in later
    // tests.
    DIAG_ReporterActive = 0;
}

TEST(ExceptionNames, KnownAndUnknownCodes)
{
    EXPECT_STREQ(DIAG_ExceptionName(0xC0000005), "アクセス違反");
    EXPECT_STREQ(DIAG_ExceptionName(0xC00000FD), "スタック オーバーフロー");
    EXPECT_STREQ(DIAG_ExceptionName(0xE06D7363), "Microsoft C++ の例外");
    // An unknown code gives an empty string and not null, since EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(DIAG_ExceptionName(0x12345678), "");
}

TEST(ReportFolder, BesideTheProgramFile)
{
    EXPECT_EQ(DIAG_ReportFolderCallback, &DIAG_ReportFolderBesideProgram) << "installed from the start";
    char folder[MAX_PATH];
    DIAG_ReportFolderBesideProgram(folder);
    char program[MAX_PATH];
    GetModuleFileNameA(NULL, program, sizeof program);
    std::string expected = program;
    expected = expected.substr(0, expected.find_last_of('\\') + 1) + "ERR_LOG";
    EXPECT_EQ(std::string(folder), expected);
}
