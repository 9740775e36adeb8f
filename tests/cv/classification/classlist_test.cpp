/*
 * Exercises the list of classes behind a classification: how it is filled from channel metadata,
 * from the pixels of a channel or from a text file, and how it is edited, copied, merged and
 * saved. Lists are built either straight over a file or over a FakeSession, which supplies the
 * file, channel and colour table and counts what the list asks of it. Some work, such as signature
 * calculation, colour table updates and the removal of a merged class, is checked only after
 * OwnDispatcher::Drain has run the queued events. TrainingFile and Paint make the images, and
 * Values reduces a list to its class values in list order.
 */
#include "cv/classification/classlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/diskfile.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "classfixture.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/roiminibitmap.h"
#include "cv/classification/sessionevents.h"
#include "cv/classification/sigobject.h"
#include "gearkit/wuevents.h"
#include "guitestsupport.h"
#include "testsupport.h"

namespace classlist_test {

using classfixture::FakeSession;
using classfixture::SessionScope;

// A native training file of the given size, one 8-bit channel, holding
// the metadata entries given.
FILE* TrainingFile(const TempDir& dir, int width, int height, const std::vector<std::string>& metadata = {},
                   const char* name = "train.zyq") {
  // The formats must be registered before GDBCreate can make a native file.
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file(name).c_str(), width, height, 1, 1, "BAND");
  StringList md = nullptr;
  for (const std::string& entry : metadata) md = AddStringToList(md, entry.c_str());
  // A file without entries gets no metadata at all, which is what makes a later load scan the
  // pixels instead. The caller closes the returned file.
  if (md) GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, 1, md);
  DestroyStringList(md);
  return fp;
}

// Fills a rectangle of channel 1 with one value. The buffer has the same size as the window, so
// the pixels are written one to one; x and y count from 0 at the top left.
void Paint(FILE* fp, int value, int x, int y, int w, int h) {
  std::vector<uint8_t> block(static_cast<size_t>(w) * h, static_cast<uint8_t>(value));
  int channel = 1;
  GDBByteChanIO(fp, 1, x, y, w, h, block.data(), w, h, 1, &channel);
}

// Keeps the order of the list, which is not always value order: a text file or a special class
// added late can give 12, 5 or 3, 0.
std::vector<int> Values(TYRNClassInfoList* list) {
  std::vector<int> values;
  for (int i = 0; i < list->GetClassCount(); ++i) values.push_back(list->GetClass(i)->GetValue());
  return values;
}

// A list of a file's channel, destroyed with the case.
struct ChannelList {
  // A null file with channel 0 gives an empty list, which the cases without an image start from.
  ChannelList(FILE* fp, int channel) : list(new TYRNClassInfoList(fp, channel, nullptr)) {}
  ~ChannelList() { list->DestroyNow(); }
  TYRNClassInfoList* operator->() { return list; }
  TYRNClassInfoList* list;
};

// The name keys bring back every class, the reserved ones too; a scan
// after that only grows the training rectangles of known classes.
TEST(ClassListTest, MetadataLoadAndScanKeepingExisting) {
  OwnDispatcher dispatcher;
  TempDir dir;
  FILE* fp = TrainingFile(
      dir, 40, 40,
      {"Class_0_Name: Nothing", "Class_255_Name: Tie", "Class_3_Name: Forest", "Class_3_Color: (RGB:0 120 0)"});
  Paint(fp, 3, 10, 10, 20, 20);
  Paint(fp, 9, 0, 0, 2, 2);
  ChannelList list(fp, 1);
  // The keys were written as 0, 255, 3, but the load puts the classes in value order.
  EXPECT_EQ(Values(list.list), (std::vector<int>{0, 3, 255}));
  EXPECT_EQ(list->GetCurrentClass(), list->FindClass(0));
  EXPECT_EQ(list->IsFromMetadata(), 1);
  EXPECT_STREQ(list->FindClass(255)->GetName(), "Tie");
  EXPECT_EQ(list->FindClass(3)->GetColor(), XOMColor(0, 120, 0));
  // The list holds 0 and 255 from the metadata, yet AddClass itself refuses the reserved values.
  EXPECT_EQ(list->AddClass(0, 1), nullptr);
  EXPECT_EQ(list->AddClass(255, 1), nullptr);
  // The last argument 1 keeps the scan to existing classes, so the painted patch of value 9 adds
  // none.
  list->ScanChannel(fp, 1, 1);
  EXPECT_EQ(Values(list.list), (std::vector<int>{0, 3, 255}));
  const XOMRect& extent = list->FindClass(3)->GetTrainingExtent();
  EXPECT_EQ(extent.x, 10);
  EXPECT_EQ(extent.y, 10);
  EXPECT_EQ(extent.width, 20);
  EXPECT_EQ(extent.height, 20);
  GDBClose(fp);
}

