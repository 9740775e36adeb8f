#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "cv/shell/startup.h"
#include "testsupport.h"

namespace mainregistration_test {

namespace {

// The program's first stage makes bitmap files readable: the start-up
// image is one.
TEST(MainInitialization, RegistersTheBitmapDriver) {
  IN_FRESH_PROCESS([] {
    MainInitialization(nullptr);
    GDBInfo_s* info = GDBGetFormatInfo(59);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->ShortName, "BMP");
    TempDir dir;
    const std::string path = dir.file("one.bmp");
    // 1 x 1, 24 bits: the header, then one blue-green-red pixel padded to 4.
    WriteFile(path, std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\1\0\0\0\1\0\0\0\1\0\x18\0", 30) +
                        std::string(24, '\0') + std::string("\3\2\1\0", 4));
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    int pixels = 0, lines = 0, channels = 0;
    RawSizeInfo(fp, &pixels, &lines, &channels);
    EXPECT_EQ(channels, 3);
    GDBClose(fp);
  });
}

}  // namespace

}  // namespace mainregistration_test
