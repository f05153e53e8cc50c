// The construction-data tools' commands until the tools are built: each tells the user that it
// is not available yet and returns, so that the command loop stays correct. The plan extent is
// the real union of the registered data.
#include "construct/construct_services.h"
#include "sys/app_globals.h"
#include "sys/msg_box.h"
#include "data/registered_data.h"
#include <cstdio>

namespace {
void NotYet(const char* name)
{
    char text[256];
    snprintf(text, sizeof text, "[ %s ]\n\nこの機能はまだ利用できません。", name);
    MSG_Box(APP_BoxOwner(), text, "確認", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}
}  // namespace

void SEC_ComputeStationOffset() { NotYet("SPW計算"); }
void SEC_ShowWitnessSection() { NotYet("立会断面"); }
