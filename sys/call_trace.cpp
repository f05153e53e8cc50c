/*
 * Walks a thread's stack with the dbghelp library, loaded at run time, and reports each frame as a
 * line of text. The walk and the address lookup both initialise on first use: a search path is
 * built, the library's functions are fetched, and symbols are loaded for the modules of the
 * process. Results pass through the walker's Report methods, which format a line and hand it to
 * WriteText. One CALL_TRACE_LIBRARY per walker holds the function pointers, and a thread-local
 * pointer lends it to the StackWalk64 callbacks, which have no argument for it.
 */
#include "sys/call_trace.h"
#include "mfc/sjis.h"
#include "sys/diag.h"
#include "seams/seams_file.h"
#include <dbghelp.h>
#include <tlhelp32.h>
#include <psapi.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
// These signatures must match the exported functions exactly, since the cast after GetProcAddress
// hides any mismatch from the compiler.
typedef BOOL(WINAPI* tSymCleanup)(HANDLE);
typedef PVOID(WINAPI* tSymFunctionTableAccess64)(HANDLE, DWORD64);
typedef BOOL(WINAPI* tSymGetLineFromAddr64)(HANDLE, DWORD64, PDWORD, PIMAGEHLP_LINE64);
typedef DWORD64(WINAPI* tSymGetModuleBase64)(HANDLE, DWORD64);
typedef BOOL(WINAPI* tSymGetModuleInfo64)(HANDLE, DWORD64, PIMAGEHLP_MODULE64);
typedef DWORD(WINAPI* tSymGetOptions)(void);
typedef BOOL(WINAPI* tSymGetSymFromAddr64)(HANDLE, DWORD64, PDWORD64, PIMAGEHLP_SYMBOL64);
typedef BOOL(WINAPI* tSymInitialize)(HANDLE, PCSTR, BOOL);
typedef DWORD64(WINAPI* tSymLoadModule64)(HANDLE, HANDLE, PCSTR, PCSTR, DWORD64, DWORD);
typedef DWORD(WINAPI* tSymSetOptions)(DWORD);
typedef BOOL(WINAPI* tStackWalk64)(DWORD, HANDLE, HANDLE, LPSTACKFRAME64, PVOID, PREAD_PROCESS_MEMORY_ROUTINE64,
                                   PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64,
                                   PTRANSLATE_ADDRESS_ROUTINE64);
typedef DWORD(WINAPI* tUnDecorateSymbolName)(PCSTR, PSTR, DWORD, DWORD);
typedef BOOL(WINAPI* tSymGetSearchPath)(HANDLE, PSTR, DWORD);

// The two ways of listing modules use these: the first three belong to the tool help snapshot, the
// rest to psapi.
typedef HANDLE(WINAPI* tCreateToolhelp32Snapshot)(DWORD, DWORD);
typedef BOOL(WINAPI* tModule32First)(HANDLE, LPMODULEENTRY32);
typedef BOOL(WINAPI* tModule32Next)(HANDLE, LPMODULEENTRY32);
typedef BOOL(WINAPI* tEnumProcessModules)(HANDLE, HMODULE*, DWORD, LPDWORD);
typedef DWORD(WINAPI* tGetModuleFileNameExA)(HANDLE, HMODULE, LPSTR, DWORD);
typedef DWORD(WINAPI* tGetModuleBaseNameA)(HANDLE, HMODULE, LPSTR, DWORD);
typedef BOOL(WINAPI* tGetModuleInformation)(HANDLE, HMODULE, LPMODULEINFO, DWORD);

// Indexed by SYM_TYPE, so the order must follow that enumeration: SymPdb is 3 and gives "PDB".
const char* const kSymbolTypes[] = {"-nosymbols-", "COFF", "CV", "PDB", "-exported-",
                                    "-deferred-",  "SYM",  "DIA", "Virtual"};
const char kSymbolServer[] = "https://msdl.microsoft.com/download/symbols";
// GetModuleRecord offers this record size first and turns to the full structure size only when the
// library refuses it.
const DWORD kOldModuleRecordSize = 584;
// Room for an IMAGEHLP_SYMBOL64 plus the name that runs on past its end. Both users set
// MaxNameLength from CTR_NAME_LENGTH, so the two values have to change together.
const int kSymbolRecordSize = 1056;
const int kLineLength = 1024;
}  // namespace

