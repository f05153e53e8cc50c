// The 3D view's command entry until the 3D view itself is built: it tells the user and returns.
#include "view3d/view3d_services.h"
#include "sys/app_globals.h"
#include "sys/msg_box.h"

void GL3D_OpenView(REGISTERED_DATA_CLASS*)
{
    MSG_Box(APP_BoxOwner(), "三次元描画はまだ利用できません。", "三次元描画", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}
