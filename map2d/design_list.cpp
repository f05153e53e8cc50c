/*
 * Moves the display settings of the map designs between the live display, records in memory and
 * the design files. Capture copies IMAGE_Library, LAYER_Table and DESIGN_ViewState into a record
 * and Apply copies them back; Write and Read exchange a record with the Basis.des of one folder.
 * The position of a name in the list is also the number of that design's folder, which ties
 * Design.man to the folders. Both readers parse into local values and hand them over only when the
 * whole body has proved sound, so a damaged file changes nothing. The map extent has no place in
 * the records: it goes directly between DESIGN_ViewState and Design.man.
 */
#include "map2d/design_list.h"
#include "map2d/map_hooks.h"
#include "map2d/body_file.h"
#include <string.h>
#include <string>
#include "map2d/image_table.h"
#include "map2d/layer_table.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/s_file.h"
#include "sys/s_folder.h"
#include "sys/sys_text.h"

// Starts with the same values as a new DESIGN_BASIS_CLASS (slots -1, value2 0x01010000, value3 1),
// so a Capture before anything was loaded gives the defaults. Change both places together.
DESIGN_VIEW_STATE DESIGN_ViewState = {{0}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                      0, 0x01010000, 1, 0, {}, {}, 0};

namespace {
void NoCodeTable(int, int, int) {}
}  // namespace

// Starts with a function that does nothing, because Read calls the hook without a null test.
// Whoever replaces it must put in a real function, not null.
void (*DESIGN_CodeTableHook)(int kind, int value3, int value4) = NoCodeTable;

