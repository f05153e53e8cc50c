/*
 * Turns the contents of a list window into printed pages or a text file. The two window commands
 * copy the window into a LIST_OUTPUT_SOURCE first, and all later steps work on that copy. Both
 * outputs build their title in Titled and their rows in LIST_LineText, but only printing asks for
 * cell marks. Text is handled as Shift-JIS bytes and cell columns are byte offsets into the row,
 * so a change to a row must keep its length until the marks are in.
 */
#include "ui/list_output.h"
#include "mfc/sjis.h"
#include "sys/sys_gui_thread.h"
#include "ui/tedit_error_sites.h"
#include "sys/msg_box.h"
#include "sys/sys_text.h"
#include "glib/glib.h"
#include "glib/glib_device.h"
#include "glib/glib_print.h"
#include "seams/seams.h"
#include "seams/seams_file.h"
#include <commdlg.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace {


// The row text cut to the output width without splitting a character.
std::string Cut(const char* text, int width)
{
    std::string s(text);
    if ((int)s.size() <= width)
        return s;
    // Steps over whole characters, one or two bytes each. With width 5 and only two-byte
    // characters, k goes 0, 2, 4 and stops because 4 + 2 > 5, so 4 bytes remain.
    int k = 0;
    while (k < width) {
        int step = SJIS_IsLeadByte((unsigned char)s[k]) ? 2 : 1;
        if (k + step > width)
            break;
        k += step;
    }
    return s.substr(0, k);
}

int Width(const LIST_OUTPUT_SOURCE& s) { return s.rowWidth < LIST_MAX_ROW_WIDTH ? s.rowWidth : LIST_MAX_ROW_WIDTH; }

// Overwrites two bytes in place, so the columns of later cells stay valid. A mark that would not
// fit completely is skipped: in a row of 10 bytes, column 8 is the last one possible.
void Put(std::string& row, int at, const char* mark)
{
    if (at < 0 || at + 2 > (int)row.size())
        return;
    row[at] = mark[0];
    row[at + 1] = mark[1];
}

}  // namespace

int LIST_CountLines(const LIST_OUTPUT_SOURCE& s)
{
    // A header of 1 row, a body of 20 and an empty footer give 2 + 21 = 23. Title lines are not
    // included.
    int n = 0;
    for (const auto& set : s.sets)
        if (!set.empty())
            n += (int)set.size() + 1;
    return n;
}

CString LIST_LineText(const LIST_OUTPUT_SOURCE& s, const LIST_OUTPUT_ROW& r, bool marks)
{
    const int width = Width(s);
    const char* text = r.text;
    // Tested before anything else, so a separator row never receives marks. An empty text passes
    // this test and ends up as an empty line.
    if (text[0] == '\n' || text[0] == '\r')
        return CString(std::string(width, '-').c_str());
    std::string row = Cut(text, width);
    if (marks) {
        for (const LIST_OUTPUT_CELL& c : r.cells) {
            // The state has to be read before Put, which overwrites the character that holds it.
            const bool on = c.start < (int)row.size() && row[c.start] == '1';
            // Toggle marks cover the first two columns of the cell, the choice mark its last two.
            // A choice cell at column 10 with width 6 gets its mark in columns 14 and 15.
            if (c.kind == LIST_CELL_TOGGLE_BOX)
                Put(row, c.start, on ? "■" : "□");
            else if (c.kind == LIST_CELL_TOGGLE_CIRCLE)
                Put(row, c.start, on ? "◎" : "○");
            else if (c.kind == LIST_CELL_CHOICE)
                Put(row, c.start + c.width - 2, "▽");
        }
    }
    // SYS_TrimBlanks works in place on a zero-terminated buffer, hence the copy. Trimming comes
    // after the marks because a choice mark may belong in the blanks at the end of the row.
    std::vector<char> buffer(row.begin(), row.end());
    buffer.push_back(0);
    SYS_TrimBlanks(1, buffer.data());
    return CString(buffer.data());
}

namespace {
// The caption padded to the row width with the stamp at (width - stampLength), or followed by
// two blanks and the stamp when it leaves too little room.
std::string Titled(const LIST_OUTPUT_SOURCE& s, const std::string& stamp)
{
    // Cut to the fixed maximum and not to the row width, so a caption longer than a narrow list is
    // still written in full up to 256 bytes.
    std::string caption = Cut(s.caption, LIST_MAX_ROW_WIDTH);
    const int width = Width(s), n = (int)stamp.size();
    // The strict comparison leaves at least one blank before the stamp. With width 80 and a stamp
    // of 23, a caption of 56 is padded and the stamp starts at column 57; a caption of 57 takes
    // the other form and gives 82 characters.
    if ((int)caption.size() + n < width) {
        caption.resize(width, ' ');
        return caption.substr(0, width - n) + stamp;
    }
    return caption + "  " + stamp;
}
}  // namespace

CString LIST_PrintTitle(const LIST_OUTPUT_SOURCE& s, const SYSTEMTIME& t, int page)
{
    // The page number is added as text: a "%" in the caption stays a "%".
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%d-%2.2d-%2.2d %2.2d:%2.2d P:%4.4d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             page);
    return CString(Titled(s, stamp).c_str());
}

