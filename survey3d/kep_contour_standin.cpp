// Least form of the contour object: the triangle source of the data object.
#include "survey3d/kep_contour_standin.h"
#include "survey3d/kep_manager.h"

// Keeps a plain pointer without owning it. Null is allowed and makes both counts 0.
DELAUNAY_TRIANGLES_CONTOUR::DELAUNAY_TRIANGLES_CONTOUR(KEP_LIB_MANAGER_CLASS* data)
    : data_(data), lineCount_(0)
{
}

DELAUNAY_TRIANGLES_CONTOUR::~DELAUNAY_TRIANGLES_CONTOUR() = default;

long DELAUNAY_TRIANGLES_CONTOUR::PointCount() const { return data_ ? data_->pointCount : 0; }

long DELAUNAY_TRIANGLES_CONTOUR::TriangleCount() const { return data_ ? data_->triangleCount : 0; }

int DELAUNAY_TRIANGLES_CONTOUR::GetTriangle(long i, KEP_TIN_POINT* out) const
{
    // A refused number still writes the three corners, so out must be valid here too and holds no
    // indices from an earlier call.
    if (!data_ || i < 0 || i >= data_->triangleCount || !data_->triangles) {
        out->p[0] = out->p[1] = out->p[2] = -1;
        return 1;
    }
    *out = data_->triangles[i];
    return 0;
}

void DELAUNAY_TRIANGLES_CONTOUR::ClearLines() { lineCount_ = 0; }