// Starts zeroed. Test module, not the function pointers, to see whether the library is usable: a
// failed load can leave pointers set although the library was released. The line and search path
// functions are optional and may be null even when module is set.
struct CALL_TRACE_LIBRARY {
    CALL_TRACE_CLASS* owner;
    HMODULE module;
    HANDLE process;
    // A copy owned by this record and released with free; null when no search path was given.
    char* searchPath;
    tSymCleanup SymCleanup;
    tSymFunctionTableAccess64 SymFunctionTableAccess64;
    tSymGetLineFromAddr64 SymGetLineFromAddr64;
    tSymGetModuleBase64 SymGetModuleBase64;
    tSymGetModuleInfo64 SymGetModuleInfo64;
    tSymGetOptions SymGetOptions;
    tSymGetSymFromAddr64 SymGetSymFromAddr64;
    tSymInitialize SymInitialize;
    tSymLoadModule64 SymLoadModule64;
    tSymSetOptions SymSetOptions;
    tStackWalk64 StackWalk64;
    tUnDecorateSymbolName UnDecorateSymbolName;
    tSymGetSearchPath SymGetSearchPath;
};

namespace {
// Formats into a fixed buffer. A longer text is cut to 1023 characters and then loses its closing
// line break too.
void Line(CALL_TRACE_CLASS* w, const char* format, ...)
{
    char line[kLineLength];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    w->WriteText(line);
}

// Appends an entry and ";" when both fit; returns false (and leaves out) when they do not.
bool AppendEntry(std::string& path, size_t limit, const std::string& entry)
{
    // The 1 counts the ";", and ">=" keeps a place for the terminating zero. With limit 10 and a
    // path of 4, an entry of 4 makes 9 and fits, while one of 5 makes 10 and is left out.
    if (path.size() + entry.size() + 1 >= limit)
        return false;
    path += entry;
    path += ';';
    return true;
}

std::string EnvValue(const char* name)
{
    char value[1024];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    // A result of at least the buffer size means the value did not fit. It is then treated like an
    // unset variable, not used in part.
    if (n == 0 || n >= sizeof value)
        return std::string();
    return value;
}

// Succeeds for folders as well as files.
bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// The base may be any address inside the module; CTR_WalkFrames passes the program counter. On
// failure the out record is left untouched.
bool GetModuleRecord(CALL_TRACE_LIBRARY* lib, DWORD64 base, IMAGEHLP_MODULE64* out)
{
    // The record goes to the library through a larger zeroed scratch copy: versions of the
    // library differ in how much of it they fill.
    std::unique_ptr<unsigned char[]> scratch(new unsigned char[4096]());
    IMAGEHLP_MODULE64* m = reinterpret_cast<IMAGEHLP_MODULE64*>(scratch.get());
    m->SizeOfStruct = kOldModuleRecordSize;
    BOOL ok = lib->SymGetModuleInfo64(lib->process, base, m);
    if (!ok) {
        // The refused call may have written something, so the second attempt starts from zeroes
        // again.
        memset(scratch.get(), 0, 4096);
        m->SizeOfStruct = sizeof(IMAGEHLP_MODULE64);
        ok = lib->SymGetModuleInfo64(lib->process, base, m);
    }
    if (!ok) {
        SetLastError(ERROR_DLL_INIT_FAILED);
        return false;
    }
    // The scratch block is larger than the record, so the copy stays inside it, and fields the
    // library did not fill arrive as zero.
    memcpy(out, m, sizeof *out);
    return true;
}

// The cast turns negative values into large ones, so a single comparison covers both ends. The 9
// must follow the size of kSymbolTypes.
const char* SymbolTypeText(SYM_TYPE t) { return (unsigned)t < 9 ? kSymbolTypes[t] : "-unknown-"; }

// Packs the four version parts into 64 bits, 16 bits each: 6.1.7601.5 becomes 0006 0001 1DB1 0005
// in hex. 0 stands for no version found.
ULONGLONG FileVersion(const char* image)
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(image, &handle);
    if (size == 0)
        return 0;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(image, 0, size, data.data()))
        return 0;
    // This will point into the data buffer, so it must not be used after that buffer is gone.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &len) || !info || len < sizeof *info)
        return 0;
    return ((ULONGLONG)info->dwFileVersionMS << 32) | info->dwFileVersionLS;
}

