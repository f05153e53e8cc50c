/*
 * Provides the colour ramp for scalar values and sets or clears records of the data model: display
 * defaults, surfaces, monitor parameters, witness groups and import requests. The functions share
 * no state of their own; each works on the record it is given. The clearing functions empty a
 * record's contents and leave the record itself to its owner.
 */
#include "data/data_services.h"

#include <math.h>

#include "data/point_layer.h"
#include "data/registered_data.h"

unsigned int EVAL_HeatMapColour(double v, float c)
{
    double a = v - 0.5;
    // The contrast sets how steeply v runs through the ramp around 0.5. With c = 0.75 both
    // branches give 1, so w equals v; with c = 0.5 the factor is 2, so v from 0.25 to 0.75 covers
    // the whole ramp and values beyond take the end colours.
    double factor = fabs(a) >= c - 0.5 ? (1.0 - c) * 4.0 : (c - 0.5) * 4.0;
    double w = a * factor + 0.5;
    unsigned int r, g, b;
    if (w >= 1.0) {
        r = 255, g = 0, b = 0;
    } else if (w < 0.0) {
        r = 0, g = 0, b = 255;
    } else {
        // Rises from 0 to 255 and falls back once in each half of the ramp, so neighbouring
        // quarters meet without a jump in colour. For w = 0.125 the cosine is 0 and s is 127,
        // giving r 0, g 127, b 255, between blue and cyan.
        unsigned int s = (unsigned int)((0.5 - 0.5 * cos(4.0 * M_PI * w)) * 255.0);
        if (w >= 0.75)
            r = 255, g = s, b = 0;
        else if (w >= 0.5)
            r = s, g = 255, b = 0;
        else if (w >= 0.25)
            r = 0, g = 255, b = s;
        else
            r = 0, g = s, b = 255;
    }
    return 0xFF000000u | b << 16 | g << 8 | r;
}

void DATA_ResetDisplayDefaults(REGISTERED_DATA_CLASS* d)
{
    DATA_DISPLAY_DEFAULTS& x = d->displayDefaults;
    x.darkBackground = 0;
    x.pointBatch = 0;
    x.pointColour = 0x40ff0000;
    x.pointSymbol = 0;
    x.pointSize = 0.2f;
    x.invalidPointDisplay = 1;
    x.invalidPointColour = 0x40e1e1e1;
    x.invalidPointSymbol = 0;
    x.invalidPointSize = 0.1f;
    x.groundLineWidth = 0.01f;
    x.groundLineColour = 0x40bebebe;
    x.centreLineWidth = 0.05f;
    x.centreLineColour = 0x400a8cc8;
    x.ipLineColour = 0x40c81efa;
    x.straightColour = 0x40dcdc14;
    for (int i = 0; i < 4; ++i) {
        x.lineWidths[i] = 0;
        x.lineColours[i] = 0;
    }
    for (int i = 0; i < 2; ++i) {
        x.curveWidths[i] = 0;
        x.curveColours[i] = 0;
    }
    x.pointColourKind = 0;
    d->tinPlan.tinLineFlag = d->tinPlan.outlineFlag = 0;
    d->tinPlan.tinLineWidth = 0.01f;
    d->tinPlan.tinLineColour = 0x40000000;
    d->tinPlan.outlineWidth = 2.0f;
    d->tinPlan.outlineColour = 0x400000ff;
}

void DATA_ClearSurfaces(REGISTERED_DATA_CLASS* d)
{
    // Removes from the end so the remaining indices stay valid, and stops at object 0, which is
    // kept. The loop relies on each removal shortening the array.
    while (d->surfaceObjects.GetSize() > 1)
        DATA_RemoveSurfaceObject(d, d->surfaceObjects.GetSize() - 1);
    if (d->tinEntries.GetSize() > 1)
        d->tinEntries.SetSize(1);
    for (auto& a : d->designArrays)
        a.RemoveAll();
}

void SEC_InitMonitorParams(SEC_MONITOR_PARAMS* p)
{
    p->name.Empty();
    // Kind 0 means own colours, so the 255 below has no effect until a kind becomes 1.
    p->colourKind1 = p->colourKind2 = 0;
    p->colour1 = p->colour2 = 255;
    p->step = 0.1;
    p->width = 20.0;
    p->height = 20.0;
    p->selected = -1;
}

void DATA_FreeWitnessGroup(WITNESS_GROUP_RECORD* g)
{
    g->points.RemoveAll();
    g->label.Empty();
    g->folder.Empty();
    g->file.Empty();
    g->pointFolder.Empty();
    g->documentFolder.Empty();
}

void IMP_InitSourceFiles(IMPORT_REQUEST* r)
{
    r->format.Empty();
    r->filePath.Empty();
    r->folder.Empty();
    r->fileNames.RemoveAll();
}

void IMP_FreeSourceFiles(IMPORT_REQUEST* r) { IMP_InitSourceFiles(r); }

void IMP_GetFileTitle(const char* path, CString* title)
{
    CString p(path);
    // Only a backslash separates folders. "C:\a\b.tar.gz" gives "b.tar", ".cfg" stays whole
    // because its dot is at 0, and a path ending in a backslash gives an empty title.
    int cut = p.ReverseFind('\\');
    CString name = cut >= 0 ? p.Mid(cut + 1) : p;
    // The extension is what follows the last dot of the name (a name without one keeps all of
    // it; a leading dot is not an extension).
    int dot = name.ReverseFind('.');
    *title = dot > 0 ? name.Left(dot) : name;
}
