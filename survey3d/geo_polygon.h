// A closed polygon prepared for testing many points and boxes against it.
#pragma once
#include <vector>

// A closed polygon prepared for many point tests: its edges sorted into horizontal bands.
class GEO_PREPARED_POLYGON {
public:
    void Build(const double* X, const double* Y, int n);
    // 0 inside, 1 outside, 2 on the boundary (within the geometry tolerance), as
    // GEO_PointInPolygon answers.
    int Where(double x, double y) const;
    // 0 the box lies wholly outside, 1 wholly inside (boundary not touching it), 2 otherwise.
    int BoxRelation(double minX, double minY, double maxX, double maxY) const;
    int Count() const { return (int)x_.size(); }
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

private:
    std::vector<double> x_, y_;
    std::vector<int> bandStart_, bandEdges_;
    double bandHeight_ = 1;
    int bands_ = 0;
    int BandOf(double y) const;
};