CString LIST_FileTitle(const LIST_OUTPUT_SOURCE& s, const SYSTEMTIME& t)
{
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%d-%2.2d-%2.2d %2.2d:%2.2d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return CString(Titled(s, stamp).c_str());
}

void LIST_PrintSource(const LIST_OUTPUT_SOURCE& s)
{
    char question[128];
    snprintf(question, sizeof question, "\n   出力行数 ＝ %hd 行  \n", (short)LIST_CountLines(s));
    if (MSG_Box(APP_BoxOwner(), question, "プリンター出力", MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL) != IDOK)
        return;
    GLIB_PAGE_LAYOUT layout = GLIB_DefaultPageLayout;
    // A nonzero result means that no job was opened, so GLIB_PrintClose is not called on this
    // path.
    if (GLIB_PrintOpen(-1, "LIST", &layout))
        return;
    // Taken once for the whole job, so every page title shows the same time.
    SYSTEMTIME time = {};
    SEAM_GetLocalTime(&time);
    const int perPage = GLIB_Print.page.linesPerPage;
    int page = 1, count = 0;
    // The title counts as the first line of a page. With 60 lines per page, 59 list lines follow
    // it and the next one starts page 2. The check runs before a line is printed, so the last page
    // never consists of a title alone.
    auto line = [&](const CString& text) {
        if (count >= perPage) {
            ++page;
            GLIB_PrintTextLines("  %s\n", (const char*)LIST_PrintTitle(s, time, page));
            count = 1;
        }
        GLIB_PrintTextLines("  %s\n", (const char*)text);
        ++count;
    };
    GLIB_PrintTextLines("  %s\n", (const char*)LIST_PrintTitle(s, time, 1));
    count = 1;
    const CString minus(std::string(Width(s), '-').c_str());
    for (const auto& set : s.sets) {
        if (set.empty())
            continue;
        line(minus);
        for (const LIST_OUTPUT_ROW& r : set)
            line(LIST_LineText(s, r, true));
    }
    GLIB_PrintClose();
}

int LIST_WriteSource(const LIST_OUTPUT_SOURCE& s, const char* fileName)
{
    // An existing file is emptied here. Text mode writes each line feed as CR LF.
    FILE* f = fopen(fileName, "wt");
    if (!f) {
        char text[600];
        snprintf(text, sizeof text, "ファイルを作成できません。\n\nファイル名：%s", fileName);
        MSG_Box(APP_BoxOwner(), text, "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
        return 1;
    }
    SYSTEMTIME time = {};
    SEAM_GetLocalTime(&time);
    // After the first failed write, ok stays false and the remaining writes are skipped, but
    // control still reaches fclose.
    bool ok = fprintf(f, "%s\n", (const char*)LIST_FileTitle(s, time)) >= 0;
    const std::string minus(Width(s), '-');
    for (const auto& set : s.sets) {
        if (set.empty())
            continue;
        ok = ok && fprintf(f, "%s\n", minus.c_str()) >= 0;
        for (const LIST_OUTPUT_ROW& r : set)
            ok = ok && fprintf(f, "%s\n", (const char*)LIST_LineText(s, r, false)) >= 0;
    }
    // fclose stands first so that the file is closed even after an error. Its result counts too,
    // since buffered text may only reach the disk at this point.
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        char text[600];
        snprintf(text, sizeof text, "ファイルの書き込みに失敗しました。\n\nファイル名：%s", fileName);
        MSG_Box(APP_BoxOwner(), text, "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
        return 1;
    }
    return 0;
}

void LIST_SaveSource(const LIST_OUTPUT_SOURCE& s)
{
    // Both the suggested name and the buffer in which the dialog returns the chosen path.
    char name[256] = "list.txt";
    char title[256] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = APP_BoxOwner();
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = "\\";
    ofn.lpstrTitle = "出力ﾌｧｲﾙ";
    // A save dialog must accept a file that does not exist yet.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (GLIB_EraseCursorHook)
        GLIB_EraseCursorHook();
    const int cursor = GLIB_SetWaitCursor(-1);
    BOOL chosen = SEAM_GetSaveFileNameA(&ofn);
    if (cursor >= 0)
        GLIB_SetWaitCursor(cursor);
    if (!chosen) {
        // The dialog also returns false when the user cancels; the extended error is then 0 and
        // nothing is traced.
        DWORD error = CommDlgExtendedError();
        if (error)
            DIAG_Trace("GetSaveFileName  ERROR %d\n", (int)error);
        return;
    }
    // The result can be ignored because LIST_WriteSource has already shown a message for each
    // failure.
    LIST_WriteSource(s, name);
}

void TEDIT_PrintList(TEDIT_WINDOW* window)
{
    if (!window)
        DIAG_LibraryErrorAt(TEDIT_ERR_BODY_ROW_COUNT);
    LIST_OUTPUT_SOURCE source;
    LIST_ReadWindow(window, &source);
    LIST_PrintSource(source);
}

void TEDIT_SaveListText(TEDIT_WINDOW* window)
{
    if (!window)
        DIAG_LibraryErrorAt(TEDIT_ERR_BODY_ROW_COUNT);
    // Read before the dialog opens, so the file holds the rows as they were when the command was
    // given.
    LIST_OUTPUT_SOURCE source;
    LIST_ReadWindow(window, &source);
    LIST_SaveSource(source);
}
