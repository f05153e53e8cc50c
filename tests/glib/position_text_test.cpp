// Typed positions: plane X,Y (swapped with "@" or "*") and latitude and longitude; the fields
// of a typed text.
#include <gtest/gtest.h>
#include "glib/glib_input_fields.h"
#include "glib/glib_position_text.h"
#include "survey3d/crs.h"
#include "support/fake_msgbox.h"

namespace {
// On a result of 1 the expected x and y are not compared, so the failing rows just hold zeros
// there.
struct PositionCase {
    const char* typed;
    int result;
    double x, y;  // expected for "X,Y" texts
};
}  // namespace

TEST(PositionText, PlaneCoordinatesAndSwappedOrder)
{
    // A leading "@" or "*" means the first number goes to y: "@100.5,-20" gives x = -20, y =
    // 100.5. "*1/2" also shows "/" separating the numbers as "," does.
    const PositionCase cases[] = {
        {"100.5,-20", 0, 100.5, -20}, {"@100.5,-20", 0, -20, 100.5}, {"*1/2", 0, 2, 1}, {"1,abc", 1, 0, 0}, {"", 1, 0, 0},
    };
    for (const auto& c : cases) {
        FakeMessageBoxes boxes;
        GLIB_SetTypedText(c.typed);
        // No case expects -1, so a parse that returned 0 without writing its outputs would fail.
        double x = -1, y = -1;
        EXPECT_EQ(SYS_ParsePositionText(&x, &y), c.result) << c.typed;
        if (c.result == 0) {
            EXPECT_EQ(x, c.x) << c.typed;
            EXPECT_EQ(y, c.y) << c.typed;
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u) << c.typed;
            EXPECT_EQ(boxes.Boxes()[0].text, "X or Y 座標値が数値変換できません？");
        }
    }
}

TEST(PositionText, LatitudeLongitudeInBothForms)
{
    CRS_STATE saved = CRS_Current;
    CRS_Current.datum = 2;
    CRS_Current.zone = 9;
    ASSERT_EQ(CRS_SetCoordinateSystem(), 0);
    // The origin of zone 9 (36°N, 139°50'E) is the plane origin.
    double x = 1, y = 1;
    // After "BL/" the digits behind the point are minutes and seconds: 139.5000 is 139°50'00".
    // "bld/" takes decimal degrees, so the same meridian is 139 + 50/60 = 139.8333.
    GLIB_SetTypedText("BL/36.0000,139.5000");
    ASSERT_EQ(SYS_ParsePositionText(&x, &y), 0);
    EXPECT_NEAR(x, 0.0, 1e-6);
    EXPECT_NEAR(y, 0.0, 1e-6);
    GLIB_SetTypedText("bld/36.0,139.8333333333333");
    ASSERT_EQ(SYS_ParsePositionText(&x, &y), 0);
    EXPECT_NEAR(x, 0.0, 1e-6);
    EXPECT_NEAR(y, 0.0, 1e-3);
    // One minute of latitude north of the origin is about 1849 m.
    GLIB_SetTypedText("BL/36.0100,139.5000");
    ASSERT_EQ(SYS_ParsePositionText(&x, &y), 0);
    EXPECT_NEAR(x, 1849.5, 2.0);
    FakeMessageBoxes boxes;
    // With the longitude missing, the parse returns 1 and raises one box with the latitude and
    // longitude message, not the X,Y one.
    GLIB_SetTypedText("BL/36.0000");
    EXPECT_EQ(SYS_ParsePositionText(&x, &y), 1);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "緯度又は経度が数値変換できません？");
    CRS_Current = saved;
    CRS_SetCoordinateSystem();
    GLIB_SetTypedText("");
}

TEST(InputFields, SeparatorsAndBlanks)
{
    char out[256];
    // Fields count from 1, and the blank before "30" is dropped.
    EXPECT_EQ(GLIB_GetInputField(2, "12.5, 30/ 7", out), 1);
    EXPECT_STREQ(out, "30");
    EXPECT_EQ(GLIB_GetInputField(3, "12.5, 30/ 7", out), 1);
    EXPECT_STREQ(out, "7");
    EXPECT_EQ(GLIB_GetInputField(4, "12.5, 30/ 7", out), 0);
    EXPECT_EQ(GLIB_GetInputField(2, "1,,3", out), 0) << "empty field";
    double v;
    // The entire field must be a number: "2x" is refused rather than read as 2, and v becomes 0.
    EXPECT_EQ(GLIB_GetInputNumber("1,2x", 2, &v), 0);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(GLIB_GetInputNumber("1,-2.5", 2, &v), 1);
    EXPECT_EQ(v, -2.5);
}
