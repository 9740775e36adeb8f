// An AVHRR level-1b scene started on like any image: the viewer shows its first channel, and the File Utility
// lists the scene's channels and its text, control point and orbit segments.
#include <gtest/gtest.h>

#include <string>

#include "avhrrscenes.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/registration.h"
#include "browserprogram.h"
#include "programstart.h"
#include "testsupport.h"

namespace avhrrscene_test {

TEST(AVHRRScene, TheViewerShowsItAndTheFileUtilityListsItsSegments) {
  IN_FRESH_PROCESS([] {
    browserprogram::Ops o;
    avhrrscenes::Level1b scene;
    scene.lines = 30;
    const std::string path = o.dir.file("scene.l1b");
    WriteFile(path, avhrrscenes::Level1bFile(scene));
    YXTTreeItem* file = o.Browse(path);
    ASSERT_NE(file, nullptr);
    struct Group {
      const char* label;
      int count;
    };
    for (const Group& g : {Group{"Image Channels", 5}, Group{"Text Segments", 1}, Group{"Orbit Segments", 1},
                           Group{"Ground Control Point Segments", 1}}) {
      YXTTreeItem* group = o.Group(g.label);
      ASSERT_NE(group, nullptr) << g.label;
      EXPECT_EQ(group->GetCount(), g.count) << g.label;
    }
    const std::string channel = o.Group("Image Channels")->GetItem(0)->GetText();
    EXPECT_NE(channel.find("AVHRR Band 1"), std::string::npos) << channel;
    const std::string text = o.Group("Text Segments")->GetItem(0)->GetText();
    EXPECT_NE(text.find("AVHRR Calibration/Orbital Values"), std::string::npos) << text;
  });
}

TEST(AVHRRScene, StartingOnASceneShowsItsFirstChannel) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    avhrrscenes::Level1b scene;
    scene.lines = 30;
    const std::string path = dir.file("scene.l1b");
    WriteFile(path, avhrrscenes::Level1bFile(scene));
    ALLRegister();
    ASSERT_TRUE(programstart::StartLikeTheProgram(dir, "DefaultEnhancement: 1\n", path));
    TYRNMapRGBLayer* rgb = programstart::ShownRGBLayer();
    ASSERT_NE(rgb, nullptr);
    // The scene's own size: 2,048 samples a line, 30 lines.
    int width = 0, height = 0;
    rgb->GetRasterSize(&width, &height);
    EXPECT_EQ(width, 2048);
    EXPECT_EQ(height, 30);
    EXPECT_NE(std::string(rgb->GetNameRef() ? rgb->GetNameRef() : ""), "") << "the layer has a name";
  });
}

}  // namespace avhrrscene_test
