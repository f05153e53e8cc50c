// What the printing tests need of Wine to add its PostScript printer: the Unix name of a Windows
// path and ghostscript's PostScript printer description.
#pragma once
#include <string>

// The Unix file name of a Windows path under Wine; empty when not under Wine.
std::string TEST_UnixPath(const std::string& path);
// The Windows path of ghostscript's ghostpdf.ppd (the last version folder that has one); empty
// when ghostscript is not installed.
std::string TEST_GhostscriptPpd();
