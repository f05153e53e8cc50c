// The import command run as a person runs it: the file chooser answers with a file, the dialog
// is filled through its controls and 入力実行 is pressed through its message path.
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

std::function<void(DLG_BASE_CLASS*)> g_answer;
void Answer(DLG_BASE_CLASS* d)
{
    if (g_answer)
        g_answer(d);
}

class CommandTest : public ::testing::Test {
protected:
    ScratchFolder dir;
    FakeMessageBoxes boxes;
    REGISTERED_DATA_CLASS data;
    SeamOverride<BOOL(WINAPI*)(LPOPENFILENAMEA)> open{SEAM_GetOpenFileNameA, FakeOpen};
    void SetUp() override
    {
        DATA_Registered = &data;
        IMP_DialogShownHook = Answer;
    }
    void TearDown() override
    {
        IMP_DialogShownHook = nullptr;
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
            dlg->OnButtonClicked(IMP_ID_SELECT);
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