// Loads the symbols of one module and reports the outcome. A failed load is still reported and its
// error code returned; 0 means no error.
DWORD LoadModuleSymbols(CALL_TRACE_CLASS* w, const char* image, const char* module, DWORD64 base, DWORD size)
{
    CALL_TRACE_LIBRARY* lib = w->library;
    // The library takes writable copies, and a null name becomes an empty one, so the code below
    // needs no null checks.
    char* img = _strdup(image ? image : "");
    char* mod = _strdup(module ? module : "");
    if (!img || !mod) {
        free(img);
        free(mod);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    DWORD result = 0;
    // The error is fetched at once, because the version and module queries that follow can
    // overwrite it.
    if (lib->SymLoadModule64(lib->process, NULL, img, mod, base, size) == 0)
        result = GetLastError();
    ULONGLONG version = (w->options & CTR_OPTION_FILE_VERSIONS) ? FileVersion(img) : 0;
    IMAGEHLP_MODULE64 info = {};
    const char* type = "-unknown-";
    // If the query fails, info stays zeroed and the report shows an unknown type with an empty
    // symbol file name.
    if (GetModuleRecord(lib, base, &info))
        type = SymbolTypeText(info.SymType);
    w->ReportModule(img, mod, base, size, result, type, info.LoadedImageName, version);
    free(img);
    free(mod);
    return result;
}

// True only when at least one module was listed, so that CTR_Initialise can try the process status
// functions otherwise.
bool ListModulesToolHelp(CALL_TRACE_CLASS* w)
{
    HMODULE k = GetModuleHandleA("kernel32.dll");
    tCreateToolhelp32Snapshot snapshot = nullptr;
    tModule32First first = nullptr;
    tModule32Next next = nullptr;
    const char* const libraries[] = {"kernel32.dll", "tlhelp32.dll"};
    for (const char* name : libraries) {
        HMODULE m = strcmp(name, "kernel32.dll") == 0 ? k : LoadLibraryA(name);
        if (!m)
            continue;
        snapshot = (tCreateToolhelp32Snapshot)(void*)GetProcAddress(m, "CreateToolhelp32Snapshot");
        first = (tModule32First)(void*)GetProcAddress(m, "Module32First");
        next = (tModule32Next)(void*)GetProcAddress(m, "Module32Next");
        if (snapshot && first && next)
            break;
        // Discards an incomplete set. The test after the loop looks at snapshot alone, so it must
        // be null unless all three were found.
        snapshot = nullptr;
    }
    if (!snapshot)
        return false;
    HANDLE snap = snapshot(TH32CS_SNAPMODULE, w->processId);
    if (snap == INVALID_HANDLE_VALUE)
        return false;
    MODULEENTRY32 me;
    // Module32First fails unless the structure's size is filled in beforehand.
    me.dwSize = sizeof me;
    int count = 0;
    for (BOOL more = first(snap, &me); more; more = next(snap, &me)) {
        // The result is not needed here: a module without symbols still counts as listed, and its
        // error code appears in the report line.
        LoadModuleSymbols(w, me.szExePath, me.szModule, (DWORD64)(ULONG_PTR)me.modBaseAddr, me.modBaseSize);
        ++count;
    }
    CloseHandle(snap);
    return count > 0;
}

// The fallback when the tool help snapshot gives no modules. It needs all four functions, and
// answers true once one module has been handled.
bool ListModulesProcessStatus(CALL_TRACE_CLASS* w)
{
    HMODULE psapi = LoadLibraryA("psapi.dll");
    if (!psapi)
        return false;
    auto enumModules = (tEnumProcessModules)(void*)GetProcAddress(psapi, "EnumProcessModules");
    auto fileName = (tGetModuleFileNameExA)(void*)GetProcAddress(psapi, "GetModuleFileNameExA");
    auto baseName = (tGetModuleBaseNameA)(void*)GetProcAddress(psapi, "GetModuleBaseNameA");
    auto information = (tGetModuleInformation)(void*)GetProcAddress(psapi, "GetModuleInformation");
    bool any = false;
    if (enumModules && fileName && baseName && information) {
        const DWORD kBytes = 8096;
        // With 8-byte handles this holds 8096 / 8 = 1012 modules.
        std::vector<HMODULE> modules(kBytes / sizeof(HMODULE));
        std::vector<char> image(8096), base(8096);
        DWORD needed = 0;
        // A needed size above the buffer means the list was cut short; nothing is listed then.
        if (enumModules(w->process, modules.data(), kBytes, &needed) && needed <= kBytes) {
            for (DWORD i = 0; i < needed / sizeof(HMODULE); ++i) {
                MODULEINFO mi = {};
                information(w->process, modules[i], &mi, sizeof mi);
                // Emptied for each module, so a failed name query gives an empty name, not that of
                // the module before.
                image[0] = base[0] = 0;
                fileName(w->process, modules[i], image.data(), (DWORD)image.size());
                baseName(w->process, modules[i], base.data(), (DWORD)base.size());
                DWORD r = LoadModuleSymbols(w, image.data(), base.data(), (DWORD64)(ULONG_PTR)mi.lpBaseOfDll,
                                            mi.SizeOfImage);
                if (r)
                    w->ReportError("LoadModule", r, 0);
                any = true;
            }
        }
    }
    FreeLibrary(psapi);
    return any;
}

template <class T>
bool Resolve(HMODULE m, const char* name, T* out)
{
    *out = (T)(void*)GetProcAddress(m, name);
    // Lets the caller tell required functions from optional ones: it adds the result to ok or
    // ignores it.
    return *out != nullptr;
}

// Finds and loads dbghelp, fetches its functions and starts a symbol session for the process.
// False means that no usable library was found, and module then stays null.
bool LoadHelpLibrary(CALL_TRACE_CLASS* w, const char* searchPath)
{
    CALL_TRACE_LIBRARY* lib = w->library;
    char program[CTR_SEARCH_PATH_LENGTH];
    // The 8 bytes held back leave room for ".local" and its terminating zero, which take 7.
    DWORD n = GetModuleFileNameA(NULL, program, sizeof program - 8);
    HMODULE m = NULL;
    if (n > 0 && n < sizeof program - 8) {
        strcat(program, ".local");
        // A file named after the program with ".local" added, such as survey.exe.local, turns off
        // the search in the installed debugging tools. The plain library name is used then.
        if (!FileExists(program)) {
            const std::string root = EnvValue("ProgramFiles");
            const char* const places[] = {"\\Debugging Tools for Windows (x64)\\dbghelp.dll",
                                          "\\Debugging Tools for Windows\\dbghelp.dll",
                                          "\\Debugging Tools for Windows 64-Bit\\dbghelp.dll"};
            for (const char* place : places) {
                // Without the variable the candidates would turn into paths from the root of the
                // current drive.
                if (root.empty())
                    break;
                std::string candidate = root + place;
                if (FileExists(candidate.c_str())) {
                    m = SEAM_LoadLibraryA(candidate.c_str());
                    if (m)
                        break;
                }
            }
        }
    }
    if (!m)
        m = SEAM_LoadLibraryA("dbghelp.dll");
    if (!m)
        return false;
    bool ok = Resolve(m, "SymCleanup", &lib->SymCleanup);
    // The call stands before "&& ok" so that it runs even after an earlier miss. With ok in front,
    // the remaining pointers would be skipped.
    ok = Resolve(m, "SymFunctionTableAccess64", &lib->SymFunctionTableAccess64) && ok;
    Resolve(m, "SymGetLineFromAddr64", &lib->SymGetLineFromAddr64);
    ok = Resolve(m, "SymGetModuleBase64", &lib->SymGetModuleBase64) && ok;
    ok = Resolve(m, "SymGetModuleInfo64", &lib->SymGetModuleInfo64) && ok;
    ok = Resolve(m, "SymGetOptions", &lib->SymGetOptions) && ok;
    ok = Resolve(m, "SymGetSymFromAddr64", &lib->SymGetSymFromAddr64) && ok;
    ok = Resolve(m, "SymInitialize", &lib->SymInitialize) && ok;
    ok = Resolve(m, "SymLoadModule64", &lib->SymLoadModule64) && ok;
    ok = Resolve(m, "SymSetOptions", &lib->SymSetOptions) && ok;
    ok = Resolve(m, "StackWalk64", &lib->StackWalk64) && ok;
    ok = Resolve(m, "UnDecorateSymbolName", &lib->UnDecorateSymbolName) && ok;
    Resolve(m, "SymGetSearchPath", &lib->SymGetSearchPath);
    if (!ok) {
        FreeLibrary(m);
        return false;
    }
    // Set only once all required functions are there, because the destructor and the callers take
    // a non-null module as leave to call them.
    lib->module = m;
    if (searchPath)
        lib->searchPath = _strdup(searchPath);
    // FALSE leaves the loading of modules to the listing functions, which run afterwards. A
    // failure is reported but does not stop the initialisation.
    if (!lib->SymInitialize(lib->process, lib->searchPath, FALSE))
        w->ReportError("SymInitialize", GetLastError(), 0);
    DWORD options = lib->SymGetOptions() | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS;
    // Keeps the options already in force, adds the two flags, and stores what the library answers
    // for the report.
    options = lib->SymSetOptions(options);
    char readBack[1024] = "";
    // If the function is missing from the library, readBack stays empty and no error is reported.
    if (lib->SymGetSearchPath && !lib->SymGetSearchPath(lib->process, readBack, sizeof readBack))
        w->ReportError("SymGetSearchPath", GetLastError(), 0);
    char user[1024] = "";
    DWORD userSize = sizeof user;
    if (!GetUserNameA(user, &userSize))
        user[0] = 0;
    w->ReportSymbolInit(readBack, options, user);
    return true;
}

// StackWalk64 hands over a DWORD for the byte count, but ReadProcessMemory writes a SIZE_T. The
// local variable keeps the wider write off the caller's 4 bytes.
BOOL WINAPI ReadMemory(HANDLE process, DWORD64 address, PVOID buffer, DWORD size, LPDWORD done)
{
    SIZE_T got = 0;
    BOOL ok = ReadProcessMemory(process, (LPCVOID)(ULONG_PTR)address, buffer, size, &got);
    *done = (DWORD)got;
    return ok;
}

// The library record of the walker used by the module-base and table callbacks of StackWalk64.
thread_local CALL_TRACE_LIBRARY* t_walkLibrary = nullptr;
// Works only while CTR_WalkFrames has t_walkLibrary set; outside a walk the pointer can be null.
PVOID WINAPI FunctionTableAccess(HANDLE process, DWORD64 address)
{
    return t_walkLibrary->SymFunctionTableAccess64(process, address);
}
DWORD64 WINAPI ModuleBase(HANDLE process, DWORD64 address) { return t_walkLibrary->SymGetModuleBase64(process, address); }

bool Readable(ULONG_PTR address) { return address != 0 && !IsBadCodePtr((FARPROC)address); }

// Writes up to 1000 slots of 8 bytes, upwards from the stack pointer, and stops at the first one
// that cannot be read. The slots are read through plain pointers, so the address must belong to
// the current process.
void RawStackDump(CALL_TRACE_CLASS* w, DWORD64 stackPointer)
{
    w->WriteText(">D\n");
    ULONG_PTR slot = (ULONG_PTR)stackPointer;
    for (int i = 0; i < 1000; ++i, slot += 8) {
        if (!Readable(slot) || IsBadReadPtr((const void*)slot, 8))
            break;
        unsigned long long value = *(const unsigned long long*)slot;
        char line[kLineLength];
        int n = snprintf(line, sizeof line, "%8.8llX", value);
        // A value that may be an address is followed by up to 32 bytes found there. The longest
        // line is 16 digits, a space and 32 times 3 characters, 113 in all, well within the
        // buffer.
        if (Readable((ULONG_PTR)value)) {
            line[n++] = ' ';
            const unsigned char* p = (const unsigned char*)(ULONG_PTR)value;
            for (int k = 0; k < 32; ++k) {
                // Checked byte by byte, since the 32 bytes may run into a page that cannot be
                // read.
                if (IsBadReadPtr(p + k, 1))
                    break;
                n += snprintf(line + n, sizeof line - n, "%2.2X ", p[k]);
            }
        }
        snprintf(line + n, sizeof line - n, "\n");
        w->WriteText(line);
    }
}
}  // namespace

