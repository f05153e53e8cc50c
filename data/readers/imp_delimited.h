// The delimited-record reader that the TEXT and PTS readers share, and the count records by
// which a PTS file announces each scan.
#pragma once

struct POINT_LAYER_RECORD;

// Reads the layer's file of delimited records in two passes over blocks of raw bytes; with pts,
// count records are skipped and summed, a cut file is said, and six decimals are kept.
long IMP_ReadDelimitedPoints(POINT_LAYER_RECORD* layer, bool pts);

// A count record of a PTS file: one whole number alone on its line (a data record written with
// whole numbers is a point like any other).
bool IMP_IsPtsCountRecord(const char* record, int length);
// The count such a record announces.
long long IMP_PtsCountOf(const char* record, int length);
