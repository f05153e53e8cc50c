// The rows of the program's menu columns as a person sees them (top row 0): the journeys press
// rows by these names only.
#pragma once

// The main column and its number of rows.
const int kPointHeaderRow = 0;  // [ 点  群 ]
const int kImportRow = 1, kPointDeleteRow = 2, kPointConditionsRow = 3, kPointInfoRow = 4, kLayerInfoRow = 5;
const int kSurfaceRegisterRow = 8, kSurfaceDeleteRow = 9, kSurfaceConditionsRow = 10;
const int kControlRegisterRow = 13, kControlDeleteRow = 14, kStationOffsetRow = 15, kSectionConditionsRow = 16;
const int kWitnessRegisterRow = 19, kWitnessDeleteRow = 20, kWitnessInfoRow = 21, kWitnessConditionsRow = 22;
const int kReverseRow = 25, kManagementRow = 26, kArbitraryRow = 27, kWitnessSectionRow = 28;
const int kView3DRow = 30, kMeasureRow = 32, kDatumRow = 33, kSaveRow = 34, kRestoreRow = 35, kClearRow = 36,
          kCompareRow = 37, kExitRow = 38;
const int kMainRowCount = 39;

// The sub-menus: of 計測, of 較差確認, of 管理断面 and of 任意断面.
const int kDistanceRow = 0, kAreaRow = 1;
const int kEvaluateRow = 0, kLegendRow = 1;
const int kSectionPickRow = 0, kSectionListRow = 1;
const int kStationPickRow = 0, kCumulativeDistanceRow = 1, kTwoPointsRow = 2;
