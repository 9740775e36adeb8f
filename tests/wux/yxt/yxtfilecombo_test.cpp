// The file combo selector on files the tests make: how typed names are
// completed, which are remembered, and the one dialog a refused name gives.
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/gdbfrmts/bmp/bmp.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "panelfixture.h"
#include "wux/yxt/yxtfilecombo.h"

namespace yxtfilecombo_test {

// Gives the tests a shown selector, files in a scratch folder and two questions to ask: whether
// the selector remembers a name and whether a file exists. Dialogs are not answered by hand: the
// tests put the replies in answers_ and read what was asked from dialogs_.
class FileComboTest : public PanelTest {
 protected:
  YXTFileComboSelector* Make(const char* extension, int options) {
    // The tests rely on file formats being known, both to tell a format's extension from any other
    // and to judge what a format can hold, so they are registered before the selector is built.
    IDBRegister();
    BMPDBRegister();
    auto* box = new YXTFileComboSelector(OpenWindow(), "Files", extension, wuxXOff, 5, wuxYOff, 5, wuxXSize, 300,
                                         wuxYSize, 26, wuxEnd);
    box->SetFileSelectionOptions(options);
    Show();
    return box;
  }
  // The default content makes a file that exists but fails as a data file. The stream is a
  // temporary, closed at the end of its statement, so the file is complete on return.
  std::string Touch(const char* name, const char* content = "not an image\n") {
    const std::string path = scratch_.file(name);
    std::ofstream(path) << content;
    return path;
  }
  static bool Remembered(YXTFileComboSelector* box, const std::string& name) {
    // The names form an array ended by a null pointer, and the array itself may be null when there
    // are none.
    for (char** n = box->GetRememberedNames(); n && *n; ++n)
      if (name == *n) return true;
    return false;
  }
  static bool Exists(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0;
  }
};

TEST_F(FileComboTest, TypedNamesAreCompletedByFolderAndExtension) {
  YXTFileComboSelector* box = Make("zyq", 0);
  const std::string existing = Touch("notes.dat");
  struct Case {
    int options;
    const char* path;
    std::string typed, stored;
  } cases[] = {
      {0, nullptr, scratch_.file("missing"), scratch_.file("missing.zyq")},
      {0, nullptr, existing, existing},
      // A missing file's extension is the box's unless it names a format
      // and the box takes data files.
      {0, nullptr, scratch_.file("new.bmp"), scratch_.file("new.zyq")},
      {YXTFSODataFile, nullptr, scratch_.file("new.bmp"), scratch_.file("new.bmp")},
      {0, "/data/in", "bare", "/data/in/bare.zyq"},
      {0, "/data/in", "/else/where.zyq", "/else/where.zyq"},
  };
  // Options and folder are set before the name, because SetFileName completes the name with them.
  // So "bare" in "/data/in" becomes "/data/in/bare.zyq", while a name with a folder of its own
  // keeps it. An existing file keeps its extension: "notes.dat" does not become "notes.zyq".
  for (const Case& c : cases) {
    box->SetFileSelectionOptions(c.options);
    box->SetPath(c.path);
    box->SetFileName(c.typed.c_str());
    EXPECT_EQ(box->GetText(), c.stored) << c.typed;
    EXPECT_TRUE(Remembered(box, c.stored)) << c.typed;
  }
  // Several masks name no extension to give, also for a fixed extension.
  box->SetPath(nullptr);
  box->SetExtension("*.tif|*.bmp");
  box->SetFileSelectionOptions(YXTFSOFixedExtension);
  box->SetFileName(scratch_.file("plain").c_str());
  EXPECT_EQ(box->GetText(), scratch_.file("plain"));
  EXPECT_TRUE(dialogs_.empty());
}

TEST_F(FileComboTest, OverwritingAsksAndOnlyYesDeletes) {
  YXTFileComboSelector* box = Make("zyq", YXTFSOAskOverwrite);
  const std::string file = Touch("old.zyq");
  // The replies are button numbers counted from 1, so 1 is Yes and 0 means no button was chosen.
  answers_ = {0};
  box->SetFileName(file.c_str());
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].title, "Warning: File exists");
  EXPECT_EQ(dialogs_[0].text, "Overwrite " + file + "?");
  EXPECT_EQ(dialogs_[0].buttons, "Yes|No");
  // A refused name stays visible in the field, yet GetFileName answers an empty string and the
  // name is not remembered.
  EXPECT_EQ(box->GetText(), file);
  EXPECT_FALSE(Remembered(box, file));
  EXPECT_STREQ(box->GetFileName(), "");
  EXPECT_TRUE(Exists(file));

  // Emptying the field asks nothing: the count goes from one to two only through the name entered
  // next.
  box->SetFileName("");
  answers_ = {1};
  box->SetFileName(file.c_str());
  EXPECT_EQ(dialogs_.size(), 2u);
  // Yes deletes the old file at once, before anything new is written, and only then is the name
  // accepted.
  EXPECT_FALSE(Exists(file));
  EXPECT_TRUE(Remembered(box, file));
  EXPECT_EQ(box->GetFileName(), file);

  // A file that must exist is asked for as well.
  box->SetFileSelectionOptions(YXTFSOMustExist | YXTFSOAskOverwrite);
  const std::string kept = Touch("kept.zyq");
  answers_ = {0};
  // Validate asks by itself, without the name passing through the field. The existing file meets
  // the first option, but the overwrite question still has to be answered, and a refusal gives 0.
  EXPECT_EQ(box->Validate(display_, kept.c_str()), 0);
  EXPECT_EQ(dialogs_.size(), 3u);
  EXPECT_TRUE(Exists(kept));
}

