// Streaming XML reader: declaration, nodes, attributes, roots.
#include "data/xml_reader.h"

#include <string.h>

#include <string>
#include <vector>

#include "sys/msg_box.h"
#include "sys/sys_text.h"

namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Text setting that keeps the string's room: the reader sets the same few strings for every node.
inline void SetText(CString* s, const char* p, int n)
{
    char* b = s->GetBufferSetLength(n);
    if (n > 0)
        memcpy(b, p, (size_t)n);
}

inline void AppendText(CString* s, const char* p, int n)
{
    int old = s->GetLength();
    char* b = s->GetBufferSetLength(old + n);
    if (n > 0)
        memcpy(b + old, p, (size_t)n);
}

inline void ClearText(CString* s) { s->GetBufferSetLength(0); }

void SetError(TB_XML_CLASS* x, int code)
{
    if (x->errorCode == XML_ERR_NONE) {
        x->errorCode = code;
        x->errorLine = x->lineCount;
    }
    x->nodeType = XML_NODE_EOF;
}

// The current scan position in the current line.
inline char* Cur(TB_XML_CLASS* x) { return x->line + x->scanPosition; }
inline bool AtLineEnd(TB_XML_CLASS* x) { return x->scanPosition >= x->lineLength; }

// Reads the next line; false (and the end-of-file mark) at the end of the file.
bool NextLine(TB_XML_CLASS* x)
{
    if (IMP_TextFileNextLine(x))
        return true;
    x->endOfFile = 1;
    return false;
}

// Skips blanks and tabs across lines; NULL at the end of the file.
char* SkipBlanks(TB_XML_CLASS* x)
{
    char* p = IMP_TextFileSkipBlanks(x);
    if (!p)
        x->endOfFile = 1;
    return p;
}

// Moves past the next occurrence of the text (across lines); false at the end of the file.
bool SkipPast(TB_XML_CLASS* x, const char* text)
{
    if (IMP_TextFileFindText(x, text))
        return true;
    x->endOfFile = 1;
    return false;
}

// Appends bytes to a text that has a limit; false (with the error set) when the limit is passed.
bool AppendLimited(TB_XML_CLASS* x, CString* out, const char* p, int n, int limit, int code)
{
    if (out->GetLength() + (long long)n > limit) {
        SetError(x, code);
        return false;
    }
    AppendText(out, p, n);
    return true;
}

// A name at the scan position, ended by a blank, a tab, '>', "/>", '=' (when stopAtEquals) or the
// end of the line. The scan position is left at the character that ended it.
bool ReadName(TB_XML_CLASS* x, CString* name, bool stopAtEquals)
{
    const char* s = Cur(x);
    const char* p = s;
    while (*p && !IsBlank(*p) && *p != '>' && !(p[0] == '/' && p[1] == '>') && !(stopAtEquals && *p == '='))
        ++p;
    if (p - s > XML_MAX_NAME) {
        SetError(x, XML_ERR_NAME_TOO_LONG);
        return false;
    }
    SetText(name, s, (int)(p - s));
    x->scanPosition += p - s;
    return true;
}

// Reads a quoted value after its opening quote (the scan position just after it), up to the next
// quote of the same kind; lines are joined by a blank. The scan position moves past the closing
// quote. False at the end of the file or when the value is too long.
bool ReadQuoted(TB_XML_CLASS* x, char quote, CString* value)
{
    ClearText(value);
    for (;;) {
        const char* s = Cur(x);
        const char* q = strchr(s, quote);
        if (q) {
            if (!AppendLimited(x, value, s, (int)(q - s), XML_MAX_VALUE, XML_ERR_VALUE_TOO_LONG))
                return false;
            x->scanPosition += (q - s) + 1;
            return true;
        }
        if (!AppendLimited(x, value, s, (int)strlen(s), XML_MAX_VALUE, XML_ERR_VALUE_TOO_LONG))
            return false;
        if (!NextLine(x)) {
            SetError(x, XML_ERR_UNTERMINATED);
            return false;
        }
        if (!AppendLimited(x, value, " ", 1, XML_MAX_VALUE, XML_ERR_VALUE_TOO_LONG))
            return false;
    }
}