// Loads nothing yet; that waits for the first walk or lookup. If the allocation fails, library
// stays null and CTR_Initialise answers 0.
CALL_TRACE_CLASS::CALL_TRACE_CLASS(DWORD id, HANDLE proc)
    : library(nullptr), process(proc), processId(id), initialised(0), additionalSymbolPath(nullptr),
      options(CTR_OPTIONS_ALL), repeatLimit(1000)
{
    library = static_cast<CALL_TRACE_LIBRARY*>(calloc(1, sizeof(CALL_TRACE_LIBRARY)));
    if (library) {
        library->owner = this;
        library->process = proc;
    }
}

CALL_TRACE_CLASS::~CALL_TRACE_CLASS()
{
    if (library) {
        if (library->module) {
            // The cleanup function lives in the library, so it has to run before FreeLibrary.
            library->SymCleanup(library->process);
            FreeLibrary(library->module);
        }
        free(library->searchPath);
        free(library);
    }
    // Released with free, so whoever sets this path must allocate it with malloc or _strdup.
    free(additionalSymbolPath);
}

void CALL_TRACE_CLASS::ReportSymbolInit(const char* searchPath, DWORD symbolOptions, const char* userName)
{
    Line(this, "SymInit: Symbol-SearchPath: '%s', symOptions: %d, UserName: '%s'\n", searchPath, (int)symbolOptions,
         userName);
    OSVERSIONINFOEXA v = {};
    // The size of the extended structure is what asks Windows for the suite mask and product type
    // printed below.
    v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v)))
