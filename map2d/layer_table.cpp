// Layer-level operations over the stores: counting and listing across layers, the selected
// block, flushing every layer's edits with its index, the work-area reset, and the renaming of
// design names held by sheet frames.
#include "map2d/layer_table.h"
#include <cstring>
#include <vector>
#include "map2d/elem_kinds.h"
#include "sys/s_memory.h"
#include "sys/sys_text.h"

// Every lookup here goes through this table: LayerOf and Chosen turn ids into records, and the
// other functions work on the stores of those records. While the pointer is null, a lookup gives
// null or an empty list, so nothing is touched.
LAYER_TABLE* LAYER_Table = nullptr;
// This and LAYER_SelectedBlock change as a pair and describe only a view that LAYER_SelectBlock
// mapped itself. LAYER_ReleaseSelectedBlock sets both back to none.
uint32_t LAYER_SelectedLayer = LAYER_ALL;
int LAYER_SelectedBlock = -1;

namespace {
bool AllOfGroup(uint32_t id) { return (id >> 16) == 0xFFFF; }
// Only the group half is tested, so 0x0003FFFF chooses everything just as LAYER_ALL does.
bool AllGroups(uint32_t id) { return (id & 0xFFFF) == 0xFFFF; }

LAYER_RECORD* LayerOf(uint32_t id)
{
    if (!LAYER_Table)
        return nullptr;
    // 0x00010002 gives group 2, layer 1. A half of 0xFFFF becomes index 65535, which the size
    // checks refuse in any smaller table, so wildcard ids have to go through Chosen first.
    int g = (int)(id & 0xFFFF), l = (int)(id >> 16);
    if (g >= LAYER_Table->groups.GetSize() || !LAYER_Table->groups[g])
        return nullptr;
    LAYER_GROUP* group = LAYER_Table->groups[g];
    if (l >= group->layers.GetSize())
        return nullptr;
    return group->layers[l];
}

// Every single-layer id that id chooses, in group and layer order.
std::vector<uint32_t> Chosen(uint32_t id, bool anyAllMeansEverything)
{
    std::vector<uint32_t> ids;
    if (!LAYER_Table)
        return ids;
    // With the flag set, 0xFFFF0002 chooses the layers of all groups; without it, only those of
    // group 2. Mapping, flushing and unloading pass true, counting and listing pass false.
    bool every = AllGroups(id) || (anyAllMeansEverything && AllOfGroup(id));
    int g0 = every ? 0 : (int)(id & 0xFFFF);
    int g1 = every ? (int)LAYER_Table->groups.GetSize() - 1 : g0;
    // A single group index past the end of the table stops the loop at once and gives an empty
    // result.
    for (int g = g0; g <= g1 && g < LAYER_Table->groups.GetSize(); ++g) {
        LAYER_GROUP* group = LAYER_Table->groups[g];
        if (!group)
            continue;
        bool wholeGroup = every || AllOfGroup(id);
        int l0 = wholeGroup ? 0 : (int)(id >> 16);
        int l1 = wholeGroup ? (int)group->layers.GetSize() - 1 : l0;
        for (int l = l0; l <= l1 && l < group->layers.GetSize(); ++l)
            if (group->layers[l])
                ids.push_back(LAYER_MakeId(g, l));
    }
    return ids;
}
}  // namespace

BKF_STORE* LAYER_StoreOf(uint32_t id)
{
    LAYER_RECORD* r = LayerOf(id);
    return r ? r->store : nullptr;
}

int LAYER_CountElements(uint32_t id, int level, int typeId)
{
    int n = 0;
    for (uint32_t one : Chosen(id, false))
        if (BKF_STORE* s = LAYER_StoreOf(one))
            n += BKF_CountAllElements(s, level, typeId);
    return n;
}

// *next is the write position carried from call to call, so several layers can fill one list in
// turn. The list only grows here: with *next 5, 3 elements found and 6 entries, it is set to 8.
void LAYER_ListLayerElements(uint32_t id, int level, int typeId, int* next,
                             CArray<LAYER_ELEMENT_REF, const LAYER_ELEMENT_REF&>* list)
{
    BKF_STORE* s = LAYER_StoreOf(id);
    if (!s)
        return;
    CArray<BKF_ELEMENT_REF, const BKF_ELEMENT_REF&> found;
    for (int b = 0; b < s->blocks.GetSize(); ++b) {
        BKF_ListElements(s, b, level, typeId, &found);
        if (*next + found.GetSize() > list->GetSize())
            list->SetSize(*next + found.GetSize());
        for (INT_PTR k = 0; k < found.GetSize(); ++k) {
            LAYER_ELEMENT_REF r;
            r.layer = (int32_t)id;
            r.block = found[k].block;
            r.level = found[k].level;
            r.typeId = found[k].typeId;
            r.element = found[k].element;
            (*list)[(*next)++] = r;
        }
    }
}

void LAYER_ListElements(uint32_t id, int level, int typeId, CArray<LAYER_ELEMENT_REF, const LAYER_ELEMENT_REF&>* list)
{
    // The count sizes the list once before the filling; the last SetSize cuts off entries that
    // were counted but not filled.
    list->SetSize(LAYER_CountElements(id, level, typeId));
    int next = 0;
    for (uint32_t one : Chosen(id, false))
        LAYER_ListLayerElements(one, level, typeId, &next, list);
    list->SetSize(next);
}

void LAYER_MapBlock(uint32_t id, int block)
{
    for (uint32_t one : Chosen(id, true))
        if (BKF_STORE* s = LAYER_StoreOf(one))
            BKF_MapBlock(s, 0, block);
}

