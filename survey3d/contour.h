// Contour classes over a triangle network. CREATE_CONTOUR_LINE_BASE_CLASS owns the contour work
// lists and reaches the network only through its virtual operations; DELAUNAY_TRIANGLES_CONTOUR
// implements them over the TIN of one KEP data object, and serves in this program as that
// object's triangle source (counts and corners are read through it). No contour lines are
// traced here: the work lists are only created, emptied and destroyed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "survey3d/geo_types.h"

// Three point indices of a TIN triangle.
struct KEP_TIN_POINT {
    long p[3];
};

#pragma pack(push, 1)
struct CONTOUR_LINE_INFO {
    int32_t pointCount;
    int64_t filePosition;  // of its points in the contour work file
    uint8_t reserved[9];
};
#pragma pack(pop)
static_assert(sizeof(CONTOUR_LINE_INFO) == 21, "a contour line record is 21 bytes");

// What the contour object reads of its data object (the KEP data manager implements it): the
// point and triangle arrays as they are at the moment of the call, and the notifications.
class KEP_CONTOUR_DATA {
public:
    virtual ~KEP_CONTOUR_DATA() {}
    virtual long ContourPointCount() const = 0;
    virtual const DXYZ* ContourPoints() const = 0;
    virtual long ContourTriangleCount() const = 0;
    virtual const KEP_TIN_POINT* ContourTriangles() const = 0;
    virtual void NotifyRange(long, long) {}
    virtual void NotifyPosition(long) {}
    virtual void NotifyAdvance() {}
    virtual int NotifyIsCancelled() { return 0; }
    virtual void NotifyKeepAlive() {}
};

class CREATE_CONTOUR_LINE_BASE_CLASS {
public:
    CREATE_CONTOUR_LINE_BASE_CLASS();
    virtual ~CREATE_CONTOUR_LINE_BASE_CLASS();
    virtual long PointCount() const = 0;
    virtual long TriangleCount() const = 0;
    virtual int PointXY(long i, double* x, double* y) const = 0;
    virtual int PointXYZ(long i, double* x, double* y, double* z) const = 0;
    virtual double PointZ(long i) const = 0;
    virtual int Triangle(long i, KEP_TIN_POINT* out) const = 0;
    virtual int OwnTriangle(long i, KEP_TIN_POINT* out) const = 0;
    virtual int TriangleValid(long i) const = 0;
    virtual int QueryStep() const = 0;
    virtual int WriteContourLine(long i) = 0;
    virtual void SetRange(long low, long high) = 0;
    virtual void SetPosition(long position) = 0;
    virtual void Advance() = 0;
    virtual int IsCancelled() = 0;
    virtual void KeepAlive() = 0;

    std::string name;
    std::vector<CONTOUR_LINE_INFO> contourLines;
    int32_t lineCount;
    double parameters[3];
};

class DELAUNAY_TRIANGLES_CONTOUR : public CREATE_CONTOUR_LINE_BASE_CLASS {
public:
    explicit DELAUNAY_TRIANGLES_CONTOUR(KEP_CONTOUR_DATA* data);
    ~DELAUNAY_TRIANGLES_CONTOUR() override;
    long PointCount() const override;
    long TriangleCount() const override;
    // Index outside the data: 1 and the outputs untouched; else 0.
    int PointXY(long i, double* x, double* y) const override;
    int PointXYZ(long i, double* x, double* y, double* z) const override;
    double PointZ(long i) const override;  // 0 outside the data
    int Triangle(long i, KEP_TIN_POINT* out) const override;
    int OwnTriangle(long i, KEP_TIN_POINT* out) const override;
    int TriangleValid(long i) const override;  // 1 when its first index is not -1
    int QueryStep() const override;            // 1
    // There is no work file in this program: nothing is written and the answer is 1.
    int WriteContourLine(long i) override;
    void SetRange(long low, long high) override;
    void SetPosition(long position) override;
    void Advance() override;
    int IsCancelled() override;
    void KeepAlive() override;

    KEP_CONTOUR_DATA* data;                  // not owned
    std::vector<KEP_TIN_POINT> ownTriangles;  // empty in this program
    void* workFile;                          // none in this program
};

// Deletes the object in *slot (when there is one) and stores a new one over data.
void KEP_RecreateContourObject(CREATE_CONTOUR_LINE_BASE_CLASS** slot, KEP_CONTOUR_DATA* data);
// Line count 0, contour lines emptied, and the work files "KEP_DATA09.tmp" and "KEP_DATA08.tmp"
// of the given work folder deleted, each only when it exists as a plain file. Returns the
// number of files deleted.
int KEP_ClearContourWork(CREATE_CONTOUR_LINE_BASE_CLASS* contour, const char* workFolder);