#pragma GCC diagnostic pop
        Line(this, "OS-Version: %d.%d.%d (%s) 0x%x-0x%x\n", (int)v.dwMajorVersion, (int)v.dwMinorVersion,
             (int)v.dwBuildNumber, v.szCSDVersion, (unsigned)v.wSuiteMask, (unsigned)v.wProductType);
}

void CALL_TRACE_CLASS::ReportModule(const char* imageName, const char* moduleName, DWORD64 base, DWORD size,
                                    DWORD result, const char* symbolType, const char* loadedImageName,
                                    ULONGLONG fileVersion)
{
    // FileVersion answers 0 when it finds none, and LoadModuleSymbols passes 0 when the option is
    // off; the line then leaves the version out.
    if (fileVersion == 0) {
        Line(this, "%s:%s (%016llX), size: %d (result: %d), SymType: '%s', PDB: '%s'\n", imageName, moduleName,
             (unsigned long long)base, (int)size, (int)result, symbolType, loadedImageName);
        return;
    }
    // Takes apart what FileVersion packed, from the highest 16 bits to the lowest.
    Line(this, "%s:%s (%016llX), size: %d (result: %d), SymType: '%s', PDB: '%s', fileVersion: %d.%d.%d.%d\n",
         imageName, moduleName, (unsigned long long)base, (int)size, (int)result, symbolType, loadedImageName,
         (int)((fileVersion >> 48) & 0xFFFF), (int)((fileVersion >> 32) & 0xFFFF), (int)((fileVersion >> 16) & 0xFFFF),
         (int)(fileVersion & 0xFFFF));
}

