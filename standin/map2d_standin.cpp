// The map view's services until the map view is built: no button bar, no view keys and no
// magnifier, so the shell lays out its panes without them.
#include "map2d/map_services.h"

MAP_BUTTON_BAR* MAP_ButtonBar = nullptr;

MAP_BUTTON_BAR* MAP_ShowButtonBar() { return MAP_ButtonBar; }
void MAP_ResizeButtonBar() {}
void MAP_RegisterViewKeys() {}
void MAP_CloseMagnifier() {}
void MAP_FillDesignCombo(MAP_BUTTON_BAR*) {}
void MAP_EnableDesignButton(MAP_BUTTON_BAR*, int) {}
void MAP_EnableBarControl(MAP_BUTTON_BAR* bar, int id, int enable)
{
    if (bar && bar->window)
        EnableWindow(GetDlgItem(bar->window, id), enable);
}
