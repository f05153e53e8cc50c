// LandXML surface benchmark: a surface of 1 million points and 2 million faces as LandXML 1.2
// writes it, read and registered into the data object and the 3D library; prints the time, the
// rate and the file size.
#include <windows.h>
#include <stdio.h>

#include <memory>
#include <string>

#include "data/landxml_register.h"
#include "survey3d/kep_lib.h"
#include "app/app_shell.h"

namespace {

double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

}  // namespace

int main()
{
    // The layers start as in the program: every hook table installed.
    APP_InstallAllHooks();
    const int side = 1000;  // side x side points, 2 (side-1)^2 faces
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + "kova_bench_surface.xml";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 1;
    fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" "
               "version=\"1.2\">\r\n<Units><Metric linearUnit=\"meter\"/></Units>\r\n<Surfaces>\r\n"
               "<Surface name=\"bench\">\r\n<Definition surfType=\"TIN\">\r\n<Pnts>\r\n");
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            fprintf(f, "<P id=\"%d\">%.3f %.3f %.3f</P>\r\n", y * side + x + 1, 10000.0 + y * 0.5, 20000.0 + x * 0.5,
                    50.0 + ((x * 7 + y * 13) % 100) * 0.01);
    fprintf(f, "</Pnts>\r\n<Faces>\r\n");
    long faces = 0;
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            int a = y * side + x + 1;
            fprintf(f, "<F>%d %d %d</F>\r\n<F>%d %d %d</F>\r\n", a, a + 1, a + side + 1, a, a + side + 1, a + side);
            faces += 2;
        }
    fprintf(f, "</Faces>\r\n</Definition>\r\n</Surface>\r\n</Surfaces>\r\n</LandXML>\r\n");
    fclose(f);
    WIN32_FILE_ATTRIBUTE_DATA info;
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info);
    double mb = (double)(((unsigned long long)info.nFileSizeHigh << 32) | info.nFileSizeLow) / (1024.0 * 1024.0);

    std::unique_ptr<REGISTERED_DATA_CLASS> d(new REGISTERED_DATA_CLASS);
    double t0 = Now();
    int read = LANDXML_ReadIntoData(d.get(), 1, path.c_str());
    double t1 = Now();
    long tins = d->surfaceObjects.GetSize() > 1 && d->surfaceObjects[1].object ? d->surfaceObjects[1].object->KEP_GetTinCount() : 0;
    printf("bench_landxml: %d points, %ld faces, file %.1f MB\n", side * side, faces, mb);
    printf("  read and register %.3f s  %.1f MB/s  %.0f faces/s  (faces %d, triangles %ld)\n", t1 - t0, mb / (t1 - t0),
           read / (t1 - t0), read, tins);
    DeleteFileA(path.c_str());
    return read == faces ? 0 : 1;
}