namespace {

const char* const kKind = "ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙ";
const char* const kCaption = "ﾃﾞｻﾞｲﾝ情報ﾌｧｲﾙ障害";

const MAP_BODY_TEXTS kTexts = {kCaption, "ファイル[ %s ]を読めません。\n%s", "ファイル[ %s ]を書き込めませんでした。\n%s",
                               "前回のファイルはそのまま残っています。"};

void Problem(const char* format, const char* path, const char* detail)
{
    MAP_BodyProblem(kCaption, format, path, detail);
}

// Reads a whole versioned file's body; false after a message.
bool ReadBody(const CString& path, short highest, std::vector<unsigned char>& body, bool exactVersion)
{
    int stored = FILE_CheckVersionSupported(path, highest);
    if (stored < 0)
        return false;
    // Basis.des is read with exactVersion, as its field order is known for one version only;
    // Design.man takes each version that the check above lets through.
    if (exactVersion && stored != highest) {
        Problem(kTexts.cannotRead, path, "この版数の書式は読めません。");
        return false;
    }
    // 1 << 28 allows at most 268435456 bytes, header area included, before any memory is taken for
    // the body.
    return MAP_ReadBody(path, (short)stored, 1 << 28, kTexts, body);
}

// Writes a body through a temporary file that replaces the old file only when complete.
int WriteBody(const CString& path, short version, const std::string& body)
{
    // A refusal goes back to the caller with its own number and before the temporary file is made,
    // so callers must test for non-zero and not for 1.
    int refused = FILE_CheckUpdatable(path, kKind);
    if (refused)
        return refused;
    return MAP_WriteBody(path, version, body, kTexts);
}

bool IsFolder(const char* path)
{
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

CString Trimmed(const char* s)
{
    CString t = s;
    // The blanks are cut in place in the copy's own buffer. ReleaseBuffer then needs the new
    // length, or the string would keep its old one.
    char* p = t.GetBuffer();
    int n = SYS_TrimBlanks(2, p);
    t.ReleaseBuffer(n);
    return t;
}

} // namespace

// ---- DESIGN_BASIS_CLASS ----

DESIGN_BASIS_CLASS::DESIGN_BASIS_CLASS() : value1(0), value2(0x01010000), value3(1), value4(0), flag1(0), flag2(0)
{
    for (short& s : slots)
        s = -1;
}
DESIGN_BASIS_CLASS::~DESIGN_BASIS_CLASS() {}

// Copies each data member, which is how Read hands over a finished record. A new member must be
// added here as well as in Write and Read, or it is lost on loading.
void DESIGN_CopyBasis(DESIGN_BASIS_CLASS* target, const DESIGN_BASIS_CLASS* source)
{
    target->rasters = source->rasters;
    target->groups = source->groups;
    memcpy(target->slots, source->slots, sizeof target->slots);
    target->value1 = source->value1;
    target->value2 = source->value2;
    target->value3 = source->value3;
    target->value4 = source->value4;
    target->list1 = source->list1;
    target->flag1 = source->flag1;
    target->list2 = source->list2;
    target->flag2 = source->flag2;
}

void DESIGN_BASIS_CLASS::Capture()
{
    rasters.clear();
    for (const RASTER_FOLDER& f : IMAGE_Library.folders)
        rasters.push_back(DESIGN_RASTER_ENTRY{f.display0, f.display1, f.display2, f.display3, f.display4});
    groups.clear();
    // Without a layer table the record ends up with no groups, and a later Apply of it leaves the
    // layers as they are.
    if (LAYER_Table) {
        for (INT_PTR g = 0; g < LAYER_Table->groups.GetSize(); g++) {
            const LAYER_GROUP* lg = LAYER_Table->groups[g];
            DESIGN_GROUP_ENTRY ge;
            ge.shown = lg->shown;
            for (INT_PTR l = 0; l < lg->layers.GetSize(); l++) {
                const LAYER_RECORD* lr = lg->layers[l];
                DESIGN_LAYER_ENTRY le;
                le.shown = lr->shown;
                le.attr1 = lr->attribute1;
                le.attr2 = lr->attribute2;
                for (INT_PTR v = 0; v < lr->levels.GetSize(); v++)
                    le.levels.push_back(DESIGN_LEVEL_ENTRY{lr->levels[v].value1, lr->levels[v].value2, lr->levels[v].value3});
                ge.layers.push_back(std::move(le));
            }
            groups.push_back(std::move(ge));
        }
    }
    const DESIGN_VIEW_STATE& v = DESIGN_ViewState;
    memcpy(slots, v.slots, sizeof slots);
    value1 = v.value1;
    list1 = v.list1;
    value2 = v.value2;
    value3 = v.value3;
    list2 = v.list2;
    flag2 = v.flag2;
}

void DESIGN_BASIS_CLASS::Apply(int)
{
    // The library may have gained or lost folders since the record was taken. Entries are paired
    // by position up to the shorter list; with 5 recorded and 3 present, the last 2 are ignored.
    size_t n = rasters.size() < IMAGE_Library.folders.size() ? rasters.size() : IMAGE_Library.folders.size();
    for (size_t i = 0; i < n; i++) {
        RASTER_FOLDER& f = IMAGE_Library.folders[i];
        const DESIGN_RASTER_ENTRY& e = rasters[i];
        f.display0 = e.v0;
        f.display1 = e.v1;
        f.display2 = e.v2;
        f.display3 = e.v3;
        f.display4 = e.v4;
    }
    if (LAYER_Table) {
        // Entry by entry, for as many as both sides have.
        for (size_t g = 0; g < groups.size() && g < (size_t)LAYER_Table->groups.GetSize(); g++) {
            LAYER_GROUP* lg = LAYER_Table->groups[g];
            const DESIGN_GROUP_ENTRY& ge = groups[g];
            lg->shown = ge.shown;
            for (size_t l = 0; l < ge.layers.size() && l < (size_t)lg->layers.GetSize(); l++) {
                LAYER_RECORD* lr = lg->layers[l];
                const DESIGN_LAYER_ENTRY& le = ge.layers[l];
                lr->shown = le.shown;
                lr->attribute1 = le.attr1;
                lr->attribute2 = le.attr2;
                for (size_t v = 0; v < le.levels.size() && v < (size_t)lr->levels.GetSize(); v++) {
                    lr->levels[v].value1 = le.levels[v].v0;
                    lr->levels[v].value2 = le.levels[v].v1;
                    lr->levels[v].value3 = le.levels[v].v2;
                }
            }
        }
    }
    DESIGN_VIEW_STATE& v = DESIGN_ViewState;
    memcpy(v.slots, slots, sizeof slots);
    v.value1 = value1;
    v.list1 = list1;
    v.value2 = value2;
    v.value3 = value3;
    v.list2 = list2;
    v.flag2 = flag2;
}

int DESIGN_BASIS_CLASS::Write(const char* folder)
{
    CString path = CString(folder) + "\\Basis.des";
    std::string b;
    // From here on the order and width of the fields are the file format, and Read takes them in
    // the same order. Each list is preceded by its length as a short. A record with empty lists
    // gives 57 bytes: 2 + 2 for the counts of rasters and groups, 2 + 34 for the slots, 4 + 2 for
    // value1 and list1, 4 + 2 + 1 for value2 to value4, 2 for list2 and 1 + 1 for the flags. A
    // change of the layout needs a new DESIGN_BASIS_VERSION, since Read compares it exactly.
    MAP_PutValue<short>(b, (short)rasters.size());
    for (const DESIGN_RASTER_ENTRY& r : rasters) {
        MAP_PutValue(b, r.v0);
        MAP_PutValue(b, r.v1);
        MAP_PutValue(b, r.v2);
        MAP_PutValue(b, r.v3);
        MAP_PutValue(b, r.v4);
    }
    MAP_PutValue<short>(b, (short)groups.size());
    for (const DESIGN_GROUP_ENTRY& g : groups) {
        MAP_PutValue(b, g.shown);
        MAP_PutValue<short>(b, (short)g.layers.size());
        for (const DESIGN_LAYER_ENTRY& l : g.layers) {
            MAP_PutValue(b, l.shown);
            MAP_PutValue(b, l.attr1);
            MAP_PutValue(b, l.attr2);
            MAP_PutValue<short>(b, (short)l.levels.size());
            for (const DESIGN_LEVEL_ENTRY& v : l.levels) {
                MAP_PutValue(b, v.v0);
                MAP_PutValue(b, v.v1);
                MAP_PutValue(b, v.v2);
            }
        }
    }
    MAP_PutValue<short>(b, 17);
    MAP_Put(b, slots, sizeof slots);
    MAP_PutValue(b, value1);
    MAP_PutValue<short>(b, (short)list1.size());
    if (!list1.empty())
        MAP_Put(b, list1.data(), list1.size() * 2);
    MAP_PutValue(b, value2);
    MAP_PutValue(b, value3);
    MAP_PutValue(b, value4);
    MAP_PutValue<short>(b, (short)list2.size());
    if (!list2.empty())
        MAP_Put(b, list2.data(), list2.size() * 2);
    MAP_PutValue(b, flag1);
    MAP_PutValue(b, flag2);
    return WriteBody(path, DESIGN_BASIS_VERSION, b);
}

int DESIGN_BASIS_CLASS::Read(const char* folder)
{
    CString path = CString(folder) + "\\Basis.des";
    // A design without the file is no error: the record keeps what it has and the hook is not
    // called.
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    std::vector<unsigned char> body;
    if (!ReadBody(path, DESIGN_BASIS_VERSION, body, true))
        return 1;
    MAP_BODY_READER r{body.data(), body.size()};
    DESIGN_BASIS_CLASS d;
    // The number given to Count is the smallest size of one item in the file, so a damaged count
    // is refused before the loop starts. A raster takes 1 + 4 + 1 + 4 + 4 = 14 bytes. Below, a
    // group takes at least 1 + 2 = 3 (shown and its layer count), a layer 1 + 1 + 4 + 2 = 8 and a
    // level 1 + 4 + 4 = 9.
    int n = r.Count(14);
    for (int i = 0; r.ok && i < n; i++) {
        DESIGN_RASTER_ENTRY e;
        e.v0 = r.Get<unsigned char>();
        e.v1 = r.Get<int>();
        e.v2 = r.Get<unsigned char>();
        e.v3 = r.Get<int>();
        e.v4 = r.Get<int>();
        d.rasters.push_back(e);
    }
    int groups = r.Count(3);
    for (int g = 0; r.ok && g < groups; g++) {
        DESIGN_GROUP_ENTRY ge;
        ge.shown = r.Get<unsigned char>();
        int layers = r.Count(8);
        for (int l = 0; r.ok && l < layers; l++) {
            DESIGN_LAYER_ENTRY le;
            le.shown = r.Get<unsigned char>();
            le.attr1 = r.Get<unsigned char>();
            le.attr2 = r.Get<int>();
            int levels = r.Count(9);
            for (int v = 0; r.ok && v < levels; v++) {
                DESIGN_LEVEL_ENTRY ve;
                ve.v0 = r.Get<unsigned char>();
                ve.v1 = r.Get<int>();
                ve.v2 = r.Get<int>();
                le.levels.push_back(ve);
            }
            ge.layers.push_back(std::move(le));
        }
        d.groups.push_back(std::move(ge));
    }
    // The slot count is stored although it is fixed; another number means that the fields no
    // longer line up, and the rest is not trusted.
    short count = r.Get<short>();
    if (r.ok && count != 17)
        r.ok = false;
    for (int i = 0; r.ok && i < 17; i++)
        d.slots[i] = r.Get<short>();
    // These reads need no test of their own: once ok is cleared they give zeros, and the one test
    // below rejects the whole of d.
    d.value1 = r.Get<int>();
    int l1 = r.Count(2);
    for (int i = 0; r.ok && i < l1; i++)
        d.list1.push_back(r.Get<short>());
    d.value2 = r.Get<int>();
    d.value3 = r.Get<short>();
    d.value4 = r.Get<unsigned char>();
    int l2 = r.Count(2);
    for (int i = 0; r.ok && i < l2; i++)
        d.list2.push_back(r.Get<short>());
    d.flag1 = r.Get<unsigned char>();
    d.flag2 = r.Get<unsigned char>();
    if (!r.ok) {
        Problem(kTexts.cannotRead, path, "ファイルが壊れているか途中で切れています。");
        return 1;
    }
    DESIGN_CopyBasis(this, &d);
    // The hook gets the values just copied into this record, so it must come after
    // DESIGN_CopyBasis.
    DESIGN_CodeTableHook(value2, value3, value4);
    return 0;
}

// ---- DESIGN_LIST_CLASS ----

DESIGN_LIST_CLASS::DESIGN_LIST_CLASS() : current(-1), second(-1), values{0, 0}
{
    // Each array starts with one record, and the single pointer beside it names that same object.
    first = new DESIGN_BASIS_CLASS;
    firstArray.Add(first);
    secondRecord = new DESIGN_BASIS_CLASS;
    secondArray.Add(secondRecord);
    thirdRecord = new DESIGN_BASIS_CLASS;
    thirdArray.Add(thirdRecord);
}

DESIGN_LIST_CLASS::~DESIGN_LIST_CLASS()
{
    for (INT_PTR i = 0; i < firstArray.GetSize(); ++i) {
        // The records are deleted through the arrays only. first, secondRecord and thirdRecord
        // point to the same objects and must not be deleted again.
        delete firstArray[i];
        if (i < secondArray.GetSize())
            delete secondArray[i];
        if (i < thirdArray.GetSize())
            delete thirdArray[i];
    }
    firstArray.RemoveAll();
    secondArray.RemoveAll();
    thirdArray.RemoveAll();
    names.RemoveAll();
}

// ---- the design files ----

CString DESIGN_FolderPath(int n)
{
    CString folder;
    FILE_DataPathFunction(nullptr, &folder);
    if (!FILE_EndsWithSeparator(folder))
        folder += "\\";
    // With the data folder "D:\Data", -1 gives "D:\Data\Design" and 3 gives "D:\Data\Design\3".
    if (n < 0)
        folder += "Design";
    else
        folder.AppendFormat("Design\\%d", n);
    return folder;
}

int DESIGN_FindByName(const DESIGN_LIST_CLASS& list, const char* name)
{
    CString wanted = Trimmed(name);
    for (INT_PTR i = 0; i < list.names.GetSize(); i++) {
        // Blanks are cut on both sides of the comparison. Of equal names the first one wins, and
        // its position is the number of the design's folder.
        if (Trimmed(list.names[i]) == wanted)
            return (int)i;
    }
    return -1;
}

void DESIGN_ApplyRecords(DESIGN_LIST_CLASS& list)
{
    for (INT_PTR i = 0; i < list.firstArray.GetSize(); i++)
        list.firstArray[i]->Apply(1);
}

int DESIGN_LoadInto(int n, CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*>& records)
{
    CString folder = DESIGN_FolderPath(n);
    if (!IsFolder(folder))
        return 0;
    // The results of Read are not passed on: 1 says that the folder was there, and a record whose
    // file could not be read keeps its old values.
    for (INT_PTR i = 0; i < records.GetSize(); i++)
        records[i]->Read(folder);
    return 1;
}

int DESIGN_LoadSecond(DESIGN_LIST_CLASS& list, int n)
{
    if (n < 0 || n >= list.names.GetSize())
        return 0;
    return DESIGN_LoadInto(n, list.secondArray);
}

int DESIGN_WriteRecords(const char* folder, CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*>& records)
{
    if (!IsFolder(folder) && FILE_CreateFolders(folder) != 0)
        return 1;
    int refused = FILE_CheckUpdatable(folder, kKind);
    if (refused)
        return refused;
    int result = 0;
    for (INT_PTR i = 0; i < records.GetSize(); i++) {
        // A failure does not end the loop; the remaining records are still written, and the result
        // tells that at least one failed.
        if (records[i]->Write(folder) != 0)
            result = 1;
    }
    return result;
}

int DESIGN_SaveFrom(int n, CArray<DESIGN_BASIS_CLASS*, DESIGN_BASIS_CLASS*>& records)
{
    return DESIGN_WriteRecords(DESIGN_FolderPath(n), records);
}

int DESIGN_WriteManager(short current, short second, const CStringArray& names)
{
    CString folder = DESIGN_FolderPath(-1);
    if (!IsFolder(folder) && FILE_CreateFolders(folder) != 0)
        return 1;
    CString path = folder + "\\Design.man";
    std::string b;
    MAP_PutValue(b, current);
    MAP_PutValue(b, second);
    MAP_Put(b, DESIGN_ViewState.mapExtent, sizeof DESIGN_ViewState.mapExtent);
    MAP_PutValue<short>(b, (short)names.GetSize());
    for (INT_PTR i = 0; i < names.GetSize(); i++) {
        const CString& s = names[i];
        // The stored length includes the closing zero: "ABC" is written as 4 and then 4 bytes, an
        // empty name as 1 and then 1 byte.
        MAP_PutValue<short>(b, (short)(s.GetLength() + 1));
        MAP_Put(b, (const char*)s, s.GetLength() + 1);
    }
    return WriteBody(path, DESIGN_MANAGER_VERSION, b);
}

int DESIGN_ReadManager(DESIGN_LIST_CLASS& list)
{
    CString path = DESIGN_FolderPath(-1) + "\\Design.man";
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    std::vector<unsigned char> body;
    if (!ReadBody(path, DESIGN_MANAGER_VERSION, body, false))
        return 1;
    MAP_BODY_READER r{body.data(), body.size()};
    short current = r.Get<short>();
    short second = r.Get<short>();
    unsigned char extent[163] = {0};
    if (r.ok && body.size() - r.at >= sizeof extent) {
        memcpy(extent, body.data() + r.at, sizeof extent);
        r.at += sizeof extent;
    } else {
        r.ok = false;
    }
    // A name takes at least 3 bytes, 2 for its length and 1 for the closing zero.
    int n = r.Count(3);
    CStringArray names;
    for (int i = 0; r.ok && i < n; i++) {
        short size = r.Get<short>();
        // The last byte of the field must be zero, because the CString below is made from a bare
        // pointer and would otherwise run on into the next name or past the body.
        if (!r.ok || size < 1 || (size_t)size > body.size() - r.at || body[r.at + size - 1] != 0) {
            r.ok = false;
            break;
        }
        names.Add(CString((const char*)body.data() + r.at));
        r.at += size;
    }
    // Both are positions in names, or -1 for none. They can be checked only now that n is known:
    // with 3 names, -1 to 2 is accepted.
    if (r.ok && (current < -1 || current >= n || second < -1 || second >= n))
        r.ok = false;
    if (!r.ok) {
        Problem(kTexts.cannotRead, path, "ファイルが壊れているか途中で切れています。");
        return 1;
    }
    // Nothing of list or DESIGN_ViewState has been changed up to here, so each return above leaves
    // them as they were.
    list.current = current;
    list.second = second;
    list.names.Copy(names);
    memcpy(DESIGN_ViewState.mapExtent, extent, sizeof extent);
    return 0;
}