// Without class entries every value in the channel becomes a class (in
// value order, each made current in turn) and the load then makes the
// first current; a small image is read in one strip without a monitor.
TEST(ClassListTest, SessionScanMakesClassesOfTheChannel) {
  OwnDispatcher dispatcher;
  TempDir dir;
  FakeSession* session = new FakeSession;
  SessionScope scope(session);
  // The rest of the image stays 0, a reserved value, so the scan makes no class of the background.
  session->fp = TrainingFile(dir, 30, 20);
  Paint(session->fp, 7, 5, 5, 3, 3);
  Paint(session->fp, 2, 20, 10, 4, 1);
  // The last pixel of the 30 by 20 image, found only if the scan covers the final row and column.
  Paint(session->fp, 254, 29, 19, 1, 1);
  static std::vector<int> created;
  created.clear();
  auto* list = new TYRNClassInfoList(session, nullptr);
  EXPECT_EQ(Values(list), (std::vector<int>{2, 7, 254}));
  EXPECT_EQ(list->GetCurrentClass(), list->GetClass(0));
  // These 600 pixels fit into one strip, so the session is never asked for a progress monitor.
  EXPECT_EQ(session->monitorAsks, 0);
  const XOMRect& seven = list->FindClass(7)->GetTrainingExtent();
  EXPECT_EQ(seven.x, 5);
  EXPECT_EQ(seven.width, 3);
  EXPECT_EQ(seven.height, 3);
  EXPECT_EQ(list->GetMaxValue(), 254);
  EXPECT_EQ(list->GetSession(), session);
  GDBClose(session->fp);

  // Taller than one strip: the session's monitor reports the scan.
  session->fp = TrainingFile(dir, 1000, 5, {}, "wide.zyq");
  ASSERT_NE(session->fp, nullptr);
  // Again the very last pixel, so class 4 appears only if the final strip is read, and its extent
  // must start at column 999.
  Paint(session->fp, 4, 999, 4, 1, 1);
  // With 0 as the last argument the scan may add classes, here to a list that already holds some.
  list->ScanChannel(session->fp, 1, 0);
  EXPECT_EQ(session->monitorAsks, 1);
  EXPECT_NE(list->FindClass(4), nullptr);
  EXPECT_EQ(list->FindClass(4)->GetTrainingExtent().x, 999);
  GDBClose(session->fp);
  session->DestroyNow();
}

TEST(ClassListTest, ValuesStayUniqueAndInRange) {
  OwnDispatcher dispatcher;
  ChannelList list(nullptr, 0);
  // The start value itself counts, so an unused 5 is returned as it is.
  EXPECT_EQ(list->NextUnusedValue(5), 5);
  for (int v = 1; v <= 254; ++v) ASSERT_NE(list->AddClass(v, 0), nullptr) << v;
  // Only ordinary values are searched here. 1 to 254 are taken, and the free reserved values do
  // not count.
  EXPECT_EQ(list->FirstFreeValue(), -1);
  // With nothing free, -1, a used value and one beyond the byte range are all turned down with
  // null.
  EXPECT_EQ(list->AddClass(-1, 1), nullptr);
  EXPECT_EQ(list->AddClass(17, 1), nullptr);
  EXPECT_EQ(list->AddClass(256, 1), nullptr);
  // Unlike FirstFreeValue, this search goes on to 255, which no class holds yet. Once the tied
  // class is added below, it gives -1.
  EXPECT_EQ(list->NextUnusedValue(1), 255);
  EXPECT_EQ(list->AddSpecialClass(255)->GetDescription(), std::string("Tied class"));
  EXPECT_EQ(list->NextUnusedValue(1), -1);
  EXPECT_EQ(list->AddSpecialClass(7), nullptr);
  EXPECT_EQ(list->AddSpecialClass(0)->GetDescription(), std::string("NULL class"));
  // The 254 ordinary classes plus the two special ones.
  EXPECT_EQ(list->GetClassCount(), 256);
  // The tied class 255 is in the list but does not count towards the maximum.
  EXPECT_EQ(list->GetMaxValue(), 254);
  // A deleted class is gone at once and its value can be given out again.
  list->DeleteClass(17);
  EXPECT_EQ(list->FindClass(17), nullptr);
  EXPECT_EQ(list->FirstFreeValue(), 17);
  list->DeleteAllClasses();
  OwnDispatcher::Drain();
  EXPECT_EQ(list->GetClassCount(), 0);
}