TEST_F(FileComboTest, RefusedNamesShowOneErrorWithADisplayAndNoneWithout) {
  YXTFileComboSelector* box = Make("zyq", 0);
  const std::string text = Touch("junk.zyq");
  const std::string readOnly = Touch("locked.txt");
  // The last case depends on this mode, so the test stops if it can't be set.
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  const int vector = 116;
  struct Case {
    int options;
    int segment;
    std::string name, message;
  } cases[] = {
      {YXTFSOMustExist, 1, scratch_.file("none.zyq"), "File must exist.\nPlease specify a different file."},
      {YXTFSOMustNotExist, 1, text, "File can't exist.\nPlease specify a different file."},
      {YXTFSODataFile, 1, text, text + "\nis not a valid GDB file.\nPlease specify a different file."},
      {YXTFSODataFile, vector, scratch_.file("new.bmp"), "The format is not supported."},
      {YXTFSOOutput, 1, readOnly, readOnly + " is read-only.\nPlease specify a different file."},
  };
  for (const Case& c : cases) {
    box->SetFileSelectionOptions(c.options);
    box->SetSegmentType(c.segment);
    // The list of dialogs is emptied each round, so the count of one belongs to the current case
    // alone.
    dialogs_.clear();
    // Asked first without a display: the name must be refused just the same, but silently. The
    // second call differs only in the display, so the one dialog can come from nowhere else.
    EXPECT_EQ(box->Validate(nullptr, c.name.c_str()), 0) << c.message;
    EXPECT_TRUE(dialogs_.empty()) << c.message;
    EXPECT_EQ(box->Validate(display_, c.name.c_str()), 0) << c.message;
    ASSERT_EQ(dialogs_.size(), 1u) << c.message;
    EXPECT_EQ(dialogs_[0].text, c.message);
    // Type 4 is the one with the error icon.
    EXPECT_EQ(dialogs_[0].type, 4) << c.message;
  }
}

TEST_F(FileComboTest, NewSegmentTypesDropNamesWhoseFormatsCannotHoldThem) {
  YXTFileComboSelector* box = Make("zyq", YXTFSODataFile);
  const std::string picture = scratch_.file("map.bmp"), image = scratch_.file("map.zyq");
  // Neither file exists; names are remembered without one. Data file mode matters here, because
  // without it "map.bmp" would be stored as "map.zyq" and both names would be the same.
  box->SetFileName(picture.c_str());
  box->SetFileName(image.c_str());
  ASSERT_TRUE(Remembered(box, picture));
  ASSERT_TRUE(Remembered(box, image));
  // Changing the segment type goes through the names already remembered and drops those whose
  // format can't hold it: the bmp name goes and the zyq name stays.
  box->SetSegmentType(116);
  EXPECT_FALSE(Remembered(box, picture));
  EXPECT_TRUE(Remembered(box, image));
}

TEST_F(FileComboTest, TheBrowseButtonSitsBesideTheFieldOrAboveIt) {
  YXTFileComboSelector* beside = Make("zyq", 0);
  auto* above = new YXTFileComboBrowseUpSelector(window_, "Up", "zyq", wuxXOff, 5, wuxYOff, 60, wuxXSize, 300, wuxYSize,
                                                 60, wuxEnd);
  Settle();
  // The cast gives both list entries one pointer type, which the braced list needs for its type to
  // be deduced.
  for (YXTFileComboSelector* box : {beside, static_cast<YXTFileComboSelector*>(above)}) {
    WUXElement* field = box->GetTextPixmap();
    WUXElement* button = box->GetBrowseButton();
    // A field without a width would mean the layout has not run, and the comparisons below could
    // then pass for nothing.
    ASSERT_GT(field->GetXSize(), 0) << box->GetName();
    // Offsets within the window are used for field, button and box alike, so they can be compared
    // whatever the nesting of the elements.
    const int fx = field->GetWinXOff(), fy = field->GetWinYOff(), bx = button->GetWinXOff(), by = button->GetWinYOff();
    if (box == beside) {
      EXPECT_GE(bx, fx + field->GetXSize()) << "right of the field";
    } else {
      EXPECT_LE(by + button->GetYSize(), fy) << "above the field";
      EXPECT_EQ(bx + button->GetXSize(), box->GetWinXOff() + box->GetClientXSize()) << "at the right edge";
    }
  }
}

}  // namespace yxtfilecombo_test
