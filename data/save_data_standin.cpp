// Construction and clearing of the save file's part of the current-state data object, until the
// data object itself is part of the build.
#include "data/save_data_standin.h"

#include <string.h>

// Used by the constructor for tinDisplay and by DATA_ClearSurfaces for the remaining entry, so
// both start with the same style.
void DATA_DefaultSurfaceStyle(SURFACE_STYLE* s)
{
    s->flag1 = 1;
    s->colour1 = 0x400080ff;
    s->flag2 = 0;
    s->colour2 = 0x40000000;
    s->flag3 = 0;
    s->colour3 = 0x400000ff;
}

void DATA_InitLayer(POINT_LAYER_RECORD* l)
{
    l->spacing = 0;
    l->P_array.RemoveAll();
    l->fileColours.RemoveAll();
    l->elevationColours.RemoveAll();
    l->intensityColours.RemoveAll();
    l->intensities.RemoveAll();
    l->min_x = l->max_x = l->min_y = l->max_y = l->min_z = l->max_z = 0;
    l->exist_resio = 0;
    l->division.Xd = l->division.Yd = l->division.Zd = 0;
    l->division.Div_x = l->division.Div_y = l->division.Div_z = 0;
    l->division.blocks.RemoveAll();
}

void DATA_ClearSurfaces(REGISTERED_DATA_CLASS* d)
{
    // SetSize(1) drops the entries after the first but keeps the first as it was, so its fields
    // are reset one by one. Both arrays keep the same length, index 0 being "現況".
    d->surfaceObjects.SetSize(1);
    d->surfaceObjects[0].library = NULL;
    d->surfaceObjects[0].value = 0;
    d->surfaceObjects[0].notOwned = 0;
    d->tinEntries.SetSize(1);
    d->tinEntries[0].file.Empty();
    d->tinEntries[0].name = "現況";
    DATA_DefaultSurfaceStyle(&d->tinEntries[0].style);
}

void DATA_ClearSections(REGISTERED_DATA_CLASS* d)
{
    // A group's records are released by CTRL_FreeGroup while the array still holds it; after
    // RemoveAll they could no longer be reached.
    for (INT_PTR i = 0; i < d->sectionGroups.GetSize(); ++i)
        CTRL_FreeGroup(&d->sectionGroups[i]);
    d->sectionGroups.RemoveAll();
    d->sectionEntries.RemoveAll();
}

REGISTERED_DATA_CLASS::REGISTERED_DATA_CLASS() : saved8(0), currentLayer(NULL), sectionWork(0)
{
    memset(extent, 0, sizeof extent);
    // The display blocks are plain structures without constructors, so a field left out here would
    // hold an undefined value.
    pointDisplay.shown = 1;
    pointDisplay.perLayerColour = 1;
    pointDisplay.third = 1;
    pointDisplay.colourKind = 0;
    pointDisplay.colour = 0;
    tinDisplay.shown = 1;
    DATA_DefaultSurfaceStyle(&tinDisplay.style);
    DATA_ClearSurfaces(this);
    for (int i = 0; i < 4; ++i)
        sectionDisplay.flags[i] = 1;
    sectionDisplay.colours[0] = 0x40bebebe;
    sectionDisplay.colours[1] = 0x400080ff;
    sectionDisplay.colours[2] = 0x40ff00ff;
    sectionDisplay.colours[3] = 0x40ffff00;
    sectionDisplay.flag = 1;
    sectionDisplay.value = 4.0f;
    witnessDisplay.shown = 1;
    witnessDisplay.perGroupColour = 1;
    witnessDisplay.colour = 0x400000ff;
    witnessDisplay.markSize = 3;
}

// Emptying the sections here releases the group records before the sectionGroups array itself is
// destroyed.
REGISTERED_DATA_CLASS::~REGISTERED_DATA_CLASS() { DATA_ClearSections(this); }
