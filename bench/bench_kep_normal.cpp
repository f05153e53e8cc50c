// Normal distance of a point cloud to a TIN, as the as-built evaluation asks it: every point of
// the cloud against the surface, on all cores, from one library object.
//
//   bench_kep_normal [points] [grid cells per side] [export folder]
//
// Defaults: 10,000,000 points against a TIN of 1000 x 1000 cells (2,000,000 triangles over
// 1,002,001 points). With an export folder the cloud and the mesh are also written there as
// binary PLY files ("cloud.ply", "mesh.ply") for a comparison with another tool
// (bench/bench_kep_normal_compare.sh).
#include <windows.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "survey3d/kep_lib.h"
#include "survey3d/kep_tinquery.h"
#include "app/app_shell.h"

namespace {

using bench::Seconds;
using bench::XorShift;

const double kX0 = 1000.0, kY0 = 2000.0, kSize = 1000.0;  // the surface covers 1 km square

double Ground(double x, double y)
{
    const double u = (x - kX0) / kSize, v = (y - kY0) / kSize;
    return 30.0 + 8.0 * std::sin(6.0 * u) * std::cos(4.0 * v) + 5.0 * u * v +
           0.4 * std::sin(80.0 * u + 3.0 * v);
}

bool WritePly(const std::string& path, const std::vector<double>& xyz, const std::vector<int32_t>* faces)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const size_t n = xyz.size() / 3;
    std::fprintf(f, "ply\nformat binary_little_endian 1.0\nelement vertex %zu\n"
                    "property double x\nproperty double y\nproperty double z\n", n);
    if (faces) std::fprintf(f, "element face %zu\nproperty list uchar int vertex_indices\n", faces->size() / 3);
    std::fprintf(f, "end_header\n");
    bool ok = std::fwrite(xyz.data(), sizeof(double), xyz.size(), f) == xyz.size();
    if (faces) {
        std::vector<unsigned char> buf;
        buf.reserve(faces->size() / 3 * 13);
        for (size_t t = 0; t < faces->size(); t += 3) {
            buf.push_back(3);
            const unsigned char* p = reinterpret_cast<const unsigned char*>(&(*faces)[t]);
            buf.insert(buf.end(), p, p + 12);
        }
        ok = ok && std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
    }
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    const long n = argc > 1 ? std::atol(argv[1]) : 10000000;
    const int cells = argc > 2 ? std::atoi(argv[2]) : 1000;
    const std::string exportDir = argc > 3 ? argv[3] : "";
    const double step = kSize / cells;

    // The surface.
    std::vector<double> tinXYZ;
    std::vector<int32_t> faces;
    tinXYZ.reserve((size_t)(cells + 1) * (cells + 1) * 3);
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            const double x = kX0 + c * step, y = kY0 + r * step;
            tinXYZ.push_back(x);
            tinXYZ.push_back(y);
            tinXYZ.push_back(Ground(x, y));
        }
    faces.reserve((size_t)cells * cells * 6);
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            const int32_t a = c + r * (cells + 1), b = a + 1, d = a + cells + 1, e = d + 1;
            faces.insert(faces.end(), {a, b, e, a, e, d});
        }

    double t0 = Seconds();
    KEP_LIB_SUB_CLASS lib;
    lib.KEP_Open(NULL);
    lib.KEP_DeleteData(1);
    lib.KEP_AddPointStart();
    for (size_t i = 0; i < tinXYZ.size(); i += 3) lib.KEP_AddPoint(tinXYZ[i], tinXYZ[i + 1], tinXYZ[i + 2], nullptr);
    if (lib.KEP_AddPointEnd()) {
        std::printf("point registration failed\n");
        return 1;
    }
    lib.KEP_AddTinStart();
    for (size_t t = 0; t < faces.size(); t += 3) lib.KEP_AddTin(faces[t], faces[t + 1], faces[t + 2]);
    if (lib.KEP_AddTinEnd()) {
        std::printf("TIN registration failed\n");
        return 1;
    }
    const double registerSeconds = Seconds() - t0;

    // The cloud: points around the surface, up to 0.5 m off, and a margin of 5 m around it.
    std::vector<double> cloud((size_t)n * 3);
    XorShift rng;
    for (long i = 0; i < n; ++i) {
        const double x = kX0 - 5.0 + (kSize + 10.0) * rng.Next();
        const double y = kY0 - 5.0 + (kSize + 10.0) * rng.Next();
        cloud[3 * (size_t)i] = x;
        cloud[3 * (size_t)i + 1] = y;
        cloud[3 * (size_t)i + 2] = Ground(x, y) + (rng.Next() - 0.5);
    }

    std::vector<float> deviation(n);
    std::vector<unsigned char> kinds(n);
    const int threads = omp_get_max_threads();
    t0 = Seconds();
#pragma omp parallel for schedule(dynamic, 4096)
    for (long i = 0; i < n; ++i) {
        double fx, fy, fz;
        KEP_NORMAL_RESULT r;
        KEP_GetTinNormalDistance(&lib, 1.0, cloud[3 * (size_t)i], cloud[3 * (size_t)i + 1],
                                 cloud[3 * (size_t)i + 2], &fx, &fy, &fz, &r);
        kinds[i] = r.kind;
        deviation[i] = r.kind == KEP_NORMAL_NONE ? 0.0f : (float)r.normalDistance;
    }
    const double querySeconds = Seconds() - t0;

    long counts[5] = {0, 0, 0, 0, 0};
    double sumAbs = 0.0;
    for (long i = 0; i < n; ++i) {
        const int k = kinds[i] == KEP_NORMAL_NONE ? 4 : kinds[i];
        ++counts[k];
        sumAbs += std::fabs(deviation[i]);
    }
    std::printf("TIN: %ld triangles over %ld points, registered in %.2f s\n", lib.KEP_GetTinCount(),
                (long)(tinXYZ.size() / 3), registerSeconds);
    std::printf("cloud: %ld points, %d threads\n", n, threads);
    std::printf("kinds: inside %ld, outside %ld, corner %ld, edge %ld, none %ld; mean |d| %.4f m\n",
                counts[0], counts[1], counts[2], counts[3], counts[4],
                sumAbs / std::max(1L, n - counts[4]));
    std::printf("normal distance: %.3f s, %.0f points/s\n", querySeconds, n / querySeconds);

    if (!exportDir.empty()) {
        t0 = Seconds();
        const bool ok = WritePly(exportDir + "\\cloud.ply", cloud, nullptr) &&
                        WritePly(exportDir + "\\mesh.ply", tinXYZ, &faces);
        std::printf("export: %s (%.1f s)\n", ok ? "written" : "FAILED", Seconds() - t0);
        if (!ok) return 2;
    }
    std::printf("KEP_SECONDS %.6f\n", querySeconds);
    return 0;
}
