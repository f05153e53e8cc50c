// Common ground of the reader tests: a scratch folder, recorded message boxes and a layer.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "data/point_layer.h"
#include "support/scratch_files.h"
#include "support/fake_msgbox.h"

class ReaderTest : public ::testing::Test {
protected:
    ScratchFolder dir;
    FakeMessageBoxes boxes;
    POINT_LAYER_RECORD layer;

    // Registers one file (or its folder) of a kind into the layer with the given mode.
    long Register(unsigned char kind, const std::string& path, const char* format = "X,Y,Z",
                  unsigned char mode = 0, unsigned char separator = 0, unsigned char skip = 0,
                  unsigned char folder = 0)
    {
        IMPORT_REQUEST q;
        q.kind = kind;
        q.mode = mode;
        q.folderFlag = folder;
        q.format = format;
        q.filePath = path.c_str();
        q.separator = separator;
        q.skipCount = skip;
        return IMP_RegisterRequest(&layer, &q);
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> t;
        for (const BoxRecord& b : boxes.Boxes())
            t.push_back(b.text);
        return t;
    }
    std::string LastText() { auto t = Texts(); return t.empty() ? std::string() : t.back(); }
    std::string LastCaption()
    {
        auto b = boxes.Boxes();
        return b.empty() ? std::string() : b.back().caption;
    }
    void ExpectPoint(long i, double x, double y, double z)
    {
        ASSERT_LT(i, layer.Count());
        EXPECT_DOUBLE_EQ(layer.P_array[i].x, x) << "point " << i;
        EXPECT_DOUBLE_EQ(layer.P_array[i].y, y) << "point " << i;
        EXPECT_DOUBLE_EQ(layer.P_array[i].z, z) << "point " << i;
    }
    // After a registration: every per-point array holds one entry per point.
    void ExpectArraysInStep()
    {
        long n = layer.Count();
        EXPECT_EQ(layer.intensities.GetSize(), n);
        EXPECT_EQ(layer.intensityColours.GetSize(), n);
        EXPECT_EQ(layer.elevationColours.GetSize(), n);
        EXPECT_EQ(layer.fileColours.GetSize(), n);
    }
};