// Passes over markup that starts with "<!" or "<?" at the scan position. False at the end of the
// file.
bool SkipMarkup(TB_XML_CLASS* x)
{
    const char* p = Cur(x);
    if (strncmp(p, "<!--", 4) == 0) {
        x->scanPosition += 4;
        return SkipPast(x, "-->");
    }
    if (strncmp(p, "<![CDATA[", 9) == 0) {
        x->scanPosition += 9;
        return SkipPast(x, "]]>");
    }
    if (p[1] == '?') {
        x->scanPosition += 2;
        return SkipPast(x, "?>");
    }
    // A declaration such as DOCTYPE: up to its '>' outside quotes and outside an internal subset
    // in brackets (whose entity declarations are not expanded).
    x->scanPosition += 2;
    int depth = 0;
    char quote = 0;
    for (;;) {
        while (!AtLineEnd(x)) {
            char c = *Cur(x);
            x->scanPosition++;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                if (depth > 0)
                    --depth;
            } else if (c == '>' && depth == 0) {
                return true;
            }
        }
        if (!NextLine(x))
            return false;
    }
}

int ReadEndTag(TB_XML_CLASS* x)
{
    x->scanPosition += 2;
    x->emptyElement = 0;
    if (!ReadName(x, &x->endTagName, false))
        return x->nodeType;
    if (!AtLineEnd(x))
        x->scanPosition++;  // the character that ended the name
    x->nodeType = XML_NODE_END;
    return x->nodeType;
}

// One attribute at the scan position (not a blank, not the end of the tag), read into slot
// *used of the attribute array, which then counts it. False when the tag cannot go on (end of the
// file or an error).
bool ReadAttribute(TB_XML_CLASS* x, INT_PTR* used)
{
    if (*used >= XML_MAX_ATTRIBUTES) {
        SetError(x, XML_ERR_TOO_MANY_ATTRIBUTES);
        return false;
    }
    if (*used >= x->attributes.GetSize())
        x->attributes.SetSize(*used + 1, 8);
    XML_ATTRI& a = x->attributes[*used];
    if (!ReadName(x, &a.name, true))
        return false;
    char* p = SkipBlanks(x);
    if (!p)
        return false;
    if (*p != '=') {
        // A name without a value is not an attribute; a stray character is passed over.
        if (a.name.IsEmpty() && !(p[0] == '/' && p[1] == '>') && p[0] != '>')
            x->scanPosition++;
        return true;
    }
    x->scanPosition++;
    p = SkipBlanks(x);
    if (!p)
        return false;
    if (*p == '"' || *p == '\'') {
        // A value in double or single quotes, as XML allows either.
        char quote = *p;
        x->scanPosition++;
        if (!ReadQuoted(x, quote, &a.value))
            return false;
        ++*used;
        return true;
    }
    // An unquoted value is not XML: it is passed over.
    return ReadName(x, &a.value, false);
}

int ReadStartTag(TB_XML_CLASS* x)
{
    x->nodeType = XML_NODE_START;
    x->emptyElement = 0;
    ClearText(&x->endTagName);
    x->scanPosition++;
    INT_PTR used = 0;
    struct Trim {
        TB_XML_CLASS* x;
        INT_PTR* used;
        ~Trim()
        {
            if (x->attributes.GetSize() > *used)
                x->attributes.SetSize(*used);
        }
    } trim = {x, &used};
    if (!ReadName(x, &x->elementName, false))
        return x->nodeType;
    for (;;) {
        if (AtLineEnd(x) || IsBlank(*Cur(x))) {
            if (!SkipBlanks(x)) {
                SetError(x, XML_ERR_UNTERMINATED);
                return x->nodeType;
            }
        }
        const char* p = Cur(x);
        if (p[0] == '/' && p[1] == '>') {
            x->scanPosition += 2;
            x->emptyElement = 1;
            x->nodeType = XML_NODE_END;
            return x->nodeType;
        }
        if (p[0] == '>') {
            x->scanPosition++;
            return x->nodeType;
        }
        if (!ReadAttribute(x, &used)) {
            if (x->errorCode == XML_ERR_NONE)
                SetError(x, XML_ERR_UNTERMINATED);
            return x->nodeType;
        }
    }
}

