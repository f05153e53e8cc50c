// The graphics library's message table: {kind, number, printf template}.
#pragma once

// Formats the message (kind is a two-character series such as " M", " R", " F") with the
// arguments into out (at least 1024 bytes); an unknown message gives "%s%4d：未登録エラーメッセージ".
void GLIB_FormatMessage(const char* kind, short number, char* out, ...);
// 0: found, the template is copied into out; 1: unknown, the "未登録" text is formatted into out.
int GLIB_LookupMessage(const char* kind, short number, char* out);
