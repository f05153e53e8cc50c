#!/usr/bin/env python3
"""Writes proj_reference.inc: reference conversions between latitude/longitude and the 19 plane
rectangular zones, made by PROJ's cs2cs (Debian package proj-bin).

    python3 tests/geometry/data/make_proj_reference.py > tests/geometry/data/proj_reference.inc

The output is a C++ initializer list (the tests include it), one record a line:
  {kind, datum, zone, latitude, longitude, X, Y}   (degrees; metres, X north, Y east)
  F  latitude/longitude given, X, Y from cs2cs (geographic -> plane)
  I  X, Y given, latitude/longitude from cs2cs (plane -> geographic)
datum: 0 Tokyo (EPSG:4301 -> 30161..30179), 1 JGD2000 (EPSG:4612 -> 2443..2461),
       2 JGD2011 (EPSG:6668 -> 6669..6687). Points lie up to 150 km from the central meridian.
"""
import math
import subprocess

ORIGINS = [(33, 129.5), (33, 131.0), (36, 132 + 10 / 60), (33, 133.5), (36, 134 + 20 / 60),
           (36, 136.0), (36, 137 + 10 / 60), (36, 138.5), (36, 139 + 50 / 60), (40, 140 + 50 / 60),
           (44, 140.25), (44, 142.25), (44, 144.25), (26, 142.0), (26, 127.5), (26, 124.0),
           (26, 131.0), (20, 136.0), (26, 154.0)]
DATUMS = [(0, "EPSG:4301", 30161), (1, "EPSG:4612", 2443), (2, "EPSG:6668", 6669)]
LAT_OFFSETS = [-1.0, 0.0, 0.7, 1.5]
EAST_KM = [-149.0, -90.0, -20.0, 0.0, 35.0, 110.0, 149.0]
NORTH_KM = [-120.0, 0.0, 80.0, 150.0]
PLANE_EAST_KM = [-149.0, -60.0, 0.0, 45.0, 149.0]


def cs2cs(src, dst, rows):
    text = "".join("%.12f %.12f\n" % r for r in rows)
    out = subprocess.run(["cs2cs", "-f", "%.12f", src, dst], input=text, capture_output=True,
                         text=True, check=True).stdout
    result = []
    for line in out.splitlines():
        a, b = line.split()[:2]
        result.append((float(a), float(b)))
    return result


def main():
    print("// made by make_proj_reference.py with", subprocess.run(
        ["cs2cs"], capture_output=True, text=True).stderr.splitlines()[0].strip())
    for datum, geo, first in DATUMS:
        for z, (lat0, lon0) in enumerate(ORIGINS, start=1):
            plane = "EPSG:%d" % (first + z - 1)
            rows = []
            for dlat in LAT_OFFSETS:
                lat = lat0 + dlat
                for e in EAST_KM:
                    rows.append((lat, lon0 + e / (111.32 * math.cos(math.radians(lat)))))
            for (lat, lon), (x, y) in zip(rows, cs2cs(geo, plane, rows)):
                print("{'F', %d, %d, %.12f, %.12f, %.6f, %.6f}," % (datum, z, lat, lon, x, y))
            rows = [(n * 1000.0, e * 1000.0) for n in NORTH_KM for e in PLANE_EAST_KM]
            for (x, y), (lat, lon) in zip(rows, cs2cs(plane, geo, rows)):
                print("{'I', %d, %d, %.12f, %.12f, %.6f, %.6f}," % (datum, z, lat, lon, x, y))


main()
