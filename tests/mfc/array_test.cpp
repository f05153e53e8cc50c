// CArray: MFC's growth steps, element lifetime, and the named arrays.
#include <gtest/gtest.h>
#include "afx.h"

#include <string>
#include <vector>

namespace {

// Exposes the room of the block, which MFC keeps in m_nMaxSize.
template <class T, class A = const T&>
struct Probe : CArray<T, A> {
    INT_PTR Room() const { return this->m_nMaxSize; }
};

// Counts live objects, to check construction and destruction.
struct Tracked {
    static int live;
    CString name;
    Tracked() { ++live; }
    Tracked(const Tracked& o) : name(o.name) { ++live; }
    Tracked& operator=(const Tracked& o)
    {
        name = o.name;
        return *this;
    }
    ~Tracked() { --live; }
};
int Tracked::live = 0;

TEST(CArrayGrowth, DefaultStepAfterAdds)
{
    // Room after n adds: the first block holds one element, then the room grows by
    // size / 8, at least 4 and at most 1024.
    struct Case {
        int adds;
        INT_PTR room;
    };
    const Case cases[] = {{1, 1}, {2, 5}, {5, 5}, {6, 9}, {41, 41}, {42, 46}, {47, 51},
                          {52, 57}, {100, 102}, {1000, 1045}, {10000, 10727}};
    for (const auto& c : cases) {
        Probe<long> a;
        for (int i = 0; i < c.adds; ++i) a.Add(i);
        EXPECT_EQ(a.Room(), c.room) << c.adds << " adds";
        EXPECT_EQ(a.GetSize(), c.adds);
        EXPECT_EQ(a[c.adds - 1], c.adds - 1);
    }
}

TEST(CArrayGrowth, UninitializedSizeGrowsByTheSameRuleAndKeepsTheElements)
{
    // The same sizes through SetSize and SetSizeUninitialized give the same room.
    const INT_PTR sizes[] = {10, 11, 100, 3, 5, 9000, 9001, 0, 7};
    Probe<long> a, b;
    for (INT_PTR n : sizes) {
        a.SetSize(n);
        b.SetSizeUninitialized(n);
        EXPECT_EQ(a.Room(), b.Room()) << n;
        EXPECT_EQ(a.GetSize(), b.GetSize()) << n;
    }
    Probe<short> c;
    c.SetSize(0, 2);
    for (short i = 0; i < 6; ++i) c.Add(i);
    c.SetSizeUninitialized(40);
    for (short i = 0; i < 6; ++i) EXPECT_EQ(c[i], i) << "kept across the move";
    EXPECT_EQ(c.GetSize(), 40);
    bool thrown = false;
    try {
        c.SetSizeUninitialized(-1);
    } catch (CInvalidArgException* e) {
        e->Delete();
        thrown = true;
    }
    EXPECT_TRUE(thrown);
}

TEST(CArrayGrowth, StepOfTenThousandElementsIsCapped)
{
    Probe<long> a;
    a.SetSize(9000);
    INT_PTR room = a.Room();
    a.Add(1);
    EXPECT_EQ(a.Room(), room + 1024);
}

TEST(CArrayGrowth, ExplicitStepsAndSetSize)
{
    Probe<long> a;
    a.SetSize(0, 20);
    a.Add(1);
    EXPECT_EQ(a.Room(), 20);
    for (int i = 0; i < 20; ++i) a.Add(i);
    EXPECT_EQ(a.Room(), 40);

    Probe<double> b;
    b.SetSize(0, 1000000);  // a large step: the first Add reserves it all
    b.Add(1.0);
    EXPECT_EQ(b.Room(), 1000000);

    Probe<long> c;
    c.SetSize(10);
    EXPECT_EQ(c.Room(), 10);
    c.SetSize(11);  // step 10 / 8 -> 4
    EXPECT_EQ(c.Room(), 14);
    c.SetSize(100);  // more than room + step: exactly the size
    EXPECT_EQ(c.Room(), 100);
    c.SetSize(3);
    EXPECT_EQ(c.Room(), 100);
    c.FreeExtra();
    EXPECT_EQ(c.Room(), 3);
    c.InsertAt(0, 7L, 2);  // InsertAt grows by the same rule
    EXPECT_EQ(c.Room(), 7);
    c.RemoveAll();
    EXPECT_EQ(c.Room(), 0);
    EXPECT_EQ(c.GetData(), nullptr);
}

TEST(CArrayElements, NewElementsAreZeroAndConstructed)
{
    struct Rec {
        double x, y, z;
        long n;
    };
    CArray<Rec> a;
    a.Add(Rec{1, 2, 3, 4});
    a.RemoveAll();
    a.SetSize(5);
    for (INT_PTR i = 0; i < a.GetSize(); ++i) EXPECT_EQ(a[i].x + a[i].y + a[i].z + a[i].n, 0.0);

    CByteArray bytes;
    bytes.SetSize(3);
    bytes[1] = 9;
    bytes.SetSize(1);
    bytes.SetSize(3);  // regrown inside the block: zero again
    EXPECT_EQ(bytes[1], 0);

    CPtrArray ptrs;
    ptrs.SetAtGrow(3, &a);
    EXPECT_EQ(ptrs.GetSize(), 4);
    EXPECT_EQ(ptrs[0], nullptr);
    EXPECT_EQ(ptrs[3], &a);
}

TEST(CArrayElements, LifetimeThroughInsertRemoveAndShrink)
{
    Tracked::live = 0;
    {
        CArray<Tracked> a;
        Tracked t;
        t.name = "表";
        for (int i = 0; i < 10; ++i) a.Add(t);
        EXPECT_EQ(Tracked::live, 11);
        a.InsertAt(3, t, 5);
        EXPECT_EQ(Tracked::live, 16);
        a.RemoveAt(0, 4);
        EXPECT_EQ(Tracked::live, 12);
        a.SetSize(2);
        EXPECT_EQ(Tracked::live, 3);
        a.SetSize(30);
        EXPECT_EQ(Tracked::live, 31);
        a.FreeExtra();
        EXPECT_EQ(Tracked::live, 31);
        EXPECT_EQ(a[1].name, "表");
        EXPECT_TRUE(a[2].name.IsEmpty());
    }
    EXPECT_EQ(Tracked::live, 0);
}

std::vector<std::string> Texts(const CStringArray& a)
{
    std::vector<std::string> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) v.push_back((LPCTSTR)a[i]);
    return v;
}

