// Alignments built for the tests through the program's own construction calls: an IP chain from
// reference IPs, the realistic chains (every kind of curve), and an alignment given part by part
// from a reference chain of elements. The answers are checked against align_reference.h and
// element_chain.h, never against these builders.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "survey3d/align_geometry.h"
#include "survey3d_geometry/align_reference.h"
#include "survey3d_geometry/element_chain.h"

namespace align_chains {

// One alignment built from IPs.
struct Chain {
    ALIGN_SET set;
    Chain() { ALIGN_InitSet(&set); }
    ~Chain() { ALIGN_FreeSet(&set); }
    ALIGN_RECORD& a() { return set.alignments[0]; }
    // Builds and computes the alignment; the index of the first failing element.
    int Make(const std::vector<ref::Ip>& ips, double start = 0.0)
    {
        INT_PTR k = ALIGN_AllocRecord(&set);
        EXPECT_EQ(0, k);
        ALIGN_ResetRecord(&set, k);
        for (size_t i = 0; i < ips.size(); ++i)
            ALIGN_AddIP(&set, k, ("IP" + std::to_string(i)).c_str(), ips[i].x, ips[i].y, ips[i].A1, ips[i].R, ips[i].A2);
        a().startStation = start;
        int r = ALIGN_ComputeElements(&set, k);
        ALIGN_ComputeExtent(&set, k);
        return r;
    }
};

struct Realistic {
    const char* name;
    std::vector<ref::Ip> ips;
};

inline std::vector<Realistic> RealisticCases()
{
    const double kPi = 3.14159265358979323846;
    return {
        {"symmetric A=100 R=250", {{0, 0, 0, 0, 0}, {400, 0, 0, 0, 0}, {700, 300, 100, 250, 100}, {700, 800, 0, 0, 0}}},
        {"asymmetric A1=60 A2=90 R=120 left turn",
         {{0, 0, 0, 0, 0}, {300, 50, 60, 120, 90}, {350, -250, 0, 0, 0}}},
        {"large R=5000 A=1000 small deflection",
         {{0, 0, 0, 0, 0}, {3000, 0, 1000, 5000, 1000}, {6000, 900, 0, 0, 0}}},
        {"small R=50 A=30 IA=150 degrees",
         {{0, 0, 0, 0, 0}, {300, 0, 30, 50, 30}, {300 + 400 * std::cos(150 * kPi / 180), 400 * std::sin(150 * kPi / 180), 0, 0, 0}}},
        {"entering clothoid only", {{0, 0, 0, 0, 0}, {500, 0, 150, 300, 0}, {800, -400, 0, 0, 0}}},
        {"leaving clothoid only", {{0, 0, 0, 0, 0}, {500, 0, 0, 300, 150}, {800, 400, 0, 0, 0}}},
        {"clothoid pair R=0", {{0, 0, 0, 0, 0}, {400, 0, 120, 0, 120}, {700, 250, 0, 0, 0}}},
        {"several curves with arc and angle point",
         {{1000, 2000, 0, 0, 0},
          {1500, 2100, 80, 200, 80},
          {1800, 2600, 0, 400, 0},
          {2300, 2700, 0, 0, 0},
          {2600, 3200, 200, 600, 250},
          {3300, 3300, 0, 0, 0}}},
    };
}

inline ALIGN_PART Part(int kind, double x, double y, double azimuth, double station, double length, double k0, double k1)
{
    ALIGN_PART p = {};
    p.kind = kind;
    p.x = x, p.y = y, p.azimuth = azimuth;
    p.station = station, p.length = length;
    p.k0 = k0, p.k1 = k1;
    ALIGN_FinishPart(&p);
    return p;
}

// One alignment given part by part.
struct Record {
    ALIGN_SET set;
    Record() { ALIGN_InitSet(&set); }
    ~Record() { ALIGN_FreeSet(&set); }
    ALIGN_RECORD& a() { return set.alignments[0]; }
    void Make(const std::vector<ALIGN_PART>& parts)
    {
        INT_PTR k = ALIGN_AllocRecord(&set);
        ALIGN_ResetRecord(&set, k);
        ALIGN_SetParts(&set.alignments[k], parts.data(), (INT_PTR)parts.size());
    }
};

// The parts of a reference chain, placed where the reference puts each element.
inline std::vector<ALIGN_PART> PartsOf(const chain::Alignment& r)
{
    std::vector<ALIGN_PART> out;
    for (const chain::Placed& p : r.parts)
        out.push_back(Part(p.e.kind == 'L' ? ALIGN_PART_STRAIGHT : (p.e.kind == 'C' ? ALIGN_PART_ARC : ALIGN_PART_CLOTHOID),
                           p.x0, p.y0, p.h0, p.s0, p.length, p.k0, p.k1));
    return out;
}

}  // namespace align_chains
