// Point-cloud spatial helpers over a layer's block division: fence selection, nearest point,
// point colour, and the 4 x 4 transformation matrix of scanner files.
#pragma once
#include "afx.h"
#include "survey3d/geo_types.h"

struct POINT_LAYER_RECORD;
class TEXT_FILE_CLASS;

typedef CArray<double, double> GEO_MATRIX_ROW;
typedef CArray<GEO_MATRIX_ROW, GEO_MATRIX_ROW&> GEO_MATRIX;

// The fence selection: the points of one layer inside the polygon or on its boundary, appended
// in the order of the layer's blocks (blocks overlapping the polygon's box, level by level,
// column by column, row by row; inside a block in its list order), the same on any number of
// threads. Gives the number appended.
long DATA_AppendLayerPointsInPolygon(const POINT_LAYER_RECORD* layer, const double* X, const double* Y, int count,
                                     CArray<long, long>* points);
// 0x40000000 | B << 16 | G << 8 | R by the layer's colouring mode.
unsigned int KEP_GetPointColour(const POINT_LAYER_RECORD* layer, long i);
// Checks, once before a layer is drawn, that its colouring can be answered for every point;
// a single-colour mode without a colour is reported and drawn in the fallback colour.
bool DATA_CheckLayerColouring(const POINT_LAYER_RECORD* layer);
const unsigned int DATA_FALLBACK_POINT_COLOUR = 0x40808080;
long KEP_FindPointsNearXY(const POINT_LAYER_RECORD* layer, double X, double Y, DXYZ* found, double radius);

// 0, 1 at the end of the file, -1 on a bad number.
int GEO_ReadTransformMatrix(TEXT_FILE_CLASS* file, GEO_MATRIX* matrix);
void GEO_TransformPoint3D(const GEO_MATRIX& matrix, double* X, double* Y, double* Z);

