// The debug dump tool (see dump_tool.h).
#include "app/dump_tool.h"
#include "mfc/sjis.h"
#include "sys/sys_gui_thread.h"
#include "sys/diag.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "seams/seams_data.h"
#include "ui/dlg_base.h"
#include "ui/dlg_items.h"
#include <cfloat>
#include <cmath>
#include <commdlg.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// One line of the dump section. value is 0 when the line does not start with a hexadecimal number,
// and bytes is empty when the line is too short to hold any.
struct ENTRY {
    CString line;
    unsigned long long value;
    std::vector<unsigned char> bytes;
};


void Write(CALL_TRACE_CLASS* w, const char* text) { w->WriteText(text); }

// With onlyFound an address that resolves to nothing writes no line. Without it, whatever text the
// lookup left is written as well.
void Describe(CALL_TRACE_CLASS* w, unsigned long long address, bool onlyFound)
{
    CString line;
    int found = CTR_DescribeAddress(w, address, &line);
    if (found || !onlyFound)
        Write(w, line);
}

void ReadCodeBytes(const char* line, std::vector<unsigned char>* out)
{
    size_t n = strlen(line);
    for (int j = 0; j < 32; ++j) {
        // Each byte takes two digits and a blank from column 9 on, so byte 0 is at column 9, byte
        // 1 at 12 and byte 31 at 102. Reading stops at the end of the line or at the first text
        // that is not hexadecimal.
        size_t col = 9 + 3 * (size_t)j;
        if (col >= n)
            break;
        unsigned int v = 0;
        if (sscanf(line + col, "%x", &v) != 1)
            break;
        out->push_back((unsigned char)(v & 0xFF));
    }
}

// Keeps only numbers of a plausible size, from 10^-limit to 10^limit in magnitude. With limit 12,
// 1e12 is listed and 1e-13 is not.
bool Listed(double v, double limit)
{
    // NaN is the one value that differs from itself. Zero and infinity must go too, since they
    // have no finite logarithm.
    if (!(v == v) || v == 0 || std::isinf(v))
        return false;
    double l = std::log10(std::fabs(v));
    return std::isfinite(l) && std::fabs(l) <= limit;
}

void WriteEntry(CALL_TRACE_CLASS* w, int number, const ENTRY& e)
{
    char buf[2400];
    snprintf(buf, sizeof buf, "Line:%d %s", number, (const char*)e.line);
    Write(w, buf);
    if (e.value != 0) {
        // Smaller values are not looked up as addresses, and a larger one that resolves to nothing
        // adds no line.
        if (e.value > 0x400000)
            Describe(w, e.value, true);
        unsigned long long v = e.value;
        unsigned int low32 = (unsigned int)v;
        float f;
        double d;
        // The bits are copied, not converted: 0x3F800000 prints as the words 0 and 16256, the
        // integer 1065353216 and the single 1.
        memcpy(&f, &low32, 4);
        memcpy(&d, &v, 8);
        unsigned char raw[8];
        memcpy(raw, &v, 8);
        snprintf(buf, sizeof buf, "    =>S %u %u %u %.6g %.12g [", (unsigned)(v & 0xFFFF), (unsigned)((v >> 16) & 0xFFFF),
                 low32, (double)f, d);
        CString s = buf;
        s += DUMP_BytesToText(8, raw);
        s += "]\n";
        Write(w, s);
    }
    if (e.bytes.empty())
        return;
    const int n = (int)e.bytes.size();
    CString singles = "    =>P ";
    int count = 0;
    // Every byte offset is tried, because a number may start anywhere in the dump, so hits can
    // overlap. With 8 bytes the offsets run from 0 to 4. The search ends after four hits.
    for (int j = 0; j < 32 && j + 4 <= n && count < 4; ++j) {
        float f;
        // memcpy, because offset j need not be aligned for a float.
        memcpy(&f, &e.bytes[j], 4);
        if (Listed(f, 12)) {
            snprintf(buf, sizeof buf, " %d:%.7g", j, (double)f);
            singles += buf;
            ++count;
        }
    }
    if (count) {
        singles += "\n";
        Write(w, singles);
    }
    CString doubles = "    =>P ";
    count = 0;
    // The same search for doubles, with a wider range of sizes. With 8 bytes only offset 0 fits.
    for (int j = 0; j < 32 && j + 8 <= n && count < 4; ++j) {
        double d;
        memcpy(&d, &e.bytes[j], 8);
        if (Listed(d, 20)) {
            snprintf(buf, sizeof buf, " %d:%.12g", j, d);
            doubles += buf;
            ++count;
        }
    }
    if (count) {
        doubles += "\n";
        Write(w, doubles);
    }
    CString text = "    =>P [";
    text += DUMP_BytesToText(n, e.bytes.data());
    text += "]\n";
    Write(w, text);
}

