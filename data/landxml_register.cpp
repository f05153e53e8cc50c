// LandXML surfaces into the data object and the 3D library.
#include "data/landxml_register.h"

#include "sys/sys_gui_thread.h"
#include "ui/progress.h"
#include "survey3d/kep_lib.h"

// Returns the index of the new entry, which has no library object yet; RecreateLibrary passes the
// object pointer's address on so that it can be set.
int LANDXML_DATA_TARGET::AppendSurface()
{
    // Both arrays grow together so that they stay in step.
    INT_PTR n = data_->tinEntries.GetSize();
    data_->tinEntries.SetSize(n + 1);
    data_->surfaceObjects.SetSize(n + 1);
    data_->surfaceObjects[n].object = NULL;
    data_->surfaceObjects[n].value = 0;
    data_->surfaceObjects[n].notOwned = 0;
    DATA_TIN_ENTRY& e = data_->tinEntries[n];
    // The rest of this style stays when SetEntry later replaces its surface colour.
    e.style = data_->tinDisplay.style;
    return (int)n;
}

// The reader calls this only for the entry it has just appended, the last one, so no other index
// shifts.
void LANDXML_DATA_TARGET::RemoveSurface(int index)
{
    if (index < data_->surfaceObjects.GetSize())
        DATA_RemoveSurfaceObject(data_, index);
    if (index < data_->tinEntries.GetSize())
        data_->tinEntries.RemoveAt(index);
    // The cached pointer may belong to the object just removed; with NULL, GetTinCount answers 0.
    library_ = NULL;
}

// Has to come before Open and the Add calls, which use library_ without a NULL check.
void LANDXML_DATA_TARGET::RecreateLibrary(int index)
{
    DATA_SURFACE_OBJECT& o = data_->surfaceObjects[index];
    library_ = KEP_RecreateLibrary(&o.object, o.notOwned);
}

void LANDXML_DATA_TARGET::SetEntry(int index, const char* file, const char* name, unsigned colour)
{
    DATA_TIN_ENTRY& e = data_->tinEntries[index];
    e.file = file;
    e.name = name;
    e.style.surfaceColour = colour;
    // The surface object names its TIN entry by index: an address would not survive the growth
    // of the entry array.
    data_->surfaceObjects[index].value = index;
}

void LANDXML_DATA_TARGET::Open()
{
    library_->KEP_Open(APP_BoxOwner());
    library_->KEP_DeleteData(1);
}

void LANDXML_DATA_TARGET::AddPointStart() { library_->KEP_AddPointStart(); }

// A non-zero result makes the reader stop adding points and register no triangles for this
// surface.
int LANDXML_DATA_TARGET::AddPoint(double x, double y, double z, const unsigned char rgb[3])
{
    return (int)library_->KEP_AddPoint(x, y, z, rgb);
}

void LANDXML_DATA_TARGET::AddPointEnd() { library_->KEP_AddPointEnd(); }
void LANDXML_DATA_TARGET::AddTinStart() { library_->KEP_AddTinStart(); }
void LANDXML_DATA_TARGET::AddTin(int a, int b, int c) { library_->KEP_AddTin(a, b, c); }
void LANDXML_DATA_TARGET::AddTinEnd() { library_->KEP_AddTinEnd(); }
int LANDXML_DATA_TARGET::GetTinCount() { return library_ ? (int)library_->KEP_GetTinCount() : 0; }

void LANDXML_DATA_TARGET::OpenProgress(const char* text, long long size)
{
    // A size of 0 or less becomes 1, so the progress range never has zero length.
    if (APP_ProgressWindow)
        APP_OpenProgress(APP_ProgressWindow, APP_BoxOwner(), text, 0, size > 0 ? size : 1, 0, 0, 0.0);
}

void LANDXML_DATA_TARGET::StepProgress(long long position)
{
    if (APP_ProgressWindow && position >= 0)
        APP_StepProgress(APP_ProgressWindow, position);
}

void LANDXML_DATA_TARGET::CloseProgress()
{
    if (APP_ProgressWindow)
        APP_CloseProgress(APP_ProgressWindow);
}

int LANDXML_ReadIntoData(REGISTERED_DATA_CLASS* data, int append, const char* file)
{
    LANDXML_DATA_TARGET target(data);
    LANDXML_READER* reader = new LANDXML_READER;
    LANDXML_InitReader(reader, &target);
    int faces = LANDXML_ReadFile(reader, append, file);
    // Must precede the delete: the surface array holds raw pointers, and its destructor would not
    // free what they point to.
    LANDXML_FreeReader(reader);
    delete reader;
    return faces;
}
