// The PTX reader: scans of a header (rows, columns, scanner position and axes, transform) and a
// grid of X, Y, Z, intensity and colour lines, read twice through the text-file reader (first to
// count, then to fill the arrays sized from the count). Points are moved by each scan's
// transform; the layer keeps the scanner origin of the last scan.
#include <float.h>
#include <limits.h>
#include <stdio.h>

#include "sys/diag.h"
#include "data/pc_helpers.h"
#include "data/point_layer.h"
#include "data/readers/imp_registry.h"
#include "data/progress_calls.h"
#include "data/text_file.h"
#include "data/view_calls.h"
#include "survey3d/geo_2d.h"

namespace {

const int kLineBuffer = 256;  // 255 characters of a shown line and the terminator


void PtxError(const char* text) { IMP_ShowBox(text, "エラー確認", MB_ICONSTOP); }

// A point line that is not three numbers (and an intensity): refused with its line.
void PtxLineError(TEXT_FILE_CLASS* f)
{
    CString line(f->line ? f->line : "");
    line.TrimRight();
    if (line.GetLength() > kLineBuffer - 1)
        line = line.Left(kLineBuffer - 1);
    CString text;
    text.Format("ファイルから入力したデータに誤りがあります。\n\n行番号: %d\nデータ行: %s", f->lineCount,
                (const char*)line);
    IMP_ShowBox(text, "入力データエラー", MB_ICONSTOP);
}

// Reads the first field of the next line as a whole number; 0 no line, 1 ok, -1 not a number.
int HeaderNumber(TEXT_FILE_CLASS* f, long long* v)
{
    if (!IMP_TextFileNextLine(f))
        return 0;
    char* field = IMP_TextFileNextField(f);
    if (!field)
        return -1;
    int status = 0;
    int n = IMP_TextToInt(field, &status);
    if (status != 0 || n < 0)
        return -1;
    *v = n;
    return 1;
}

bool MatrixComplete(const GEO_MATRIX& m)
{
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            if (m[j][i] == DBL_MAX)
                return false;
    return true;
}

}  // namespace

