// Display-list segments: recording of drawing calls into byte buffers, replay, marker search
// and range removal; the byte-buffer growth they use.
#pragma once
#include "glib/glib.h"
#include <cstdarg>

long long GLIB_RecordCommand(int opcode, ...);
void GLIB_EncodeCommand(int opcode, BYTE_BUFFER* buffer, va_list args);
short GLIB_ReplaySegment(short n, short background, long long start, long long end);
long long GLIB_ReplaySegmentRange(short n, short background, int first, int last);
void GLIB_DeleteSegmentRange(short n, int first, int last);
void GLIB_DeleteSegment(short n);
long long GLIB_FindSegmentMarker(short n, int marker, int k);
long long GLIB_ByteBufferAppend(BYTE_BUFFER* buffer, const void* bytes, int count);
void* GLIB_ByteBufferReserve(BYTE_BUFFER* buffer, int count);
void GLIB_ByteBufferEnsure(BYTE_BUFFER* buffer, long long neededEnd);
// Size of the record of one command (without its opcode byte), read at p (just after the opcode).
int GLIB_SegmentRecordSize(int opcode, const unsigned char* p);

inline long long GLIB_FindSegmentCommand(short n, int marker, int k) { return GLIB_FindSegmentMarker(n, marker, k); }
