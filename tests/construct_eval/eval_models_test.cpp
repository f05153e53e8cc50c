// Design models read as 現況 or 計画: a file that gives no surface changes nothing registered
// (the current-state surface is not lost), a good one replaces item 0 or is appended, and the
// evaluation then finds the cloud's points over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <windows.h>

#include "construct/eval_command.h"
#include "construct/eval_core.h"
#include "data/point_layer.h"
#include "data/registered_data.h"
#include "support/fake_msgbox.h"
#include "support/landxml_files.h"
#include "survey3d/kep_lib.h"

namespace {

std::string Design(double x0, double y0, double size, double z)
{
    return LandXmlSurface("plan", {{x0, y0, z}, {x0, y0 + size, z}, {x0 + size, y0 + size, z}, {x0 + size, y0, z}},
                          {{1, 3, 2}, {1, 4, 3}});
}

std::string WriteTemp(const char* name, const std::string& text)
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    std::string path = std::string(dir) + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}

TEST(EvalModels, FailedReadsKeepTheModelsAndGoodOnesReplaceOrAppend)
{
    FakeMessageBoxes boxes;
    REGISTERED_DATA_CLASS d;
    ASSERT_EQ(1, d.surfaceObjects.GetSize());
    std::string first = WriteTemp("eval_first.xml", Design(1000, 2000, 11, 10));
    std::string second = WriteTemp("eval_second.xml", Design(1000, 2000, 20, 12));
    std::string bad = WriteTemp("eval_bad.stl", "solid x\nendsolid x\n");

    EXPECT_EQ(0, EVAL_ReadSurfaceModel(&d, 0, first.c_str()));
    ASSERT_EQ(1, d.surfaceObjects.GetSize()) << "現況 goes into item 0";
    ASSERT_TRUE(d.surfaceObjects[0].object != nullptr);
    KEP_LIB_SUB_CLASS* current = d.surfaceObjects[0].object;
    EXPECT_EQ(2, current->KEP_GetTinCount());
    EXPECT_EQ(1, current->KEP_GetOutsideFrameNumber());
    EXPECT_EQ("現況", std::string((const char*)d.tinEntries[0].name));

    // Not LandXML: nothing changes, the current surface stays.
    EXPECT_EQ(2, EVAL_ReadSurfaceModel(&d, 0, bad.c_str()));
    EXPECT_EQ(1, d.surfaceObjects.GetSize());
    EXPECT_EQ(current, d.surfaceObjects[0].object);
    EXPECT_EQ(2, EVAL_ReadSurfaceModel(&d, 1, bad.c_str()));
    EXPECT_EQ(1, d.surfaceObjects.GetSize());
    EXPECT_EQ(1, d.tinEntries.GetSize());

    // Two designs are appended; a second 現況 replaces item 0.
    EXPECT_EQ(0, EVAL_ReadSurfaceModel(&d, 1, first.c_str()));
    EXPECT_EQ(0, EVAL_ReadSurfaceModel(&d, 1, second.c_str()));
    EXPECT_EQ(3, d.surfaceObjects.GetSize());
    EXPECT_EQ(3, d.tinEntries.GetSize());
    EXPECT_EQ(0, EVAL_ReadSurfaceModel(&d, 0, second.c_str()));
    EXPECT_EQ(3, d.surfaceObjects.GetSize());
    EXPECT_EQ(second, std::string((const char*)d.tinEntries[0].file));
    EXPECT_NE(current, d.surfaceObjects[0].object);
    EXPECT_EQ("現況", std::string((const char*)d.tinEntries[0].name));

    // The evaluation over the first design (the others hidden).
    d.tinEntries[0].style.surfaceFlag = 0;
    d.tinEntries[2].style.surfaceFlag = 0;
    INT_PTR L = DATA_AddPointLayer(&d, "cloud");
    POINT_LAYER_RECORD& layer = d.pointLayers[L];
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j)
            layer.P_array.Add(DXYZ{2000.5 + 0.5 * i, 1000.5 + 0.5 * j, 10.05});  // LandXML gives northing, easting
    IMP_FinishRegistration(&layer);
    d.pointEntries[L].shown = 1;
    EVAL_PARAMS params = {0, 150, -150};
    EVAL_SURFACE_POINTS list;
    CArray<short, short> deviations;
    EVAL_STATS stats;
    EXPECT_EQ(441, EVAL_Evaluate(&d, params, &list, &deviations, &stats));
    EXPECT_EQ(441, stats.classes[3]) << "50 mm above the design: +50 mm, class 3";
    EXPECT_EQ(50, stats.mean);
    EXPECT_DOUBLE_EQ(121.0, stats.area);
    DeleteFileA(first.c_str());
    DeleteFileA(second.c_str());
    DeleteFileA(bad.c_str());
}

}  // namespace
