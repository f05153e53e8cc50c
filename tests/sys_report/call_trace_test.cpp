/*
 * Tests the stack walker in three steps. First the line formats are checked by handing made-up
 * frames, modules and errors to a LineCollector, then the symbol search path is built from
 * environment variables the tests set. Last come real walks, where the noinline functions
 * TraceFromHere and OuterCaller must be found by name, and a raw dump of a prepared piece of
 * memory. The real walks need symbols and line data for the test program.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "sys/call_trace.h"
#include "seams/seams_file.h"
#include "support/seam_override.h"

namespace {
// Keeps every line the walker writes.
class LineCollector : public CALL_TRACE_CLASS {
public:
    LineCollector() : CALL_TRACE_CLASS(GetCurrentProcessId(), GetCurrentProcess()) {}
    // Receives one finished line per call, with its line break, so the number of entries is the
    // number of lines.
    void WriteText(const char* line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

CALL_TRACE_FRAME Frame(DWORD64 address, const char* name, const char* file, DWORD line, const char* module)
{
    // Zeroing leaves both undecorated names empty, so a frame made here is printed with its plain
    // name.
    CALL_TRACE_FRAME f = {};
    f.address = address;
    snprintf(f.name, sizeof f.name, "%s", name);
    snprintf(f.lineFileName, sizeof f.lineFileName, "%s", file);
    f.lineNumber = line;
    snprintf(f.moduleName, sizeof f.moduleName, "%s", module);
    return f;
}
}  // namespace

// With a source file the line reads file, line number and function. Without one it starts with the
// address in 16 hex digits and the module, and a text in brackets stands in for what is unknown.
// Kind 2 and address 0 print nothing, whatever else the frame holds.
struct FrameCase {
    const char* name;
    CALL_TRACE_FRAME frame;
    int kind;
    const char* line;  // null: no line
};
class TraceFrameLine : public ::testing::TestWithParam<FrameCase> {};

TEST_P(TraceFrameLine, Format)
{
    LineCollector c;
    CALL_TRACE_FRAME f = GetParam().frame;
    c.ReportFrame(GetParam().kind, &f);
    if (!GetParam().line) {
        EXPECT_TRUE(c.lines.empty());
        return;
    }
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(c.lines[0], GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, TraceFrameLine,
    ::testing::Values(
        FrameCase{"WithSource", Frame(0x401000, "Draw", "C:\\src\\draw.cpp", 42, "kova"), 0,
                  "C:\\src\\draw.cpp (42): Draw\n"},
        FrameCase{"SymbolWithoutLine", Frame(0x14000ABCDULL, "Draw", "", 0, "kova"), 1,
                  "000000014000ABCD (kova): (filename not available): Draw\n"},
        FrameCase{"NothingKnown", Frame(0x10, "", "", 0, ""), 1,
                  "0000000000000010 ((module-name not available)): (filename not available): "
                  "(function-name not available)\n"},
        FrameCase{"LastCall", Frame(0x401000, "Draw", "a.cpp", 1, "kova"), 2, nullptr},
        FrameCase{"ZeroAddress", Frame(0, "Draw", "a.cpp", 1, "kova"), 1, nullptr}),
    [](const ::testing::TestParamInfo<FrameCase>& i) { return std::string(i.param.name); });

TEST(TraceLines, UndecoratedNamesReplaceTheSymbolName)
{
    LineCollector c;
    CALL_TRACE_FRAME f = Frame(0x1000, "_Z4Drawv", "a.cpp", 3, "m");
    snprintf(f.undecoratedName, sizeof f.undecoratedName, "Draw");
    c.ReportFrame(0, &f);
    // Both undecorated names are set now and the full one wins; in the first call the short one
    // already replaced the symbol name.
    snprintf(f.fullyUndecoratedName, sizeof f.fullyUndecoratedName, "void Draw(void)");
    c.ReportFrame(1, &f);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(c.lines[0], "a.cpp (3): Draw\n");
    EXPECT_EQ(c.lines[1], "a.cpp (3): void Draw(void)\n");
}

TEST(TraceLines, ModuleLineWithAndWithoutFileVersion)
{
    LineCollector c;
    // A file version of 0 leaves the last part of the line out.
    c.ReportModule("C:\\p\\kova.exe", "kova", 0x140000000ULL, 4096, 0, "DIA", "C:\\p\\kova.exe", 0);
    // The version packs four 16-bit numbers, highest first: 1, 2, 3 and 4 at bits 48, 32, 16 and 0
    // print as 1.2.3.4.
    c.ReportModule("C:\\w\\k32.dll", "k32", 0x7B000000ULL, 8192, 2, "-exported-", "",
                   (1ULL << 48) | (2ULL << 32) | (3ULL << 16) | 4ULL);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_EQ(c.lines[0],
              "C:\\p\\kova.exe:kova (0000000140000000), size: 4096 (result: 0), SymType: 'DIA', PDB: 'C:\\p\\kova.exe'\n");
    EXPECT_EQ(c.lines[1], "C:\\w\\k32.dll:k32 (000000007B000000), size: 8192 (result: 2), SymType: '-exported-', "
                          "PDB: '', fileVersion: 1.2.3.4\n");
}

TEST(TraceLines, ErrorLine)
{
    LineCollector c;
    c.ReportError("StackWalk64", 87, 0x1234);
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(c.lines[0], "ERROR: StackWalk64, GetLastError: 87 (Address: 0000000000001234)\n");
}

TEST(TraceSearchPath, EntriesInOrderWithoutEmptyOnes)
{
    // The first variable is removed and the second set, so the builder has to skip one entry
    // without leaving two semicolons in a row.
    SetEnvironmentVariableA("_NT_SYMBOL_PATH", NULL);
    SetEnvironmentVariableA("_NT_ALTERNATE_SYMBOL_PATH", "C:\\alt");
    LineCollector c;
    char path[CTR_SEARCH_PATH_LENGTH];
    CTR_BuildSearchPath(&c, path, sizeof path);
    std::string s = path;
    // Searching backwards from position 0 matches only at the start, so this asks whether the path
    // begins with the current folder.
    EXPECT_EQ(s.rfind(".;", 0), 0u) << s;
    EXPECT_EQ(s.find(";;"), std::string::npos) << s;
    EXPECT_NE(s.find(";C:\\alt;"), std::string::npos) << s;
    EXPECT_NE(s.find("\\system32;"), std::string::npos) << s;
    EXPECT_NE(s.find("SRV*"), std::string::npos) << s;
    EXPECT_NE(s.find("\\websymbols*http"), std::string::npos) << s;
    EXPECT_EQ(s.back(), ';');
    SetEnvironmentVariableA("_NT_ALTERNATE_SYMBOL_PATH", NULL);
}

TEST(TraceSearchPath, LongValuesStayWithinTheBuffer)
{
    // With the three characters of the drive in front, each value has 1023 characters and fills
    // 1024 bytes with its terminating zero. The system root gets 1013, which leaves room there for
    // \system32.
    std::string big(1020, 'x');
    SetEnvironmentVariableA("_NT_SYMBOL_PATH", ("C:\\" + big).c_str());
    SetEnvironmentVariableA("_NT_ALTERNATE_SYMBOL_PATH", ("D:\\" + big).c_str());
    char saved[1024] = "";
    // The real value is kept and put back at the end, since Windows components loaded later in
    // this process may need it.
    GetEnvironmentVariableA("SYSTEMROOT", saved, sizeof saved);
    SetEnvironmentVariableA("SYSTEMROOT", ("E:\\" + std::string(1010, 'y')).c_str());
    LineCollector c;
    // The builder is told only the first CTR_SEARCH_PATH_LENGTH bytes; the 64 marks behind them
    // show an overrun.
    std::vector<char> path(CTR_SEARCH_PATH_LENGTH + 64, '#');
    CTR_BuildSearchPath(&c, path.data(), CTR_SEARCH_PATH_LENGTH);
    std::string s = path.data();
    EXPECT_LT(s.size(), (size_t)CTR_SEARCH_PATH_LENGTH);
    EXPECT_EQ(path[CTR_SEARCH_PATH_LENGTH], '#') << "nothing written beyond the buffer";
    EXPECT_NE(s.find("C:\\xxx"), std::string::npos);
    SetEnvironmentVariableA("_NT_SYMBOL_PATH", NULL);
    SetEnvironmentVariableA("_NT_ALTERNATE_SYMBOL_PATH", NULL);
    SetEnvironmentVariableA("SYSTEMROOT", saved);
}

namespace {
// Not inlined, so that it has a frame and a name of its own in the trace. The context is captured
// here and walked before the function returns, while its frame still exists.
__attribute__((noinline)) void TraceFromHere(CString* out)
{
    CONTEXT context;
    RtlCaptureContext(&context);
    DIAG_CollectCallTrace(&context, out);
}

__attribute__((noinline)) void OuterCaller(CString* out) { TraceFromHere(out); }
}  // namespace

TEST(CallTrace, NamesOwnFunctionsAndSourceLines)
{
    CString trace;
    OuterCaller(&trace);
    std::string t = (const char*)trace;
    EXPECT_NE(t.find("SymInit: Symbol-SearchPath: '"), std::string::npos);
    size_t inner = t.find("TraceFromHere");
    size_t outer = t.find("OuterCaller");
    ASSERT_NE(inner, std::string::npos) << t.substr(0, 3000);
    ASSERT_NE(outer, std::string::npos);
    EXPECT_LT(inner, outer) << "the innermost frame comes first";
    EXPECT_NE(t.find("call_trace_test.cpp ("), std::string::npos);
    EXPECT_NE(t.find("test_sys_report.exe:test_sys_report.exe ("), std::string::npos) << "the module list";
    // This line opens the raw stack dump.
    EXPECT_NE(t.find("\n>D\n"), std::string::npos);
}

TEST(CallTrace, DescribeAddressNamesTheFunction)
{
    CALL_TRACE_TEXT_CLASS walker(GetCurrentProcessId(), GetCurrentProcess());
    CString line;
    // The start address of a function is enough: the line is found without walking a stack and
    // ends in a line break like a frame line.
    EXPECT_EQ(CTR_DescribeAddress(&walker, (DWORD64)(ULONG_PTR)&OuterCaller, &line), 1);
    std::string s = (const char*)line;
    EXPECT_NE(s.find("call_trace_test.cpp ("), std::string::npos) << s;
    EXPECT_NE(s.find("OuterCaller"), std::string::npos) << s;
    EXPECT_EQ(s.back(), '\n');
}

namespace {
// Fails only for names containing dbghelp and passes other libraries on, so a single missing
// library is simulated.
HMODULE WINAPI NoHelpLibrary(LPCSTR name)
{
    if (strstr(name, "dbghelp")) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    return LoadLibraryA(name);
}
}  // namespace

TEST(CallTrace, MissingHelpLibraryLeavesOneErrorLine)
{
    SeamOverride<decltype(SEAM_LoadLibraryA)> seam(SEAM_LoadLibraryA, &NoHelpLibrary);
    CString trace;
    OuterCaller(&trace);
    // The whole trace is this one line, with no frames, modules or dump. It shows error 0,
    // although the replaced loader sets ERROR_MOD_NOT_FOUND.
    EXPECT_STREQ(trace, "ERROR: Error while initializing dbghelp.dll, GetLastError: 0 (Address: 0000000000000000)\n");
}

TEST(CallTrace, RawDumpShowsValuesAndTheBytesTheyPointAt)
{
    // Three stack slots at the very end of a committed page: the dump stops after them.
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    // Two pages are reserved but only the first is committed, so the address right behind it is
    // sure to be unreadable.
    unsigned char* page = static_cast<unsigned char*>(
        VirtualAlloc(NULL, si.dwPageSize * 2, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(VirtualAlloc(page, si.dwPageSize, MEM_COMMIT, PAGE_READWRITE), nullptr);
    // Static, so that the address stays readable. More readable bytes may follow these four, which
    // is why the first dump line is compared only at its start.
    static unsigned char code[4] = {0x8B, 0x05, 0x10, 0xFF};
    // Three slots of 8 bytes take up the last 24 bytes of the page.
    unsigned long long* slots = reinterpret_cast<unsigned long long*>(page + si.dwPageSize - 24);
    // The second slot points at the last 4 bytes of the page: its bytes stop there.
    slots[0] = (unsigned long long)(ULONG_PTR)code;
    slots[1] = (unsigned long long)(ULONG_PTR)(page + si.dwPageSize - 4);
    slots[2] = 0x12345ULL;  // its high four bytes are the zeros the second slot points at

    LineCollector c;
    CONTEXT context;
    RtlCaptureContext(&context);
    // Only the stack pointer is replaced; the dump starts at this address.
    context.Rsp = (DWORD64)(ULONG_PTR)slots;
    ASSERT_EQ(CTR_WalkFrames(&c, GetCurrentThread(), &context), 1);
    size_t at = 0;
    // The number of lines before the dump depends on the walk, so its header is searched for.
    while (at < c.lines.size() && c.lines[at] != ">D\n")
        ++at;
    // Keeps the accesses up to at + 3 within the list.
    ASSERT_LT(at + 3, c.lines.size()) << "dump header and three slots";
    char first[64];
    // The value has at least 8 hex digits and more if the address needs them: 0x12345 prints as
    // 00012345.
    snprintf(first, sizeof first, "%8.8llX 8B 05 10 FF ", slots[0]);
    EXPECT_EQ(c.lines[at + 1].rfind(first, 0), 0u) << c.lines[at + 1];
    char second[64];
    snprintf(second, sizeof second, "%8.8llX 00 00 00 00 \n", slots[1]);
    EXPECT_EQ(c.lines[at + 2], second) << "the bytes stop at the end of readable memory";
    EXPECT_EQ(c.lines[at + 3], "00012345\n") << "a value that is no readable address stands alone";
    EXPECT_EQ(c.lines.size(), at + 4) << "nothing read beyond the page";
    VirtualFree(page, 0, MEM_RELEASE);
}