// Text lines replace classes; reserved values only remove; names with
// "%" are written as they stand.
TEST(ClassListTest, ClassTextFiles) {
  OwnDispatcher dispatcher;
  TempDir dir;
  WriteFile(dir.file("classes.txt"),
            "12|Old|1|2|3|Old water\n12|Water|0|0|255|Deep water\n0|x|1|1|1|y\n\n5|Grass|0|300|0|Green\n");
  FILE* in = DKOpen(dir.file("classes.txt").c_str(), 0, "r");
  ASSERT_NE(in, nullptr);
  auto* list = new TYRNClassInfoList(in, "|");
  // The constructor has read everything by now; the file stays the caller's to close.
  DKClose(in);
  // Classes stay in file order, not value order. The second line for 12 replaced the first, the
  // line for 0 had nothing to remove, and the blank line was passed over.
  EXPECT_EQ(Values(list), (std::vector<int>{12, 5}));
  TYRNClassInfo* water = list->FindClass(12);
  EXPECT_STREQ(water->GetName(), "Water");
  EXPECT_STREQ(water->GetDescription(), "Deep water");
  EXPECT_EQ(water->GetColor(), XOMColor(0, 0, 255));
  EXPECT_STREQ(water->GetAggregateSourceText(), "");
  // Colour parts are cut to a byte, so 300 becomes 300 - 256 = 44.
  EXPECT_EQ(list->FindClass(5)->GetColor(), XOMColor(0, 44, 0));

  list->AddSpecialClass(0);
  // A line for a reserved value needs no colour or description, since it only takes the class
  // away.
  WriteFile(dir.file("zero.txt"), "0|gone\n");
  FILE* zero = DKOpen(dir.file("zero.txt").c_str(), 0, "r");
  list->LoadFromText(zero, "|");
  DKClose(zero);
  EXPECT_EQ(list->FindClass(0), nullptr);

  list->FindClass(5)->SetName("100% grass", 0);
  FILE* out = DKOpen(dir.file("out.txt").c_str(), 0, "w");
  ASSERT_NE(out, nullptr);
  list->WriteText(out);
  DKClose(out);
  std::string written = ReadFile(dir.file("out.txt"));
  // The last field is the aggregate source text, empty here, so the line still ends with its
  // separator.
  EXPECT_EQ(written, "12 | Water | 0 | 0 | 255 | Deep water | \n5 | 100% grass | 0 | 44 | 0 | Green | \n");
  list->DestroyNow();
}

TEST(ClassListTest, DuplicatesAndColourTables) {
  OwnDispatcher dispatcher;
  ChannelList list(nullptr, 0);
  TYRNClassInfo* a = list->AddClass(1, 1);
  TYRNClassInfo* b = list->AddClass(2, 1);
  TYRNClassInfo* c = list->AddClass(3, 1);
  a->SetName("Forest", 0);
  // Names are compared without regard to case, so this matches Forest.
  b->SetName("forest", 0);
  a->SetColor(XOMColor(9, 9, 9), 0);
  // Classes 1 and 3 share a colour while 2 keeps its default, so the colour pair differs from the
  // name pair.
  c->SetColor(XOMColor(9, 9, 9), 0);
  list->FindDuplicates();
  EXPECT_EQ(list->HasDuplicateNames(), 1);
  EXPECT_EQ(list->IsNameDuplicated(a), 1);
  EXPECT_EQ(list->IsNameDuplicated(c), 0);
  // One matching pair gives four entries, not two. In the colour list below, a and c stand next to
  // each other at the front.
  EXPECT_EQ(list->GetDuplicateNames().GetCount(), 4);
  EXPECT_EQ(list->GetDuplicateColors().GetCount(), 4);
  EXPECT_EQ(list->GetDuplicateColors()[0], a);
  EXPECT_EQ(list->GetDuplicateColors()[1], c);

  XOMColor grey(50, 60, 70);
  uint8_t mask[768];
  // Filled with a value the function does not write, so a byte it failed to set would show up.
  std::memset(mask, 0xee, sizeof mask);
  // The table has 256 reds, greens and blues in turn. Values without a class take the grey, class
  // values their own colour, and the mask gets 200 where a class exists and 0 elsewhere.
  uint8_t* table = list->BuildColorTable(&grey, mask, 200);
  EXPECT_EQ(table[0], 50);
  // Green of value 100, which has no class, hence 60 from the grey.
  EXPECT_EQ(table[256 + 100], 60);
  EXPECT_EQ(table[512 + 255], 70);
  EXPECT_EQ(table[2], 0);  // value 2 keeps its default colour 0, 0, 230
  EXPECT_EQ(table[512 + 2], 230);
  EXPECT_EQ(table[1], 9);
  EXPECT_EQ(table[256 + 3], 9);
  EXPECT_EQ(mask[0], 0);
  EXPECT_EQ(mask[3], 200);
  EXPECT_EQ(mask[256 + 1], 200);
  EXPECT_EQ(mask[512 + 4], 0);
  // The table is handed over to the caller, who releases it with free and not with delete.
  std::free(table);
  // Background and mask may both be null; values without a class are then 0.
  table = list->BuildColorTable(nullptr, nullptr, 0);
  EXPECT_EQ(table[100], 0);
  std::free(table);

  // One entry per class in list order, with the class value as its boundary. The label is the
  // description if there is one, otherwise the name.
  std::vector<TYRNPCTEntry> entries = list->BuildPCTEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_STREQ(entries[1].label, "forest");
  EXPECT_EQ(entries[2].dfBoundary, 3);
  c->SetDescription("Rock", 0);
  EXPECT_STREQ(list->BuildPCTEntries()[2].label, "Rock");
}

