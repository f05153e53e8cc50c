/*
 * Finds error texts in a fixed table by kind and number and can fill in their arguments. Both
 * public functions search with Find and fall back on FormatUnknown, so an unknown pair still
 * yields a readable text.
 */
#include "glib/glib_message.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
struct MessageEntry {
    const char* kind;
    short number;
    const char* text;
};

// The texts serve as printf formats, so the arguments given to GLIB_FormatMessage must match them
// in order and type: 6201 needs a string and two doubles.
const MessageEntry kMessages[] = {
    {" M", 6201, "算術関数の引数が定義域外です。(%s, a1:%lE, a2:%lE)"},
    {" M", 6202, "算術関数の引数が無効です。(%s, a1:%lE, a2:%lE)"},
    {" M", 6203, "算術関数でオーバーフローが発生した。(%s, a1:%lE, a2:%lE)"},
    {" M", 6204, "算術関数で有効桁の一部が失われた。(%s, a1:%lE, a2:%lE)"},
    {" M", 6205, "算術関数で有効桁の全部が失われた。(%s, a1:%lE, a2:%lE)"},
    {" M", 6206, "算術関数でアンダーフローが発生した。(%s, a1:%lE, a2:%lE)"},
    {" R", 6003, "整数演算でゼロによる割り算が実行された。"},
    {" M", 6103, "実数演算でゼロによる割り算が実行された。"},
    {" M", 6104, "実数演算でオーバーフローが発生した。"},
    {" M", 6105, "実数演算でアンダーフローが発生した。"},
    {" M", 6101, "実数演算で無効な演算が行われました。"},
    {" F", 1001, "ファイル又はディレクトリが存在しません。"},
    {" F", 1002, "ファイルがすでに存在します。"},
    {" F", 1003, "引き数に誤りがあります。"},
    {" F", 1004, "オープン可能なファイルの数をオーバーしました。"},
    {" F", 1005, "メモリーがたりません。"},
    {" F", 1006, "ディスクに空がありません。"},
    {" F", 1007, "無効なハンドル又は読み書きモード違反。"},
    {" F", 1008, "ファイルサイズ以上のデータを入力しようとしました。"},
    {" F", 1009, "ファイルハンドルがオープンされていません。"},
    {" F", 1010, "ファイル形式が違います。"},
    {" F", 1011, "ファイルバージョンエラー。"},
    {" F", 1012, "ファイルが前回正常クローズされていません。"},
    {" F", 9010, "ファイル形式が違います。(%s)"},
    {" F", 9011, "ファイルバージョンエラー。(Ver.%d)"},
    {" F", 9012, "ファイルが前回正常クローズされていません。(PG:%s)"},
};

// Just the first two characters of kind are compared, including the leading blank: "M" alone does
// not find " M".
const MessageEntry* Find(const char* kind, short number)
{
    for (const auto& m : kMessages)
        if (m.number == number && strncmp(m.kind, kind, 2) == 0)
            return &m;
    return nullptr;
}

// Writes up to 1024 bytes, so out must be at least that large.
void FormatUnknown(const char* kind, short number, char* out)
{
    snprintf(out, 1024, "%s%4d：未登録エラーメッセージ", kind, number);
}
}  // namespace

int GLIB_LookupMessage(const char* kind, short number, char* out)
{
    const MessageEntry* m = Find(kind, number);
    if (!m) {
        FormatUnknown(kind, number, out);
        return 1;
    }
    // Copied as it stands, with any placeholders still in it.
    strcpy(out, m->text);
    return 0;
}

void GLIB_FormatMessage(const char* kind, short number, char* out, ...)
{
    const MessageEntry* m = Find(kind, number);
    if (!m) {
        FormatUnknown(kind, number, out);
        return;
    }
    va_list ap;
    va_start(ap, out);
    vsnprintf(out, 1024, m->text, ap);
    va_end(ap);
}
