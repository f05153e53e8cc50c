#include "ui/dlg_open_list.h"
#include "ui/dlg_base.h"
#include <vector>

namespace {
std::vector<DLG_OPEN_ENTRY>& OpenList()
{
    static std::vector<DLG_OPEN_ENTRY> list;
    return list;
}

// A kit dialog's window handle is known only once its creation has begun, and its keep-enabled
// flag may change while it is open: the entry is read from the object each time.
void Refresh(DLG_OPEN_ENTRY& e)
{
    if (e.dialog) {
        e.window = e.dialog->window;
        e.keepEnabled = e.dialog->keepEnabled != 0;
    }
}
}  // namespace

int DLG_RegisterOpen(HWND window, bool keepEnabled, DLG_BASE_CLASS* dialog)
{
    OpenList().push_back(DLG_OPEN_ENTRY{window, keepEnabled, dialog});
    Refresh(OpenList().back());
    return (int)OpenList().size() - 1;
}

int DLG_UnregisterWindow(HWND window)
{
    auto& list = OpenList();
    for (size_t i = 0; i < list.size(); ++i) {
        Refresh(list[i]);
        if (list[i].window == window) {
            list.erase(list.begin() + i);
            return (int)i;
        }
    }
    return -1;
}

void DLG_SetKeepEnabled(HWND window, bool keepEnabled)
{
    for (auto& e : OpenList()) {
        Refresh(e);
        if (e.window == window) {
            e.keepEnabled = keepEnabled;
            if (e.dialog)
                e.dialog->keepEnabled = keepEnabled ? 1 : 0;
        }
    }
}

int DLG_GetOpenCount() { return (int)OpenList().size(); }

const DLG_OPEN_ENTRY* DLG_GetOpenEntry(int index)
{
    auto& list = OpenList();
    if (index < 0 || index >= (int)list.size())
        return nullptr;
    Refresh(list[index]);
    return &list[index];
}

void DLG_DisableAll(int* savedStates)
{
    auto& list = OpenList();
    for (size_t i = 0; i < list.size(); ++i) {
        Refresh(list[i]);
        if (savedStates)
            savedStates[i] = IsWindowEnabled(list[i].window) ? 1 : 0;
        if (!list[i].keepEnabled && list[i].window)
            EnableWindow(list[i].window, FALSE);
    }
}

int DLG_FindOpenDialog(const DLG_BASE_CLASS* dialog)
{
    auto& list = OpenList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].dialog == dialog)
            return (int)i;
    return -1;
}

void DLG_RemoveOpenEntry(int index)
{
    auto& list = OpenList();
    if (index >= 0 && index < (int)list.size())
        list.erase(list.begin() + index);
}
