// A temporary store folder, file helpers and element makers shared by the store tests.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "map2d/bkf_store.h"
#include "map2d/elem_kinds.h"
#include "support/fake_msgbox.h"
#include "support/scratch_files.h"

// Element makers (owned records).
ELEM_POINT_CLASS* MakePoint(double x, double y, BYTE colour = 3);
ELEM_POLYLINE_CLASS* MakePolyline(double x, double y, int n, double step = 0.1);
ELEM_TEXT_CLASS* MakeText(double x, double y, const char* text);
ELEM_POLYGON_CLASS* MakeHoledSquare(double x, double y, double half);
// Adds an element at its own extent's block; returns its reference.
BKF_ELEMENT_REF AddAt(BKF_STORE* store, int level, ELEM_RECORD_CLASS* o);

class BkfTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const { return dir + "\\" + name; }
    // Cells of 10 x 10, blocks of 4 x 4 cells (40 units): block (0, 0) starts at -300000.
    void InitStore(BKF_STORE* s) { BKF_InitStore(s, dir.c_str(), 10, 10, 4, 4); }
    std::string dir;
    BKF_STORE store;
    FakeMessageBoxes* boxes = nullptr;
};

const double kX0 = -300000.0;  // lower left corner of block (0, 0)
