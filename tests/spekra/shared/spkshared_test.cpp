// The hyperspectral library as the program links it: its failures unwind
// out of the shared library, through the trap of the caller, and what a
// failing function had made is released on the way.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imptrapcall.h"
#include "spekra/hydatset.h"
#include "spekra/hyroi.h"

#include <cstdlib>
#include <filesystem>

namespace spkshared_test {

TEST(SpekraShared, FailuresUnwindToTheCallersTrap) {
  int reached = 0;
  EXPECT_EQ(IMPTrapCallBody([&] {
              HYAllocROIBitmap(nullptr);
              reached = 1;
            }),
            0);
  EXPECT_EQ(reached, 0);
  EXPECT_EQ(IMPErrno(), 83);
  EXPECT_NE(std::string(IMPErrString()).find("HYAllocROIBitmap(): pROI == NULL"), std::string::npos);

  // The merge made its result before it met the bad entry; the leak check
  // of the sanitized build sees whether it was freed.
  HYROI* list = HYAddROI(nullptr, 0);
  list = HYAddROI(list, 1);
  list[0] = HYROI{HY_ROI_RECTANGLE, 0, 0, 64, 64, nullptr, -1};
  list[1] = HYROI{7, 0, 0, 1, 1, nullptr, -1};
  HYROI* merged = reinterpret_cast<HYROI*>(1);
  EXPECT_EQ(IMPTrapCallBody([&] { merged = HYConsolidateROIs(list, 2, nullptr); }), 0);
  EXPECT_EQ(merged, reinterpret_cast<HYROI*>(1));
  HYFreeROIList(list, 2);
}

// A data set whose metadata cannot be read: the open had made the record,
// opened the file and read the bands before the failure unwound out of
// the library; the leak check of the sanitized build sees that all of it
// was released.
TEST(SpekraShared, AFailedOpenReleasesWhatItMade) {
  // The program links the shared libraries only, so it makes its folder
  // itself.
  std::string folder = (std::filesystem::temp_directory_path() / "spkshared.XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  struct Remove {
    std::string path;
    ~Remove() { std::filesystem::remove_all(path); }
  } remove{folder};
  const std::string path = folder + "/bad.pix";
  ImageRegister();
  FILE* fp = nullptr;
  ASSERT_EQ(IMPTrapCallBody([&] { fp = IDBCreate(path.c_str(), 3, 3, 2, 0, 0, 0, "PIXEL"); }), 1);
  GDBSetMetaDataEntry(fp, 1, 0, "NumberOfRadTrans", "1");
  GDBSetMetaDataEntry(fp, 2, 2, "RadiometricTrans_Quantity_1", "refl");
  GDBClose(fp);
  HYDataSet* ds = reinterpret_cast<HYDataSet*>(1);
  EXPECT_EQ(IMPTrapCallBody([&] { ds = HYOpen(path.c_str(), "r"); }), 0);
  EXPECT_EQ(ds, reinterpret_cast<HYDataSet*>(1));
  EXPECT_NE(std::string(IMPErrString()).find("RadiometricTrans_Quantity_1 inconsistent across bands"),
            std::string::npos);
}

}  // namespace spkshared_test