// Kind 0 is the first frame, 1 a later one and 2 the end of the walk. The end repeats the last
// record, so printing it would show that frame twice.
void CALL_TRACE_CLASS::ReportFrame(int kind, CALL_TRACE_FRAME* f)
{
    if (kind == 2 || f->address == 0)
        return;
    // The best name wins: the complete undecorated one, then the short undecorated one, then the
    // raw symbol name, then a fixed text.
    const char* name = f->name[0] ? f->name : "(function-name not available)";
    if (f->undecoratedName[0])
        name = f->undecoratedName;
    if (f->fullyUndecoratedName[0])
        name = f->fullyUndecoratedName;
    // With a source line known, address and module are left out; they appear only when the file
    // name is empty.
    if (f->lineFileName[0]) {
        Line(this, "%s (%d): %s\n", f->lineFileName, (int)f->lineNumber, name);
        return;
    }
    const char* module = f->moduleName[0] ? f->moduleName : "(module-name not available)";
    Line(this, "%016llX (%s): %s: %s\n", (unsigned long long)f->address, module, "(filename not available)", name);
}

void CALL_TRACE_CLASS::ReportError(const char* text, DWORD errorCode, DWORD64 address)
{
    Line(this, "ERROR: %s, GetLastError: %d (Address: %016llX)\n", text, (int)errorCode, (unsigned long long)address);
}

// The "%s" matters: symbol names and paths may hold percent signs, which must not be read as a
// format.
void CALL_TRACE_CLASS::WriteText(const char* line) { DIAG_Trace("%s", line); }

void CALL_TRACE_TEXT_CLASS::WriteText(const char* line)
{
    DIAG_Trace("%s", line);
    // Gathers the same lines that go to the trace, so the caller can take them as one string after
    // the walk.
    text += line;
}

// The order of the entries is the order of the search. An entry too long for the remaining room is
// left out, while a shorter one after it can still go in.
void CTR_BuildSearchPath(const CALL_TRACE_CLASS* w, char* out, size_t size)
{
    std::string path;
    if (w->additionalSymbolPath)
        AppendEntry(path, size, w->additionalSymbolPath);
    AppendEntry(path, size, ".");
    char buffer[CTR_SEARCH_PATH_LENGTH];
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    // A result of at least the buffer size means the folder did not fit and the buffer is not
    // usable.
    if (n > 0 && n < sizeof buffer)
        AppendEntry(path, size, buffer);
    n = GetModuleFileNameA(NULL, buffer, sizeof buffer);
    if (n > 0 && n < sizeof buffer) {
        // Up to the last "\\", "/" or ":" that is no trail byte of a double-byte character.
        std::string folder = buffer;
        size_t cut = std::string::npos;
        for (size_t i = 0; i < folder.size(); ++i) {
            unsigned char c = (unsigned char)folder[i];
            if (SJIS_IsLeadByte(c)) {
                // Together with the loop's own step this passes over the trail byte, which may
                // have the same value as a backslash.
                ++i;
                continue;
            }
            if (c == '\\' || c == '/' || c == ':')
                cut = i;
        }
        // For C:\survey\app.exe the cut is at 9 and leaves C:\survey. Without any separator the
        // folder is empty and is not added.
        folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
        if (!folder.empty())
            AppendEntry(path, size, folder);
    }
    const std::string symbols = EnvValue("_NT_SYMBOL_PATH");
    if (!symbols.empty())
        AppendEntry(path, size, symbols);
    const std::string alternate = EnvValue("_NT_ALTERNATE_SYMBOL_PATH");
    if (!alternate.empty())
        AppendEntry(path, size, alternate);
    const std::string systemRoot = EnvValue("SYSTEMROOT");
    if (!systemRoot.empty()) {
        AppendEntry(path, size, systemRoot);
        AppendEntry(path, size, systemRoot + "\\system32");
    }
    if (w->options & CTR_OPTION_SYMBOL_SERVER) {
        std::string drive = EnvValue("SYSTEMDRIVE");
        if (drive.empty())
            drive = "c:";
        // The form SRV*folder*server makes the library look in the local folder first and store
        // there what it fetches from the server.
        AppendEntry(path, size, "SRV*" + drive + "\\websymbols*" + kSymbolServer);
    }
    snprintf(out, size, "%s", path.c_str());
}

