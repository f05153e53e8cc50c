// LandXML files of one TIN surface, as the surface tests write them.
#pragma once
#include <array>
#include <string>
#include <vector>

// A LandXML 1.2 file in metres holding the surface "name": the points are numbered from 1 in
// the order given, each (northing, easting, height) as LandXML lists them, and the faces name
// three of those numbers each. Coordinates are written with as many decimals as they need,
// at least one ("1000.0", "2000.25").
std::string LandXmlSurface(const std::string& name, const std::vector<std::array<double, 3>>& points,
                           const std::vector<std::array<int, 3>>& faces);
