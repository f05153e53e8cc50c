// CMap: Park-Miller key hashing, bucket and iteration order, removal, large maps.
#include <gtest/gtest.h>
#include "afx.h"

#include <vector>

namespace {

TEST(CMapHash, ParkMillerValues)
{
    // 16807 * key mod (2^31 - 1), worked out by hand.
    struct Case {
        long key;
        UINT hash;
    };
    const Case cases[] = {
        {0, 0u},
        {1, 16807u},
        {2, 33614u},
        {100000, 1680700000u},          // below the modulus: no reduction
        {127773, 2147480811u},          // q = 1, r = 0: -2836 + (2^31 - 1)
        {127774, 13971u},               // q = 1, r = 1: 16807 - 2836
        {2147483647, 0u},               // the modulus itself
        {-1, 2147466840u},              // (2^31 - 1) - 16807
        {(long)0x80000000UL, 2147466840u},  // -2^31 is -1 modulo 2^31 - 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HashKey<long>(c.key), c.hash) << c.key;
        EXPECT_EQ(HashKey<int>((int)c.key), c.hash) << c.key;
    }
}

TEST(CMapHash, Long2Values)
{
    // PM(PM(l1) ^ l2): {0, 1} -> PM(1); {1, 2} -> PM(16807 ^ 2) = PM(16805).
    EXPECT_EQ(HashKey<const LONG2&>(LONG2{0, 0}), 0u);
    EXPECT_EQ(HashKey<const LONG2&>(LONG2{0, 1}), 16807u);
    EXPECT_EQ(HashKey<const LONG2&>(LONG2{1, 2}), 282441635u);
    EXPECT_EQ(HashKey<LONG2>(LONG2{1, 2}), 282441635u);
    EXPECT_NE(HashKey<const LONG2&>(LONG2{1, 2}), HashKey<const LONG2&>(LONG2{2, 1}));
}

typedef CMap<long, long, long, long> LongMap;

std::vector<long> Keys(const LongMap& m)
{
    std::vector<long> keys;
    POSITION pos = m.GetStartPosition();
    while (pos != NULL) {
        long k, v;
        m.GetNextAssoc(pos, k, v);
        EXPECT_EQ(v, k * 10);
        keys.push_back(k);
    }
    return keys;
}

TEST(CMapOrder, BucketsAscendingNewestFirst)
{
    // With 17 buckets key k (< 127773) lies in bucket 16807 k mod 17 = 11 k mod 17:
    // 2 -> 5, 1, 18 and 35 -> 11, 3 -> 16, 17 -> 0.
    LongMap m;
    EXPECT_EQ(m.GetHashTableSize(), 17u);
    EXPECT_EQ(m.GetStartPosition(), (POSITION)NULL);
    for (long k : {1L, 2L, 3L, 18L, 35L}) m[k] = k * 10;
    EXPECT_EQ(Keys(m), (std::vector<long>{2, 35, 18, 1, 3}));
    m.SetAt(17, 170);
    EXPECT_EQ(Keys(m), (std::vector<long>{17, 2, 35, 18, 1, 3}));

    // Removing from the middle of bucket 11 keeps its other entries.
    EXPECT_TRUE(m.RemoveKey(18));
    EXPECT_FALSE(m.RemoveKey(18));
    EXPECT_EQ(Keys(m), (std::vector<long>{17, 2, 35, 1, 3}));
    long v = 0;
    EXPECT_FALSE(m.Lookup(18, v));
    EXPECT_TRUE(m.Lookup(35, v));
    EXPECT_EQ(v, 350);
    EXPECT_TRUE(m.Lookup(1, v));
    m[18] = 180;  // back at the head of its bucket
    EXPECT_EQ(Keys(m), (std::vector<long>{17, 2, 18, 35, 1, 3}));
    EXPECT_EQ(m.GetCount(), 6);

    // Removing the tail and the head of the bucket.
    EXPECT_TRUE(m.RemoveKey(1));
    EXPECT_TRUE(m.RemoveKey(18));
    EXPECT_EQ(Keys(m), (std::vector<long>{17, 2, 35, 3}));
}

TEST(CMapOrder, TableSizeAndReset)
{
    LongMap m;
    for (long k = 0; k < 50; ++k) m[k] = k * 10;
    m.InitHashTable(7);  // removes the entries
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetHashTableSize(), 7u);
    // 16807 mod 7 = 0: every small key lies in bucket 0, newest first.
    for (long k : {4L, 5L, 6L}) m[k] = k * 10;
    EXPECT_EQ(Keys(m), (std::vector<long>{6, 5, 4}));

