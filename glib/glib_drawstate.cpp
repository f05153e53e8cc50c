// Drawing-state save and restore, the saved states of list-window waits, drive kinds and the
// start-up of the library's timing.
#include "glib/glib_drawstate.h"
#include "glib/glib_error_sites.h"
#include "sys/s_memory.h"
#include "glib/glib_cursor.h"
#include "glib/glib_flush.h"
#include "glib/glib_input.h"
#include "glib/glib_textinput.h"
#include <cstdlib>
#include <cstring>
#include <vector>

long long GLIB_CounterFrequency = 0;

namespace {
const int kKeyBytes = (int)sizeof GLIB_KeyTable;
const int kTextBytes = (int)sizeof(GLIB_TEXT_INPUT);
// The block is packed without padding: 1000 + 563 puts the flags at 1563, 100 views x 6 bytes put
// the hooks at 2163, and 100 x 16 bytes end it at 3763. Both offsets are odd, so flags and hooks
// are moved with memcpy rather than through typed pointers. The 16 bytes per view hold two 8-byte
// pointers.
const int kFlagOffset = kKeyBytes + kTextBytes;
const int kHookOffset = kFlagOffset + GLIB_VIEW_COUNT * 3 * 2;
static_assert(kHookOffset + GLIB_VIEW_COUNT * 16 == GLIB_DRAW_STATE_BLOCK, "saved-state block layout");

struct SavedEntry {
    GLIB_DRAW_STATE state;
    int depth;
};
std::vector<SavedEntry>& SavedList()
{
    static std::vector<SavedEntry> list;
    return list;
}

// The view number becomes an offset into the saved block and an index into the live tables, hence
// the range check before either use.
short CheckedView(short v)
{
    if (v < 0 || v >= GLIB_VIEW_COUNT)
        DIAG_LibraryErrorAt(GLIB_ERR_SAVED_FLAG_VIEW);
    return v;
}

void StopTextInput()
{
    GLIB_InputCaretErase();
    GLIB_TextInput.active = 0;
    GLIB_TextInput.caretShown = 0;
    GLIB_TextInputOn = 0;
}
}  // namespace

// Each save allocates a new block that belongs to the record. Restoring does not release it, so
// every save needs a matching GLIB_FreeDrawState.
void GLIB_SaveDrawState(GLIB_DRAW_STATE* r)
{
    memset(r, 0, sizeof *r);
    r->view = GLIB_State.currentView;
    GLIB_SaveAttributes(&r->attr);
    r->segment = GLIB_State.openSegment;
    r->keyInUse = GLIB_KeyTableInUse;
    r->textActive = GLIB_TextInputOn;
    r->keySize = (short)kKeyBytes;
    r->keyAddress = GLIB_KeyTable;
    r->textSize = (short)kTextBytes;
    r->textAddress = &GLIB_TextInput;
    r->block = (BYTE*)MEM_Alloc(GLIB_DRAW_STATE_BLOCK);
    // Slots of views not yet defined stay zero. A view defined between save and restore therefore
    // reads back as having no flags and no hooks, and the restore clears whatever it has gained.
    memset(r->block, 0, GLIB_DRAW_STATE_BLOCK);
    r->keyCopy = r->block;
    r->textCopy = r->block + kKeyBytes;
    r->endFlagCopy = (short*)(r->block + kFlagOffset);
    r->hookCopy = (void**)(r->block + kHookOffset);
    memcpy(r->keyCopy, GLIB_KeyTable, kKeyBytes);
    memcpy(r->textCopy, &GLIB_TextInput, kTextBytes);
    for (int k = 0; k < GLIB_State.definedCount; ++k) {
        short v = CheckedView(GLIB_State.definedViews[k]);
        memcpy(r->block + kFlagOffset + v * 6, GLIB_EndFlags[v], 6);
        void* hooks[2] = {(void*)GLIB_CursorSlots[v].drawHook, (void*)GLIB_CursorSlots[v].adjustHook};
        memcpy(r->block + kHookOffset + v * 16, hooks, 16);
    }
}

