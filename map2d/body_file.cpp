/*
 * Reads and writes the part of a versioned file behind its header area as one block of bytes. The
 * read checks the file's size before it makes room for the body; the write fills a temporary file
 * beside the target and then moves it over the old one. Both hold a MAP_QuietFiles while they use
 * the file layer, so that a failure is told through MAP_BodyProblem in the words of the caller's
 * MAP_BODY_TEXTS.
 */
#include "map2d/body_file.h"
#include "sys/sys_gui_thread.h"
#include "sys/msg_box.h"
#include "sys/s_file.h"

MAP_QuietFiles::MAP_QuietFiles() : saved_(FILE_Layer.quiet) { FILE_Layer.quiet = 1; }
MAP_QuietFiles::~MAP_QuietFiles() { FILE_Layer.quiet = saved_; }

void MAP_BodyProblem(const char* caption, const char* format, const char* path, const char* detail)
{
    CString text;
    text.Format(format, path, detail);
    MSG_Box(APP_BoxOwner(), text, caption, 0x2030);
}

bool MAP_ReadBody(const CString& path, short stored, long long maxBytes, const MAP_BODY_TEXTS& texts,
                  std::vector<unsigned char>& body)
{
    MAP_QuietFiles quiet;
    FILE_RECORD* f = FILE_OpenVersioned(path, "rb", stored);
    if (!f) {
        MAP_BodyProblem(texts.caption, texts.cannotRead, path, "ファイルの形式が違います。");
        return false;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f->handle, &size) || size.QuadPart < FILE_HEADER_AREA || size.QuadPart > maxBytes) {
        FILE_CloseVersioned(f);
        MAP_BodyProblem(texts.caption, texts.cannotRead, path, "大きさが不正です。");
        return false;
    }
    body.resize((size_t)(size.QuadPart - FILE_HEADER_AREA));
    // One item as long as the whole body is asked for, so a short read cannot pass as 1. A file of
    // just the header area gives an empty body and is accepted.
    size_t got = body.empty() ? 0 : FILE_Read(body.data(), body.size(), 1, f);
    FILE_CloseVersioned(f);
    if (!body.empty() && got != 1) {
        MAP_BodyProblem(texts.caption, texts.cannotRead, path, "読み込みに失敗しました。");
        return false;
    }
    return true;
}

int MAP_WriteBody(const CString& path, short version, const std::string& body, const MAP_BODY_TEXTS& texts)
{
    CString temp = path + ".tmp";
    bool ok = true;
    {
        MAP_QuietFiles quiet;
        FILE_RECORD* f = FILE_OpenVersioned(temp, "wb", version);
        if (!f) {
            ok = false;
        } else {
            f->quiet = 1;
            if (!body.empty() && FILE_Write(body.data(), body.size(), 1, f) != 1)
                ok = false;
            ok = ok && !f->writeFailed;
            // A failed close counts as a failed write too. writeFailed is looked at first because
            // the record must not be used after the close.
            if (FILE_CloseVersioned(f) != 0)
                ok = false;
        }
    }
    if (!ok || !MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temp);
        MAP_BodyProblem(texts.caption, texts.cannotWrite, path, texts.oldKept);
        return 1;
    }
    return 0;
}
