// Display-list segments: a closed set of opcodes, each followed by the resolved arguments of
// the call in a fixed little-endian layout.
#include "glib/glib_segment.h"
#include "glib/glib_raster.h"
#include "glib/glib_device.h"
#include "glib/glib_flush.h"
#include "glib/glib_error_sites.h"
#include "sys/s_memory.h"
#include <cstring>
#include <vector>

namespace {
const char* const kFile = GLIB_SOURCE_C;

// Collects the fixed part of one record without padding. There is no bounds check: the largest
// fixed part, opcode 71, takes 188 of the 256 bytes, and a longer layout would need a larger
// buffer. Data of variable length bypasses it and is appended directly.
struct Rec {
    unsigned char buf[256];
    int n = 0;
    void b(int v) { buf[n++] = (unsigned char)v; }
    void s(int v) { short x = (short)v; memcpy(buf + n, &x, 2); n += 2; }
    void i(int v) { memcpy(buf + n, &v, 4); n += 4; }
    void d(double v) { memcpy(buf + n, &v, 8); n += 8; }
    void q(long long v) { memcpy(buf + n, &v, 8); n += 8; }
    void raw(const void* p, int k) { memcpy(buf + n, p, k); n += k; }
};

// Record fields follow each other without alignment, so they are read by copying bytes instead of
// through a cast pointer.
inline int I32(const unsigned char* p) { int v; memcpy(&v, p, 4); return v; }
inline short I16(const unsigned char* p) { short v; memcpy(&v, p, 2); return v; }
inline double F64(const unsigned char* p) { double v; memcpy(&v, p, 8); return v; }
inline long long I64(const unsigned char* p) { long long v; memcpy(&v, p, 8); return v; }

// The line comes from the caller, so that a report names the function that was given the bad
// segment number.
short CheckSegment(short n, int line)
{
    if (n < 0 || n >= GLIB_SEGMENT_COUNT)
        DIAG_LibraryError(0, kFile, line);
    return n;
}

// Largest text or data block whose 16-bit length field still holds it.
const int kMaxField = 32767;
}  // namespace

// Gives the length of the arguments after the opcode byte, with p pointing just past that byte. A
// walk therefore advances by 1 + size. Each number must agree with what GLIB_EncodeCommand writes
// and with the offsets GLIB_ReplaySegment reads, or every later record is misread. Unknown opcodes
// give 0, which stops a walk.
int GLIB_SegmentRecordSize(int op, const unsigned char* p)
{
    switch (op) {
    // Four doubles, a 16-bit style and a 32-bit colour: 32 + 2 + 4 = 38.
    case 10: return 38;
    // The count, style and colour take 10 bytes and each point adds two doubles, so 3 points give
    // 58. Opcode 16 has 7 more bytes for its fill values.
    case 15: case 17: return 10 + 16 * I32(p);
    case 16: return 17 + 16 * I32(p);
    case 20: return 45;
    case 30: return 30;
    case 31: return 37;
    case 40: return 48;
    case 41: return 55;
    case 43: return 46;
    case 44: return 53;
    case 45: return 64;
    case 46: case 47: return 71;
    case 50: return 20;
    case 60: return 42;
    // The last two bytes of the fixed part hold the text length, which includes the terminating
    // zero.
    case 70: return 171 + (unsigned short)I16(p + 169);
    case 71: return 187 + (unsigned short)I16(p + 185);
    case 80: return 48;
    case 81: return 34 + (unsigned short)I16(p + 32);
    case 82: return 46;
    case 90: case 91: return 2;
    case 100: return 8;
    case 110: return 161;
    case 200: return 4;
    case 250: return 6 + I32(p + 2);
    }
    return 0;
}

