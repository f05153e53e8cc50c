// The data object of the 3D data library: one registered point cloud relative to its data
// origin, its colours, one TIN over those points, and the grids and lists built from them.
//
// Registration (points, then triangles) runs on one caller thread. The look-ups (triangles in
// a rectangle or at a point, heights) only read the object and may run on many threads at once.
#pragma once
#include <vector>
#include "survey3d/kep_data.h"

class KEP_LIB_CLASS;
class KEP_LIB_MANAGER_CLASS;

// What the contour object reads of the data object: its points, triangles and notifications.
class KEP_CONTOUR_SOURCE : public KEP_CONTOUR_DATA {
public:
    explicit KEP_CONTOUR_SOURCE(KEP_LIB_MANAGER_CLASS* data) : data_(data) {}
    long ContourPointCount() const override;
    const DXYZ* ContourPoints() const override;
    long ContourTriangleCount() const override;
    const KEP_TIN_POINT* ContourTriangles() const override;
    void NotifyRange(long low, long high) override;
    void NotifyPosition(long position) override;
    void NotifyAdvance() override;
    int NotifyIsCancelled() override;
    void NotifyKeepAlive() override;

private:
    KEP_LIB_MANAGER_CLASS* data_;
};

// Work folders and the contour object.
struct KEP_WORK_DATA {
    CString folder0;
    CString workFolder;
    CREATE_CONTOUR_LINE_BASE_CLASS* contour;
};

class KEP_LIB_MANAGER_CLASS final : public KEP_DATA_CLASS {
public:
    // Registration phases; the calls that need a phase refuse any other.
    enum { PHASE_IDLE = 0, PHASE_POINTS = 1, PHASE_TIN = 2 };

    explicit KEP_LIB_MANAGER_CLASS(KEP_LIB_CLASS* owner);
    ~KEP_LIB_MANAGER_CLASS();

    // ---- notifications, forwarded to the owner
    void NotifyStage(long stage) override;
    void NotifyRange(long long minimum, long long maximum) override;
    void NotifyPosition(long long position) override;
    void NotifyAdvance(long long delta) override;
    long CancelQuery(long count) override;
    void KeepAlive() override;

    // ---- life cycle
    int ResetForOpen(HWND owner);
    void GetPointImage(KEP_IMAGE_VIEW* view) const;
    void GetColourImage(KEP_IMAGE_VIEW* view) const;
    void GetNormalImage(KEP_IMAGE_VIEW* view) const;
    long GetTinImage(KEP_IMAGE_VIEW* view) const;
    void DeletePoints();
    void DeleteFrames();
    void DeleteTin();
    void MakeWorkFilePath(CString* out, const char* fileName, int folder) const;
    // Folders of the work files (empty unless set; then no work file is ever deleted).
    void SetWorkFolders(const char* folder0, const char* workFolder);
    // Deletes the two work files of the work folder that exist (plain files only).
    void DeleteWorkFiles(bool ninthFirst);
    void RecreateContourObject();
    void ClearContourWork();
    CREATE_CONTOUR_LINE_BASE_CLASS* Contour() const { return work_->contour; }
    int Phase() const { return phase_; }
    HWND MessageOwner() const { return messageOwner_; }

    // ---- point registration
    void StartPointRegistration();
    long AppendPoint(double x, double y, double z, const unsigned char* rgb);
    int EndPointRegistration();
    long PointCapacity() const { return pointCapacity_; }
    long PointsBeingRegistered() const { return pointsRegistering_; }

    // ---- point grids, cell height ranges, display levels
    int BuildPointGrids();
    int ComputeCellHeightRanges();
    int BuildCellPointLists();
    int BuildDisplayLevels();
    void ResetPointGrids();
    int DivideDataRange(long n);
    long ChooseDivisions();
    static long CapDivisions(long n, long long pointCount);
    static long CoarseFactor(long fineColumns, long fineRows);
    // Selection of one point per voxel; ascending point indices. 1 when cancelled.
    int SelectLevelPoints(int parameter, std::vector<long>* selected);
    void StoreLevel(int level, const std::vector<long>& selected);
    long CoarseCellOfPoint(long i) const;
    long CoarseCellSpan() const { return coarseSpan_; }

    // ---- TIN registration and indexes
    void StartTinRegistration();
    // The triangle's number, or -1 when two indices are equal (nothing stored).
    long AppendTriangle(long a, long b, long c);
    int EndTinRegistration();
    void CreateTriangleGrid();
    int FillTriangleGrid();
    int BuildCellTriangleLists();
    long TrianglesBeingRegistered() const { return trianglesRegistering_; }
    long TriangleCapacity() const { return triangleCapacity_; }
    // The view volume's parameters from the 3D view's camera record.
    static void SetViewFromCamera(const KEP_CAMERA_RECORD* camera, KEP_VIEW_SETUP* view);
    // Level and finest-cell rectangle under which the triangle is entered in the grid.
    void TriangleGridPlace(long t, int* level, long* c1, long* r1, long* c2, long* r2) const;

    // ---- TIN preparation (rough mesh, normals)
    int PrepareTin();
    int BuildRoughMesh();
    void ComputePointNormals();

    // ---- look-ups (read only; safe on many threads at once)
    long GetTriangleCount() const;
    int GetTriangle(long t, KEP_TIN_POINT* out) const;
    int GetTriangleXY(long t, KEP_TIN_POINT* index, double* x, double* y) const;
    int GetTriangleXYZ(long t, KEP_TIN_POINT* index, double* x, double* y, double* z) const;
    void GetTrianglesInArea(double minX, double minY, double maxX, double maxY,
                            CArray<long, long>* out) const;
    void GetCellTriangles(double x, double y, std::vector<MESH_CELL_LIST>* out) const;
    void GetTrianglesAtPoint(double x, double y, CArray<long, long>* out) const;
    double GetTriangleHeight(long t, double x, double y, int* rgb) const;
    double GetTopHeight(double x, double y, int* rgb, long* triangle) const;
    long GetTopTriangleAt(double x, double y) const;

    // ---- outline frames (kep_frames.cpp)
    // Empties both frame lists and builds them from the open edges of the TIN; answers 0.
    int BuildFrames();
    // Point count and point indices of a frame; the number must be below the frame count.
    long GetOutsideFrame(long frame, const long** index) const;
    long GetExclusionFrame(long frame, const long** index) const;

    KEP_LIB_CLASS* owner;

private:
    KEP_WORK_DATA* work_;
    KEP_CONTOUR_SOURCE contourSource_;
    long roughMeshState_;
    HWND messageOwner_;
    long pointsRegistering_;
    long pointCapacity_;
    long trianglesRegistering_;
    long triangleCapacity_;
    int phase_;
    long coarseSpan_;       // fine cells per coarse cell side
    // Fine cell of every point (-1 outside), kept only while a point registration ends.
    std::vector<int32_t> pointCells_;
};
