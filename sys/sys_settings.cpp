#include "sys/sys_settings.h"
#include <cstring>

namespace {
const SYS_SETTING kDefaults[SYS_SETTING_COUNT] = {
    {"GNX_KEY", "1"},
    {"GNX_DRV", "D:"},
    {"MO_DRV", "E:"},
    {"KOVA_TMP", "C:"},
    {"YDATA", "A:"},
    {"SHW_DRV", "A:"},
    {"APENV", "*:\\KOVA_GIS\\SYSTEM\\PROG_DT"},
    {"APDAT", "C:"},
    {"SPLT", "*:\\KOVA_GIS\\GENBA\\*\\PLT"},
    {"KFNT1", "*:\\KOVA_GIS\\SYSTEM\\FONT\\｢KANJI｣.FT1"},
    {"KFNT2", "*:\\KOVA_GIS\\SYSTEM\\FONT\\｢KANJI｣.FT2"},
    {"AFNT", "*:\\KOVA_GIS\\SYSTEM\\FONT\\ANK.FNT"},
    {"PPAR", "*:\\KOVA_GIS\\PRN_PAR"},
};

// One spare empty entry ends the table.
SYS_SETTING g_settings[SYS_SETTING_COUNT + 1];
bool g_ready = false;

void Fill()
{
    memcpy(g_settings, kDefaults, sizeof kDefaults);
    memset(&g_settings[SYS_SETTING_COUNT], 0, sizeof g_settings[0]);
    g_ready = true;
}
}  // namespace

void SYS_ResetSettings() { Fill(); }

char* GLIB_GetSetting(const char* name)
{
    if (!g_ready)
        Fill();
    if (!name)
        return nullptr;
    for (SYS_SETTING& s : g_settings) {
        if (!s.name[0])
            break;
        if (strcmp(s.name, name) == 0)
            return s.value;
    }
    return nullptr;
}