// The text of the element whose start tag was the last node: up to its end tag, lines joined by
// a single blank.
int ReadElementText(TB_XML_CLASS* x)
{
    ClearText(&x->text);
    for (;;) {
        const char* s = Cur(x);
        const char* lt = strchr(s, '<');
        if (lt) {
            if (!AppendLimited(x, &x->text, s, (int)(lt - s), XML_MAX_TEXT, XML_ERR_TEXT_TOO_LONG))
                return x->nodeType;
            x->scanPosition += lt - s;
            if (lt[1] != '/') {
                // Mixed content: the text ends before the next tag, which is read next.
                x->nodeType = XML_NODE_TEXT;
                return x->nodeType;
            }
            x->scanPosition += 2;
            const char* n = Cur(x);
            const char* e = n;
            while (*e && *e != '>' && !IsBlank(*e))
                ++e;
            if (e - n > XML_MAX_NAME) {
                SetError(x, XML_ERR_NAME_TOO_LONG);
                return x->nodeType;
            }
            SetText(&x->endTagName, n, (int)(e - n));
            x->emptyElement = 0;
            x->scanPosition += e - n;
            const char* gt = strchr(Cur(x), '>');
            if (gt)
                x->scanPosition += (gt - Cur(x)) + 1;
            else
                x->scanPosition = x->lineLength;
            x->nodeType = XML_NODE_ELEMENT;
            return x->nodeType;
        }
        if (!AppendLimited(x, &x->text, s, (int)strlen(s), XML_MAX_TEXT, XML_ERR_TEXT_TOO_LONG))
            return x->nodeType;
        // The text goes on in the next line that is not blank.
        char* p = NULL;
        for (;;) {
            if (!NextLine(x)) {
                SetError(x, XML_ERR_UNTERMINATED);
                return x->nodeType;
            }
            while (!AtLineEnd(x) && IsBlank(*Cur(x)))
                x->scanPosition++;
            if (!AtLineEnd(x)) {
                p = Cur(x);
                break;
            }
        }
        if (*p != '<' || p[1] != '/') {
            int len = x->text.GetLength();
            if (len > 0 && x->text[len - 1] != ' ')
                if (!AppendLimited(x, &x->text, " ", 1, XML_MAX_TEXT, XML_ERR_TEXT_TOO_LONG))
                    return x->nodeType;
        }
    }
}

// Text outside an element: passed over up to the next '<'.
int SkipText(TB_XML_CLASS* x)
{
    for (;;) {
        const char* s = Cur(x);
        const char* lt = strchr(s, '<');
        if (lt) {
            x->scanPosition += lt - s;
            x->nodeType = XML_NODE_TEXT;
            return x->nodeType;
        }
        if (!NextLine(x)) {
            x->nodeType = XML_NODE_EOF;
            return x->nodeType;
        }
    }
}

}  // namespace

TB_XML_CLASS::TB_XML_CLASS() : utf8(1), latin1(0), codePage(0), nodeType(0), emptyElement(0), errorCode(0), errorLine(0), endOfFile(0)
{
    IMP_TextFileConstruct(this);
}

TB_XML_CLASS::~TB_XML_CLASS() {}

void XML_Construct(TB_XML_CLASS* x)
{
    x->version.Empty();
    x->utf8 = 1;
    x->latin1 = 0;
    x->codePage = 0;
    x->encodingName.Empty();
    x->nodeType = 0;
    x->elementName.Empty();
    x->endTagName.Empty();
    x->attributes.RemoveAll();
    x->text.Empty();
    x->emptyElement = 0;
    x->errorCode = XML_ERR_NONE;
    x->errorLine = 0;
    x->endOfFile = 0;
}

void XML_Destroy(TB_XML_CLASS* x) { delete x; }