// A burst of requests is one calculation and one invalid-signature event;
// relayed class changes mark the list modified, colour changes do not.
TEST(ClassListTest, SignatureRequestsAndRelays) {
  OwnDispatcher dispatcher;
  FakeSession* session = new FakeSession;
  SessionScope scope(session);
  // Channel 0 means there is nothing to load, so the list starts empty.
  session->keyChannel = 0;
  auto* list = new TYRNClassInfoList(session, nullptr);
  static int invalids = 0;
  // Statics keep their values when the test is repeated in the same process, so the counter is
  // reset.
  invalids = 0;
  list->AddCallback(
      WSigInvalidEvent::Code, [](XOMEvent*) { ++invalids; }, EvImmediate, nullptr, nullptr);
  // The requests are only queued here; the single calculation happens when the queue is drained.
  for (int i = 0; i < 10; ++i) list->RequestSignatures();
  OwnDispatcher::Drain();
  EXPECT_EQ(session->sigCalcs, 1);
  EXPECT_EQ(invalids, 1);

  TYRNClassInfo* cls = list->AddClass(4, 1);
  // Saving clears the modified flag even without a file, which gives the checks below a clean
  // start.
  list->Save(nullptr, 1, 0);
  EXPECT_EQ(list->IsModified(), 0);
  static std::vector<int> relayed;
  relayed.clear();
  list->AddCallback(
      -1, [](XOMEvent* e) { relayed.push_back(e->GetCode()); }, EvImmediate, nullptr, nullptr);
  cls->SendEvent(new WColorChangeEvent());
  cls->GetSigObject()->SetThreshold(2);
  EXPECT_EQ(list->IsModified(), 1);  // the signature object's change
  list->Save(nullptr, 1, 0);
  cls->SendEvent(new WColorChangeEvent());
  EXPECT_EQ(list->IsModified(), 0);
  cls->SetName("Moved", 1);
  EXPECT_EQ(list->IsModified(), 1);
  // The two 16s are the colour events and the final 3728 is the name change. 130000 and 3732 come
  // between them, from the threshold change and the save.
  EXPECT_EQ(relayed, (std::vector<int>{16, 130000, 3732, 16, 3728}));
  relayed.clear();
  list->DeleteClass(4);
  // Deleting may relay other codes as well, so only the number of 3729 events is checked.
  EXPECT_EQ(std::count(relayed.begin(), relayed.end(), 3729), 1);
  EXPECT_EQ(list->GetCurrentClass(), nullptr);
  list->RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
  session->DestroyNow();
}

