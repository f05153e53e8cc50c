// The PTS reader.
#include "reader_fixture.h"

TEST_F(ReaderTest, PtsReadsBothScansAndNoPointForTheCountLines)
{
    std::string p = dir.Path("s.pts");
    WriteAll(p, "2\r\n1.5 2.5 3.5 10\r\n4 5 6 20\r\n1\r\n7.25 8 9 30\r\n");
    ASSERT_EQ(Register(IMP_KIND_PTS, p, "X,Y,Z,I", 0, 1), 3) << LastText();
    EXPECT_EQ(boxes.Count(), 0u);
    ExpectPoint(0, 1.5, 2.5, 3.5);
    ExpectPoint(1, 4, 5, 6) ;
    ExpectPoint(2, 7.25, 8, 9);
    EXPECT_EQ(layer.intensities[2], 30);
}

TEST_F(ReaderTest, PtsKeepsSixDecimals)
{
    std::string p = dir.Path("d.pts");
    WriteAll(p, "1\n1.1234565 2.0000004 3\n");
    ASSERT_EQ(Register(IMP_KIND_PTS, p, "X,Y,Z", 0, 1), 1);
    // The sixth decimal is rounded: 1.1234565 becomes 1.123457 and 2.0000004 becomes 2.
    ExpectPoint(0, 1.123457, 2.0, 3);
}

TEST_F(ReaderTest, PtsRecordsOfWholeNumbersArePointsOnlyCountLinesAreHeaders)
{
    std::string p = dir.Path("ints.pts");
    // A count line is told by its single number, not by holding whole numbers; the blank line at
    // the end adds no point.
    WriteAll(p, "3\n10 20 30\n11 21 31\n12.5 22 32\n\n");
    ASSERT_EQ(Register(IMP_KIND_PTS, p, "X,Y,Z", 0, 1), 3) << LastText();
    ExpectPoint(0, 10, 20, 30);
    ExpectPoint(2, 12.5, 22, 32);
    ExpectArraysInStep();
}
