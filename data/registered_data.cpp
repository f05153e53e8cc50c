// The current-state data object.
#include "data/registered_data.h"

#include <float.h>
#include <string.h>

#include "data/neighbour_calls.h"
#include "seams/seams_data.h"
#include "survey3d/kep_lib.h"

// Builds, changes and tears down the object that holds the program's registered layers and their
// display settings. A point layer and its row in pointEntries share an index, so they are added
// and removed together. The constructor leaves an empty state with one surface slot, and the
// destructor gives back owned surface objects, groups and memory blocks. currentLayer points into
// pointLayers, so the functions that resize that array find its index first and set the pointer
// again afterwards.
REGISTERED_DATA_CLASS* DATA_Registered = nullptr;

namespace {
const DATA_SURFACE_STYLE kDefaultStyle = {1, 0x400080ff, 0, 0x40000000, 0, 0x400000ff};

// Gives 0 when the query fails. dwLength must hold the structure's size before the call, or
// Windows rejects the request.
unsigned long long TotalPhysicalMemory()
{
    MEMORYSTATUSEX status;
    memset(&status, 0, sizeof status);
    status.dwLength = sizeof status;
    return SEAM_GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}
}  // namespace

REGISTERED_DATA_CLASS::REGISTERED_DATA_CLASS()
    : evaluation(nullptr), currentLayer(nullptr), totalPhysical(0), bytesPerPoint(32),
      sectionWork(0), witnessWork(0), spareByte(0), planDrawingMode(0), stateWord(1)
{
    memset(savedBlock, 0, sizeof savedBlock);
    memset(reserved, 0, sizeof reserved);
    memset(workBuffers, 0, sizeof workBuffers);
    pointDisplay = {1, 1, 1, 0, 0};
    tinDisplay.shown = 1;
    tinDisplay.style = kDefaultStyle;
    sectionDisplay.shown = sectionDisplay.displayMode = sectionDisplay.centreLineShown = sectionDisplay.sectionLinesShown = 1;
    sectionDisplay.colours[0] = 0x40bebebe;
    sectionDisplay.colours[1] = 0x400080ff;
    sectionDisplay.colours[2] = 0x40ff00ff;
    sectionDisplay.colours[3] = 0x40ffff00;
    sectionDisplay.optionFlag = 1;
    sectionDisplay.width = 4.0f;
    witnessDisplay = {1, 1, 0x400000ff, 3};
    memset(&displayDefaults, 0, sizeof displayDefaults);
    memset(&tinPlan, 0, sizeof tinPlan);
    display3d.flag = 0;
    memset(display3d.values, 0, sizeof display3d.values);
    display3d.trailing = 0;
    DATA_ConstructView3D(&view3d);

    totalPhysical = TotalPhysicalMemory();
    for (double& e : extent)
        e = 0.0;
    DATA_InitColorRamp(this);
    DATA_ResetDisplayDefaults(this);
    spareByte = planDrawingMode = 0;
    display3d.trailing = 0;
    // Slot 0 is made in both arrays together, so index 0 means the same surface in each; its
    // object is null at this point.
    if (surfaceObjects.GetSize() == 0) {
        surfaceObjects.SetSize(1);
        surfaceObjects[0].object = nullptr;
        tinEntries.SetSize(1);
        tinEntries[0].name = "現況";
        tinEntries[0].style = kDefaultStyle;
    }
    memset(savedBlock, 0, sizeof savedBlock);
    evaluation = nullptr;
    memset(reserved, 0, sizeof reserved);
    pointLayers.RemoveAll();
    currentLayer = nullptr;
    for (int i = 0; i < 3; ++i) {
        // An inverted box stands for "no extent yet": the first coordinate compared with it, say
        // 5.0, is below DBL_MAX and above -DBL_MAX and so becomes both minimum and maximum. Zeros
        // would pull the origin into the box.
        designExtent[2 * i] = DBL_MAX;
        designExtent[2 * i + 1] = -DBL_MAX;
    }
    view3d.values[0] = view3d.values[1] = view3d.values[2] = 0.0;
    view3d.flag = 1;
    // The view gets the address of a member of this same object, which stays valid because the
    // class cannot be copied.
    view3d.tinDisplay = &tinDisplay;
    sectionWork = 0;
    witnessWork = 0;
    sectionView = {0, 50.0, 50.0};
    rootFolder.Empty();
    sectionGroups.RemoveAll();
    witnessGroups.RemoveAll();
    displayDefaults.pointBatch = 0;
    stateWord = 1;
    SEC_InitMonitorParams(&monitor);
}