// Makes the block large enough for needed bytes, counted from its start. It may move the block, so
// pointers into the data taken earlier must not be used afterwards.
void GLIB_ByteBufferEnsure(BYTE_BUFFER* b, long long needed)
{
    // Everything below end has already been written, so the block is known to cover it and the
    // size query can be skipped.
    if (needed < b->end)
        return;
    if (b->data && (long long)GlobalSize(b->data) > needed)
        return;
    // Allocates a tenth of the capacity ahead to avoid a reallocation for each record. With
    // position 5000, capacity 200000 and needed 5100, the new size is 25000. The capacity limits
    // this reserve but never the bytes really needed.
    long long size = needed > b->position + b->capacity / 10 ? needed : b->position + b->capacity / 10;
    if (size > b->capacity)
        size = b->capacity;
    if (size < needed)
        size = needed;
    b->data = b->data ? MEM_Realloc(b->data, size) : MEM_Alloc(size);
}

// Raises the capacity by a third, and by at least 200000 bytes, until count more bytes fit. A
// capacity of 900000 grows to 1200000. The block is then brought to the new capacity at once.
static void GrowCapacity(BYTE_BUFFER* b, int count)
{
    long long p = b->position;
    bool grown = false;
    while (b->capacity < p + count) {
        long long step = b->capacity / 3 > 200000 ? b->capacity / 3 : 200000;
        b->capacity += step;
        grown = true;
    }
    if (grown)
        b->data = MEM_Realloc(b->data, b->capacity);
    GLIB_ByteBufferEnsure(b, p + count);
}

// Writes at the current position, which may lie before the end and then overwrites. Returns the
// position after the new bytes.
long long GLIB_ByteBufferAppend(BYTE_BUFFER* b, const void* bytes, int count)
{
    GrowCapacity(b, count);
    if (count > 0)
        memcpy((char*)b->data + b->position, bytes, count);
    b->position += count;
    // end marks the furthest byte ever reached, so writing in the middle does not lower it.
    if (b->end < b->position)
        b->end = b->position;
    return b->position;
}

// Like appending, but the caller fills the count bytes through the returned pointer. The pointer
// holds only until the buffer grows again.
void* GLIB_ByteBufferReserve(BYTE_BUFFER* b, int count)
{
    GrowCapacity(b, count);
    void* p = (char*)b->data + b->position;
    b->position += count;
    if (b->end < b->position)
        b->end = b->position;
    return p;
}

