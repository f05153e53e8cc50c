// Contour base class and the TIN triangle source over a KEP data object.
#include "survey3d/contour.h"

#include <windows.h>

// Serves points and triangles of a data object by index, passes progress notifications on to it,
// and resets the contour work lists and files. Counts and arrays are fetched from the data object
// at each call, so nothing is cached and a changed network shows at once. The index checks rest on
// those counts, which are 0 without a data object, so they also guard the access through a null
// pointer.
CREATE_CONTOUR_LINE_BASE_CLASS::CREATE_CONTOUR_LINE_BASE_CLASS()
    : lineCount(0), parameters{1000.0, -1000000.0, 1000000.0}
{
}

CREATE_CONTOUR_LINE_BASE_CLASS::~CREATE_CONTOUR_LINE_BASE_CLASS() = default;

DELAUNAY_TRIANGLES_CONTOUR::DELAUNAY_TRIANGLES_CONTOUR(KEP_CONTOUR_DATA* d) : data(d), workFile(nullptr) {}

DELAUNAY_TRIANGLES_CONTOUR::~DELAUNAY_TRIANGLES_CONTOUR() = default;

long DELAUNAY_TRIANGLES_CONTOUR::PointCount() const { return data ? data->ContourPointCount() : 0; }

long DELAUNAY_TRIANGLES_CONTOUR::TriangleCount() const { return data ? data->ContourTriangleCount() : 0; }

int DELAUNAY_TRIANGLES_CONTOUR::PointXY(long i, double* x, double* y) const
{
    if (i < 0 || i >= PointCount()) return 1;
    const DXYZ& p = data->ContourPoints()[i];
    *x = p.x;
    *y = p.y;
    return 0;
}

int DELAUNAY_TRIANGLES_CONTOUR::PointXYZ(long i, double* x, double* y, double* z) const
{
    if (i < 0 || i >= PointCount()) return 1;
    const DXYZ& p = data->ContourPoints()[i];
    *x = p.x;
    *y = p.y;
    *z = p.z;
    return 0;
}

double DELAUNAY_TRIANGLES_CONTOUR::PointZ(long i) const
{
    // The 0.0 for a bad index looks like a real height of 0; PointXYZ tells the two apart by its
    // return value.
    if (i < 0 || i >= PointCount()) return 0.0;
    return data->ContourPoints()[i].z;
}

int DELAUNAY_TRIANGLES_CONTOUR::Triangle(long i, KEP_TIN_POINT* out) const
{
    // A triangle whose first index is -1 is copied like the others, so callers check
    // TriangleValid, where 1 means usable, unlike the 0 for success here.
    if (i < 0 || i >= TriangleCount()) return 1;
    *out = data->ContourTriangles()[i];
    return 0;
}

int DELAUNAY_TRIANGLES_CONTOUR::OwnTriangle(long i, KEP_TIN_POINT* out) const
{
    // Reads the object's own list, so it works independently of the data object.
    if (i < 0 || i >= (long)ownTriangles.size()) return 1;
    *out = ownTriangles[i];
    return 0;
}

int DELAUNAY_TRIANGLES_CONTOUR::TriangleValid(long i) const
{
    if (i < 0 || i >= TriangleCount()) return 0;
    return data->ContourTriangles()[i].p[0] != -1 ? 1 : 0;
}

int DELAUNAY_TRIANGLES_CONTOUR::QueryStep() const { return 1; }

int DELAUNAY_TRIANGLES_CONTOUR::WriteContourLine(long) { return 1; }

void DELAUNAY_TRIANGLES_CONTOUR::SetRange(long low, long high)
{
    if (data) data->NotifyRange(low, high);
}

void DELAUNAY_TRIANGLES_CONTOUR::SetPosition(long position)
{
    if (data) data->NotifyPosition(position);
}

void DELAUNAY_TRIANGLES_CONTOUR::Advance()
{
    if (data) data->NotifyAdvance();
}

// Without a data object the answer is 0, not cancelled.
int DELAUNAY_TRIANGLES_CONTOUR::IsCancelled() { return data ? data->NotifyIsCancelled() : 0; }

void DELAUNAY_TRIANGLES_CONTOUR::KeepAlive()
{
    if (data) data->NotifyKeepAlive();
}

void KEP_RecreateContourObject(CREATE_CONTOUR_LINE_BASE_CLASS** slot, KEP_CONTOUR_DATA* data)
{
    // The slot must hold null or a live object, since its old value is deleted. Pointers copied
    // from it earlier become invalid.
    delete *slot;
    *slot = new DELAUNAY_TRIANGLES_CONTOUR(data);
}

int KEP_ClearContourWork(CREATE_CONTOUR_LINE_BASE_CLASS* contour, const char* workFolder)
{
    // A null contour skips only the lists; the files are still deleted.
    if (contour) {
        contour->lineCount = 0;
        contour->contourLines.clear();
    }
    // Also ensures that folder.back() below has a character to read.
    if (!workFolder || !*workFolder) return 0;
    std::string folder = workFolder;
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    int deleted = 0;
    for (const char* name : {"KEP_DATA09.tmp", "KEP_DATA08.tmp"}) {
        std::string path = folder + name;
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // A file that cannot be deleted is left out of the count without an error.
        if (DeleteFileA(path.c_str())) ++deleted;
    }
    return deleted;
}
