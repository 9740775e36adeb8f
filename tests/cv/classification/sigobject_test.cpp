/*
 * Checks the signature held by a training class: its states, its loading from a stored segment,
 * its saving to one, and the events it sends on change. NativeFile supplies a small image file in
 * a temporary directory, and ClassOwner a class whose signature object the tests drive. The load
 * test writes a record straight to the file and lets the class find it through metadata entries;
 * the save test goes the other way and reads the record back. Where both helpers appear, the file
 * is declared first so that it is closed last.
 */
#include "cv/classification/sigobject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/sessionevents.h"
#include "testsupport.h"

namespace sigobject_test {

struct NativeFile {
  NativeFile() {
    ALLRegister();
    fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("sig.zyq").c_str(), 8, 8, 2, 1, "BAND");
  }
  // The destructor body runs before the members are destroyed, so the file is closed while its
  // temporary directory still exists.
  ~NativeFile() { GDBClose(fp); }
  // A stored signature of class code 9 over channels 1 and 2.
  int StoredSignature() {
    int segment = GDBSegCreate(fp, "Stored", "stored signature", GDB_SEG_SIGNATURE);
    SigRecord* record = SigCreate();
    record->Channels = 2;
    // Channel numbers count from 1 but the arrays from 0, so Mean[0] belongs to channel 1.
    record->ChannelList[0] = 1;
    record->ChannelList[1] = 2;
    record->Mean[0] = 12.5;
    record->Mean[1] = 40;
    record->Encoding = 9;
    record->Threshold = 2.5;
    // The 1 writes the record; the save test passes 0 to read. ASSERT_EQ would not compile here,
    // because it returns without a value from a function that returns int.
    EXPECT_EQ(IDBSignatureIO(fp, 1, segment, record), 1);
    SigFree(record);
    return segment;
  }
  TempDir dir;
  FILE* fp;
};

// Owns the class and ends it through DestroyNow. The pointer from Sig() is borrowed and must not
// be used after the owner goes out of scope.
struct ClassOwner {
  ClassOwner(int value, FILE* fp, StringList metadata) : cls(new TYRNClassInfo(nullptr, value, fp, metadata)) {}
  ~ClassOwner() { cls->DestroyNow(); }
  TYRNSigObject* Sig() { return cls->GetSigObject(); }
  TYRNClassInfo* cls;
};

// Takes over the list and destroys it, so entries must be looked up before this call.
// "Class_5_Bias:1" yields "Class_5_Bias"; an entry without a colon is kept whole, and a null list
// gives no keys.
std::vector<std::string> Keys(StringList list) {
  std::vector<std::string> keys;
  for (char** p = list; p && *p; ++p) keys.push_back(std::string(*p).substr(0, std::string(*p).find(':')));
  DestroyStringList(list);
  return keys;
}

// The three states and the moves between them.
TEST(SigObjectTest, StateTable) {
  ClassOwner owner(5, nullptr, nullptr);
  TYRNSigObject* sig = owner.Sig();
  struct Step {
    const char* what;
    void (*act)(TYRNSigObject*);
    int custom, valid;
  };
  // The steps run in order on one object, each starting from the state the last one left, so
  // moving a row changes what the later rows must expect.
  const Step steps[] = {
      {"new", [](TYRNSigObject*) {}, 0, 0},
      {"computed", [](TYRNSigObject* s) { s->SetSignature(SigCreate()); }, 0, 1},
      {"invalidated", [](TYRNSigObject* s) { s->SetValid(0); }, 0, 0},
      {"custom from invalid", [](TYRNSigObject* s) { s->SetCustom(1); }, 1, 1},
      {"custom stays valid", [](TYRNSigObject* s) { s->SetValid(0); }, 1, 1},
      {"back to invalid", [](TYRNSigObject* s) { s->SetCustom(0); }, 0, 0},
      {"computed again", [](TYRNSigObject* s) { s->SetSignature(SigCreate()); }, 0, 1},
      {"custom from computed", [](TYRNSigObject* s) { s->SetCustom(1); }, 1, 1},
  };
  for (const Step& step : steps) {
    step.act(sig);
    EXPECT_EQ(sig->IsCustom(), step.custom) << step.what;
    EXPECT_EQ(sig->IsValid(), step.valid) << step.what;
  }
  // The last step left the signature custom, so SetValid(0) clears the pending mark but cannot
  // take the validity away.
  sig->SetPending(1);
  sig->SetValid(0);
  EXPECT_EQ(sig->IsPending(), 0);
  EXPECT_EQ(sig->IsValid(), 1);
}