// Writes one record at the buffer's position: the opcode, the fixed fields, then coordinate arrays
// or a data block. The arguments carry no type information, so the caller must pass exactly the
// types read here, in this order.
void GLIB_EncodeCommand(int op, BYTE_BUFFER* buffer, va_list ap)
{
    Rec r;
    r.b(op);
    const double* xs = nullptr;
    const double* ys = nullptr;
    int n = 0;
    const void* tail = nullptr;
    int tailLength = 0;
    switch (op) {
    case 10: case 82: {
        for (int k = 0; k < 4; ++k) r.d(va_arg(ap, double));
        r.s(va_arg(ap, int));
        r.i(va_arg(ap, int));
        if (op == 82) r.d(va_arg(ap, double));
        break;
    }
    case 15: case 16: case 17: {
        // The arrays are only remembered here. They are appended behind the fixed part, all x
        // values before all y values.
        n = va_arg(ap, int);
        xs = va_arg(ap, const double*);
        ys = va_arg(ap, const double*);
        r.i(n);
        r.s(va_arg(ap, int));
        r.i(va_arg(ap, int));
        if (op == 16) {
            r.s(va_arg(ap, int));
            r.i(va_arg(ap, int));
            r.b(va_arg(ap, int));
        }
        break;
    }
    case 20: case 30: case 31: case 40: case 41: case 43: case 44: case 45: case 46: case 47: {
        // Seven doubles is the case for opcodes 45, 46 and 47.
        int reals = op == 20 ? 4 : (op == 30 || op == 31) ? 3 : (op == 40 || op == 41) ? 5 : (op == 43 || op == 44) ? 5 : 7;
        for (int k = 0; k < reals; ++k) r.d(va_arg(ap, double));
        // Circles and axis-only ellipses, opcodes 30, 31, 43 and 44, and the rectangle have no
        // direction field.
        if (op == 40 || op == 41 || op >= 45) r.s(va_arg(ap, int));  // direction
        r.s(va_arg(ap, int));                                           // line style
        r.i(va_arg(ap, int));                                           // colour
        // The filled shapes add a 16-bit value, a 32-bit colour and one byte. These 7 bytes are
        // the difference between sizes 30 and 37 or 48 and 55.
        if (op == 20 || op == 31 || op == 41 || op == 44 || op == 46 || op == 47) {
            r.s(va_arg(ap, int));
            r.i(va_arg(ap, int));
            r.b(va_arg(ap, int));
        }
        break;
    }
    case 50:
        r.d(va_arg(ap, double));
        r.d(va_arg(ap, double));
        r.i(va_arg(ap, int));
        break;
    case 60:
        r.d(va_arg(ap, double));
        r.d(va_arg(ap, double));
        r.s(va_arg(ap, int));
        r.i(va_arg(ap, int));
        r.i(va_arg(ap, int));
        r.d(va_arg(ap, double));
        r.d(va_arg(ap, double));
        break;
    case 70: case 71: {
        double x = va_arg(ap, double), y = va_arg(ap, double);
        // For opcode 71 these two arrive before the text but are stored after the attribute block,
        // so they wait in locals.
        double h = 0, limit = 0;
        if (op == 71) {
            h = va_arg(ap, double);
            limit = va_arg(ap, double);
        }
        const char* text = va_arg(ap, const char*);
        const GLIB_TEXT_ATTR* block = va_arg(ap, const GLIB_TEXT_ATTR*);
        r.d(x);
        r.d(y);
        r.raw(block, sizeof(GLIB_TEXT_ATTR));
        if (op == 71) {
            r.d(h);
            r.d(limit);
        }
        // The terminating zero is stored too, which lets the replay pass a pointer into the record
        // as an ordinary string.
        int L = (int)strlen(text) + 1;
        // The colour is not an argument: the one current at recording time is frozen into the
        // record.
        r.i(GLIB_Attr.colour);
        r.s(L);
        tail = text;
        tailLength = L;
        break;
    }
    case 80:
        r.d(va_arg(ap, double));
        r.d(va_arg(ap, double));
        r.s(va_arg(ap, int));
        r.s(va_arg(ap, int));
        r.i(va_arg(ap, int));
        for (int k = 0; k < 3; ++k) r.q(va_arg(ap, long long));
        break;
    case 81: {
        for (int k = 0; k < 4; ++k) r.d(va_arg(ap, double));
        int D = va_arg(ap, int);
        tail = va_arg(ap, const void*);
        tailLength = D;
        r.s(D);
        break;
    }
    case 90: case 91: r.s(va_arg(ap, int)); break;
    case 100: r.d(va_arg(ap, double)); break;
    case 110: {
        // Image: the placement block as given, x, y, width, height and the affine map.
        r.raw(va_arg(ap, const void*), sizeof(GLIB_IMAGE_PLACEMENT));
        for (int k = 0; k < 4; ++k) r.d(va_arg(ap, double));
        const double* m = va_arg(ap, const double*);
        // A missing map is stored as the identity to keep the record at its fixed 161 bytes. The
        // replay turns the identity back into a null pointer.
        static const double kIdentity[6] = {1, 0, 0, 1, 0, 0};
        r.raw(m ? m : kIdentity, 48);
        break;
    }
    case 200: r.i(va_arg(ap, int)); break;
    case 250: {
        r.s(va_arg(ap, int));
        int D = va_arg(ap, int);
        tail = va_arg(ap, const void*);
        tailLength = D;
        // This length has 32 bits, so the size limit for texts and opcode 81 does not apply to
        // caller data.
        r.i(D);
        break;
    }
    default:
        DIAG_LibraryError(0, kFile, __LINE__);
    }
    // The order of the appends is the record layout: fixed part, then x array and y array, or the
    // text or data block.
    GLIB_ByteBufferAppend(buffer, r.buf, r.n);
    if (xs) {
        GLIB_ByteBufferAppend(buffer, xs, 8 * n);
        GLIB_ByteBufferAppend(buffer, ys, 8 * n);
    }
    if (tail && tailLength > 0)
        GLIB_ByteBufferAppend(buffer, tail, tailLength);
}