namespace {

// The value of a pseudo-attribute of the declaration (name, blanks, "=", blanks, a value in
// double or single quotes); false when it is not there.
bool DeclarationValue(const char* text, const char* name, CString* value)
{
    size_t n = strlen(name);
    for (const char* p = strstr(text, name); p; p = strstr(p + 1, name)) {
        if (p > text && !IsBlank(p[-1]))
            continue;  // part of another name
        const char* q = p + n;
        while (IsBlank(*q))
            ++q;
        if (*q != '=')
            continue;
        ++q;
        while (IsBlank(*q))
            ++q;
        if (*q != '"' && *q != '\'')
            continue;
        const char* v = q + 1;
        const char* e = strchr(v, *q);
        *value = e ? CString(v, (int)(e - v)) : CString(v);
        return true;
    }
    return false;
}

// How the bytes of a file in the named encoding are read.
struct ENCODING_READING {
    unsigned char utf8, latin1;
    unsigned int codePage;  // converted through this code page; 0 for none
};

bool IsOneOf(const CString& name, const char* const* names, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (_stricmp(name, names[i]) == 0)
            return true;
    return false;
}

// The number after a prefix ("windows-1252" with "windows-"), compared without regard to case;
// -1 when the name is not the prefix and digits only.
int NumberAfter(const CString& name, const char* prefix)
{
    size_t n = strlen(prefix);
    if ((size_t)name.GetLength() <= n || _strnicmp(name, prefix, n) != 0)
        return -1;
    int v = 0;
    for (const char* p = (const char*)name + n; *p; ++p) {
        if (*p < '0' || *p > '9' || v > 100000)
            return -1;
        v = v * 10 + (*p - '0');
    }
    return v;
}

// The reading of an encoding name, compared without regard to case and with its registered
// aliases; false for a name the reader cannot read (an unknown name, or a code page the system
// does not convert).
bool EncodingOfName(const CString& name, ENCODING_READING* out)
{
    static const char* const kShiftJis[] = {"Shift_JIS", "Shift-JIS", "SJIS", "MS_Kanji", "csShiftJIS",
                                            "Windows-31J", "csWindows31J", "CP932", "MS932", "x-sjis"};
    static const char* const kUtf8[] = {"UTF-8", "csUTF8", "UTF8"};
    // A byte-oriented file that names UTF-16 can only be read as UTF-8 (text written as UTF-16
    // and saved as UTF-8 keeps its declaration); a real UTF-16 file is converted as it is read.
    static const char* const kUtf16[] = {"UTF-16", "UTF-16LE", "UTF-16BE", "csUnicode", "ISO-10646-UCS-2", "UCS-2"};
    static const char* const kLatin1[] = {"ISO-8859-1", "ISO_8859-1", "ISO_8859-1:1987", "latin1", "l1",
                                          "IBM819", "CP819", "csISOLatin1", "iso-ir-100"};
    static const char* const kAscii[] = {"US-ASCII", "ASCII", "ANSI_X3.4-1968", "ISO646-US", "us", "csASCII"};
    static const char* const kEucJp[] = {"EUC-JP", "eucJP", "x-euc-jp", "csEUCPkdFmtJapanese",
                                         "Extended_UNIX_Code_Packed_Format_for_Japanese"};
    *out = ENCODING_READING{0, 0, 0};
    if (IsOneOf(name, kShiftJis, sizeof kShiftJis / sizeof *kShiftJis) ||
        IsOneOf(name, kAscii, sizeof kAscii / sizeof *kAscii))
        return true;  // the program's code page, or bytes that are the same in it
    if (IsOneOf(name, kUtf8, sizeof kUtf8 / sizeof *kUtf8) || IsOneOf(name, kUtf16, sizeof kUtf16 / sizeof *kUtf16)) {
        out->utf8 = 1;
        return true;
    }
    if (IsOneOf(name, kLatin1, sizeof kLatin1 / sizeof *kLatin1)) {
        out->latin1 = 1;
        return true;
    }
    unsigned int cp = 0;
    int n;
    if (IsOneOf(name, kEucJp, sizeof kEucJp / sizeof *kEucJp))
        cp = 20932;
    else if ((n = NumberAfter(name, "windows-")) >= 1250 && n <= 1258)
        cp = (unsigned)n;
    else if ((n = NumberAfter(name, "cp")) >= 1250 && n <= 1258)
        cp = (unsigned)n;
    else if ((n = NumberAfter(name, "ISO-8859-")) >= 2 && n <= 15)
        cp = 28590u + (unsigned)n;
    if (cp == 0 || !IsValidCodePage(cp))
        return false;
    out->codePage = cp;
    return true;
}

// ISO-8859-1 is the first 256 code points: each byte is its own character.
void Latin1ToAnsi(const char* text, CString* out)
{
    std::wstring wide;
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p)
        wide += (wchar_t)*p;
    int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, NULL, 0, NULL, NULL);
    std::vector<char> ansi(n > 0 ? n : 1, 0);
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), n, NULL, NULL);
    *out = ansi.data();
}

