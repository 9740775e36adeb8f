// The legacy contexts: finding them by name, attaching files with their
// references and events, plane resizing, georeferencing merged from the
// planes, and the order and completeness of a context's destruction.

#include "cv/viewer/legacycontext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/vocabulary.h"
#include "base/xom/dispatcher.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"

namespace legacycontext_test {

namespace {

// Handles queued events until Dispatch finds none it may take. Tests call it where a result
// arrives through the queue, such as resized planes or a merged georeferencing, and TearDown calls
// it so that no event of one test reaches the next.
void Pump() {
  while (XOMGetDispatcher()->Dispatch(EvAllButLowest)) {
  }
}

// Event codes in order of arrival, filled by Record. SetUp empties it before each test, and a test
// that checks several steps empties it between them.
std::vector<int> gCodes;
void Record(XOMEvent* event) { gCodes.push_back(event->GetCode()); }

class ContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WUEnsureDispatcher();
    IDBRegister();
    gCodes.clear();
  }
  void TearDown() override { Pump(); }
  // The file is created at 6 by 4, closed and opened again for reading, so the caller holds the
  // one reference of a file that is complete on disk. AttachFile's test relies on both that count
  // and that size.
  FILE* MakeFile(const char* name) {
    FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir_.file(name).c_str(), 6, 4, 1, 1, "");
    EXPECT_NE(fp, nullptr);
    GDBClose(fp);
    return GDBOpen(dir_.file(name).c_str(), "r");
  }
  TempDir dir_;
};

TEST_F(ContextTest, NamesAreFoundIgnoringCaseAndTheNewerOfTwoWins) {
  Context_t* older = CreateNamedContext("FExportContext", 0, 0, 0);
  Context_t* newer = CreateNamedContext("FExportContext", 0, 0, 0);
  // The lookups follow SendDestroy with no Pump between, so a context must have left the list by
  // the time SendDestroy returns. The older one was hidden by the newer, not replaced.
  EXPECT_EQ(FindContext("fexportcontext"), newer);
  SendDestroy(newer);
  EXPECT_EQ(FindContext("FEXPORTCONTEXT"), older);
  SendDestroy(older);
  EXPECT_EQ(FindContext("FExportContext"), nullptr);
  // A context without a name is named by its address.
  Context_t* plain = CreateContext();
  char address[32];
  std::snprintf(address, sizeof(address), "%p", static_cast<void*>(plain));
  EXPECT_STREQ(plain->name, address);
  SendDestroy(plain);
}

TEST_F(ContextTest, AttachingTheSameFileSendsNothingAndNullReleasesItWithItsEvents) {
  Context_t* context = CreateNamedContext("FUtilityDefault", 0, 0, 0);
  // Code -1 stands for every event code, which is how both the file and the view change are
  // recorded. The immediate priority lets the codes be checked right after AttachFile, without
  // pumping.
  context->AddCallback(-1, Record, EvImmediate, nullptr, nullptr);
  FILE* fp = MakeFile("a.zyq");
  ASSERT_NE(fp, nullptr);
  context->AttachFile(fp, 0);
  EXPECT_EQ(gCodes, (std::vector<int>{WFileChangeEvent::Code, WViewChangeEvent::Code}));
  EXPECT_EQ(context->source.kind, 2);
  EXPECT_EQ(context->source.source.width, 6);
  EXPECT_EQ(context->source.source.height, 4);
  // One reference is the opener's, the other the context's: with 0 as its second argument
  // AttachFile takes a reference of its own.
  EXPECT_EQ(fpGetRefCount(fp), 2);
  gCodes.clear();
  context->AttachFile(fp, 0);
  EXPECT_TRUE(gCodes.empty());
  context->AttachFile(nullptr, 0);
  EXPECT_EQ(gCodes, (std::vector<int>{WFileChangeEvent::Code, WViewChangeEvent::Code}));
  EXPECT_EQ(context->source.kind, 0);
  EXPECT_EQ(context->source.fileName, nullptr);
  // The caller's own reference is what keeps the file open.
  EXPECT_TRUE(fpValidate(fp));
  EXPECT_EQ(fpGetRefCount(fp), 1);
  // Adopted, the context's release is the file's last.
  context->AttachFile(fp, 1);
  // With 1 the count stays at 1, because the context takes over the caller's reference. From here
  // on the test must not close the file itself.
  EXPECT_EQ(fpGetRefCount(fp), 1);
  context->RemoveCallback(-1, Record, EvAny, nullptr, nullptr);
  SendDestroy(context);
  EXPECT_FALSE(fpValidate(fp));
}