// Appends a command to the open segment and returns the segment's length afterwards. A segment
// must be open and have a buffer. An oversized text or block leaves the list unchanged, and the
// old length is returned.
long long GLIB_RecordCommand(int op, ...)
{
    short seg = GLIB_State.openSegment;
    if (seg < 0 || seg >= GLIB_SEGMENT_COUNT || !GLIB_Segments[seg].buffer)
        DIAG_LibraryError(0, kFile, __LINE__);
    GLIB_SEGMENT& s = GLIB_Segments[seg];
    va_list ap;
    va_start(ap, op);
    // Texts and data blocks beyond their 16-bit length fields are not recorded.
    if (op == 70 || op == 71 || op == 81) {
        // Reading arguments uses them up, so the length is looked up in a copy and the encoder
        // still starts at the first one.
        va_list peek;
        va_copy(peek, ap);
        long long length = 0;
        if (op == 81) {
            for (int k = 0; k < 4; ++k) va_arg(peek, double);
            length = va_arg(peek, int);
        } else {
            // Opcode 70 has two doubles before its text and opcode 71 has four.
            for (int k = 0; k < (op == 70 ? 2 : 4); ++k) va_arg(peek, double);
            length = (long long)strlen(va_arg(peek, const char*)) + 1;
        }
        va_end(peek);
        // The count includes the terminating zero, so the longest text recorded has 32766
        // characters.
        if (length > kMaxField) {
            va_end(ap);
            DIAG_Trace("GLIB_RecordCommand: opcode %d with %lld bytes not recorded\n", op, length);
            return s.length;
        }
    }
    // Replays and marker searches move the position, so it is set back to the end of the list
    // before writing.
    s.buffer->position = s.length;
    GLIB_EncodeCommand(op, s.buffer, ap);
    va_end(ap);
    s.length = s.buffer->position;
    return s.length;
}

namespace {
// Copies a coordinate array into a block of its own and shifts it.
double* CopyShifted(const unsigned char* p, int n, double d)
{
    // A separate block gives the drawing calls aligned doubles and leaves the recorded coordinates
    // unshifted. The caller frees it with MEM_Free.
    double* out = (double*)MEM_Alloc(sizeof(double) * (n > 0 ? n : 1));
    memcpy(out, p, sizeof(double) * n);
    if (d != 0)
        for (int k = 0; k < n; ++k)
            out[k] += d;
    return out;
}
}  // namespace

