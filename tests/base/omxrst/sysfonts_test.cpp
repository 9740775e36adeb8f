// The system's fonts: what fontconfig lists on this machine, and through
// a fake font service the names, scripts, skipped faces and the mapping
// of "fontmapper.aux".

#include "base/omxrst/sysfonts.h"

#include "base/low/environment.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/seams.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace sysfonts_test {

namespace {

// The font service is a plain function and cannot capture a test's data, so the faces reach it
// through this pointer. It must be set before FakeService is called.
std::vector<PLTFontFace>* gFaces = nullptr;

// Stands in for fontconfig. It hands out a copy of the test's faces and answers 1 for success,
// without looking at its first argument.
int FakeService(const std::vector<std::string>&, std::vector<PLTFontFace>* faces) {
  *faces = *gFaces;
  return 1;
}

// The answer 0 means that the service failed, which registering passes on as its own 0.
int NoService(const std::vector<std::string>&, std::vector<PLTFontFace>*) { return 0; }

// The family and the full name are the same here. A face without languages yields just the Western
// entry, and an outline of 0 marks a bitmap face, which registering leaves out.
PLTFontFace Face(const char* fullName, std::vector<std::string> languages = {}, int outline = 1) {
  PLTFontFace face;
  face.family = fullName;
  face.fullName = fullName;
  face.outline = outline;
  face.languages = std::move(languages);
  return face;
}

// A copy of the fields under test, with equality and printing so that whole lists can be compared
// in one EXPECT_EQ.
struct Registered {
  std::string name, faceName;
  int script;
  bool operator==(const Registered& o) const { return name == o.name && faceName == o.faceName && script == o.script; }
};
// GoogleTest finds this operator through the argument's namespace, so it has to stay in the same
// one as Registered.
std::ostream& operator<<(std::ostream& os, const Registered& r) {
  return os << "{" << r.name << ", " << r.faceName << ", " << r.script << "}";
}

// Keeps the order of the font list, which the tests rely on. A null face name becomes an empty
// string, and the copied strings remain valid after the list is released.
std::vector<Registered> Fonts() {
  std::vector<Registered> out;
  for (OMXFont_t* f = OMXGetFirstFont(); f; f = OMXGetNextFont(f))
    out.push_back({f->name, f->faceName ? f->faceName : "", f->script});
  return out;
}

// The list of names ends with a null pointer, and a null list gives an empty result.
std::vector<std::string> Scripts() {
  std::vector<std::string> out;
  for (char** s = REPGetListOfScript(); s && *s; ++s) out.push_back(*s);
  return out;
}

const char* gMapper = nullptr;
// Answers only for the mapping file and only while a test has set a path. The result is a malloc
// copy, so the pointer in gMapper itself is not given away.
char* FindMapper(const char* subdirectory, const char* name) {
  return gMapper && std::strcmp(name, "fontmapper.aux") == 0 ? strdup(gMapper) : nullptr;
  (void)subdirectory;
}

// The font list, the font service and the file finder are shared by the whole process. The list is
// emptied on entry as well, so fonts of an earlier test cannot mix in, and the destructor also
// runs when an ASSERT leaves the test early.
struct ServiceGuard {
  ServiceGuard() { OMXReleaseFontList(); }
  ~ServiceGuard() {
    OMXSetFontService(nullptr);
    IMPOverrideFindFileFunc(nullptr);
    OMXReleaseFontList();
  }
};

}  // namespace

