// The graphics wait meeting the end of the message queue: the process ends with 0 (through the
// shutdown, which is the plain process end here); returning from the wait would give 99.
#include "sys/sys_gui_thread.h"
#include "glib/glib_message_loop.h"
#include "glib/glib_cursor.h"

int main()
{
    APP_RecordGuiThread(NULL);
    GLIB_Blink.on = 0;
    PostQuitMessage(7);
    APP_WaitForInput();
    return 99;
}
