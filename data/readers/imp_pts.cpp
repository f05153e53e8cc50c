// The PTS reader: delimited records of X, Y, Z, intensity and colour, each scan after a record
// that gives its point count.
#include "data/point_layer.h"
#include "data/readers/imp_registry.h"
#include "data/readers/imp_delimited.h"

bool IMP_IsPtsCountRecord(const char* record, int length)
{
    int i = 0, n = length;
    while (i < n && (record[i] == ' ' || record[i] == '\t'))
        ++i;
    int digits = 0;
    if (i < n && (record[i] == '+' || record[i] == '-'))
        ++i;
    while (i < n && record[i] >= '0' && record[i] <= '9')
        ++i, ++digits;
    while (i < n && (record[i] == ' ' || record[i] == '\t' || record[i] == '\r'))
        ++i;
    return digits > 0 && i == n;
}

long long IMP_PtsCountOf(const char* record, int length)
{
    long long v = 0;
    for (int i = 0; i < length; ++i)
        if (record[i] >= '0' && record[i] <= '9' && v < (1LL << 40))
            v = v * 10 + (record[i] - '0');
    return v;
}

long IMP_ReadPtsPoints(POINT_LAYER_RECORD* layer) { return IMP_ReadDelimitedPoints(layer, true); }
