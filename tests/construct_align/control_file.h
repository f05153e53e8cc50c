// Control-data documents made by the tests: a TSFormControlData file (or a RoadGM file) whose
// element points are the key points of a reference alignment, with a vertical profile and cross
// sections of composed points; and the document of an alignment given element by element.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "survey3d_geometry/align_reference.h"
#include "survey3d_geometry/element_chain.h"

namespace ctrl {

// The IP chain of the documents: a clothoid curve turning clockwise, then a circular curve
// turning counter-clockwise.
inline std::vector<ref::Ip> Chain()
{
    // The first and last entries are the ends of the alignment. The two between carry the curves,
    // so Horizontal reads keys[1] and keys[2]. Horizontal also writes 80, 200 and 400 again as
    // literals, so a change here must be made there too.
    return {{1000, 2000, 0, 0, 0}, {1400, 2100, 80, 200, 80}, {1700, 2700, 0, 400, 0}, {2000, 2900, 0, 0, 0}};
}
// Station of the first IP. Vertical and Height repeat it as a literal 100, so the three have to
// change together.
const double kStart = 100.0;

// Fixed six decimals, so 100 becomes "100.000000". A value read back can differ from the computed
// one by up to 0.0000005, which comparisons must allow for.
inline std::string F(double v)
{
    char b[64];
    snprintf(b, sizeof b, "%.6f", v);
    return b;
}

struct Section {
    std::string name;
    double station;
};

// Stations count from kStart, not from zero. 150 and 300 lie on the first straight, 450 on the
// first circular arc, 700 on the middle straight and 1100 on the second arc. 1100 is also past the
// last PVI at 900.
inline std::vector<Section> Sections() { return {{"No.1", 150.0}, {"No.2", 300.0}, {"No.3", 450.0}, {"No.4", 700.0}, {"No.5", 1100.0}}; }

// The composed points of every section: centre, two to the left, one to the right.
inline std::string ComposedPoints()
{
    // The three dataType values differ in what the second number means, so -0.07, -2.0 and 1.5
    // can't be compared directly.
    return "<tsf:BuildForm name=\"BF\" xSectType=\"盛土\">"
           "<tsf:ComposedPnt code=\"CL\" location=\"Center\" dataType=\"WithHeight\">0 0</tsf:ComposedPnt>"
           "<tsf:ComposedPnt code=\"L1\" location=\"Left\" dataType=\"WithHeight\">3.5 -0.07</tsf:ComposedPnt>"
           "<tsf:ComposedPnt code=\"L2\" location=\"Left\" dataType=\"Percent\">2.0 -2.0</tsf:ComposedPnt>"
           "<tsf:ComposedPnt code=\"R1\" location=\"Right\" dataType=\"Rate\">-1.0 1.5</tsf:ComposedPnt>"
           "</tsf:BuildForm>";
}

// The horizontal alignment of the chain as element points and elements (prefix "rgm:" or "").
inline std::string Horizontal(const std::string& p, const std::string& name = "CL1")
{
    std::vector<ref::Ip> ips = Chain();
    // Coordinates and most lengths come from this reference solution, not from literals. a and b
    // refer into r, so r must outlive them.
    ref::Alignment r = ref::Build(ips, kStart);
    const ref::KeyPoints& a = r.keys[1];
    const ref::KeyPoints& b = r.keys[2];
    auto pnt = [&](const char* n, double x, double y) {
        return "<" + p + "ElementPnt Name=\"" + n + "\" x=\"" + F(x) + "\" y=\"" + F(y) + "\"/>";
    };
    // s and e must be names already given to pnt, since elements refer to their end points by
    // name.
    auto gm = [&](const char* n, const char* s, const char* e, const std::string& body) {
        return "<" + p + "GmElement Name=\"" + n + "\" StartElementPnt=\"" + s + "\" EndElementPnt=\"" + e + "\">" +
               body + "</" + p + "GmElement>";
    };
    std::string h = "<" + p + "Horizontal Name=\"H1\" CumulativeDist=\"" + F(kStart) + "\" Length=\"" +
                    F(r.EndStation() - kStart) + "\">";
    h += "<" + p + "ElementPnts>";
    // Points run in order of travel. The second curve has zero clothoid values in Chain, so its
    // start and end points are enough and its length below runs from s1 to s4.
    h += pnt("BP", ips[0].x, ips[0].y) + pnt("KA1", a.ka1x, a.ka1y) + pnt("KE1", a.ke1x, a.ke1y) +
         pnt("KE2", a.ke2x, a.ke2y) + pnt("KA2", a.ka2x, a.ka2y) + pnt("BC", b.ka1x, b.ka1y) +
         pnt("EC", b.ka2x, b.ka2y) + pnt("EP", ips[3].x, ips[3].y);
    h += "</" + p + "ElementPnts>";
    // The lengths of the elements as a design tool writes them.
    const std::string l1 = F(a.s1 - kStart), r1 = F(a.s3 - a.s2), l2 = F(b.s1 - a.s4), r2 = F(b.s4 - b.s1),
                      l3 = F(r.EndStation() - b.s4);
    h += gm("E1", "BP", "KA1", "<" + p + "Line Name=\"L1\" Length=\"" + l1 + "\"/>");
    // The length follows from A * A / R = 80 * 80 / 200 = 32. A radius of 0 marks the end that
    // joins the straight.
    h += gm("E2", "KA1", "KE1", "<" + p + "Clothoid Name=\"C1\" Direction=\"CW\" StartRadius=\"0\" EndRadius=\"200\" A=\"80\" Length=\"32\"/>");
    h += gm("E3", "KE1", "KE2", "<" + p + "Curve Name=\"R1\" Direction=\"CW\" Radius=\"200\" Length=\"" + r1 + "\"/>");
    // The radii are swapped because this clothoid runs from the arc back to the straight. Its
    // direction is in lower case, unlike E2 and E3, so a reader has to ignore case to see the same
    // turn.
    h += gm("E4", "KE2", "KA2", "<" + p + "Clothoid Name=\"C2\" Direction=\"cw\" StartRadius=\"200\" EndRadius=\"0\" A=\"80\" Length=\"32\"/>");
    h += gm("E5", "KA2", "BC", "<" + p + "Line Name=\"L2\" Length=\"" + l2 + "\"/>");
    h += gm("E6", "BC", "EC", "<" + p + "Curve Name=\"R2\" Direction=\"CCW\" Radius=\"400\" Length=\"" + r2 + "\"/>");
    h += gm("E7", "EC", "EP", "<" + p + "Line Name=\"L3\" Length=\"" + l3 + "\"/>");
    h += "</" + p + "Horizontal>";
    return h;
}

// PVIs at 100 (10 m), 400 (16 m) and 900 (11 m), without vertical curves.
inline std::string Vertical(const std::string& p)
{
    auto pvi = [&](const char* type, double s, double e) {
        return "<" + p + "PVI PVIType=\"" + type + "\"><" + p + "PVIPnt CumulativeDist=\"" + F(s) + "\" E=\"" + F(e) +
               "\" VCL=\"0\"/></" + p + "PVI>";
    };
    return "<" + p + "Vertical Name=\"V1\">" + pvi("始点", 100, 10) + pvi("中間点", 400, 16) + pvi("終点", 900, 11) +
           "</" + p + "Vertical>";
}
// Expected height on the grades of Vertical, whose PVI values are repeated here. Outside 100 to
// 900 the nearest grade simply continues, so station 1100 gives 9.
inline double Height(double s)
{
    // Rises 6 over 300: station 250 gives 13. Both branches give 16 at 400, so the profile has no
    // step there.
    if (s <= 400)
        return 10 + (s - 100) * 6.0 / 300.0;
    return 16 - (s - 400) * 5.0 / 500.0;
}

inline std::string ControlDocument(const std::string& datum = "JGD2011", const std::string& zone = "9")
{
    std::string d = "<?xml version=\"1.0\" encoding=\"Shift-JIS\"?>\n"
                    "<tsf:TSFormControlData xmlns:tsf=\"x\" xmlns:rgm=\"y\">\n"
                    "<tsf:FileInfo createDate=\"2024-01-01\" changeDate=\"2024-01-01\" note=\"\"/>\n";
    // datum and zone go in unescaped, so they must be valid XML text.
    d += "<rgm:CRSs><rgm:CRS CRSName=\"C1\"><rgm:GeodeticDatum>" + datum +
         "</rgm:GeodeticDatum><rgm:HorizontalCoordinateSystem>" + zone +
         "</rgm:HorizontalCoordinateSystem></rgm:CRS></rgm:CRSs>\n";
    d += "<rgm:RoadGm RouteName=\"R1\"><rgm:Alignments><rgm:Alignment Name=\"CL1\">" + Horizontal("rgm:") +
         Vertical("rgm:") + "</rgm:Alignment></rgm:Alignments></rgm:RoadGm>\n";
    // refAlign must equal the Name of the alignment written above, which ties the sections to it.
    d += "<tsf:XSections refAlign=\"CL1\">";
    for (const Section& s : Sections())
        d += "<tsf:XSection name=\"" + s.name + "\" cumulativeDist=\"" + F(s.station) + "\">" + ComposedPoints() +
             "</tsf:XSection>";
    d += "</tsf:XSections>\n</tsf:TSFormControlData>\n";
    return d;
}

// The empty prefix gives the same alignment in plain tags. This document has no cross sections,
// and its datum, zone and names differ from those of ControlDocument.
inline std::string RoadGmDocument()
{
    std::string d = "<?xml version=\"1.0\" encoding=\"Shift-JIS\"?>\n<RoadGmxml>\n";
    d += "<CRSs><CRS CRSName=\"C1\"><GeodeticDatum>TD</GeodeticDatum><HorizontalCoordinateSystem>12"
         "</HorizontalCoordinateSystem></CRS></CRSs>\n";
    d += "<RoadGm RouteName=\"R9\"><Alignments><Alignment Name=\"G1\">" + Horizontal("", "G1") + Vertical("") +
         "</Alignment></Alignments></RoadGm>\n</RoadGmxml>\n";
    return d;
}

// Changes the first match only: replacing Direction="CW" in a control document alters E2 and
// leaves E3. Without a match s stays as it was and nothing reports it, so from must match the
// generated text exactly.
inline void Replace(std::string& s, const std::string& from, const std::string& to)
{
    size_t at = s.find(from);
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
}

}  // namespace ctrl