// The session's colour table follows class changes, except for an
// aggregate list.
TEST(ClassListTest, ColourTableFollowsChangesExceptForAggregates) {
  OwnDispatcher dispatcher;
  FakeSession* session = new FakeSession;
  SessionScope scope(session);
  session->keyChannel = 0;
  session->pct = new TYRNPCT(nullptr, "SessionPCT");
  auto* list = new TYRNClassInfoList(session, nullptr);
  TYRNClassInfo* cls = list->AddClass(6, 1);
  cls->SetColor(XOMColor(1, 2, 3), 1);
  // The colour table is brought up to date from the queue, so it is read only after draining.
  OwnDispatcher::Drain();
  ASSERT_EQ(session->pct->GetSize(), 1);
  EXPECT_EQ(session->pct->GetEntryRef(0)->blue, 3);
  // Role 2 makes this an aggregate list. It then does not even ask the session for its table, so
  // pctAsks stands still and blue stays 3 instead of becoming 6.
  list->SetRole(2);
  int asked = session->pctAsks;
  cls->SetColor(XOMColor(4, 5, 6), 1);
  OwnDispatcher::Drain();
  EXPECT_EQ(session->pctAsks, asked);
  EXPECT_EQ(session->pct->GetEntryRef(0)->blue, 3);
  session->pct->DestroyNow();
  session->DestroyNow();
}

// Saving writes the class entries into the channel's metadata, replacing
// the old ones, and a new list reads them back.
TEST(ClassListTest, SaveRoundTripsThroughTheChannelMetadata) {
  OwnDispatcher dispatcher;
  TempDir dir;
  // Class 40 must vanish from the file on saving, while the unrelated entry must survive the
  // rewrite.
  FILE* fp = TrainingFile(dir, 8, 8, {"Class_40_Name: Stale", "Other: kept"});
  {
    // The inner scope destroys this list before the file is closed, so nothing below can come from
    // its memory.
    ChannelList list(fp, 1);
    list->DeleteClass(40);
    TYRNClassInfo* water = list->AddClass(12, 1);
    water->SetName("Water", 1);
    water->SetDescription("Deep water", 1);
    water->SetColor(XOMColor(0, 0, 255), 1);
    water->GetSigObject()->SetThreshold(2.5);
    list->Save(fp, 1, 0);
    EXPECT_EQ(list->IsModified(), 0);
  }
  GDBClose(fp);
  // Opened afresh for reading, so the entries checked are those that reached the disk.
  fp = GDBOpen(dir.file("train.zyq").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // A first number of 0 reads the metadata, where 1 writes it; the caller destroys the list
  // returned.
  StringList md = GDBMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, 1, nullptr);
  EXPECT_STREQ(FetchAuxEntry(md, "Other"), "kept");
  EXPECT_EQ(FetchAuxEntry(md, "Class_40_Name"), nullptr);
  EXPECT_STREQ(FetchAuxEntry(md, "Class_12_Color"), "(RGB:0 0 255)");
  DestroyStringList(md);
  ChannelList back(fp, 1);
  EXPECT_EQ(Values(back.list), (std::vector<int>{12}));
  TYRNClassInfo* water = back->FindClass(12);
  EXPECT_STREQ(water->GetName(), "Water");
  EXPECT_STREQ(water->GetDescription(), "Deep water");
  EXPECT_EQ(water->GetColor(), XOMColor(0, 0, 255));
  // The threshold has no class setter of its own here; it comes back as part of the stored
  // signature.
  EXPECT_EQ(water->GetSigObject()->GetSignature()->Threshold, 2.5);
  GDBClose(fp);
}

