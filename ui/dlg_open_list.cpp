#include "ui/dlg_open_list.h"
#include <vector>

namespace {
std::vector<DLG_OPEN_ENTRY>& OpenList()
{
    static std::vector<DLG_OPEN_ENTRY> list;
    return list;
}
}  // namespace

int DLG_RegisterOpen(HWND window, bool keepEnabled, void* dialog)
{
    OpenList().push_back(DLG_OPEN_ENTRY{window, keepEnabled, dialog});
    return (int)OpenList().size() - 1;
}

int DLG_UnregisterWindow(HWND window)
{
    auto& list = OpenList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].window == window) {
            list.erase(list.begin() + i);
            return (int)i;
        }
    }
    return -1;
}

void DLG_SetKeepEnabled(HWND window, bool keepEnabled)
{
    for (auto& e : OpenList())
        if (e.window == window)
            e.keepEnabled = keepEnabled;
}

int DLG_GetOpenCount() { return (int)OpenList().size(); }

const DLG_OPEN_ENTRY* DLG_GetOpenEntry(int index)
{
    auto& list = OpenList();
    if (index < 0 || index >= (int)list.size())
        return nullptr;
    return &list[index];
}

void DLG_DisableAll(int* savedStates)
{
    auto& list = OpenList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (savedStates)
            savedStates[i] = IsWindowEnabled(list[i].window) ? 1 : 0;
        if (!list[i].keepEnabled)
            EnableWindow(list[i].window, FALSE);
    }
}