// Documents of an alignment given element by element.
namespace chain {

inline std::string F(double v) { return ctrl::F(v); }

struct Pvi {
    double station, height, vcl;
};

struct Cut {
    std::string name;
    double station;
};

// A TSFormControlData document of the alignment: element points P0.. at the element ends (with
// the given decimals), elements E1.. with their lengths (withLengths false leaves them out).
inline std::string Document(const Alignment& al, const std::vector<Pvi>& pvis, const std::vector<Cut>& cuts,
                            bool withLengths = true, int pointDecimals = 6)
{
    // Rounds the point coordinates alone; lengths, radii and stations keep six decimals. With 2
    // decimals 12.3456 becomes 12.35, so the points no longer fit the elements exactly.
    auto coordinate = [&](double v) {
        char b[64];
        snprintf(b, sizeof b, "%.*f", pointDecimals, v);
        return std::string(b);
    };
    std::string h = "<rgm:Horizontal Name=\"H1\" CumulativeDist=\"" + F(al.start) + "\" Length=\"" +
                    F(al.End() - al.start) + "\"><rgm:ElementPnts>";
    // One more point than elements: three elements give P0 to P3. Each part supplies its start,
    // and the last point, which starts no part, is taken from the end station.
    for (size_t i = 0; i <= al.parts.size(); ++i) {
        double x, y, hd;
        if (i < al.parts.size())
            x = al.parts[i].x0, y = al.parts[i].y0;
        else
            al.PointAt(al.End(), &x, &y, &hd);
        h += "<rgm:ElementPnt Name=\"P" + std::to_string(i) + "\" x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) +
             "\"/>";
    }
    h += "</rgm:ElementPnts>";
    for (size_t i = 0; i < al.parts.size(); ++i) {
        const Placed& p = al.parts[i];
        // Elements count from 1 but points from 0, so E1 runs from P0 to P1.
        const std::string n = std::to_string(i + 1);
        std::string body;
        const std::string dir = p.e.cw ? "CW" : "CCW";
        // Without lengths the attribute is left out altogether, not written as zero.
        const std::string len = withLengths ? " Length=\"" + F(p.length) + "\"" : "";
        // Any kind other than 'L' or 'C' is written as a clothoid. A straight gets no direction,
        // and an arc takes its radius from R1.
        if (p.e.kind == 'L')
            body = "<rgm:Line Name=\"L" + n + "\"" + len + "/>";
        else if (p.e.kind == 'C')
            body = "<rgm:Curve Name=\"R" + n + "\" Direction=\"" + dir + "\" Radius=\"" + F(p.e.R1) + "\"" + len + "/>";
        else
            body = "<rgm:Clothoid Name=\"S" + n + "\" Direction=\"" + dir + "\" StartRadius=\"" + F(p.e.R1) +
                   "\" EndRadius=\"" + F(p.e.R2) + "\" A=\"" + F(p.e.A) + "\"" + len + "/>";
        h += "<rgm:GmElement Name=\"E" + n + "\" StartElementPnt=\"P" + std::to_string(i) + "\" EndElementPnt=\"P" +
             std::to_string(i + 1) + "\">" + body + "</rgm:GmElement>";
    }
    h += "</rgm:Horizontal>";
    std::string v = "<rgm:Vertical Name=\"V1\">";
    for (size_t i = 0; i < pvis.size(); ++i) {
        // The first test wins, so a single PVI is typed as the start. Two give a start and an end
        // with no middle one.
        const char* type = i == 0 ? "始点" : (i + 1 == pvis.size() ? "終点" : "中間点");
        v += std::string("<rgm:PVI PVIType=\"") + type + "\"><rgm:PVIPnt CumulativeDist=\"" + F(pvis[i].station) +
             "\" E=\"" + F(pvis[i].height) + "\" VCL=\"" + F(pvis[i].vcl) + "\"/></rgm:PVI>";
    }
    v += "</rgm:Vertical>";
    std::string d = "<?xml version=\"1.0\" encoding=\"Shift-JIS\"?>\n"
                    "<tsf:TSFormControlData xmlns:tsf=\"x\" xmlns:rgm=\"y\">\n"
                    "<tsf:FileInfo createDate=\"2024-01-01\" changeDate=\"2024-01-01\" note=\"\"/>\n"
                    "<rgm:CRSs><rgm:CRS CRSName=\"C1\"><rgm:GeodeticDatum>JGD2011</rgm:GeodeticDatum>"
                    "<rgm:HorizontalCoordinateSystem>9</rgm:HorizontalCoordinateSystem></rgm:CRS></rgm:CRSs>\n";
    d += "<rgm:RoadGm RouteName=\"R1\"><rgm:Alignments><rgm:Alignment Name=\"CL1\">" + h + v +
         "</rgm:Alignment></rgm:Alignments></rgm:RoadGm>\n";
    // Every cut gets the same composed points; with no cuts the XSections element is still
    // written, but empty.
    d += "<tsf:XSections refAlign=\"CL1\">";
    for (const Cut& c : cuts)
        d += "<tsf:XSection name=\"" + c.name + "\" cumulativeDist=\"" + F(c.station) + "\">" + ctrl::ComposedPoints() +
             "</tsf:XSection>";
    d += "</tsf:XSections>\n</tsf:TSFormControlData>\n";
    return d;
}

}  // namespace chain