TEST(SysFontsTest, FontconfigFontsOfThisMachineAreRegistered) {
  ServiceGuard guard;
  ASSERT_EQ(_OMXRegisterWindowsFonts(), 1);
  for (const char* name : {"DejaVu Sans\tWestern", "DejaVu Sans Mono\tWestern"}) {
    OMXFont_t* font = OMXGetFirstFont();
    while (font && std::strcmp(font->name, name) != 0) font = OMXGetNextFont(font);
    // This test asks the real fontconfig, so it needs the DejaVu fonts installed on the machine.
    ASSERT_NE(font, nullptr) << name << " (fonts-dejavu-core)";
    EXPECT_EQ(font->kind, OMX_FONT_SYSTEM);
    EXPECT_EQ(font->value, 1);
    ASSERT_NE(font->data, nullptr);
    // Thirteen characters are enough to tell the two names apart: after "DejaVu Sans" one goes on
    // with a blank and an M, the other with a tab.
    EXPECT_STREQ(static_cast<OMXSystemFontDescriptor_t*>(font->data)->family,
                 std::strncmp(name, "DejaVu Sans M", 13) == 0 ? "DejaVu Sans Mono" : "DejaVu Sans");
  }
  const std::vector<std::string> scripts = Scripts();
  ASSERT_FALSE(scripts.empty());
  EXPECT_EQ(scripts[0], "Western");
  for (size_t i = 0; i < scripts.size(); ++i)
    for (size_t j = i + 1; j < scripts.size(); ++j) EXPECT_NE(scripts[i], scripts[j]);
}

TEST(SysFontsTest, FacesAreNamedByScriptAndMapped) {
  ServiceGuard guard;
  TempDir dir;
  const std::string mapper = dir.file("fontmapper.aux");
  // The first line is in capitals and must still match "Times New Roman". The second would match
  // only the start of that name and must not be taken.
  WriteFile(mapper, "TIMES NEW ROMAN: Times-Roman\nTimes: Wrong\n");
  gMapper = mapper.c_str();
  IMPOverrideFindFileFunc(FindMapper);
  // The second Alpha must not be registered again. Beta brings two languages and so gets three
  // entries, Western, Thai and Arabic, while "Open Sans Bold" has no mapping and just loses its
  // blanks.
  std::vector<PLTFontFace> faces = {
      Face("Alpha"),           Face("Alpha"),         Face("Beta", {"th", "ar"}), Face("Gamma Bitmap", {}, 0),
      Face("Times New Roman"), Face("Open Sans Bold")};
  gFaces = &faces;
  OMXSetFontService(FakeService);
  Warnings warnings;
  ASSERT_EQ(_OMXRegisterWindowsFonts(), 1);
  EXPECT_EQ(Fonts(), (std::vector<Registered>{{"Alpha\tWestern", "Alpha", 0},
                                              {"Beta\tWestern", "Beta", 0},
                                              {"Beta\tThai", "Beta", OMX_SCRIPT_THAI},
                                              {"Beta\tArabic", "Beta", OMX_SCRIPT_ARABIC},
                                              {"Times New Roman\tWestern", "Times-Roman", 0},
                                              {"Open Sans Bold\tWestern", "OpenSansBold", 0}}));
  // Neither the repeated face nor the bitmap one is worth a warning.
  EXPECT_TRUE(warnings.seen.empty());
  const std::vector<std::string> scripts = Scripts();
  ASSERT_GE(scripts.size(), 3u);
  EXPECT_EQ(scripts[0], "Western");
  EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "Thai"), 1);
  EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "Arabic"), 1);

  // A mapping that cannot be read: a warning, and the fonts still come,
  // their names without white space.
  OMXReleaseFontList();
  // A folder exists under the given path but cannot be read as a file, which brings about the
  // failed read.
  mkdir(dir.file("unreadable").c_str(), 0755);
  const std::string unreadable = dir.file("unreadable");
  gMapper = unreadable.c_str();
  // gFaces still points to this vector, so the fake service sees the new content without being set
  // again.
  faces = {Face("Times New Roman")};
  ASSERT_EQ(_OMXRegisterWindowsFonts(), 1);
  EXPECT_EQ(Fonts(), (std::vector<Registered>{{"Times New Roman\tWestern", "TimesNewRoman", 0}}));
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Problem with the fontmapper.aux"), std::string::npos) << warnings.seen[0];

  // The list is emptied first, so that the check for no fonts below is not met by those of the
  // previous step.
  OMXReleaseFontList();
  OMXSetFontService(NoService);
  EXPECT_EQ(_OMXRegisterWindowsFonts(), 0);
  EXPECT_TRUE(Fonts().empty());
  // The pointer leads into a string local to this test, so it is cleared before that string goes.
  gMapper = nullptr;
}

}  // namespace sysfonts_test