class DUMP_TOOL_DIALOG : public DLG_BASE_CLASS {
public:
    DUMP_TOOL_DIALOG() : walker(GetCurrentProcessId(), GetCurrentProcess()) {}
    // One walker on this process serves both buttons for as long as the dialog lives.
    CALL_TRACE_CLASS walker;
    int OnInitControls() override
    {
        int w = DLG_GetTextWidth(this, "アドレス：");
        HWND label = DLG_CreateControls(this, 1000, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0,
                                        WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOTIFY, 2, 16, w + 2, 14);
        if (label)
            SetWindowTextA(label, "アドレス：");
        DLG_CreateControls(this, 1001, DLG_TYPE_TEXT, DLG_CLASS_EDIT, WS_EX_CLIENTEDGE,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, w + 6, 16, 80, 14);
        const struct {
            UINT id;
            int x, y, cx;
            const char* text;
        } buttons[] = {{2000, w + 90, 16, 30, " 確 認 "}, {2001, 35, 37, 50, "ﾌｧｲﾙ確認"}, {IDCANCEL, 35, 65, 50, "O  K"}};
        for (const auto& b : buttons) {
            HWND c = DLG_CreateControls(this, b.id, DLG_TYPE_TEXT, DLG_CLASS_BUTTON, 0,
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, b.x, b.y, b.cx, 14);
            if (c)
                SetWindowTextA(c, b.text);
        }
        return 0;
    }
    void OnButtonClicked(int id) override
    {
        if (id == 2000) {
            CString text;
            DLG_GetItemText(this, 1001, &text);
            // A typed address gets an answer even when nothing is found. Text that does not parse
            // is looked up as 0.
            Describe(&walker, DUMP_ParseAddress(text), false);
        } else if (id == 2001) {
            CheckFile();
        } else if (id == IDCANCEL) {
            DLG_End(this, 0);
        }
    }
    void CheckFile()
    {
        CString status;
        DIAG_CheckFpStatus(&status);
        // This floating-point setup covers the file dialog and the analysis, which reads arbitrary
        // bytes as numbers. DIAG_SetupGuiFp follows at the end whether or not a file was chosen.
        DIAG_SetupMaskedFp();
        GLIB_EraseCursor();
        int cursor = GLIB_SetWaitCursor(-1);
        char file[260] = "";
        OPENFILENAMEA o = {};
        o.lStructSize = sizeof o;
        o.hwndOwner = window;
        // The list must end with two zero bytes: the last one written here and the one the
        // compiler adds to the literal.
        o.lpstrFilter = "txtﾌｧｲﾙ(*.txt)\0*.txt\0すべてのﾌｧｲﾙ(*.*)\0*.*\0";
        o.nFilterIndex = 1;
        o.lpstrFile = file;
        o.nMaxFile = sizeof file;
        o.lpstrTitle = "入力するﾌｧｲﾙを選択してください";
        o.lpstrDefExt = "txt";
        o.Flags = 0x1804;
        BOOL chosen = SEAM_GetOpenFileNameA(&o);
        GLIB_SetWaitCursor(cursor);
        if (chosen)
            DUMP_AnalyseFile(file, &walker);
        DIAG_SetupGuiFp();
    }
};
}  // namespace

