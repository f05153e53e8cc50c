// XML reader: declaration and encoding, node types, attributes, markup, roots and hostile files.
#include <gtest/gtest.h>

#include <ctype.h>

#include <string>

#include "data/xml_reader.h"
#include "support/fake_msgbox.h"
#include "xml_fixture.h"

namespace {

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Writes the nodes up to the end of the file as one string, so that a test can compare a whole
// file at once. Each node starts with its number: 1 start tag, 4 end tag or empty element, 2 text
// together with its end tag, 0 text alone, 8 end. For example <r><a x="1"/></r> gives "1:r[]
// 4:a[x=1] 4:/r 8". The limit ends the loop even if the reader never reports the end.
std::string Trace(TB_XML_CLASS& x, int limit = 200)
{
    std::string out;
    for (int i = 0; i < limit; ++i) {
        int t = XML_NextNode(&x);
        if (!out.empty()) out += " ";
        // An empty element and a real end tag both arrive as XML_NODE_END, and only emptyElement
        // tells them apart. The first has a name and attributes to print, the second just
        // endTagName.
        if (t == XML_NODE_START || (t == XML_NODE_END && x.emptyElement)) {
            out += std::to_string(t) + ":" + (const char*)x.elementName + "[";
            for (INT_PTR k = 0; k < x.attributes.GetSize(); ++k) {
                if (k) out += "|";
                out += std::string(x.attributes[k].name) + "=" + (const char*)x.attributes[k].value;
            }
            out += "]";
        } else if (t == XML_NODE_END) {
            out += "4:/" + std::string(x.endTagName);
        } else if (t == XML_NODE_ELEMENT) {
            // One call returns the text and has already consumed the end tag after it, so no
            // separate 4 follows for that element.
            out += "2:" + std::string(x.text) + "</" + (const char*)x.endTagName + ">";
        } else if (t == XML_NODE_TEXT) {
            out += "0";
        } else {
            // Any other result, the end of the file included, is written as 8 and ends the trace.
            out += "8";
            break;
        }
    }
    return out;
}

// An open reader on a file of its own. Members are destroyed in reverse order, so x goes before
// dir removes the folder that holds its file.
struct XmlFile {
    XmlScratch dir;
    TB_XML_CLASS x;
    explicit XmlFile(const std::string& bytes)
    {
        std::string p = dir.Write("t.xml", bytes);
        // The ASSERT macros return from the function they stand in and cannot be used in a
        // constructor, so a failed open is recorded and the test body still runs.
        EXPECT_EQ(0, IMP_TextFileOpen(&x, p.c_str()));
    }
};

struct NodeCase {
    const char* name;
    const char* body;
    const char* trace;
};

class XmlNodes : public ::testing::TestWithParam<NodeCase> {};

TEST_P(XmlNodes, GivesTheNodesInOrder)
{
    FakeMessageBoxes boxes;
    XmlFile f(std::string(kDecl) + GetParam().body);
    ASSERT_STREQ("1.0", XML_CheckDeclaration(&f.x));
    // The trace is a std::string, so this compares the characters and not two pointers.
    EXPECT_EQ(GetParam().trace, Trace(f.x));
    EXPECT_EQ(0u, boxes.Count());
}

// The expected traces fix these rules. A line break inside a value or text becomes one blank
// together with the blanks around it, so "one\r\n   two" reads "one two". Blanks before the text
// are dropped, but those before the end tag on the same line stay: "  x  " gives "x  ". Entities
// are not expanded, not even those the DOCTYPE declares. Comments, CDATA sections and instructions
// yield no node. A value without quotes is not taken as an attribute.
const NodeCase kNodeCases[] = {
    {"Simple", "<a x=\"1\" y=\"two words\">text</a>", "1:a[x=1|y=two words] 2:text</a> 8"},
    {"AttributesOverLines", "<a\r\n  x=\"1\"\r\n\ty=\"2\">\r\n</a>", "1:a[x=1|y=2] 4:/a 8"},
    {"SingleQuotes", "<a x='1 2' y=\"2\"/>", "4:a[x=1 2|y=2] 8"},
    {"QuotesInsideTheOtherQuotes", "<a t='say \"hi\"' u=\"it's\">x</a>", "1:a[t=say \"hi\"|u=it's] 2:x</a> 8"},
    {"SingleQuotesOverLines", "<a x='1\r\n2' y = '3'>t</a>", "1:a[x=1 2|y=3] 2:t</a> 8"},
    {"UnquotedValueNotTaken", "<a x=1 y='2'/>", "4:a[y=2] 8"},
    {"EmptyElementWithBlank", "<a x=\"1\" />", "4:a[x=1] 8"},
    {"EmptyElementWithoutBlank", "<r><a/><b/></r>", "1:r[] 4:a[] 4:b[] 4:/r 8"},
    {"TextOverThreeLines", "<t>one\r\n   two \r\n\r\n\tthree</t>", "1:t[] 2:one two three</t> 8"},
    {"EntitiesStayAsWritten", "<a v=\"&amp;&#65;\">&lt;x&gt;</a>", "1:a[v=&amp;&#65;] 2:&lt;x&gt;</a> 8"},
    {"StartThenEndGivesNoText", "<a></a>", "1:a[] 4:/a 8"},
    {"BlanksBeforeEndTagKept", "<a>  x  </a>", "1:a[] 2:x  </a> 8"},
    {"CommentIsPassedOver", "<a><!-- <b x=\"1\"/> --><c/></a>", "1:a[] 4:c[] 4:/a 8"},
    {"CommentInsideText", "<p><!-- c -->1 2 3</p>", "1:p[] 2:1 2 3</p> 8"},
    {"DoctypeWithEntities", "<!DOCTYPE r [<!ENTITY e \"x>y\"><!ENTITY f \"&e;&e;&e;\">]>\r\n<r>&f;</r>",
     "1:r[] 2:&f;</r> 8"},
    {"CdataAndInstructionsPassedOver", "<r><![CDATA[<x>]]><?pi a=\"b\"?><y/></r>", "1:r[] 4:y[] 4:/r 8"},
    {"TextOutsideElements", "<r><a/>stray<b/></r>", "1:r[] 4:a[] 0 4:b[] 4:/r 8"},
    {"PrefixedNames", "<tsf:X rgm:a=\"1\">v</tsf:X>", "1:tsf:X[rgm:a=1] 2:v</tsf:X> 8"},
    {"ValueWithGreaterThan", "<a v=\"1>2\" w=\"\"/>", "4:a[v=1>2|w=] 8"},
    {"StrayCharactersInTag", "<a \"q\" / b=\"1\">t</a>", "1:a[b=1] 2:t</a> 8"},
};

// GoogleTest accepts only letters, digits and underscores in these names, so a new case needs a
// name of that form, different from the others.
INSTANTIATE_TEST_SUITE_P(Cases, XmlNodes, ::testing::ValuesIn(kNodeCases),
                         [](const ::testing::TestParamInfo<NodeCase>& i) { return std::string(i.param.name); });

// ---- declaration and encoding ----------------------------------------------------------

// How the attribute's text is written and read.
enum { AS_SHIFT_JIS, AS_UTF8, AS_LATIN1, AS_EUC_JP, AS_CYRILLIC };

struct EncodingCase {
    const char* declaration;  // the pseudo-attributes after "<?xml"
    // One of the AS_ values. It is also the index into texts in the test below, so the enum and
    // that array must keep the same order.
    int reading;
};

class XmlEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(XmlEncoding, SetsTheConversionOfAttributes)
{
    FakeMessageBoxes boxes;
    const EncodingCase& c = GetParam();
    // The attribute holds 日本 in UTF-8 or Shift-JIS, 日本ｱ in EUC-JP, "§°" in ISO-8859-1 or
    // "Д" in windows-1251, as the file says; the program's code page is Shift-JIS.
    struct Text {
        // What is written to the file, and what the caller should get after conversion to the
        // program's code page.
        std::string bytes;
        const char* shown;
    };
    const Text texts[] = {{"日本", "日本"},
                          {u8"日本", "日本"},
                          {"\xA7\xB0", "§°"},
                          {"\xC6\xFC\xCB\xDC\x8E\xB1", "日本ｱ"},
                          {"\xC4", "Д"}};
    const Text& t = texts[c.reading];
    XmlFile f(std::string("<?xml ") + c.declaration + "?>\n<a n=\"" + t.bytes + "\"/>");
    XML_CheckDeclaration(&f.x);
    // These cases have no names of their own, so each check prints the declaration to show which
    // one failed.
    EXPECT_EQ(XML_ERR_NONE, XML_GetError(&f.x)) << c.declaration;
    // Shift-JIS, EUC-JP and windows-1251 all leave both flags at 0. For them only the converted
    // text below shows that the right conversion was chosen.
    EXPECT_EQ(c.reading == AS_UTF8 ? 1 : 0, f.x.utf8) << c.declaration;
    EXPECT_EQ(c.reading == AS_LATIN1 ? 1 : 0, f.x.latin1) << c.declaration;
    EXPECT_STREQ("1.0", f.x.version) << c.declaration;
    ASSERT_EQ(XML_NODE_END, XML_NextNode(&f.x));
    // XML_GetAttribute converts the value, while XML_FindAttribute on the next line gives the raw
    // bytes. Comparing both shows that conversion happens on reading and leaves the stored value
    // unchanged.
    EXPECT_STREQ(t.shown, XML_GetAttribute(&f.x, "n")) << c.declaration;
    EXPECT_STREQ(t.bytes.c_str(), XML_FindAttribute(&f.x, "n"));  // stored as in the file
    EXPECT_EQ(0u, boxes.Count()) << c.declaration;
}

// Names are compared without regard to case, with their registered aliases, in either quotes.
const EncodingCase kEncodings[] = {
    {"version=\"1.0\" encoding=\"Shift-JIS\"", AS_SHIFT_JIS},
    {"version=\"1.0\" encoding=\"Shift_JIS\"", AS_SHIFT_JIS},
    {"version=\"1.0\" encoding=\"shift_jis\"", AS_SHIFT_JIS},
    {"version=\"1.0\" encoding=\"shift-jis\"", AS_SHIFT_JIS},
    {"version='1.0' encoding='Shift-JIS'", AS_SHIFT_JIS},
    {"version=\"1.0\" encoding = 'SJIS' standalone=\"yes\"", AS_SHIFT_JIS},
    {"version=\"1.0\" encoding=\"Windows-31J\"", AS_SHIFT_JIS},
    {"version=\"1.0\" encoding=\"cp932\"", AS_SHIFT_JIS},
    {"version=\"1.0\" encoding=\"UTF-8\"", AS_UTF8},
    {"version=\"1.0\" encoding=\"utf-8\"", AS_UTF8},
    {"version='1.0' encoding='Utf-8'", AS_UTF8},
    {"version=\"1.0\"", AS_UTF8},
    {"version=\"1.0\" encoding=\"UTF8\"", AS_UTF8},
    // Text written as UTF-16 and saved as UTF-8 keeps its declaration: the bytes are UTF-8.
    {"version=\"1.0\" encoding=\"utf-16\"", AS_UTF8},
    {"version=\"1.0\" encoding=\"iso-8859-1\"", AS_LATIN1},
    {"version=\"1.0\" encoding=\"ISO-8859-1\"", AS_LATIN1},
    {"version=\"1.0\" encoding='EUC-JP'", AS_EUC_JP},
    {"version=\"1.0\" encoding=\"euc-jp\"", AS_EUC_JP},
    {"version=\"1.0\" encoding=\"windows-1251\"", AS_CYRILLIC},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlEncoding, ::testing::ValuesIn(kEncodings));

TEST(XmlDeclaration, UsAsciiIsReadAsItStands)
{
    FakeMessageBoxes boxes;
    XmlFile f("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<a n=\"plain\"/>");
    XML_CheckDeclaration(&f.x);
    // Neither flag is set, as with Shift-JIS, and plain ASCII text comes out unchanged.
    EXPECT_EQ(0, f.x.utf8);
    EXPECT_EQ(0, f.x.latin1);
    ASSERT_EQ(XML_NODE_END, XML_NextNode(&f.x));
    EXPECT_STREQ("plain", XML_GetAttribute(&f.x, "n"));
    EXPECT_EQ(0u, boxes.Count());
}

// An encoding the reader cannot convert stops the reading at the declaration: no node is read,
// so no text of the file is ever taken garbled. The callers show the error.
class XmlUnreadableEncoding : public ::testing::TestWithParam<const char*> {};

TEST_P(XmlUnreadableEncoding, StopsTheReading)
{
    FakeMessageBoxes boxes;
    XmlFile f(std::string("<?xml version=\"1.0\" encoding=\"") + GetParam() + "\"?>\n<LandXML n=\"x\"/>");
    // A null version alone does not mean failure, since a file without a version gives null too.
    // The error code on the next line tells the two apart.
    EXPECT_EQ(nullptr, XML_CheckDeclaration(&f.x));
    EXPECT_EQ(XML_ERR_ENCODING, XML_GetError(&f.x));
    // The error is lasting: both reading a node and searching for a root act as if the file had
    // ended, although <LandXML> follows the declaration.
    EXPECT_EQ(XML_NODE_EOF, XML_NextNode(&f.x));
    EXPECT_EQ(XML_ROOT_NONE, XML_FindRoot(&f.x, NULL));
    EXPECT_EQ(std::string("encoding 指定[ ") + GetParam() + " ]の文字コードには対応していません。\n\n行：1",
              (const char*)XML_GetErrorText(&f.x));
    EXPECT_EQ(0u, boxes.Count());
}

// "EUC" is refused although "EUC-JP" is accepted, so part of a known name is not enough.
INSTANTIATE_TEST_SUITE_P(Names, XmlUnreadableEncoding,
                         ::testing::Values("ISO-2022-JP", "x-mac-bogus", "windows-9999", "UTF-32", "EUC"));

// How a file may begin: with or without a declaration, a byte-order mark, a declaration over
// several lines, UTF-16 in either byte order. The root's attribute holds 日本 in every case.
struct StartCase {
    const char* name;
    // A std::string and not a char pointer, because UTF-16 text contains zero bytes that would cut
    // a C string short.
    std::string bytes;
    const char* version;  // what XML_CheckDeclaration gives
};

// Gives the text as UTF-16 bytes in the chosen order, with a byte-order mark unless mark is false.
// The letter '<' is 0x003C, so it becomes 3C 00 in little-endian and 00 3C in big-endian order.
std::string Wide(const std::u16string& text, bool bigEndian, bool mark = true)
{
    std::string out;
    auto unit = [&](char16_t c) {
        char lo = (char)(c & 0xFF), hi = (char)(c >> 8);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    if (mark)
        unit(0xFEFF);
    for (char16_t c : text)
        unit(c);
    return out;
}

class XmlStarts : public ::testing::TestWithParam<StartCase> {};

TEST_P(XmlStarts, FindTheRootAndConvertTheText)
{
    FakeMessageBoxes boxes;
    const StartCase& c = GetParam();
    XmlFile f(c.bytes);
    const char* v = XML_CheckDeclaration(&f.x);
    // EXPECT_STREQ treats two null pointers as equal, so this also covers the files without a
    // declaration.
    EXPECT_STREQ(c.version, v) << c.name;
    // XML_FindRoot stops with the reader on the root's start tag. Its attributes can therefore be
    // read next, and the following XML_NextNode gives the root's first child.
    ASSERT_EQ(XML_ROOT_LANDXML, XML_FindRoot(&f.x, NULL)) << c.name;
    EXPECT_STREQ("日本", XML_GetAttribute(&f.x, "n")) << c.name;
    EXPECT_EQ(XML_ERR_NONE, XML_GetError(&f.x)) << c.name;
    ASSERT_EQ(XML_NODE_END, XML_NextNode(&f.x)) << c.name;
    EXPECT_STREQ("Surfaces", f.x.elementName) << c.name;
    EXPECT_EQ(0u, boxes.Count()) << c.name;
}

// A missing declaration is no error: the version is null and the text is read as UTF-8, or as
// UTF-16 if the mark says so. In the last case the file declares Shift_JIS but starts with a
// UTF-16 mark, and the mark wins.
const StartCase kStarts[] = {
    {"no declaration", u8"<LandXML n=\"日本\">\r\n<Surfaces/></LandXML>\r\n", nullptr},
    {"blank lines, no declaration", u8"\r\n  \r\n<LandXML n='日本'><Surfaces/></LandXML>", nullptr},
    {"UTF-8 mark before the declaration", std::string("\xEF\xBB\xBF") + u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML n=\"日本\"><Surfaces/></LandXML>", "1.0"},
    {"UTF-8 mark, no declaration", std::string("\xEF\xBB\xBF") + u8"<LandXML n=\"日本\"><Surfaces/></LandXML>", nullptr},
    {"declaration over lines", "<?xml version=\"1.0\"\r\n      encoding=\"Shift_JIS\"\r\n?>\r\n<LandXML n=\"日本\"><Surfaces/></LandXML>", "1.0"},
    {"UTF-16 little-endian", Wide(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<LandXML n=\"日本\">\r\n<Surfaces/>\r\n</LandXML>\r\n", false), "1.0"},
    {"UTF-16 big-endian, no declaration", Wide(u"<LandXML n=\"日本\"><Surfaces/></LandXML>", true), nullptr},
    {"UTF-16 declaring another encoding", Wide(u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><LandXML n=\"日本\"><Surfaces/></LandXML>", false), "1.0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlStarts, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<StartCase>& i) {
                             std::string n;
                             // The names contain blanks, commas and hyphens, which GoogleTest does
                             // not accept, so "UTF-16 little-endian" becomes
                             // "UTF_16_little_endian". The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (const char* p = i.param.name; *p; ++p)
                                 n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });

TEST(XmlDeclaration, UnclosedDeclarationStopsTheReading)
{
    FakeMessageBoxes boxes;
    // No "?>" follows, so the tags after it count as part of the declaration and <LandXML> is not
    // found as a root.
    XmlFile f("<?xml version=\"1.0\"\n encoding=\"UTF-8\"\n<LandXML>\n</LandXML>\n");
    EXPECT_EQ(nullptr, XML_CheckDeclaration(&f.x));
    EXPECT_EQ(XML_ERR_UNTERMINATED, XML_GetError(&f.x));
    EXPECT_EQ(XML_ROOT_NONE, XML_FindRoot(&f.x, NULL));
    EXPECT_EQ(0u, boxes.Count());
}

TEST(XmlDeclaration, EmptyVersionGivesNull)
{
    XmlFile f("<?xml encoding=\"UTF-8\"?><a/>");
    EXPECT_EQ(nullptr, XML_CheckDeclaration(&f.x));
    // The version is missing but the declaration is closed, so reading goes on, unlike after an
    // unclosed or unreadable one.
    EXPECT_EQ(XML_NODE_END, XML_NextNode(&f.x));
}

TEST(XmlDeclaration, OnlyTheDeclarationsOwnValuesCount)
{
    FakeMessageBoxes boxes;
    // The root has a version and an encoding as well. If the reader looked past "?>", it would
    // return "1.2" or fail on "bogus".
    XmlFile f("<?xml encoding=\"Shift-JIS\"?><LandXML version=\"1.2\" encoding=\"bogus\">");
    EXPECT_EQ(nullptr, XML_CheckDeclaration(&f.x));
    EXPECT_EQ(0, f.x.utf8);
    EXPECT_EQ(0u, boxes.Count());
    EXPECT_EQ(XML_ROOT_LANDXML, XML_FindRoot(&f.x, NULL));
}

// ---- roots -----------------------------------------------------------------------------

struct RootCase {
    const char* body;
    // Passed to XML_FindRoot: an end tag of this name stops the search. With NULL the search can
    // run to the end of the file.
    const char* endName;
    short kind;
};

class XmlRoots : public ::testing::TestWithParam<RootCase> {};

TEST_P(XmlRoots, ClassifiesByTheFirstRootElement)
{
    XmlFile f(std::string(kDecl) + GetParam().body);
    XML_CheckDeclaration(&f.x);
    EXPECT_EQ(GetParam().kind, XML_FindRoot(&f.x, GetParam().endName));
}

// The result is 0 for LandXML, 1 for TSFormControlData, 2 for RoadGmxml, 9 if there is no root and
// -2 if the end tag comes first. Unknown elements are passed over, so a root may lie inside
// another element. Names are case-sensitive, which is why <landxml> gives 9. In the last case the
// commented tag and the empty <RoadGmxml/> do not count, and the final <LandXML> gives 0.
const RootCase kRoots[] = {
    {"<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\">", NULL, 0},
    {"<tsf:TSFormControlData xmlns:tsf=\"x\">", NULL, 1},
    {"<RoadGmxml>", NULL, 2},
    {"<Other><RoadGmxml>", NULL, 2},
    {"<landxml></landxml>", NULL, 9},
    {"<a></LandXML><LandXML>", "LandXML", -2},
    {"<!-- <LandXML> --><RoadGmxml/><LandXML>", NULL, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlRoots, ::testing::ValuesIn(kRoots));

// A start tag gives 0, the named end tag 2, and other nodes 1, a foreign end tag such as </x>
// included. The end of the file also gives 2, so a loop that waits for 2 ends even when the end
// tag is missing. There is no call for </b> because the text node has consumed it.
TEST(XmlUntilEnd, ResultsByNode)
{
    XmlFile f(std::string(kDecl) + "<a><b>t</b><c/></x></a>");
    XML_CheckDeclaration(&f.x);
    EXPECT_EQ(0, XML_NextUntilEnd(&f.x, "a"));  // <a>
    EXPECT_EQ(0, XML_NextUntilEnd(&f.x, "a"));  // <b>
    EXPECT_EQ(1, XML_NextUntilEnd(&f.x, "a"));  // text of b
    EXPECT_EQ(1, XML_NextUntilEnd(&f.x, "a"));  // <c/>
    EXPECT_EQ(1, XML_NextUntilEnd(&f.x, "a"));  // </x>
    EXPECT_EQ(2, XML_NextUntilEnd(&f.x, "a"));  // </a>
    EXPECT_EQ(2, XML_NextUntilEnd(&f.x, "a"));  // end of file
}

// ---- helpers ---------------------------------------------------------------------------

TEST(XmlHelpers, SplitBlanksDropsEmptyPieces)
{
    CStringArray a;
    // Runs of blanks and tabs count as one separator, and those at either end add no empty piece.
    EXPECT_EQ(3, XML_SplitBlanks("  1.5  -2\t3e2 ", &a));
    EXPECT_STREQ("1.5", a[0]);
    EXPECT_STREQ("-2", a[1]);
    EXPECT_STREQ("3e2", a[2]);
    EXPECT_EQ(0, XML_SplitBlanks("   ", &a));
    CString s;
    // The second argument is a set of stop characters, not a string to search for: "> " as a whole
    // does not occur in "abc>def", yet reading stops at '>'. The result is the number of
    // characters before the stop.
    EXPECT_EQ(3, XML_ReadUntil("abc>def", "> ", &s));
    EXPECT_STREQ("abc", s);
    // Without a stop character the whole text is taken, so the result is its length.
    EXPECT_EQ(3, XML_ReadUntil("xyz", ">", &s));
}

TEST(XmlHelpers, MissingAttribute)
{
    XmlFile f(std::string(kDecl) + "<a b=\"1\"/>");
    XML_CheckDeclaration(&f.x);
    XML_NextNode(&f.x);
    EXPECT_EQ(nullptr, XML_FindAttribute(&f.x, "c"));
    // XML_FindAttribute tells a missing attribute by null, while XML_GetAttribute gives an empty
    // string, which looks the same as an attribute with an empty value.
    EXPECT_TRUE(XML_GetAttribute(&f.x, "c").IsEmpty());
    EXPECT_EQ(nullptr, XML_FindAttribute(&f.x, "B"));  // exact names
    XML_ClearAttributes(&f.x);
    EXPECT_EQ(nullptr, XML_FindAttribute(&f.x, "b"));
}

// ---- hostile files ---------------------------------------------------------------------

struct HostileCase {
    const char* name;
    std::string body;
    int error;
};

class XmlHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(XmlHostile, StopsWithAnErrorAndStaysAtTheEnd)
{
    FakeMessageBoxes boxes;
    XmlFile f(std::string(kDecl) + GetParam().body);
    XML_CheckDeclaration(&f.x);
    // The largest case, DeepNesting, yields 200000 nodes, well below this bound. Reaching it means
    // the reader never came to the end, and the check after the loop then fails instead of the
    // test hanging.
    int guard = 0;
    while (XML_NextNode(&f.x) != XML_NODE_EOF && ++guard < 1000000) {
    }
    EXPECT_LT(guard, 1000000);
    EXPECT_EQ(GetParam().error, XML_GetError(&f.x));
    // Once the end is reached, further calls must keep giving it, after an error as well as after
    // a normal end.
    EXPECT_EQ(XML_NODE_EOF, XML_NextNode(&f.x));
    if (GetParam().error != XML_ERR_NONE) {
        // An error message must say in which line the reading stopped.
        EXPECT_NE(std::string::npos, std::string(XML_GetErrorText(&f.x)).find("行："));
    }
}

// HugeAttributeOverLines has lines of only 100 characters but about 2 million in all, so the limit
// must apply to the joined value and not to a line. In UnterminatedDoctype the "]>" stands inside
// quotes and does not close the DOCTYPE. Text cut off by the end of the file is an error, but
// missing end tags alone are not, because the reader does not check that tags are balanced.
// Nesting 100000 deep is accepted too.
const HostileCase kHostile[] = {
    {"HugeAttribute", "<a v=\"" + std::string(2 << 20, 'x') + "\"/>", XML_ERR_VALUE_TOO_LONG},
    {"HugeAttributeOverLines", "<a v=\"" + [] { std::string s; for (int i = 0; i < 20000; ++i) s += std::string(100, 'y') + "\n"; return s; }() + "\"/>",
     XML_ERR_VALUE_TOO_LONG},
    {"ManyAttributes", "<a " + [] { std::string s; for (int i = 0; i < 5000; ++i) s += "a" + std::to_string(i) + "=\"1\" "; return s; }() + "/>",
     XML_ERR_TOO_MANY_ATTRIBUTES},
    {"LongName", "<" + std::string(5000, 'n') + ">", XML_ERR_NAME_TOO_LONG},
    {"UnterminatedTag", "<LandXML><Surface name=\"a", XML_ERR_UNTERMINATED},
    {"UnterminatedTagAfterName", "<LandXML><Surface ", XML_ERR_UNTERMINATED},
    {"UnterminatedText", "<LandXML><P id=\"1\">1 2 3", XML_ERR_UNTERMINATED},
    {"UnterminatedComment", "<LandXML><!-- never closed", XML_ERR_UNTERMINATED},
    {"UnterminatedDoctype", "<!DOCTYPE x [ <!ENTITY a \"]>\" ", XML_ERR_UNTERMINATED},
    {"DeepNesting", [] { std::string s; for (int i = 0; i < 100000; ++i) s += "<d>"; for (int i = 0; i < 100000; ++i) s += "</d>"; return s; }(),
     XML_ERR_NONE},
    {"MissingEndTagsOnly", "<LandXML><Surfaces><Surface>", XML_ERR_NONE},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlHostile, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.name); });

}  // namespace
