/*
 * Writes the surface as one string: a fixed header, a P line per point, an F line per face, then
 * the closing tags.
 */
#include "support/landxml_files.h"
#include <cstdio>

namespace {
std::string Number(double v)
{
    char b[64];
    snprintf(b, sizeof b, "%.6f", v);
    std::string s = b;
    // The format leaves trailing zeros: 2000.250000 is cut to 2000.25, while 1000.000000 stops at
    // 1000.0 because the zero after the point is kept.
    while (s.size() > 2 && s.back() == '0' && s[s.size() - 2] != '.')
        s.pop_back();
    return s;
}
}  // namespace

std::string LandXmlSurface(const std::string& name, const std::vector<std::array<double, 3>>& points,
                           const std::vector<std::array<int, 3>>& faces)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
                    "  <Units><Metric linearUnit=\"meter\"/></Units>\n"
                    "  <Surfaces>\n"
                    "    <Surface name=\"" + name + "\">\n"
                    "      <Definition surfType=\"TIN\">\n"
                    "        <Pnts>\n";
    // The index plus one is the id that the faces refer to, so faces pass through unchanged and
    // must already count from 1.
    for (size_t i = 0; i < points.size(); ++i)
        s += "          <P id=\"" + std::to_string(i + 1) + "\">" + Number(points[i][0]) + " " + Number(points[i][1]) +
             " " + Number(points[i][2]) + "</P>\n";
    s += "        </Pnts>\n"
         "        <Faces>\n";
    for (const auto& f : faces)
        s += "          <F>" + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) + "</F>\n";
    s += "        </Faces>\n"
         "      </Definition>\n"
         "    </Surface>\n"
         "  </Surfaces>\n"
         "</LandXML>\n";
    return s;
}
