// LandXML surfaces registered as TIN surfaces of the current-state data object, each with its own
// 3D library object.
#pragma once
#include "data/landxml_reader.h"
#include "data/registered_data.h"

class KEP_LIB_SUB_CLASS;

// The data object's surface objects and TIN entries with the library calls of one surface.
class LANDXML_DATA_TARGET : public LANDXML_TARGET {
public:
    explicit LANDXML_DATA_TARGET(REGISTERED_DATA_CLASS* data) : data_(data), library_(NULL) {}
    int AppendSurface() override;
    void RemoveSurface(int index) override;
    void RecreateLibrary(int index) override;
    void SetEntry(int index, const char* file, const char* name, unsigned colour) override;
    void Open() override;
    void AddPointStart() override;
    int AddPoint(double x, double y, double z, const unsigned char rgb[3]) override;
    void AddPointEnd() override;
    void AddTinStart() override;
    void AddTin(int a, int b, int c) override;
    void AddTinEnd() override;
    int GetTinCount() override;
    void OpenProgress(const char* text, long long size) override;
    void StepProgress(long long position) override;
    void CloseProgress() override;

private:
    REGISTERED_DATA_CLASS* data_;
    KEP_LIB_SUB_CLASS* library_;
};

// Reads the surfaces of a LandXML file into the data object; the number of faces registered.
int LANDXML_ReadIntoData(REGISTERED_DATA_CLASS* data, int append, const char* file);