void LAYER_ReleaseSelectedBlock()
{
    BKF_STORE* s = LAYER_SelectedLayer == LAYER_ALL ? nullptr : LAYER_StoreOf(LAYER_SelectedLayer);
    if (s && LAYER_SelectedBlock >= 0 && LAYER_SelectedBlock < s->blocks.GetSize()) {
        BKF_MAPPING* m = s->blocks[LAYER_SelectedBlock]->mapping;
        // Only a block viewed through a file mapping is unmapped; one whose data is held in memory
        // is left as it is.
        if (m && m->file && m->mapping && m->holder.base)
            BKF_UnmapBlocks(s, LAYER_SelectedBlock);
    }
    LAYER_SelectedLayer = LAYER_ALL;
    LAYER_SelectedBlock = -1;
}

void LAYER_SelectBlock(uint32_t id, int block)
{
    if (id == LAYER_SelectedLayer && block == LAYER_SelectedBlock)
        return;
    // The old view goes first, so the selection holds one view at most and every early return
    // below leaves nothing selected.
    LAYER_ReleaseSelectedBlock();
    BKF_STORE* s = LAYER_StoreOf(id);
    if (!s || block < 0 || block >= s->blocks.GetSize())
        return;
    BKF_MAPPING* m = s->blocks[block]->mapping;
    // A block already in memory or already viewed is usable as it stands. It is not recorded as
    // selected, because a later release would then unmap a view that this function did not make.
    bool loaded = m && !m->file && !m->mapping && !m->holder.base && m->holder.data;
    bool viewed = m && m->file && m->mapping && m->holder.base;
    if (loaded || viewed)
        return;
    if (BKF_MapBlock(s, 0, block)) {
        LAYER_SelectedLayer = id;
        LAYER_SelectedBlock = block;
    }
}

int LAYER_FlushAll(uint32_t id)
{
    int result = 0;
    for (uint32_t one : Chosen(id, true)) {
        LAYER_RECORD* r = LayerOf(one);
        if (!r || r->name.IsEmpty() || !r->store || r->store->blocks.GetSize() == 0)
            continue;
        int16_t written = (int16_t)BKF_FlushBlocks(r->store, -1);
        // The index follows the blocks and is written only when the flush reports some written. A
        // failure is remembered in result, but the remaining layers are still flushed.
        if (written > 0) {
            if (BKF_WriteIndex(r->store) != 0)
                result = -1;
        } else if (written < 0) {
            result = -1;
        }
    }
    return result;
}

void LAYER_UnloadAll(uint32_t id)
{
    // The selection is released while its block still exists to be unmapped. Edits not yet written
    // are dropped below, so a caller that wants them must flush first.
    LAYER_ReleaseSelectedBlock();
    for (uint32_t one : Chosen(id, true)) {
        LAYER_RECORD* r = LayerOf(one);
        if (r && !r->name.IsEmpty() && r->store)
            BKF_DiscardBlocks(r->store, -1);
    }
    MEM_CompactHeaps();
}

namespace {
CString Trimmed(const char* text)
{
    // The copy takes in the terminating zero and is writable, as the trimming works in place and
    // the caller's text is const.
    std::vector<char> buf(text, text + strlen(text) + 1);
    SYS_TrimBlanks(2, buf.data());
    return CString(buf.data());
}
}  // namespace

int DESIGN_RenameInSheetFrames(const CStringArray& currentNames, const CStringArray& newNames)
{
    const uint32_t frames = LAYER_MakeId(2, 1);
    ELEM_SHEET_FRAME_CLASS work;
    CArray<LAYER_ELEMENT_REF, const LAYER_ELEMENT_REF&> list;
    // The references are collected before any frame is changed and each is looked up once. With
    // names A and B swapped, a frame naming A gets B and is not turned back.
    LAYER_ListElements(frames, 0, ELEM_TYPE_SHEET_FRAME, &list);
    BKF_STORE* s = LAYER_StoreOf(frames);
    int rewritten = 0;
    for (INT_PTR i = 0; s && i < list.GetSize(); ++i) {
        const LAYER_ELEMENT_REF& r = list[i];
        LAYER_SelectBlock(frames, r.block);
        BKF_MAPPING* m = BKF_MapBlock(s, 0, r.block);
        if (!m)
            continue;  // its elements keep their names
        int missing = BKF_GetElement(&m->holder, r.element, &work);
        BKF_UnmapBlocks(s, r.block);
        if (missing || !work.rec.texts[1])
            continue;
        CString name = Trimmed(work.rec.texts[1]);
        int n = -1;
        // Both sides are compared trimmed, and the first match wins when a name occurs twice.
        for (INT_PTR k = 0; k < currentNames.GetSize() && n < 0; ++k)
            if (Trimmed(currentNames[k]) == name)
                n = (int)k;
        // Frames with an unknown name, without a new name at that index, or already holding the
        // new name are not rewritten.
        if (n < 0 || n >= newNames.GetSize() || name == newNames[n])
            continue;
        const CString& to = newNames[n];
        // One byte more than the length, for the terminating zero: "ABC" takes 4 bytes.
        work.rec.texts[1] = static_cast<char*>(MEM_Reserve(work.rec.texts[1], to.GetLength() + 1));
        memcpy(work.rec.texts[1], (const char*)to, to.GetLength() + 1);
        BKF_ELEMENT_REF after;
        BKF_ReplaceElement(s, &after, r.block, r.element, &work);
        if (after.block >= 0)
            ++rewritten;
    }
    LAYER_ReleaseSelectedBlock();
    // Unwritten edits are kept in memory when the flush fails, so that nothing is lost.
    if (rewritten > 0 && LAYER_FlushAll(LAYER_ALL) == 0)
        LAYER_UnloadAll(LAYER_ALL);
    return rewritten;
}