// Text of another code page through UTF-16 into the program's code page.
void CodePageToAnsi(unsigned int codePage, const char* text, CString* out)
{
    int w = MultiByteToWideChar(codePage, 0, text, -1, NULL, 0);
    if (w <= 0) {
        *out = text;
        return;
    }
    std::vector<wchar_t> wide((size_t)w);
    MultiByteToWideChar(codePage, 0, text, -1, wide.data(), w);
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, NULL, 0, NULL, NULL);
    std::vector<char> ansi(n > 0 ? n : 1, 0);
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, ansi.data(), n, NULL, NULL);
    *out = ansi.data();
}

const int kMaxDeclaration = 4096;

}  // namespace

// The declaration is optional: when the file does not begin with one (after blanks and a UTF-8
// byte-order mark, which the line reader leaves out), nothing is read and the file is UTF-8, as
// XML has it. A UTF-16 file has been converted to UTF-8 by the line reader, whatever its
// declaration names.
const char* XML_CheckDeclaration(TB_XML_CLASS* x)
{
    x->eolMode = 2;
    x->version.Empty();
    x->encodingName.Empty();
    const bool converted = x->sourceEncoding != TEXT_FILE_BYTES;
    if (converted)
        x->utf8 = 1, x->latin1 = 0, x->codePage = 0;
    char* p = SkipBlanks(x);
    if (!p)
        return NULL;
    if (strncmp(p, "<?xml", 5) != 0 || !(IsBlank(p[5]) || p[5] == 0 || p[5] == '?'))
        return NULL;  // no declaration: the first node is read from here
    x->scanPosition += 5;
    // The pseudo-attributes up to "?>", over lines when the declaration is written over several.
    CString rest = " ";  // every name then follows a blank
    for (;;) {
        const char* start = Cur(x);
        const char* close = strstr(start, "?>");
        if (close) {
            AppendText(&rest, start, (int)(close - start));
            x->scanPosition += (close - start) + 2;
            break;
        }
        AppendText(&rest, start, (int)strlen(start));
        AppendText(&rest, " ", 1);
        if (rest.GetLength() > kMaxDeclaration || !NextLine(x)) {
            SetError(x, XML_ERR_UNTERMINATED);
            return NULL;
        }
    }
    DeclarationValue(rest, "version", &x->version);
    CString name;
    if (DeclarationValue(rest, "encoding", &name) && !converted) {
        ENCODING_READING e;
        if (!EncodingOfName(name, &e)) {
            // Text that cannot be converted is not read at all: the reading stops here.
            x->encodingName = name;
            SetError(x, XML_ERR_ENCODING);
            return NULL;
        }
        x->utf8 = e.utf8, x->latin1 = e.latin1, x->codePage = e.codePage;
    }
    return x->version.IsEmpty() ? NULL : (const char*)x->version;
}

CString XML_ToAnsi(const TB_XML_CLASS* x, const char* raw)
{
    CString out;
    if (x->utf8)
        SYS_Utf8ToAnsi(raw, &out);
    else if (x->latin1)
        Latin1ToAnsi(raw, &out);
    else if (x->codePage)
        CodePageToAnsi(x->codePage, raw, &out);
    else
        out = raw;
    return out;
}

int XML_NextNode(TB_XML_CLASS* x)
{
    if (x->errorCode != XML_ERR_NONE) {
        x->nodeType = XML_NODE_EOF;
        return x->nodeType;
    }
    for (;;) {
        char* p = SkipBlanks(x);
        if (!p) {
            x->nodeType = XML_NODE_EOF;
            return x->nodeType;
        }
        if (p[0] == '<' && p[1] == '/')
            return ReadEndTag(x);
        if (p[0] == '<' && (p[1] == '!' || p[1] == '?')) {
            // Markup is passed over and the node after it is read.
            if (!SkipMarkup(x)) {
                SetError(x, XML_ERR_UNTERMINATED);
                return x->nodeType;
            }
            continue;
        }
        if (p[0] == '<')
            return ReadStartTag(x);
        if (x->nodeType == XML_NODE_START)
            return ReadElementText(x);
        return SkipText(x);
    }
}

