#include "ui/progress.h"
#include "ui/diag_trace.h"
#include "sys/diag.h"
#include "sys/s_memory.h"
#include "sys/sys_gui_thread.h"
#include "ui/dlg_base.h"
#include <cstring>

DIAG_TRACE_WINDOW* DIAG_TraceWindow = nullptr;

void DIAG_AppendTraceText(const char* text)
{
    if (!DIAG_TraceWindow || !DIAG_TraceWindow->window)
        return;
    HWND edit = GetDlgItem(DIAG_TraceWindow->window, 1000);
    if (!edit)
        return;
    size_t n = strlen(text);
    char* copy = (char*)MEM_Alloc(2 * n + 1);
    char* p = copy;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '\n')
            *p++ = '\r';
        *p++ = text[i];
    }
    *p = 0;
    SendMessageA(edit, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
    SendMessageA(edit, EM_REPLACESEL, FALSE, (LPARAM)copy);
    MEM_Free(copy);
    APP_LetInterfaceBreathe();
}

namespace {
class TRACE_WINDOW_CLASS : public DLG_BASE_CLASS {
public:
    ~TRACE_WINDOW_CLASS() override {}
    int OnInitControls() override { return DIAG_CreateTraceControls(this); }
};
}  // namespace

int DIAG_CreateTraceControls(DLG_BASE_CLASS* dlg)
{
    DLG_CreateControls(dlg, 1000, DLG_TYPE_TEXT, DLG_CLASS_EDIT, WS_EX_CLIENTEDGE, 0x50211884, 0, 0, 400, 90);
    return 0;
}

void DIAG_CreateTraceWindow(DIAG_TRACE_WINDOW* record)
{
    TRACE_WINDOW_CLASS* dlg = new TRACE_WINDOW_CLASS;
    DLG_ResetItems(dlg);
    DLG_STYLE_BLOCK block = {0x90CA00C0, 0, 0, 2, 32, 400, 90};
    DLG_BuildTemplate(dlg, &block, "出力", "ＭＳ ゴシック", 9);
    dlg->owner = APP_IsGuiThread() ? APP_MainWindow : NULL;
    HWND window = DLG_CreateModeless(dlg);
    if (window) {
        SendDlgItemMessageA(window, 1000, EM_LIMITTEXT, 0, 0);
        EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    record->dialog = dlg;
    record->window = window;
    record->reserved = 0;
}
