// Least form of the contour object over one KEP data object: it is the data object's
// triangle source (count and corners of the registered triangles) and owns the contour work
// lists, which this program only empties.
#pragma once
#include "survey3d/kep_types.h"

class KEP_LIB_MANAGER_CLASS;

class DELAUNAY_TRIANGLES_CONTOUR {
public:
    explicit DELAUNAY_TRIANGLES_CONTOUR(KEP_LIB_MANAGER_CLASS* data);
    virtual ~DELAUNAY_TRIANGLES_CONTOUR();
    virtual long PointCount() const;
    virtual long TriangleCount() const;
    // The triangle's three point indices; 1 (and -1 indices) for a number out of range.
    virtual int GetTriangle(long i, KEP_TIN_POINT* out) const;
    // Empties the contour lines.
    void ClearLines();
    long LineCount() const { return lineCount_; }

private:
    KEP_LIB_MANAGER_CLASS* data_;
    long lineCount_;
};