TEST(CArrayElements, CStringElementsKeepTheirTexts)
{
    CStringArray a;
    a.Add("表");
    a.Add(CString("ソ"));
    a.Add("能");
    a.InsertAt(1, "x", 2);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"表", "x", "x", "ソ", "能"}));
    a.RemoveAt(0, 2);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"x", "ソ", "能"}));
    a.InsertAt(5, "end");  // past the end: the gap is filled with empty strings
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"x", "ソ", "能", "", "", "end"}));
    a.SetAt(3, "三");
    a.ElementAt(4) = "四";
    a.SetSize(5);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"x", "ソ", "能", "三", "四"}));
    EXPECT_EQ(a.GetUpperBound(), 4);

    // Elements of the array itself as arguments, across growth.
    CStringArray b;
    b.Add("元");
    for (int i = 0; i < 100; ++i) b.Add(b[0]);
    b.InsertAt(0, b[100]);
    b.SetAtGrow(200, b[50]);
    EXPECT_EQ(b.GetSize(), 201);
    for (INT_PTR i : {0, 1, 50, 101, 200}) EXPECT_EQ(b[i], "元") << i;
    EXPECT_TRUE(b[150].IsEmpty());

    // A large block is given back to the system when it moves, so a stale argument
    // would be read from freed pages.
    CArray<double> d;
    d.SetSize(1 << 20);
    d.FreeExtra();
    d[0] = 1.5;
    d.Add(d[0]);
    d.FreeExtra();
    d.InsertAt(0, d[1 << 20], 1);
    EXPECT_EQ(d[(1 << 20) + 1], 1.5);
    EXPECT_EQ(d[0], 1.5);

    CStringArray c;
    c.Add("c");
    EXPECT_EQ(c.Append(a), 1);
    EXPECT_EQ(c.GetSize(), 6);
    EXPECT_EQ(c[5], "四");
    c.Copy(b);
    EXPECT_EQ(c.GetSize(), 201);
    EXPECT_EQ(c[200], "元");
    c.Copy(c);
    EXPECT_EQ(c.GetSize(), 201);
}

TEST(CArrayElements, ArraysOfArrays)
{
    CArray<CArray<long>> lists;
    lists.SetSize(3);
    for (long i = 0; i < 100; ++i) lists[1].Add(i);
    lists.SetSize(1000);  // the inner arrays move with the block
    ASSERT_EQ(lists[1].GetSize(), 100);
    EXPECT_EQ(lists[1][99], 99);
    lists.RemoveAt(0);
    EXPECT_EQ(lists[0].GetSize(), 100);
    EXPECT_EQ(lists[0][50], 50);
    EXPECT_TRUE(lists[1].IsEmpty());
    lists.RemoveAll();
}

TEST(CArrayErrors, BadIndexesThrow)
{
    CArray<long> a;
    a.Add(1);
    a.Add(2);
    auto throws = [](auto f) {
        try {
            f();
        } catch (CInvalidArgException* e) {
            e->Delete();
            return true;
        }
        return false;
    };
    EXPECT_TRUE(throws([&] { (void)a.GetAt(2); }));
    EXPECT_TRUE(throws([&] { (void)a[-1]; }));
    EXPECT_TRUE(throws([&] { a.SetAt(5, 0); }));
    EXPECT_TRUE(throws([&] { (void)a.ElementAt(2); }));
    EXPECT_TRUE(throws([&] { a.RemoveAt(1, 2); }));
    EXPECT_TRUE(throws([&] { a.RemoveAt(-1); }));
    EXPECT_TRUE(throws([&] { a.InsertAt(0, 5, 0); }));
    EXPECT_TRUE(throws([&] { a.SetSize(-1); }));
    EXPECT_TRUE(throws([&] { a.SetAtGrow(-1, 0); }));
    EXPECT_TRUE(throws([&] { a.Append(a); }));
    EXPECT_FALSE(throws([&] { a.RemoveAt(1, 1); }));
    EXPECT_EQ(a.GetSize(), 1);
}

} // namespace