// pass 0 counts the points into *index; pass 1 stores them from *index on.
int IMP_ReadPtxScans(POINT_LAYER_RECORD* layer, const char* path, long* index, int pass)
{
    FILE* fp = fopen(path, "rt");
    if (!fp) {
        PtxError("ﾌｧｲﾙをｵｰﾌﾟﾝできません");
        return -1;
    }
    TEXT_FILE_CLASS* f = IMP_TextFileAttachStream(fp);
    IMP_TextFileSetSeparators(f, " ");
    int result = 0;
    long long counted = 0;
    long stored = *index;
    long limit = (long)layer->P_array.GetSize();
    for (;;) {
        long long rows = 0, cols = 0;
        int h = HeaderNumber(f, &rows);
        if (h == 0)
            break;  // no further scan
        if (h < 0) {
            PtxError("row data read error");
            result = -1;
            break;
        }
        h = HeaderNumber(f, &cols);
        if (h == 0) {
            PtxError("column data read error 1");
            result = -1;
            break;
        }
        if (h < 0) {
            PtxError("column data read error 2");
            result = -1;
            break;
        }
        long long lines = rows * cols;
        if (lines == 0)
            break;
        GEO_MATRIX matrix;
        if (pass == 0) {
            bool ok = true;
            for (int i = 0; i < 8 && ok; ++i)
                ok = IMP_TextFileNextLine(f) != NULL;
            if (!ok) {
                PtxError("scanner info read error");
                result = -1;
                break;
            }
        } else {
            bool ok = true;
            for (int i = 0; i < 4 && ok; ++i)
                ok = IMP_TextFileNextLine(f) != NULL;
            if (!ok || GEO_ReadTransformMatrix(f, &matrix) != 0 || !MatrixComplete(matrix)) {
                PtxError("scanner info read error");
                result = -1;
                break;
            }
            if (layer->scannerOrigin) {
                layer->scannerOrigin[0] = matrix[0][3];
                layer->scannerOrigin[1] = matrix[1][3];
                layer->scannerOrigin[2] = matrix[2][3];
            }
        }
        for (long long k = 0; k < lines && result == 0; ++k) {
            if (!IMP_TextFileNextLine(f)) {
                PtxError("data read error");
                result = -1;
                break;
            }
            double v[3];
            for (int j = 0; j < 3; ++j) {
                char* field = IMP_TextFileNextField(f);
                int status = 0;
                v[j] = field ? IMP_TextToDouble(field, &status) : 0.0;
                if (!field || status != 0) {
                    result = 1;
                    break;
                }
            }
            if (result) {
                PtxLineError(f);
                break;
            }
            if (v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0)
                continue;  // no return for this cell
            if (pass == 0) {
                // The intensity, when the line has one, is a number too: refused here with its
                // line rather than in the filling pass.
                long long at = f->scanPosition;
                char* field = IMP_TextFileNextField(f);
                int status = 0;
                if (field)
                    IMP_TextToDouble(field, &status);
                f->scanPosition = at;
                if (status != 0) {
                    result = 1;
                    PtxLineError(f);
                    break;
                }
                ++counted;
                continue;
            }
            if (stored >= limit)
                break;
            GEO_TransformPoint3D(matrix, &v[0], &v[1], &v[2]);
            DXYZ& p = layer->P_array[stored];
            p.x = v[0], p.y = v[1], p.z = v[2];
            char* field = IMP_TextFileNextField(f);
            double t = 0.5;  // a line of three values has the middle intensity
            if (field) {
                int status = 0;
                t = IMP_TextToDouble(field, &status);
                if (status != 0) {
                    result = -1;
                    break;
                }
            }
            double s = t * 4096.0 - 2048.0;
            if (s < -32768.0) s = -32768.0;
            if (s > 32767.0) s = 32767.0;
            layer->intensities[stored] = (short)(long)s;
            // A line without colour values is black, as the points of other files without
            // colours are (white would vanish on the white plan); a colour value left out of
            // a line that has some counts as 255.
            unsigned char rgb[3] = {255, 255, 255};
            bool bad = false, coloured = false;
            for (int j = 0; j < 3; ++j) {
                char* c = IMP_TextFileNextField(f);
                if (!c)
                    continue;
                coloured = true;
                int status = 0;
                double cv = IMP_TextToDouble(c, &status);
                if (status != 0 || cv < 0.0 || cv > 255.0)
                    bad = true;
                else
                    rgb[j] = (unsigned char)(int)cv;
            }
            layer->fileColours[stored] =
                bad || !coloured ? S_PATCH_NORMAL{0, 0, 0} : S_PATCH_NORMAL{rgb[0], rgb[1], rgb[2]};
            ++stored;
            APP_StepProgress(APP_ProgressWindow, stored - *index);
        }
        if (result != 0 || (pass == 1 && stored >= limit))
            break;
    }
    IMP_TextFileDestroy(f);
    fclose(fp);
    if (pass == 0)
        *index = (long)(counted > LONG_MAX ? LONG_MAX : counted);
    else
        *index = stored;
    return result;
}

long IMP_ReadPtxPoints(POINT_LAYER_RECORD* layer)
{
    IMPORT_REQUEST& q = layer->request;
    q.intensityKind = 1;
    void* w = DATA_ShowWaitWindow("登録準備");
    long n = 0;
    int counted = IMP_ReadPtxScans(layer, q.filePath, &n, 0);
    DATA_CloseWaitWindow(w);
    long old = layer->Count();
    if (counted != 0 || n <= 0)
        return 0;
    DIAG_Trace("予想入力総点数 = %ld\n", n);
    if (IMP_CheckPointCapacity(layer, n) != 0)
        return 0;
    long start = old;
    IMP_ResizePointArrays(layer, old + n);
    APP_OpenProgress(APP_ProgressWindow, NULL, "ﾃﾞｰﾀ入力中", 0, n, 0, 0, 0.0);
    long index = start;
    int filled = IMP_ReadPtxScans(layer, q.filePath, &index, 1);
    APP_CloseProgress(APP_ProgressWindow);
    if (filled != 0) {
        // A failed filling pass contributes nothing; the earlier points of the layer stay.
        IMP_ResizePointArrays(layer, old);
        return 0;
    }
    long r = index;
    if (r != old + n) {
        DIAG_Trace("TD_num+old_p_num[ %ld ] != num[ %ld ]  ・・・resize\n", old + n, r);
        IMP_ResizePointArrays(layer, r);
    }
    DIAG_Trace("入力総点数 = %ld\n", r);
    return r;
}
