// The import command run as a person runs it: the file chooser answers with a file, the dialog
// is found once it is visible, filled through its controls and 入力実行 is pressed through its
// message path.
#pragma once
#include <functional>
#include <string>

#include "data/imp_command.h"
#include "data/registered_data.h"
#include "reader_fixture.h"
#include "seams/seams_data.h"
#include "support/seam_override.h"
#include "ui/dlg_items.h"
#include "ui/dlg_open_list.h"

namespace {

std::string g_chosenFile;
BOOL WINAPI FakeOpen(LPOPENFILENAMEA ofn)
{
    if (g_chosenFile.empty())
        return FALSE;
    strncpy(ofn->lpstrFile, g_chosenFile.c_str(), ofn->nMaxFile - 1);
    return TRUE;
}

// The user's side of a command's dialog: a timer of the test thread that fires inside the
// dialog's wait, finds the dialog the command opened once it is visible and answers it through
// its controls. A dialog that stays invisible fails the test and is ended, so the wait returns.
std::function<void(DLG_BASE_CLASS*)> g_answer;
HWND g_answered = NULL;
DWORD g_hiddenSince = 0;
void CALLBACK AnswerVisibleDialog(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_answered && !IsWindow(g_answered))
        g_answered = NULL;
    for (int i = DLG_GetOpenCount() - 1; i >= 0; --i) {
        const DLG_OPEN_ENTRY* e = DLG_GetOpenEntry(i);
        DLG_BASE_CLASS* d = e ? e->dialog : nullptr;
        if (!d || !d->modeless || !d->window || d->window == g_answered || GetParent(d->window))
            continue;
        if (!IsWindowVisible(d->window)) {
            if (!g_hiddenSince)
                g_hiddenSince = GetTickCount();
            else if (GetTickCount() - g_hiddenSince > 3000) {
                ADD_FAILURE() << "the command's dialog never becomes visible";
                g_hiddenSince = 0;
                DLG_End(d, 0);
            }
            return;
        }
        g_hiddenSince = 0;
        g_answered = d->window;
        if (g_answer)
            g_answer(d);
        else
            DLG_End(d, 0);
        return;
    }
}

// An entry picked in a drop-down list, reported by the list to its dialog.
void Pick(DLG_BASE_CLASS* d, int id, int index)
{
    HWND combo = GetDlgItem(d->window, id);
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
    SendMessageA(d->window, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo);
}

// A button press as the button reports it to its dialog.
void Click(DLG_BASE_CLASS* d, int id)
{
    SendMessageA(d->window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(d->window, id));
}

class CommandTest : public ::testing::Test {
protected:
    ScratchFolder dir;
    FakeMessageBoxes boxes;
    REGISTERED_DATA_CLASS data;
    SeamOverride<BOOL(WINAPI*)(LPOPENFILENAMEA)> open{SEAM_GetOpenFileNameA, FakeOpen};
    UINT_PTR timer = 0;
    void SetUp() override
    {
        DATA_Registered = &data;
        g_answered = NULL;
        g_hiddenSince = 0;
        timer = SetTimer(NULL, 0, 20, AnswerVisibleDialog);
    }
    void TearDown() override
    {
        KillTimer(NULL, timer);
        g_answer = nullptr;
        g_chosenFile.clear();
        DATA_Registered = nullptr;
        EXPECT_EQ(DLG_GetOpenCount(), 0);
    }
    static IMP_IMPORT_DIALOG* Import(DLG_BASE_CLASS* d) { return static_cast<IMP_IMPORT_DIALOG*>(d); }
    // Runs the import command: chooses the file, lets `adjust` change the dialog, then 入力実行.
    void RunImport(const std::string& file, std::function<void(IMP_IMPORT_DIALOG*)> adjust = nullptr)
    {
        g_chosenFile = file;
        g_answer = [adjust](DLG_BASE_CLASS* d) {
            IMP_IMPORT_DIALOG* dlg = Import(d);
            Click(dlg, IMP_ID_SELECT);
            if (adjust)
                adjust(dlg);
            // Through the dialog's own message path, as a click would come.
            PostMessageA(dlg->window, WM_COMMAND, MAKEWPARAM(IMP_ID_RUN, BN_CLICKED),
                         (LPARAM)GetDlgItem(dlg->window, IMP_ID_RUN));
        };
        IMP_ImportPointFiles();
    }
    std::string LastText() { auto b = boxes.Boxes(); return b.empty() ? "" : b.back().text; }
};

}  // namespace