// Draws the records between two byte offsets, shifted by the segment's offset. Both offsets must
// lie on record boundaries, since the byte at start is taken as an opcode. A nonzero background
// draws in the background colour, which removes an earlier drawing. Returns the number of the
// segment that was open before.
short GLIB_ReplaySegment(short n, short background, long long start, long long end)
{
    n = CheckSegment(n, __LINE__);
    GLIB_SEGMENT& s = GLIB_Segments[n];
    if (!s.buffer)
        return GLIB_State.openSegment;
    short saved = GLIB_State.openSegment;
    // No segment is open during the walk, so the drawing calls cannot append to the list being
    // read.
    GLIB_State.openSegment = -1;
    double dx = s.offsetX, dy = s.offsetY;
    int bg = GLIB_Attr.background;
    if (end > s.length)
        end = s.length;
    long long pos = start < 0 ? 0 : start;
    while (pos < end) {
        // The address is fetched again for each record, so a block that moved during the previous
        // draw is still followed.
        const unsigned char* base = (const unsigned char*)s.buffer->data;
        int op = base[pos];
        const unsigned char* p = base + pos + 1;
        int size = GLIB_SegmentRecordSize(op, p);
        if (size == 0)
            break;  // not an opcode of the list: the rest cannot be walked
        auto col = [&](int c) { return background ? bg : c; };
        // A fill colour of -1 is passed on unchanged even when drawing in the background colour.
        auto fillc = [&](int c) { return background && c != -1 ? bg : c; };
        switch (op) {
        case 10:
            GLIB_DrawLine(F64(p) + dx, F64(p + 8) + dy, F64(p + 16) + dx, F64(p + 24) + dy, I16(p + 32), col(I32(p + 34)));
            break;
        case 82:
            GLIB_DrawLineStyled(F64(p) + dx, F64(p + 8) + dy, F64(p + 16) + dx, F64(p + 24) + dy, I16(p + 32),
                                col(I32(p + 34)), F64(p + 38));
            break;
        case 15: case 16: case 17: {
            int k = I32(p);
            // This leaves only the switch. The position still moves on to the next record.
            if (k <= 0)
                break;
            int head = op == 16 ? 17 : 10;
            double* xs = CopyShifted(p + head, k, dx);
            // The y array starts 8 bytes per point after the x array. With 3 points in opcode 15,
            // x begins at p + 10 and y at p + 34.
            double* ys = CopyShifted(p + head + 8 * k, k, dy);
            if (op == 16)
                GLIB_DrawPolygon(k, xs, ys, I16(p + 4), col(I32(p + 6)), I16(p + 10), fillc(I32(p + 12)), p[16]);
            else
                GLIB_DrawPolyline(k, xs, ys, I16(p + 4), col(I32(p + 6)));
            MEM_Free(xs);
            MEM_Free(ys);
            break;
        }
        case 20:
            GLIB_DrawRectangle(F64(p) + dx, F64(p + 8) + dy, F64(p + 16) + dx, F64(p + 24) + dy, I16(p + 32),
                               col(I32(p + 34)), I16(p + 38), fillc(I32(p + 40)), p[44]);
            break;
        case 30:
            GLIB_DrawCircle(F64(p) + dx, F64(p + 8) + dy, F64(p + 16), I16(p + 24), col(I32(p + 26)));
            break;
        case 31:
            GLIB_DrawFilledCircle(F64(p) + dx, F64(p + 8) + dy, F64(p + 16), I16(p + 24), col(I32(p + 26)), I16(p + 30),
                                  fillc(I32(p + 32)), p[36]);
            break;
        case 40:
            GLIB_DrawArc(F64(p) + dx, F64(p + 8) + dy, F64(p + 16), F64(p + 24), F64(p + 32), I16(p + 40), I16(p + 42),
                         col(I32(p + 44)));
            break;
        case 41:
            GLIB_DrawFilledSector(F64(p) + dx, F64(p + 8) + dy, F64(p + 16), F64(p + 24), F64(p + 32), I16(p + 40),
                                  I16(p + 42), col(I32(p + 44)), I16(p + 48), fillc(I32(p + 50)), p[54]);
            break;
        case 43:
            GLIB_DrawEllipse(F64(p) + dx, F64(p + 8) + dy, F64(p + 16), F64(p + 24), F64(p + 32), I16(p + 40),
                             col(I32(p + 42)));
            break;
        case 44:
            GLIB_DrawFilledEllipse(F64(p) + dx, F64(p + 8) + dy, F64(p + 16), F64(p + 24), F64(p + 32), I16(p + 40),
                                   col(I32(p + 42)), I16(p + 46), fillc(I32(p + 48)), p[52]);
            break;
        case 45:
            GLIB_DrawEllipseArc(F64(p) + dx, F64(p + 8) + dy, F64(p + 16), F64(p + 24), F64(p + 32), F64(p + 40),
                                F64(p + 48), I16(p + 56), I16(p + 58), col(I32(p + 60)));
            break;
        case 46: case 47: {
            auto f = op == 46 ? GLIB_DrawFilledEllipseSector : GLIB_DrawEllipseChord;
            f(F64(p) + dx, F64(p + 8) + dy, F64(p + 16), F64(p + 24), F64(p + 32), F64(p + 40), F64(p + 48),
              I16(p + 56), I16(p + 58), col(I32(p + 60)), I16(p + 64), fillc(I32(p + 66)), p[70]);
            break;
        }
        case 50: GLIB_DrawPoint(F64(p) + dx, F64(p + 8) + dy, col(I32(p + 16))); break;
        case 60:
            GLIB_DrawMark(F64(p) + dx, F64(p + 8) + dy, I16(p + 16), col(I32(p + 18)), fillc(I32(p + 22)), F64(p + 26),
                          F64(p + 34));
            break;
        case 70: case 71: {
            // Text is drawn with the global attributes, so the recorded ones are put in their
            // place for this call. The caller's text attributes and colour are restored
            // afterwards.
            GLIB_TEXT_ATTR savedText = GLIB_Attr.text;
            int savedColour = GLIB_Attr.colour;
            memcpy(&GLIB_Attr.text, p + 16, sizeof(GLIB_TEXT_ATTR));
            int textColour = op == 70 ? I32(p + 165) : I32(p + 181);
            GLIB_Attr.colour = col(textColour);
            if (op == 70)
                GLIB_DrawText(F64(p) + dx, F64(p + 8) + dy, (const char*)p + 171);
            else
                GLIB_DrawTextMm(F64(p) + dx, F64(p + 8) + dy, F64(p + 165), F64(p + 173), (const char*)p + 187);
            GLIB_Attr.text = savedText;
            GLIB_Attr.colour = savedColour;
            break;
        }
        case 80:
            GLIB_DrawUserSymbol(F64(p) + dx, F64(p + 8) + dy, I16(p + 16), I16(p + 18), col(I32(p + 20)), I64(p + 24),
                                I64(p + 32), I64(p + 40));
            break;
        case 81:
            // Without a callback the record is passed over. Otherwise the data goes out as a copy
            // that is freed right after the call, so the receiver must not keep the pointer. The
            // fifth argument is -1 for a background replay, else 0.
            if (GLIB_Attr.areaCallback) {
                int D = (unsigned short)I16(p + 32);
                void* data = MEM_Alloc(D > 0 ? D : 1);
                memcpy(data, p + 34, D);
                GLIB_DrawByCallback(F64(p) + dx, F64(p + 8) + dy, F64(p + 16), F64(p + 24), background ? -1 : 0,
                                    data, (short)D);
                MEM_Free(data);
            }
            break;
        // These three change drawing state and not the picture, so they affect the records that
        // follow.
        case 90: GLIB_SetDrawMode(I16(p)); break;
        case 91: GLIB_SetFillEnable(I16(p)); break;
        case 100: GLIB_SetLineWidth(F64(p)); break;
        case 110: {
            GLIB_IMAGE_PLACEMENT image;
            // The placement is copied out because its fields lie unaligned in the record. The four
            // sizes follow at 81 and the map at 81 + 32 = 113.
            memcpy(&image, p, sizeof image);
            double m[6];
            memcpy(m, p + 113, sizeof m);
            const bool identity = m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1 && m[4] == 0 && m[5] == 0;
            GLIB_DrawImage(&image, F64(p + 81) + dx, F64(p + 89) + dy, F64(p + 97), F64(p + 105), identity ? nullptr : m);
            break;
        }
        default: break;  // markers and caller data draw nothing here
        }
        pos += 1 + size;
    }
    // The position is left behind the last record walked, and a later marker search starts from
    // there.
    s.buffer->position = pos;
    // Pending drawing is flushed before the earlier segment is made current again.
    GLIB_FlushDrawing();
    GLIB_State.openSegment = saved;
    return saved;
}