REGISTERED_DATA_CLASS::~REGISTERED_DATA_CLASS()
{
    // Taking the last entry each time leaves no element to shift, and the call deletes owned
    // objects, which RemoveAll alone would leave allocated.
    while (surfaceObjects.GetSize() > 0)
        DATA_RemoveSurfaceObject(this, surfaceObjects.GetSize() - 1);
    designArrays[0].RemoveAll();
    namedLists.RemoveAll();
    spare.RemoveAll();
    for (int k = 1; k >= 0; --k) {
        for (INT_PTR i = 0; i < designArrays[k].GetSize(); ++i)
            if (designArrays[k][i].release)
                designArrays[k][i].release(&designArrays[k][i], 0);
        designArrays[k].RemoveAll();
    }
    monitor.name.Empty();
    // A callback receives the address of its entry, so it has to run while the entry is still in
    // the array.
    for (INT_PTR i = 0; i < display3d.entries.GetSize(); ++i)
        if (display3d.entries[i].release)
            display3d.entries[i].release(&display3d.entries[i], 0);
    display3d.entries.RemoveAll();
    display3d.ranges.RemoveAll();
    display3d.colours.RemoveAll();
    colourRamp.RemoveAll();
    DATA_CleanupView3D(&view3d);
    witnessEntries.RemoveAll();
    for (INT_PTR i = 0; i < witnessGroups.GetSize(); ++i)
        DATA_FreeWitnessGroup(&witnessGroups[i]);
    witnessGroups.RemoveAll();
    for (INT_PTR i = 0; i < sectionEntries.GetSize(); ++i)
        DATA_FreeSectionEntry(&sectionEntries[i]);
    sectionEntries.RemoveAll();
    for (INT_PTR i = 0; i < sectionGroups.GetSize(); ++i)
        CTRL_DeleteSectionGroup(sectionGroups[i]);
    sectionGroups.RemoveAll();
    tinEntries.RemoveAll();
    pointEntries.RemoveAll();
    currentLayer = nullptr;
    pointLayers.RemoveAll();
    for (DATA_WORK_BUFFER& w : workBuffers) {
        if (w.block)
            GlobalFree(w.block);
        w.block = NULL;
    }
    rootFolder.Empty();
    sectionCut.RemoveAll();
}

// Sums in 64 bits and then narrows to long, which has 32 bits on Windows: the total is exact up to
// 2147483647 points.
long REGISTERED_DATA_CLASS::TotalPointCount() const
{
    long long n = 0;
    for (INT_PTR i = 0; i < pointLayers.GetSize(); ++i)
        n += pointLayers[i].P_array.GetSize();
    return (long)n;
}

void DATA_InitColorRamp(REGISTERED_DATA_CLASS* d)
{
    static const DATA_RGB ramp[10] = {{0, 255, 0},   {63, 255, 0},  {127, 255, 0}, {191, 255, 0},
                                      {255, 255, 0}, {224, 208, 0}, {192, 160, 0}, {160, 112, 0},
                                      {128, 64, 0},  {128, 64, 0}};
    d->colourRamp.SetSize(10);
    for (int i = 0; i < 10; ++i)
        d->colourRamp[i] = ramp[i];
}

void DATA_FreeSectionEntry(SECTION_LAYER_ENTRY* e)
{
    e->file.Empty();
    e->name.Empty();
}

void DATA_Destroy(REGISTERED_DATA_CLASS* d) { delete d; }

// The object is deleted before RemoveAt because e refers into the array and is no longer valid
// afterwards. Index i must exist. Only surfaceObjects shrinks; tinEntries keeps its row.
void DATA_RemoveSurfaceObject(REGISTERED_DATA_CLASS* d, INT_PTR i)
{
    DATA_SURFACE_OBJECT& e = d->surfaceObjects[i];
    if (e.object && !e.notOwned)
        delete e.object;  // its virtual destructor
    d->surfaceObjects.RemoveAt(i);
}

INT_PTR DATA_AddPointLayer(REGISTERED_DATA_CLASS* d, const char* name)
{
    // The current layer is a pointer into the array: keep it by index across the growth.
    INT_PTR current = -1;
    for (INT_PTR i = 0; i < d->pointLayers.GetSize(); ++i)
        if (&d->pointLayers[i] == d->currentLayer)
            current = i;
    INT_PTR n = d->pointLayers.GetSize();
    // Both arrays grow to n + 1, so the new layer and its row share index n. The new layer does
    // not become current: if none was, currentLayer stays null.
    d->pointLayers.SetSize(n + 1);
    d->pointEntries.SetSize(n + 1);
    d->pointEntries[n].name = name;
    d->pointEntries[n].shown = 1;
    d->pointEntries[n].colourKind = 0;
    d->pointEntries[n].colour = 0;
    d->pointLayers[n].displayDefaults = &d->displayDefaults;
    d->currentLayer = current >= 0 ? &d->pointLayers[current] : nullptr;
    return n;
}

// Works on an index, since the elements shift. With layers 0 to 3 and 3 current, removing 1 keeps
// the same layer current at index 2; removing 3 itself makes layer 0 current, or none once the
// array is empty.
void DATA_RemovePointLayer(REGISTERED_DATA_CLASS* d, INT_PTR i)
{
    INT_PTR current = -1;
    for (INT_PTR k = 0; k < d->pointLayers.GetSize(); ++k)
        if (&d->pointLayers[k] == d->currentLayer)
            current = k;
    d->pointLayers.RemoveAt(i);
    d->pointEntries.RemoveAt(i);
    if (current == i)
        current = d->pointLayers.GetSize() > 0 ? 0 : -1;
    else if (current > i)
        --current;
    d->currentLayer = current >= 0 ? &d->pointLayers[current] : nullptr;
}