// A readable stored segment makes the signature custom and valid, with the
// class's own value; its entries name the segment until it stops being
// custom. An unreadable one leaves it invalid.
TEST(SigObjectTest, StoredSegmentLoadsAndShowsInMetadata) {
  NativeFile file;
  int segment = file.StoredSignature();
  EXPECT_STREQ(TYRNSigObject::BuildSegmentRef(segment), ("gdb:/{SIG:" + std::to_string(segment) + "}").c_str());
  StringList md = SetAuxEntry(nullptr, "Class_5_SigSegment", TYRNSigObject::BuildSegmentRef(segment));
  // The stored signature's own threshold wins over the entry.
  md = SetAuxEntry(md, "Class_5_Threshold", "4");
  ClassOwner owner(5, file.fp, md);
  TYRNSigObject* sig = owner.Sig();
  EXPECT_EQ(sig->IsCustom(), 1);
  EXPECT_EQ(sig->IsValid(), 1);
  EXPECT_EQ(sig->GetSegment(), segment);
  // The record was stored with code 9; the class's value 5 has replaced it.
  EXPECT_EQ(sig->GetSignature()->Encoding, 5);
  EXPECT_EQ(sig->GetSignature()->Mean[0], 12.5);
  StringList entries = sig->GetMetadata();
  EXPECT_STREQ(FetchAuxEntry(entries, "Class_5_Threshold"), "2.5");
  // Neither the entries nor the stored record set a bias, so this is the default.
  EXPECT_STREQ(FetchAuxEntry(entries, "Class_5_Bias"), "1");
  EXPECT_EQ(Keys(entries), (std::vector<std::string>{"Class_5_Bias", "Class_5_Threshold", "Class_5_SigSegment"}));
  sig->SetCustom(0);
  EXPECT_EQ(Keys(sig->GetMetadata()), (std::vector<std::string>{"Class_5_Bias", "Class_5_Threshold"}));
  DestroyStringList(md);

  StringList missing = SetAuxEntry(nullptr, "Class_6_SigSegment", TYRNSigObject::BuildSegmentRef(segment + 5));
  ClassOwner broken(6, file.fp, missing);
  EXPECT_EQ(broken.Sig()->IsValid(), 0);
  EXPECT_EQ(broken.Sig()->IsCustom(), 0);
  EXPECT_EQ(broken.Sig()->GetSegment(), 0);
  DestroyStringList(missing);
}

// A custom signature is written under the first eight characters of its
// class's name with the class and its code as description.
TEST(SigObjectTest, WritesCustomSignatureSegment) {
  NativeFile file;
  ClassOwner owner(7, file.fp, nullptr);
  owner.cls->SetName("Vegetation", 0);
  TYRNSigObject* sig = owner.Sig();
  sig->SetCustom(1);
  int before = GDBSegCount(file.fp, GDB_SEG_SIGNATURE);
  sig->Save(file.fp);
  int segment = sig->GetSegment();
  ASSERT_GT(segment, 0);
  EXPECT_EQ(GDBSegCount(file.fp, GDB_SEG_SIGNATURE), before + 1);
  SigRecord* back = SigCreate();
  ASSERT_EQ(IDBSignatureIO(file.fp, 0, segment, back), 1);
  EXPECT_STREQ(back->Name, "Vegetati");
  // Searching backwards from position 0 is a prefix test: the record's description may go on after
  // the code, while the segment's own description below must match exactly.
  EXPECT_EQ(std::string(back->Description).rfind("Vegetation - Encoding: 7 ", 0), 0u) << back->Description;
  EXPECT_EQ(back->Encoding, 7);
  SigFree(back);
  char description[81] = {};
  GDBSegDescIO(file.fp, 0, GDB_SEG_SIGNATURE, segment, description);
  EXPECT_STREQ(description, "Vegetation - Encoding: 7");
  // Saving again rewrites the same segment.
  sig->Save(file.fp);
  EXPECT_EQ(sig->GetSegment(), segment);
  EXPECT_EQ(GDBSegCount(file.fp, GDB_SEG_SIGNATURE), before + 1);
}

// Threshold and bias changes announce the object's change first, then the
// validity change; plot sets keep one member per key and always announce.
TEST(SigObjectTest, ChangesAreAnnouncedInOrder) {
  ClassOwner owner(3, nullptr, nullptr);
  TYRNSigObject* sig = owner.Sig();
  // Static, because a lambda without captures can reach it only that way; cleared so that a
  // repeated run in the same process starts empty.
  static std::vector<int> codes;
  codes.clear();
  sig->AddCallback(
      -1, [](XOMEvent* e) { codes.push_back(e->GetCode()); }, EvImmediate, nullptr, nullptr);
  sig->SetThreshold(4.5);
  EXPECT_EQ(codes, (std::vector<int>{130000, 3732}));
  EXPECT_EQ(sig->GetSignature()->Threshold, 4.5);
  codes.clear();
  sig->SetBias(0.5);
  EXPECT_EQ(codes, (std::vector<int>{130000, 3732}));
  codes.clear();
  XOMColor plot;
  sig->PlotMean(1, &plot);
  sig->PlotMean(1, &plot);
  EXPECT_EQ(sig->IsMeanPlottedIn(&plot), 1);
  // One removal undoes both additions above, which shows that the windows are kept as a set and
  // not counted.
  sig->PlotMean(0, &plot);
  EXPECT_EQ(sig->IsMeanPlottedIn(&plot), 0);
  sig->PlotMean(0, &plot);
  sig->PlotEllipse(1, &plot);
  EXPECT_EQ(sig->IsEllipsePlottedIn(&plot), 1);
  // Five calls since the last clear: mean on twice, off twice, ellipse on once. The repeated ones
  // change nothing but still announce.
  EXPECT_EQ(codes.size(), 5u);
  sig->RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
}

}  // namespace sigobject_test
