// The station and offset of a point for a command on the GUI thread: the plain search of
// survey3d, and the message when no foot lies on the line.
#include "construct/align_station_offset.h"

#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"

int ALIGN_StationOffset(double px, double py, const ALIGN_RECORD* a, double* offset, double* footX, double* footY,
                        double* station)
{
    int side = ALIGN_FindStationOffset(px, py, a, offset, footX, footY, station);
    if (side == ALIGN_NO_FOOT)
        MSG_Box(APP_BoxOwner(), "中心線への垂線計算失敗\n", "エラー", MB_OK | MB_ICONHAND | MB_TASKMODAL);
    return side;
}
