// A TIN prepared for the signed normal distance of many points (the as-built evaluation asks
// it for every point of a cloud, from all cores at once).
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "survey3d/kep_lib.h"
#include "survey3d/kep_tinquery.h"

// The TIN of one library object prepared for the normal distance of many points: a plan grid of its
// triangles. The answer is that of KEP_GetTinNormalDistance (the same rating of the triangles
// whose plan box meets the search square). The triangles are held in the grid's own order
// (row by row of the cells), each with its corners and normal, so that the points of one
// neighbourhood read one compact run of memory.
class KEP_TIN_INDEX {
public:
    // False when the library holds no triangles.
    bool Build(const KEP_LIB_CLASS* library, double halfSize);
    // World coordinates; the result as KEP_GetTinNormalDistance gives it (the triangle is the
    // library's number).
    void Query(double x, double y, double z, KEP_NORMAL_RESULT* result) const;
    // The distance (metres) of a point (world coordinates) along the upward normal of the
    // triangle that answers: positive above the surface, whichever way its corners run. False
    // when no triangle answers.
    bool UpwardDistance(double x, double y, double z, double* distance) const;
    // The bytes the index holds (its triangles, boxes, numbers and cell lists).
    size_t HeldBytes() const;

private:
    // The unit normal as the rating takes it (triangles without a plane, which never answer,
    // are left out); the corners are read from the library's own origin-relative points.
    struct TRIANGLE {
        double m[3];
    };
    // The plan box (rounded outwards); its first cell follows from it (FirstCell).
    struct BOX {
        float x0, y0, x1, y1;
    };
    long FirstColumn(const BOX& b) const;
    long FirstRow(const BOX& b) const;
    // The best triangle (own number, -1 none) for an origin-relative point; its kind and
    // normal distance.
    int Search(double px, double py, double pz, unsigned char* kind, double* normalDistance) const;

    const KEP_LIB_MANAGER_CLASS* data_ = nullptr;
    double e_ = 1, ox_ = 0, oy_ = 0, oz_ = 0;
    double gx_ = 0, gy_ = 0, cell_ = 1;
    long nx_ = 0, ny_ = 0;
    std::vector<long> cellStart_;
    std::vector<int> cellTriangles_;  // own numbers
    long count_ = 0;                     // own triangles
    std::unique_ptr<TRIANGLE[]> tri_;    // own order
    std::unique_ptr<BOX[]> box_;         // own order
    std::unique_ptr<int[]> id_;          // own number -> library's number
};