// Answers 1 when the walker is ready. The library must come before the module lists, as loading a
// module's symbols calls into it.
int CTR_Initialise(CALL_TRACE_CLASS* w)
{
    if (!w->library) {
        SetLastError(ERROR_DLL_INIT_FAILED);
        return 0;
    }
    if (w->initialised)
        return 1;
    // Stays null without the search path option, and SymInitialize then uses its own default path.
    std::unique_ptr<char[]> path;
    if (w->options & CTR_OPTION_SEARCH_PATH) {
        path.reset(new char[CTR_SEARCH_PATH_LENGTH]);
        CTR_BuildSearchPath(w, path.get(), CTR_SEARCH_PATH_LENGTH);
    }
    // An earlier attempt may have loaded the library and failed only at the modules; it is not
    // loaded a second time then.
    if (!w->library->module && !LoadHelpLibrary(w, path.get())) {
        w->ReportError("Error while initializing dbghelp.dll", 0, 0);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return 0;
    }
    // The second listing runs only when the first one found nothing, so modules are not reported
    // twice.
    if (ListModulesToolHelp(w) || ListModulesProcessStatus(w)) {
        w->initialised = 1;
        return 1;
    }
    return 0;
}

// Answers 0 only when no library could be loaded. A walk that breaks off still gives 1, with the
// reason reported as an error line.
int CTR_WalkFrames(CALL_TRACE_CLASS* w, HANDLE thread, const CONTEXT* context)
{
    if (!w->initialised)
        CTR_Initialise(w);
    // Tests the library, not the result of the initialisation, so a walk without any listed
    // modules still goes ahead.
    if (!w->library || !w->library->module) {
        SetLastError(ERROR_DLL_INIT_FAILED);
        return 0;
    }
    CALL_TRACE_LIBRARY* lib = w->library;
    // Kept off the stack: the walk may run on a stack that is nearly exhausted.
    std::unique_ptr<CONTEXT> copy(new CONTEXT(*context));
    std::unique_ptr<STACKFRAME64> frame(new STACKFRAME64());
    frame->AddrPC.Offset = copy->Rip;
    frame->AddrPC.Mode = AddrModeFlat;
    frame->AddrFrame.Offset = copy->Rsp;
    frame->AddrFrame.Mode = AddrModeFlat;
    frame->AddrStack.Offset = copy->Rsp;
    frame->AddrStack.Mode = AddrModeFlat;
    void* symbolBlock = calloc(1, kSymbolRecordSize);
    if (!symbolBlock)
        return 1;
    IMAGEHLP_SYMBOL64* symbol = static_cast<IMAGEHLP_SYMBOL64*>(symbolBlock);
    std::unique_ptr<CALL_TRACE_FRAME> record(new CALL_TRACE_FRAME());
    // Saved and put back at the end, so that a walk started within another on the same thread does
    // not leave the outer one with the wrong library.
    CALL_TRACE_LIBRARY* savedLibrary = t_walkLibrary;
    t_walkLibrary = lib;
    const char* errorText = nullptr;
    bool lastReported = false;
    int repeats = 0;
    for (int number = 0;; ++number) {
        if (!lib->StackWalk64(IMAGE_FILE_MACHINE_AMD64, w->process, thread, frame.get(), copy.get(), ReadMemory,
                              FunctionTableAccess, ModuleBase, NULL)) {
            errorText = "StackWalk64";
            break;
        }
        // An equal program counter and return address can come from recursion or from an unwinding
        // that makes no progress, so only a long unbroken run ends the walk. With limit 1000, 1001
        // such frames in a row pass and the next one stops it.
        if (frame->AddrPC.Offset == frame->AddrReturn.Offset) {
            if (repeats > w->repeatLimit) {
                errorText = "StackWalk64-Endless-Callstack!";
                break;
            }
            ++repeats;
        } else {
            repeats = 0;
        }
        // The record is reused, so clearing it keeps names of the previous frame out of this one.
        memset(record.get(), 0, sizeof *record);
        record->address = frame->AddrPC.Offset;
        if (frame->AddrPC.Offset != 0) {
            w->ReportError("XXXX", 0, frame->AddrPC.Offset);
            memset(symbol, 0, kSymbolRecordSize);
            // The size covers the fixed part alone; the space for the name behind it is stated by
            // MaxNameLength.
            symbol->SizeOfStruct = sizeof(IMAGEHLP_SYMBOL64);
            symbol->MaxNameLength = CTR_NAME_LENGTH - 1;
            DWORD64 displacement = 0;
            if (lib->SymGetSymFromAddr64(w->process, frame->AddrPC.Offset, &displacement, symbol)) {
                snprintf(record->name, sizeof record->name, "%s", symbol->Name);
                record->offsetFromSymbol = displacement;
                // When undecorating fails the text is emptied, and ReportFrame falls back to
                // another name.
                if (!lib->UnDecorateSymbolName(symbol->Name, record->undecoratedName, CTR_NAME_LENGTH,
                                               UNDNAME_NAME_ONLY))
                    record->undecoratedName[0] = 0;
                if (!lib->UnDecorateSymbolName(symbol->Name, record->fullyUndecoratedName, CTR_NAME_LENGTH,
                                               UNDNAME_COMPLETE))
                    record->fullyUndecoratedName[0] = 0;
            }
            if (lib->SymGetLineFromAddr64) {
                IMAGEHLP_LINE64 line = {};
                line.SizeOfStruct = sizeof line;
                DWORD lineDisplacement = 0;
                if (lib->SymGetLineFromAddr64(w->process, frame->AddrPC.Offset, &lineDisplacement, &line)) {
                    record->lineNumber = line.LineNumber;
                    record->offsetFromLine = lineDisplacement;
                    snprintf(record->lineFileName, sizeof record->lineFileName, "%s", line.FileName ? line.FileName : "");
                }
            }
            IMAGEHLP_MODULE64 module = {};
            if (GetModuleRecord(lib, frame->AddrPC.Offset, &module)) {
                record->symbolTypeText = SymbolTypeText(module.SymType);
                snprintf(record->moduleName, sizeof record->moduleName, "%s", module.ModuleName);
                record->moduleBase = module.BaseOfImage;
                snprintf(record->loadedImageName, sizeof record->loadedImageName, "%s", module.LoadedImageName);
            }
        }
        w->ReportFrame(number == 0 ? 0 : 1, record.get());
        // No return address means the outermost frame: the end is reported at once and the last
        // error cleared.
        if (frame->AddrReturn.Offset == 0) {
            w->ReportFrame(2, record.get());
            lastReported = true;
            SetLastError(0);
            break;
        }
    }
    t_walkLibrary = savedLibrary;
    if (errorText)
        w->ReportError(errorText, 0, frame->AddrPC.Offset);
    // Uses the caller's context, because StackWalk64 changes the copy as it unwinds. The dump
    // therefore starts at the stack pointer of the first frame.
    RawStackDump(w, context->Rsp);
    free(symbolBlock);
    // Together with the report in the loop this gives one closing call per walk, also after an
    // error.
    if (!lastReported)
        w->ReportFrame(2, record.get());
    return 1;
}