// Searches from the buffer's current position, not from the start, so callers set it first. It
// finds the first marker with the given value and then counts k further markers of whatever value.
// With markers 5, 7 and 9, asking for 5 with k = 1 gives the offset of 7. A hit moves the position
// there. A miss returns the length and leaves the position alone. A segment without a buffer gives
// -1.
long long GLIB_FindSegmentMarker(short n, int marker, int k)
{
    n = CheckSegment(n, __LINE__);
    GLIB_SEGMENT& s = GLIB_Segments[n];
    if (!s.buffer)
        return -1;
    long long pos = s.buffer->position;
    int count = -1;
    while (pos < s.length) {
        const unsigned char* base = (const unsigned char*)s.buffer->data;
        int op = base[pos];
        const unsigned char* p = base + pos + 1;
        int size = GLIB_SegmentRecordSize(op, p);
        if (size == 0)
            break;
        if (op == 200) {
            // Only the first match starts the count. From then on each marker adds to it, whatever
            // its value.
            if (count < 0 && I32(p) == marker)
                count = 0;
            if (count >= 0) {
                if (count == k) {
                    s.buffer->position = pos;
                    return pos;
                }
                ++count;
            }
        }
        pos += 1 + size;
    }
    return s.length;
}

namespace {
// Turns two marker values into byte offsets. A first of -1 means the start of the list and a last
// of -2 its end. Otherwise the span ends at the marker following last, so that last's own records
// belong to it. With markers 5, 7 and 9, the range 5 to 7 ends where 9 begins.
bool SegmentSpan(short n, int first, int last, long long* start, long long* end)
{
    GLIB_SEGMENT& s = GLIB_Segments[n];
    if (!s.buffer)
        return false;
    // The first search must begin at the start. The second goes on from where the first one
    // stopped, so last is looked for only at or after first.
    s.buffer->position = 0;
    *start = first == -1 ? 0 : GLIB_FindSegmentMarker(n, first, 0);
    *end = last == -2 ? s.length : GLIB_FindSegmentMarker(n, last, 1);
    // Keeps the span from having a negative length, which would otherwise corrupt the length
    // arithmetic of a deletion.
    if (*end < *start)
        *end = *start;
    return true;
}
}  // namespace