    // Removing every entry releases the table; the size stays.
    for (long k : {4L, 5L, 6L}) EXPECT_TRUE(m.RemoveKey(k));
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetStartPosition(), (POSITION)NULL);
    EXPECT_EQ(m.GetHashTableSize(), 7u);
    m[9] = 90;
    EXPECT_EQ(Keys(m), (std::vector<long>{9}));
    m.RemoveAll();
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(m.GetHashTableSize(), 7u);
}

TEST(CMapValues, NewValuesStartZeroAndStringsLive)
{
    CMap<long, long, BYTE, BYTE> check;
    EXPECT_EQ(check[5], 0);
    check[5] = 1;
    BYTE b = 0;
    EXPECT_TRUE(check.Lookup(5, b));
    EXPECT_EQ(b, 1);

    CMap<long, long, CString, LPCTSTR> names;
    for (long i = 0; i < 100; ++i) names.SetAt(i, "表");
    names.SetAt(3, "ソ");
    for (long i = 0; i < 100; i += 2) names.RemoveKey(i);
    for (long i = 0; i < 100; ++i) names.SetAt(i, i == 3 ? "能" : "予");
    CString s;
    EXPECT_TRUE(names.Lookup(3, s));
    EXPECT_EQ(s, "能");
    EXPECT_TRUE(names.Lookup(98, s));
    EXPECT_EQ(s, "予");
    EXPECT_EQ(names.GetCount(), 100);
}

TEST(CMapValues, Long2EdgeKeys)
{
    CMap<LONG2, const LONG2&, long, long> edges;
    edges.InitHashTable(1010);
    for (long i = 0; i < 1000; ++i) edges[LONG2{i, i + 1}] = i;
    long t = -1;
    EXPECT_TRUE(edges.Lookup(LONG2{500, 501}, t));
    EXPECT_EQ(t, 500);
    EXPECT_FALSE(edges.Lookup(LONG2{501, 500}, t));
    EXPECT_TRUE(edges.RemoveKey(LONG2{0, 1}));
    EXPECT_EQ(edges.GetCount(), 999);
}

// A key type with a hash of its own: all keys in one bucket.
struct Cell {
    long c, r;
};
bool operator==(const Cell& a, const Cell& b) { return a.c == b.c && a.r == b.r; }

} // namespace

template <>
UINT HashKey<const Cell&>(const Cell&)
{
    return 3;
}

namespace {

TEST(CMapValues, SpecialisedHashKey)
{
    CMap<Cell, const Cell&, long, long> m;
    for (long i = 0; i < 5; ++i) m[Cell{i, -i}] = i;
    std::vector<long> order;
    POSITION pos = m.GetStartPosition();
    while (pos) {
        Cell k;
        long v;
        m.GetNextAssoc(pos, k, v);
        order.push_back(v);
    }
    EXPECT_EQ(order, (std::vector<long>{4, 3, 2, 1, 0}));
}

TEST(CMapLarge, MillionInserts)
{
    LongMap m;
    m.InitHashTable(1000000);
    const long n = 1000000;
    for (long i = 0; i < n; ++i) m[i * 7 + 3] = i;
    EXPECT_EQ(m.GetCount(), n);
    long v = 0;
    long found = 0;
    for (long i = 0; i < n; ++i) found += (m.Lookup(i * 7 + 3, v) && v == i) ? 1 : 0;
    EXPECT_EQ(found, n);
    EXPECT_FALSE(m.Lookup(1, v));
    for (long i = 0; i < n; i += 2) m.RemoveKey(i * 7 + 3);
    EXPECT_EQ(m.GetCount(), n / 2);
    long visited = 0;
    POSITION pos = m.GetStartPosition();
    while (pos) {
        long k;
        m.GetNextAssoc(pos, k, v);
        ++visited;
    }
    EXPECT_EQ(visited, n / 2);
}

} // namespace