TEST_F(ContextTest, PlaneResizingKeepsTheLargerBufferAndAnUnchangedSizeKeepsEverything) {
  ImageData_t* plane = CreateImageData(10, 10, 1, 1);
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->bufferLength, 100);
  // A pixel, the units and the source kind are set as markers: all three survive a resize to the
  // same size and all three are reset by a resize to another one.
  plane->pixels[5] = 7;
  SetGeorefUnits(plane->georef, "METRE", nullptr);
  plane->source.kind = 2;
  plane->Resize(10, 10);
  EXPECT_EQ(plane->pixels[5], 7);
  EXPECT_EQ(plane->georef->kind, 4);
  EXPECT_EQ(plane->source.kind, 2);

  uint8_t* buffer = plane->pixels;
  // 5 by 5 needs 25 bytes and the buffer has 100, so it is kept at the same address and only
  // cleared. bufferLength is therefore the capacity, not width times height.
  plane->Resize(5, 5);
  EXPECT_EQ(plane->pixels, buffer);
  EXPECT_EQ(plane->bufferLength, 100);
  EXPECT_EQ(plane->pixels[5], 0);
  EXPECT_EQ(plane->georef->kind, -1);
  EXPECT_EQ(plane->source.kind, 0);
  EXPECT_EQ(plane->source.destination.width, 5);
  // 20 by 10 needs 200 bytes, more than the 100 held, so the buffer has to grow. The address saved
  // above is not used after this.
  plane->Resize(20, 10);
  EXPECT_EQ(plane->bufferLength, 200);
  EXPECT_EQ(plane->width, 20);
  SendDestroy(plane);

  // A 16-bit plane's buffer counts two bytes per pixel.
  ImageData_t* wide = CreateImageData(3, 3, 2, 1);
  EXPECT_EQ(wide->bufferLength, 18);
  SendDestroy(wide);
}

TEST_F(ContextTest, ResizingAContextResizesItsPlanesAndBitPlanes) {
  Context_t* context = CreateNamedContext("resize", 4, 4, 2);
  context->graphicData = CreateGraphicData(9, 4, 4);
  EXPECT_NE(context->graphicData->mask16, nullptr);
  // The resize event carries only the context, no size. Width and height have to be written before
  // it is sent, and the planes then take them from there.
  context->width = 8;
  context->height = 6;
  context->SendEvent(new WResizeEvent(context));
  Pump();
  for (ImageData_t* plane : context->planes) {
    EXPECT_EQ(plane->width, 8);
    EXPECT_EQ(plane->height, 6);
  }
  EXPECT_EQ(context->graphicData->width, 8);
  // The graphic data made with 9 has a 16-bit mask, so its buffer counts two bytes per pixel: 2 *
  // 8 * 6 = 96.
  EXPECT_EQ(context->graphicData->bufferLength, 2 * 8 * 6);
  SendDestroy(context);
}

TEST_F(ContextTest, PlanesOfDifferentSystemsLeaveTheContextWithoutGeoreferencing) {
  Context_t* context = CreateNamedContext("merge", 4, 4, 2);
  SetGeorefUnits(context->planes[0]->georef, "METRE", nullptr);
  Pump();
  // The second plane has no system yet and does not count against the first, so the context takes
  // METRE. Once the second says PIXEL the two conflict and the kind drops to 0.
  EXPECT_EQ(context->georef->kind, 4);
  SetGeorefUnits(context->planes[1]->georef, "PIXEL", nullptr);
  Pump();
  EXPECT_EQ(context->georef->kind, 0);
  SendDestroy(context);
}

// Filled by one test only. SetUp does not empty it, so another test using it would have to.
std::vector<std::string> gSeen;
void SeeDestroy(XOMEvent* event) {
  // Looking the context up from inside the callback shows whether it was still listed at the
  // moment the part was told.
  gSeen.push_back(std::string(event->GetSource()->GetClassName()) + (FindContext("doomed") ? " listed" : " unlisted"));
}

TEST_F(ContextTest, DestroyingTellsEveryPartAfterLeavingTheList) {
  Context_t* context = CreateNamedContext("doomed", 4, 4, 2);
  context->graphicData = CreateGraphicData(2, 4, 4);
  auto* attached = new Georef_t;
  context->AddObject(attached);
  EXPECT_EQ(context->FindObjectByClass("georef_T"), attached);
  EXPECT_EQ(context->FindObjectByClass("Counter_t"), nullptr);
  attached->AddCallback(WObjectDestroyEvent::Code, SeeDestroy, EvImmediate, nullptr, nullptr);
  context->planes[0]->AddCallback(WObjectDestroyEvent::Code, SeeDestroy, EvImmediate, nullptr, nullptr);
  context->georef->AddCallback(WObjectDestroyEvent::Code, SeeDestroy, EvImmediate, nullptr, nullptr);
  SendDestroy(context);
  Pump();
  // The order is the attached object, then the plane, then the context's own georeferencing. Only
  // the first plane has a callback, hence a single ImageData_t entry for two planes.
  EXPECT_EQ(gSeen, (std::vector<std::string>{"Georef_t unlisted", "ImageData_t unlisted", "Georef_t unlisted"}));
  // The attached object is the caller's to free; the planes, bit planes and
  // georeferencings are gone (the sanitizer sees a leak otherwise).
  delete attached;
}

}  // namespace

}  // namespace legacycontext_test
