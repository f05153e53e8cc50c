// LandXML surfaces registered into the data object and the 3D library, also through a restore.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/ctrl_load.h"
#include "data/landxml_register.h"
#include "data/save_file.h"
#include "support/fake_msgbox.h"
#include "survey3d/kep_lib.h"
#include "xml_fixture.h"

namespace {

const char kSurface[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2">
  <Units><Metric linearUnit="meter"/></Units>
  <Surfaces>
    <Surface name="design">
      <Definition surfType="TIN">
        <Pnts>
          <P id="1">1000.0 2000.0 10.0</P>
          <P id="2">1000.0 2010.0 11.0</P>
          <P id="3">1010.0 2010.0 12.0</P>
          <P id="4">1010.0 2000.0 13.0</P>
        </Pnts>
        <Faces>
          <F>1 2 3</F>
          <F>1 3 4</F>
        </Faces>
      </Definition>
    </Surface>
  </Surfaces>
</LandXML>
)";

TEST(LandXmlData, RegistersSurfacesWithTheirLibraryObjects)
{
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string file = dir.Write("s.xml", kSurface);
    std::unique_ptr<REGISTERED_DATA_CLASS> d(new REGISTERED_DATA_CLASS);
    EXPECT_EQ(2, LANDXML_ReadIntoData(d.get(), 1, file.c_str()));
    ASSERT_EQ(2, d->tinEntries.GetSize());
    ASSERT_EQ(2, d->surfaceObjects.GetSize());
    EXPECT_STREQ("design", d->tinEntries[1].name);
    EXPECT_STREQ(file.c_str(), d->tinEntries[1].file);
    EXPECT_EQ(0x4000B4FFu, d->tinEntries[1].style.colour1);
    ASSERT_NE(nullptr, d->surfaceObjects[1].object);
    EXPECT_EQ(2, d->surfaceObjects[1].object->KEP_GetTinCount());
    EXPECT_EQ(1, d->surfaceObjects[1].value);
    double x0, y0, z0, x1, y1, z1, ox, oy, oz;
    d->surfaceObjects[1].object->KEP_GetDataRange(&x0, &y0, &z0, &x1, &y1, &z1);
    d->surfaceObjects[1].object->KEP_GetOrigin(&ox, &oy, &oz);
    EXPECT_NEAR(2000.0, x0 + ox, 1e-6);  // easting
    EXPECT_NEAR(1010.0, y1 + oy, 1e-6);  // northing
    EXPECT_EQ(0u, boxes.Count());

    // Replacing: into the existing-ground entry.
    EXPECT_EQ(2, LANDXML_ReadIntoData(d.get(), 0, file.c_str()));
    ASSERT_EQ(2, d->tinEntries.GetSize());
    EXPECT_STREQ("design", d->tinEntries[0].name);
    ASSERT_NE(nullptr, d->surfaceObjects[0].object);
    EXPECT_EQ(2, d->surfaceObjects[0].object->KEP_GetTinCount());
}

TEST(LandXmlData, DamagedFileLeavesTheSurfaces)
{
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string good = dir.Write("s.xml", kSurface);
    std::string cut = dir.Write("cut.xml", std::string(kSurface).substr(0, 400));
    std::unique_ptr<REGISTERED_DATA_CLASS> d(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(2, LANDXML_ReadIntoData(d.get(), 0, good.c_str()));
    KEP_LIB_SUB_CLASS* before = d->surfaceObjects[0].object;
    EXPECT_EQ(0, LANDXML_ReadIntoData(d.get(), 0, cut.c_str()));
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_NE(std::string::npos, boxes.Boxes().back().text.find("XMLファイルが途中で終わっています。"));
    EXPECT_EQ(before, d->surfaceObjects[0].object);
    EXPECT_EQ(2, d->surfaceObjects[0].object->KEP_GetTinCount());
    EXPECT_STREQ(good.c_str(), d->tinEntries[0].file);
}

TEST(LandXmlData, RestoreReadsTheSurfacesAgain)
{
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string site = dir.MakeFolders("w\\site");
    dir.MakeFolders("w\\site\\data");
    dir.MakeFolders("w\\site\\tin");
    std::string file = site + "\\tin\\s.xml";
    XmlScratch::WriteFileBytes(file, kSurface);
    std::unique_ptr<REGISTERED_DATA_CLASS> a(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(2, LANDXML_ReadIntoData(a.get(), 1, file.c_str()));
    a->tinEntries[1].name = "renamed";
    std::string path = site + "\\data\\save_data.rvd";
    ASSERT_EQ(0, SAVE_WriteFile(a.get(), path.c_str()));
    std::unique_ptr<REGISTERED_DATA_CLASS> b(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(0, SAVE_ReadFile(b.get(), path.c_str()));
    ASSERT_EQ(2, b->tinEntries.GetSize());
    ASSERT_EQ(2, b->surfaceObjects.GetSize());
    EXPECT_STREQ("renamed", b->tinEntries[1].name);
    ASSERT_NE(nullptr, b->surfaceObjects[1].object);
    EXPECT_EQ(2, b->surfaceObjects[1].object->KEP_GetTinCount());
    std::string first = XmlScratch::ReadFileBytes(path);
    ASSERT_EQ(0, SAVE_WriteFile(b.get(), path.c_str()));
    EXPECT_EQ(first, XmlScratch::ReadFileBytes(path));
    EXPECT_EQ(0u, boxes.Count());
}

}  // namespace

namespace {

TEST(ControlDataLoad, RestoredSectionsGetTheirGroupsFromTheFiles)
{
    FakeMessageBoxes boxes;
    XmlScratch dir;
    std::string site = dir.MakeFolders("w\\site");
    dir.MakeFolders("w\\site\\data");
    std::string ctrl = site + "\\c.xml";
    XmlScratch::WriteFileBytes(ctrl, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tsf:TSFormControlData>\n"
                                     "<tsf:StructureType type=\"t\" stationType=\"SP\"/>\n"
                                     "<rgm:CRSs><rgm:CRS CRSName=\"C\"/></rgm:CRSs>\n</tsf:TSFormControlData>\n");
    std::unique_ptr<REGISTERED_DATA_CLASS> a(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(0, CTRL_LoadControlDataFile(a.get(), ctrl.c_str()));
    ASSERT_EQ(1, a->sectionGroups.GetSize());
    EXPECT_EQ(nullptr, a->sectionGroups[0]->reader);
    ASSERT_EQ(1, a->sectionGroups[0]->roadGmReaders.GetSize());
    EXPECT_EQ(nullptr, a->sectionGroups[0]->roadGmReaders[0]->reader);
    a->sectionEntries.SetSize(1);
    a->sectionEntries[0].file = ctrl.c_str();
    a->sectionEntries[0].name = "s";
    a->sectionEntries[0].shown = 1;
    std::string path = site + "\\data\\save_data.rvd";
    ASSERT_EQ(0, SAVE_WriteFile(a.get(), path.c_str()));

    std::unique_ptr<REGISTERED_DATA_CLASS> b(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(0, SAVE_ReadFile(b.get(), path.c_str()));
    ASSERT_EQ(1, b->sectionGroups.GetSize());
    ASSERT_EQ(1, b->sectionEntries.GetSize());
    EXPECT_EQ(1, b->sectionGroups[0]->stationType);
    EXPECT_STREQ("s", b->sectionEntries[0].name);
    EXPECT_STREQ(ctrl.c_str(), b->sectionEntries[0].file);
    EXPECT_EQ(0u, boxes.Count());

    // A file that is no longer control data: a message, and neither group nor entry.
    XmlScratch::WriteFileBytes(ctrl, "<?xml version=\"1.0\"?><Other/>");
    std::unique_ptr<REGISTERED_DATA_CLASS> c(new REGISTERED_DATA_CLASS);
    ASSERT_EQ(0, SAVE_ReadFile(c.get(), path.c_str()));
    EXPECT_EQ(0, c->sectionGroups.GetSize());
    EXPECT_EQ(0, c->sectionEntries.GetSize());
    EXPECT_EQ(1u, boxes.Count());
}

}  // namespace