// Answers 1 only when a symbol was found. With the library loaded, the out text holds the address
// and any known source line even without one; otherwise it is empty.
int CTR_DescribeAddress(CALL_TRACE_CLASS* w, DWORD64 address, CString* out)
{
    if (!w->initialised)
        CTR_Initialise(w);
    *out = "";
    CALL_TRACE_LIBRARY* lib = w->library;
    if (!lib || !lib->module)
        return 0;
    std::unique_ptr<char[]> block(new char[kSymbolRecordSize]());
    IMAGEHLP_SYMBOL64* symbol = reinterpret_cast<IMAGEHLP_SYMBOL64*>(block.get());
    symbol->SizeOfStruct = sizeof(IMAGEHLP_SYMBOL64);
    symbol->MaxNameLength = CTR_NAME_LENGTH - 1;
    DWORD64 displacement = 0;
    const bool found = lib->SymGetSymFromAddr64(w->process, address, &displacement, symbol) != FALSE;
    std::string file;
    DWORD lineNumber = 0;
    if (lib->SymGetLineFromAddr64) {
        IMAGEHLP_LINE64 line = {};
        line.SizeOfStruct = sizeof line;
        DWORD d = 0;
        if (lib->SymGetLineFromAddr64(w->process, address, &d, &line)) {
            file = line.FileName ? line.FileName : "";
            lineNumber = line.LineNumber;
        }
    }
    char text[3 * CTR_NAME_LENGTH];
    // The symbol name is printed as stored, without undecorating it, and a text too long for the
    // buffer is cut.
    snprintf(text, sizeof text, "%8.8llX %s (%d): %s\n", (unsigned long long)address, file.c_str(), (int)lineNumber,
             found ? symbol->Name : "");
    *out = text;
    return found ? 1 : 0;
}

// Pairs the context with the current thread, so it must be called on the thread the context was
// taken from.
void DIAG_CollectCallTrace(const CONTEXT* context, CString* out)
{
    CALL_TRACE_TEXT_CLASS* walker = new CALL_TRACE_TEXT_CLASS(GetCurrentProcessId(), GetCurrentProcess());
    walker->options = CTR_OPTIONS_ALL;
    walker->repeatLimit = 1000;
    CTR_WalkFrames(walker, GetCurrentThread(), context);
    *out = walker->text;
    // The text belongs to the walker, so it has to be copied out before this.
    delete walker;
}