void GLIB_RestoreDrawState(GLIB_DRAW_STATE* r, int partial)
{
    if (!r || !r->block)
        return;
    if (r->view >= 0 && r->view != GLIB_State.currentView)
        GLIB_SelectView(r->view);
    GLIB_RestoreAttributes(&r->attr);
    // A segment opened since the save is closed and flushed before the saved one is reopened. The
    // saved one is reopened only if its buffer still exists, with the position set to its recorded
    // length.
    if (!partial && GLIB_State.openSegment != r->segment) {
        if (GLIB_State.openSegment >= 0) {
            GLIB_State.openSegment = -1;
            GLIB_FlushDrawing();
        }
        if (r->segment >= 0 && r->segment < GLIB_SEGMENT_COUNT && GLIB_Segments[r->segment].buffer) {
            GLIB_State.openSegment = r->segment;
            GLIB_Segments[r->segment].buffer->position = GLIB_Segments[r->segment].length;
        }
    }
    GLIB_RestoreKeyTable(r->keyCopy);
    GLIB_KeyTableInUse = r->keyInUse;
    // Input that is still running is stopped before its record is overwritten below; a partial
    // restore ends with it stopped.
    if (GLIB_TextInputOn || GLIB_TextInput.active)
        StopTextInput();
    if (partial)
        return;
    memcpy(&GLIB_TextInput, r->textCopy, kTextBytes);
    // The copy carries the flags as they were at the save. They are cleared so that input starts
    // again from a stopped state and the caret is shown afresh.
    GLIB_TextInput.active = 0;
    GLIB_TextInput.caretShown = 0;
    if (r->textActive) {
        GLIB_StartTextInput();
        GLIB_ShowInputCaret();
    }
    for (int k = 0; k < GLIB_State.definedCount; ++k) {
        short v = CheckedView(GLIB_State.definedViews[k]);
        short saved[3];
        memcpy(saved, r->block + kFlagOffset + v * 6, 6);
        for (int f = 0; f < 3; ++f) {
            // Only differences go through the set and clear functions: saved 1,0,0 against current
            // 1,1,0 makes a single clear call, for kind 1.
            if (saved[f] == GLIB_EndFlags[v][f])
                continue;
            if (saved[f])
                GLIB_SetViewGroupFlag(f, v);
            else
                GLIB_ClearViewGroupFlag(f, v);
        }
        void* hooks[2];
        memcpy(hooks, r->block + kHookOffset + v * 16, 16);
        GLIB_CURSOR_SLOT& slot = GLIB_CursorSlots[v];
        // Hooks are put back exactly: a hook that a nested command installed must not outlive
        // it (it may point into that command's finished state).
        if ((void*)slot.drawHook != hooks[0] || (void*)slot.adjustHook != hooks[1]) {
            // A visible cursor is erased while the hooks it was drawn with are still installed.
            if (!GLIB_Cursor.off && !GLIB_Cursor.hidden)
                GLIB_EraseCursor();
            slot.drawHook = (GLIB_CURSOR_DRAW_HOOK)hooks[0];
            slot.adjustHook = (GLIB_CURSOR_ADJUST_HOOK)hooks[1];
        }
    }
}

void GLIB_FreeDrawState(GLIB_DRAW_STATE* r)
{
    if (r && r->block) {
        GlobalFree(r->block);
        // The null pointer makes a second free, or a later restore of this record, do nothing.
        r->block = nullptr;
    }
}

void GLIB_RestoreKeyTable(const void* copy)
{
    if (copy)
        memcpy(GLIB_KeyTable, copy, kKeyBytes);
}

void GLIB_PushSavedState()
{
    std::vector<SavedEntry>& list = SavedList();
    if (list.size() == list.capacity())
        list.reserve(list.size() + 10);
    SavedEntry e;
    GLIB_SaveDrawState(&e.state);
    e.depth = GLIB_WaitDepth();
    // The entry is copied with its pointers, and the list now owns the block. The pointers lead
    // into that separate block, so they stay valid when the vector moves its entries.
    list.push_back(e);
}

bool GLIB_PopSavedState(GLIB_DRAW_STATE* out)
{
    std::vector<SavedEntry>& list = SavedList();
    if (list.empty())
        return false;
    *out = list.back().state;
    // Removing the entry does not free its block; ownership has passed to the caller's record.
    list.pop_back();
    return true;
}

int GLIB_SavedStateCount() { return (int)SavedList().size(); }

int GLIB_SavedStateDepth() { return SavedList().empty() ? -1 : SavedList().back().depth; }

short GLIB_GetDriveKind(char letter)
{
    char root[4] = {letter, ':', '\\', 0};
    switch (GetDriveTypeA(root)) {
    case DRIVE_NO_ROOT_DIR: return -1;
    case DRIVE_REMOVABLE: return 1;
    case DRIVE_FIXED: return 2;
    case DRIVE_REMOTE: return 3;
    case DRIVE_CDROM: return 4;
    case DRIVE_RAMDISK: return 5;
    default: return 0;
    }
}

void GLIB_InitTimer()
{
    DIAG_SetupGuiFp();
    // A floating-point flag still pending when the process ends is reported once.
    static bool exitCheckInstalled = false;
    // The flag keeps the exit check from being registered again if this function is called more
    // than once.
    if (!exitCheckInstalled) {
        atexit(DIAG_ExitFpCheck);
        exitCheckInstalled = true;
    }
    LARGE_INTEGER f;
    // The frequency keeps its earlier value, initially 0, if the query fails.
    if (QueryPerformanceFrequency(&f))
        GLIB_CounterFrequency = f.QuadPart;
}
