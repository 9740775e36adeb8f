// The HDF library binding: where the platform lacks the HDF4 or HDF-EOS
// libraries one warning naming the library (none for HDF-EOS), nothing
// registered and no second attempt; where it has them, silence.
#include "base/gdbfrmts/hdf/hdfbind.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace hdfbind_test {

namespace {

// The tests register the HDF drivers and count the warnings, each skipping itself unless the
// machine has, or lacks, the libraries it is about. Installed decides this by looking for the
// library file in the usual folders, without loading it. Registration is remembered for the whole
// process, so the missing-library test needs to make the first HDF4Register call.
bool Installed(const char* soname) {
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib", "/lib"})
    if (DKCheck((std::string(folder) + "/" + soname).c_str())) return true;
  return false;
}

TEST(HdfBinding, WithoutHdf4TheFormatIsNotRegisteredAndTheWarningNamesTheLibrary) {
  if (Installed("libdfalt.so.0")) GTEST_SKIP() << "the HDF4 libraries are installed on this machine";
  IMPFatalScope trappable;
  {
    // The catcher is confined to this block so that the second attempt is counted separately.
    Warnings w;
    HDF4Register();
    ASSERT_EQ(w.seen.size(), 1u);
    EXPECT_NE(w.seen[0].find("Unable to find HDF4 support shared libraries (HD413M.DLL)."), std::string::npos)
        << w.seen[0];
  }
  EXPECT_EQ(GDBGetFormatInfo(124), nullptr);
  Warnings again;
  HDF4Register();
  EXPECT_TRUE(again.seen.empty());
  EXPECT_EQ(GDBGetFormatInfo(124), nullptr);
}

TEST(HdfBinding, WithHdf4InstalledTheBindingIsSilent) {
  if (!Installed("libdfalt.so.0") || !Installed("libmfhdfalt.so.0")) GTEST_SKIP() << "the HDF4 libraries are absent";
  IMPFatalScope trappable;
  Warnings w;
  HDF4Register();
  // The repeat shows that registering twice is harmless to the silence checked next.
  HDF4Register();
  EXPECT_TRUE(w.seen.empty());
}

TEST(HdfBinding, WithoutHdfEosTheGridAndSwathDriversAnswerNullSilently) {
  if (Installed("libhdfeos.so.0")) GTEST_SKIP() << "the HDF-EOS library is installed on this machine";
  IMPFatalScope trappable;
  Warnings w;
  EXPECT_EQ(HEGRegister(), nullptr);
  EXPECT_EQ(HESRegister(), nullptr);
  // A repeated call must give the same null, still without a warning.
  EXPECT_EQ(HEGRegister(), nullptr);
  EXPECT_TRUE(w.seen.empty());
  EXPECT_EQ(GDBGetFormatInfo(115), nullptr);
  EXPECT_EQ(GDBGetFormatInfo(105), nullptr);
}

}  // namespace

}  // namespace hdfbind_test
