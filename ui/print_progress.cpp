// The progress window of a print job: "[ 印刷ﾃﾞｰﾀ作成中 ]" with a cancel button.
#include "ui/print_progress.h"
#include "glib/glib_print.h"
#include "sys/sys_gui_thread.h"
#include "ui/dlg_base.h"
#include "ui/dlg_items.h"

namespace {

const int kProgressLine1 = 1000, kProgressLine2 = 1001, kProgressCancel = 1010;


// The modeless progress window of a job with its cancel button.
class PRINT_PROGRESS_CLASS : public DLG_BASE_CLASS {
public:
    int cancelled = 0;
    int OnInitControls() override
    {
        DLG_CreateControls(this, kProgressLine1, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, WS_CHILD | WS_VISIBLE | SS_CENTER,
                           5, 5, 110, 10);
        DLG_CreateControls(this, kProgressLine2, DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, WS_CHILD | WS_VISIBLE | SS_CENTER,
                           5, 17, 110, 10);
        DLG_CreateControls(this, kProgressCancel, DLG_TYPE_TEXT, DLG_CLASS_BUTTON, 0,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 35, 32, 50, 14);
        SetDlgItemTextA(window, kProgressLine1, "[ 印刷ﾃﾞｰﾀ作成中 ]");
        SetDlgItemTextA(window, kProgressCancel, "ｷｬﾝｾﾙ");
        return 0;
    }
    void OnButtonClicked(int id) override
    {
        if (id == kProgressCancel) {
            cancelled = 1;
            GLIB_PrintCancelFlag = 1;
        }
    }
    void OnCancel() override
    {
        cancelled = 1;
        GLIB_PrintCancelFlag = 1;
    }
    void OnOK() override {}
};

PRINT_PROGRESS_CLASS* g_progress = nullptr;
}  // namespace

void DLG_OpenPrintProgress()
{
    g_progress = new PRINT_PROGRESS_CLASS;
    DLG_STYLE_BLOCK block = {DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 0, 120, 52};
    DLG_ConstructTemplated(g_progress, &block, "印刷", nullptr);
    g_progress->owner = APP_MainWindow;
    if (!DLG_CreateModeless(g_progress)) {
        delete g_progress;
        g_progress = nullptr;
    }
}

void DLG_ClosePrintProgress()
{
    if (!g_progress)
        return;
    if (g_progress->window && IsWindow(g_progress->window))
        DLG_End(g_progress, 0);
    delete g_progress;
    g_progress = nullptr;
}

HWND DLG_PrintProgressWindow() { return g_progress ? g_progress->window : NULL; }
int DLG_PrintCancelled() { return g_progress && g_progress->cancelled; }