CString DUMP_BytesToText(int n, const unsigned char* b)
{
    CString s;
    for (int i = 0; i < n; ++i) {
        // A lead byte counts only with a valid trail byte inside the range. Otherwise it falls
        // through to the single-byte tests, so a pair is never read past the end. The bytes 41 82
        // A0 00 give "A", one double-byte character and "?".
        if (SJIS_IsLeadByte(b[i]) && i + 1 < n && b[i + 1] >= 0x40 && b[i + 1] <= 0xFC && b[i + 1] != 0x7F) {
            char pair[3] = {(char)b[i], (char)b[i + 1], 0};
            s += pair;
            ++i;
        } else if (b[i] >= 0x20 && b[i] < 0x7F) {
            char one[2] = {(char)b[i], 0};
            s += one;
        } else if (b[i] >= 0xA1 && b[i] <= 0xDF) {
            char one[2] = {(char)b[i], 0};  // half-width katakana
            s += one;
        } else {
            s += "?";
        }
    }
    return s;
}

unsigned long long DUMP_ParseAddress(const char* text)
{
    unsigned long long v = 0;
    // Leading digits are enough: "401000 main" gives 0x401000.
    if (!text || sscanf(text, "%I64x", &v) != 1)
        return 0;
    return v;
}

bool DUMP_AnalyseFile(const char* path, CALL_TRACE_CLASS* w)
{
    FILE* f = fopen(path, "rt");
    if (!f)
        return false;
    std::vector<ENTRY> entries;
    char line[2048];
    int number = 0, marker = 0;
    bool dump = false;
    while (fgets(line, sizeof line, f)) {
        ++number;
        if (line[0] == '\n' || line[0] == 0)
            continue;
        // The newline is part of the match, so a marker that ends the file without one is not
        // recognised. Only the first marker switches the mode; later ones are ordinary entries.
        if (!dump && strcmp(line, ">D\n") == 0) {
            dump = true;
            // The marker line itself is stored as the first entry, so that entry prints with this
            // number.
            marker = number;
        }
        unsigned long long value = 0;
        if (sscanf(line, "%I64x", &value) != 1)
            value = 0;
        // Lines before the marker are echoed at once, each followed by its address. Lines from the
        // marker on are collected and analysed after the file is closed.
        if (!dump) {
            char buf[2200];
            snprintf(buf, sizeof buf, "Line:%d %s", number, line);
            Write(w, buf);
            if (value > 0x400000)
                Describe(w, value, false);
            continue;
        }
        ENTRY e;
        e.line = line;
        e.value = value;
        // Byte 0 occupies columns 9 and 10, so a line needs at least 11 characters to hold one.
        if (strlen(line) > 10)
            ReadCodeBytes(line, &e.bytes);
        entries.push_back(e);
    }
    fclose(f);
    Write(w, "\n\n");
    Write(w, "<< KOVA DUMP >> --------------------------------------------\n");
    for (size_t i = 0; i < entries.size(); ++i)
        WriteEntry(w, marker + (int)i, entries[i]);
    return true;
}

void DIAG_OpenDumpTool()
{
    DUMP_TOOL_DIALOG* d = new DUMP_TOOL_DIALOG;
    DLG_ResetItems(d);
    DLG_STYLE_BLOCK block = {0x90C808C0, 0, 0, 0, 0, 150, 90};
    DLG_BuildTemplate(d, &block, "アドレス確認", nullptr, 9);
    d->owner = APP_BoxOwner();
    DLG_RunModal(d);
    delete d;
}

void APP_DumpToolKey(int) { DIAG_OpenDumpTool(); }