// Copies keep names, colours and descriptions and take a free value when
// theirs is used; a merge announces itself and the merged class goes.
TEST(ClassListTest, CopiesMergesAndMergedClasses) {
  OwnDispatcher dispatcher;
  ChannelList list(nullptr, 0);
  TYRNClassInfo* forest = list->AddClass(3, 1);
  forest->SetName("Forest", 0);
  forest->SetDescription("Old trees", 0);
  forest->SetColor(XOMColor(0, 90, 0), 0);
  list->AddSpecialClass(0);
  // The copy remembers its source as parent and keeps its order, so the special class stays behind
  // 3.
  auto* copy = new TYRNClassInfoList(list.list);
  EXPECT_EQ(copy->GetParent(), list.list);
  EXPECT_EQ(Values(copy), (std::vector<int>{3, 0}));
  EXPECT_STREQ(copy->FindClass(3)->GetName(), "Forest");
  EXPECT_STREQ(copy->FindClass(3)->GetDescription(), "Old trees");
  EXPECT_EQ(copy->FindClass(3)->GetColor(), XOMColor(0, 90, 0));
  // The copy already has a class 3, so this one gets the lowest free value, 1.
  EXPECT_EQ(copy->AddCopyOf(forest)->GetValue(), 1);

  ChannelList other(nullptr, 0);
  other->AddClass(3, 1)->SetName("Pine", 0);
  other->AddClass(8, 1)->SetName("Lake", 0);
  // With 0, a value present in both lists keeps the existing class: 3 stays Forest and only 8 is
  // added. With 1 the other list's class wins.
  list->MergeFrom(other.list, 0);
  EXPECT_STREQ(list->FindClass(3)->GetName(), "Forest");
  EXPECT_STREQ(list->FindClass(8)->GetName(), "Lake");
  list->MergeFrom(other.list, 1);
  EXPECT_STREQ(list->FindClass(3)->GetName(), "Pine");

  static std::vector<TYRNClassInfo*> merged;
  merged.clear();
  list->AddCallback(
      JClassMergeEvent::Code,
      [](XOMEvent* e) {
        auto* m = static_cast<JClassMergeEvent*>(e);
        merged = {m->classInfo, m->otherClass};
      },
      EvImmediate, nullptr, nullptr);
  TYRNClassInfo* lake = list->FindClass(8);
  TYRNClassInfo* pine = list->FindClass(3);
  // Merging a class with itself is ignored and sends no event.
  pine->MergeInto(pine);
  EXPECT_TRUE(merged.empty());
  // The class the method is called on survives and the argument goes, whatever the name suggests.
  // The event lists the vanishing class first, then the one that stays.
  pine->MergeInto(lake);
  EXPECT_EQ(merged, (std::vector<TYRNClassInfo*>{lake, pine}));
  // The merged class is looked for only after the queue has run, while pine keeps its value 3.
  OwnDispatcher::Drain();
  EXPECT_EQ(list->FindClass(8), nullptr);
  EXPECT_EQ(list->FindClass(3), pine);
  list->RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
}

// Areas grown from seeds over the region-of-interest image: right, down
// and left, never upwards; the scan makes one area per patch it meets.
TEST(ClassListTest, AreasFromSeedsOfTheRegionImage) {
  OwnDispatcher dispatcher;
  TempDir dir;
  FakeSession* session = new FakeSession;
  SessionScope scope(session);
  // Without this the list would scan the file and already hold class 5, and AddClass would return
  // null for it.
  session->keyChannel = 0;
  session->fp = TrainingFile(dir, 12, 8);
  // This patch covers columns 2 to 5 and rows 1 to 3; the next covers columns 9 and 10 and rows 6
  // and 7.
  Paint(session->fp, 5, 2, 1, 4, 3);
  Paint(session->fp, 5, 9, 6, 2, 2);
  // Static so that the hook, a lambda without captures, can return it.
  static TYRNTileLayer* tiles = nullptr;
  tiles = static_cast<TYRNRasterLayer*>(fp2TYRNFile(session->fp)->GetLayerRef(2, 1))->GetTileLayerRef(-1, -1);
  ASSERT_NE(tiles, nullptr);
  TYRNGetClassSessionHooks()->GetROITileLayer = [](TYRNObject*) { return tiles; };
  auto* list = new TYRNClassInfoList(session, nullptr);
  TYRNClassInfo* five = list->AddClass(5, 1);
  // The seed lies in the patch's second row. Growth reaches columns 2 to 5 and rows 2 to 3, giving
  // 4 by 2, and leaves row 1 out.
  ROIArea* middle = list->AddAreaFromSeed(five, tiles, 3, 2);
  EXPECT_EQ(middle->GetRect().x, 2);
  EXPECT_EQ(middle->GetRect().y, 2);
  EXPECT_EQ(middle->GetRect().width, 4);
  EXPECT_EQ(middle->GetRect().height, 2);
  // A seed inside an existing area returns that area instead of making another.
  EXPECT_EQ(list->AddAreaFromSeed(five, tiles, 4, 3), middle);

  list->ScanPCTImage(session->fp, 1);
  // The first patch still counts as one area, although part of it was covered before the scan.
  EXPECT_EQ(five->GetTrainingAreas()->GetAreaCount(), 2);
  const XOMRect& extent = five->GetTrainingExtent();
  EXPECT_EQ(extent.x, 2);
  EXPECT_EQ(extent.y, 1);
  // The extent spans both patches: columns 2 to 10 make 9 and rows 1 to 7 make 7. Row 1, missed by
  // the seed, is now included.
  EXPECT_EQ(extent.width, 9);
  EXPECT_EQ(extent.height, 7);
  ROIArea* corner = five->GetTrainingAreas()->FindAreaAt(10, 7);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->GetRect().width, 2);
  GDBClose(session->fp);
  session->DestroyNow();
}

}  // namespace classlist_test