// Replays the records between two markers and returns the whole segment's length, or 0 when it has
// no buffer.
long long GLIB_ReplaySegmentRange(short n, short background, int first, int last)
{
    n = CheckSegment(n, __LINE__);
    long long start, end;
    if (!SegmentSpan(n, first, last, &start, &end))
        return 0;
    GLIB_ReplaySegment(n, background, start, end);
    // The replay stops at the end of the range, so the position is moved to the end of the list.
    GLIB_Segments[n].buffer->position = GLIB_Segments[n].length;
    return GLIB_Segments[n].length;
}

// Closes the gap by moving the records behind the range down. Offsets into the list that were
// taken earlier at or after the range no longer fit.
void GLIB_DeleteSegmentRange(short n, int first, int last)
{
    n = CheckSegment(n, __LINE__);
    long long start, end;
    if (!SegmentSpan(n, first, last, &start, &end))
        return;
    GLIB_SEGMENT& s = GLIB_Segments[n];
    long long rest = s.length - end;
    // Nothing has to move when the range reaches the end. Otherwise, with length 1000 and a range
    // from 300 to 450, 550 bytes move to 300 and the length becomes 850.
    if (rest > 0)
        MEM_CopyBufferRange(s.buffer, start, s.buffer, end, rest);
    s.length -= end - start;
    s.buffer->position = s.length;
    // Appending only ever raises end, so it is lowered here by hand to match the shortened list.
    s.buffer->end = s.length;
}

// Frees the list and can be called again for the same segment. If the segment was open it is
// closed as well, because recording needs a buffer.
void GLIB_DeleteSegment(short n)
{
    n = CheckSegment(n, __LINE__);
    GLIB_SEGMENT& s = GLIB_Segments[n];
    if (s.buffer)
        MEM_FreeBuffer(s.buffer);
    s.buffer = nullptr;
    s.length = 0;
    if (GLIB_State.openSegment == n)
        GLIB_State.openSegment = -1;
}
