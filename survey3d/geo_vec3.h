// A three-component vector and its few operations, for the plane and frustum arithmetic.
#pragma once
#include <cmath>
#include "survey3d/geo_types.h"

namespace geo_vec3 {
struct V3 {
    double x, y, z;
};
inline V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 Mul(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Len(V3 a) { return std::sqrt(Dot(a, a)); }
inline DXYZ ToD(V3 a) { return DXYZ{a.x, a.y, a.z}; }
}  // namespace geo_vec3