int XML_NextUntilEnd(TB_XML_CLASS* x, const char* endName)
{
    if (!endName)
        endName = "";
    switch (XML_NextNode(x)) {
    case XML_NODE_END:
        return x->endTagName == endName ? 2 : 1;
    case XML_NODE_EOF:
        return 2;
    case XML_NODE_START:
        return 0;
    default:
        return 1;
    }
}

short XML_FindRoot(TB_XML_CLASS* x, const char* endName)
{
    static const char* const kRoots[] = {"LandXML", "tsf:TSFormControlData", "RoadGmxml"};
    for (;;) {
        int t = XML_NextNode(x);
        if (t == XML_NODE_END && endName && x->endTagName == endName)
            return XML_ROOT_END_FIRST;
        if (t == XML_NODE_EOF)
            return XML_ROOT_NONE;
        if (t == XML_NODE_START)
            for (short i = 0; i < 3; ++i)
                if (x->elementName == kRoots[i])
                    return i;
    }
}

const char* XML_FindAttribute(TB_XML_CLASS* x, const char* name)
{
    for (INT_PTR i = 0; i < x->attributes.GetSize(); ++i)
        if (x->attributes[i].name == name)
            return x->attributes[i].value;
    return NULL;
}

CString XML_GetAttribute(TB_XML_CLASS* x, const char* name)
{
    const char* v = XML_FindAttribute(x, name);
    if (!v)
        return CString();
    return XML_ToAnsi(x, v);
}

int XML_SplitBlanks(const char* text, CStringArray* pieces)
{
    pieces->RemoveAll();
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        if (!*p)
            break;
        const char* s = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            ++p;
        pieces->Add(CString(s, (int)(p - s)));
    }
    return (int)pieces->GetSize();
}

int XML_ReadUntil(const char* text, const char* stops, CString* out)
{
    size_t n = strcspn(text, stops);
    *out = CString(text, (int)n);
    return (int)n;
}

void XML_ClearAttributes(TB_XML_CLASS* x) { x->attributes.RemoveAll(); }

bool XML_IsElementNode(const TB_XML_CLASS* x)
{
    return x->nodeType == XML_NODE_START || (x->nodeType == XML_NODE_END && x->emptyElement);
}

int XML_GetError(const TB_XML_CLASS* x) { return x->errorCode; }

const char* XML_ErrorDescription(int code)
{
    switch (code) {
    case XML_ERR_NONE: return "";
    case XML_ERR_NAME_TOO_LONG: return "XMLの要素名または属性名が長すぎます。";
    case XML_ERR_VALUE_TOO_LONG: return "XMLの属性値が長すぎます。";
    case XML_ERR_TOO_MANY_ATTRIBUTES: return "XMLのタグの属性が多すぎます。";
    case XML_ERR_TEXT_TOO_LONG: return "XMLの要素の文字列が長すぎます。";
    case XML_ERR_ENCODING: return "XMLファイルの文字コードには対応していません。";
    case XML_ERR_NUMBER: return "XMLの数値が正しくありません。";
    default: return "XMLファイルが途中で終わっています。";
    }
}

CString XML_DescribeError(const TB_XML_CLASS* x)
{
    if (x->errorCode == XML_ERR_ENCODING) {
        CString t;
        t.Format("encoding 指定[ %s ]の文字コードには対応していません。", (const char*)x->encodingName);
        return t;
    }
    if (x->errorCode == XML_ERR_NUMBER) {
        CString t;
        t.Format("%s\n[ %s ]", XML_ErrorDescription(x->errorCode), (const char*)x->badNumber);
        return t;
    }
    return XML_ErrorDescription(x->errorCode);
}

void XML_SetNumberError(TB_XML_CLASS* x, const char* what)
{
    if (x->errorCode != XML_ERR_NONE)
        return;
    x->badNumber = what;
    if (x->badNumber.GetLength() > 200)
        x->badNumber = x->badNumber.Left(200) + "...";
    SetError(x, XML_ERR_NUMBER);
}

CString XML_GetErrorText(const TB_XML_CLASS* x)
{
    if (x->errorCode == XML_ERR_NONE)
        return CString();
    CString t;
    t.Format("%s\n\n行：%d", (const char*)XML_DescribeError(x), x->errorLine);
    return t;
}
