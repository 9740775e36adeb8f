// The style table's detailed view in a window of its own at the X server:
// the preview column shows, pixel for pixel, the picture that the style's
// own primitives draw of it, the sort column's heading carries its mark, and
// a style without parts shows a red row with a flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/omxcolor.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstpreview.h"
#include "cv/styles/creentries.h"
#include "cv/styles/cretableviews.h"
#include "programstart.h"
#include "screenperson.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/image.h"
#include "wux/pixmap.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxttable.h"

namespace cretableviewsonx_test {

namespace {

using screenperson::Person;

struct Shown {
  WUXWindow* window = nullptr;
  YXTTable* table = nullptr;
  CRERSTTableViewManager* manager = nullptr;
  RSTIndirect* rst = nullptr;
  std::vector<std::unique_ptr<CREStyleRow>> rows;
  std::vector<CREStyleRow*> pointers;
};

void FetchCB(XOMEvent* event) {
  auto* fetch = static_cast<YXTDataFetchEvent*>(event);
  static_cast<CRERSTTableViewManager*>(event->GetUserData())
      ->FillTable(fetch->firstRow, fetch->lastRow, fetch->firstColumn, fetch->lastColumn);
}

// A window with the table of a user table's three styles: a green area,
// a blue line and one without parts.
void Build(Shown* s) {
  s->rst = new RSTIndirect(1, "Parcels", 0);
  const int group = s->rst->CreateGroup("Parcels", -1, 0);
  const OMXColor2_t green = OMXMakeRGB(0, 160, 0), blue = OMXMakeRGB(0, 0, 255);
  struct Style {
    const char* key;
    ARTPart_t* part;
  } styles[] = {{"Field", REPCreatePolygonFillPart(1, &green, 100.0)},
                {"Hedge", REPCreateLineSolidPart(1, &blue, 1.0, 0, 0, 0)},
                {"Void", nullptr}};
  for (const Style& style : styles) {
    s->rst->CreateDefaultREPStyle(style.key, group, -1, 0);
    const int code = s->rst->GetREPCodeByKey(style.key);
    if (style.part) s->rst->AddPart(code, style.part, 0);
    auto row = std::make_unique<CREStyleRow>();
    row->rst = s->rst;
    row->repCode = code;
    s->pointers.push_back(row.get());
    s->rows.push_back(std::move(row));
  }
  s->window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "CREViewsW", wuxTitle, "Style Table", wuxXOff, 40, wuxYOff,
                            40, wuxXSize, 520, wuxYSize, 300, wuxEnd);
  s->table = new YXTTable(s->window, "CREStyleTable", wuxXSize, 500, wuxYSize, 280, wuxEnd);
  s->manager = new CRERSTTableViewManager(s->window, "CRETableViewMgr", s->table);
  s->table->AddCallback(YXTTableDataFetchEvent::Code, FetchCB, EvImmediate, nullptr, s->manager);
  CRERSTTableView::SetRelativePreview(0);
  CRERSTTableView* view = s->manager->GetCurrentView();
  s->table->SetSize(3, 3);
  view->SetEntries(s->pointers.data(), 3);
  s->window->Popup(0, static_cast<const WUXArray*>(nullptr));
  view->ActivateView();
  s->table->Draw(1);
}

// The reference picture: the style drawn by its primitives at the size the
// view gives its previews.
std::vector<uint32_t> Reference(RSTAbstract* rst, int code, int width, int height) {
  RSTPreview preview(nullptr, width, height);
  preview.DrawStyle(rst, 1.0, code, -1, nullptr, 0.0, nullptr, 0, 6);
  std::unique_ptr<WUXImage> image(preview.GetImage());
  std::vector<uint32_t> out;
  if (!image || !image->GetRedData()) return out;
  for (int i = 0; i < width * height; ++i)
    out.push_back(uint32_t{image->GetRedData()[i]} << 16 | uint32_t{image->GetGreenData()[i]} << 8 |
                  image->GetBlueData()[i]);
  return out;
}

// The share of the reference's pixels found at the best place of the
// picture in the screen's block.
double BestMatch(const std::vector<uint32_t>& screen, int sw, int sh, const std::vector<uint32_t>& ref, int rw,
                 int rh) {
  double best = 0;
  for (int oy = 0; oy + rh <= sh; ++oy)
    for (int ox = 0; ox + rw <= sw; ++ox) {
      int same = 0;
      for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) same += (screen[(oy + y) * sw + ox + x] & 0xFFFFFFu) == ref[y * rw + x];
      best = std::max(best, static_cast<double>(same) / (rw * rh));
    }
  return best;
}

}  // namespace

TEST(StyleTableViewsOnX, PreviewColumnShowsTheStyleAsItsPrimitivesDrawIt) {
  if (!screenperson::OnXServer()) GTEST_SKIP() << "runs on an X server only";
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 1), nullptr);
    Shown s;
    Build(&s);
    ASSERT_TRUE(programstart::PumpUntil([&] { return s.table->GetPixmap() && s.table->GetPixmap()->GetNTVElement(); }));
    // The editor lays the columns out again once the table has its size.
    s.manager->GetCurrentView()->Resize(s.table);
    s.table->Draw(1);
    programstart::Settle();
    gpoDispatcher->InstallGUIDispatcher(WUXProcessEvent);

    screenperson::WithPerson([&](const Person& p) {
      ASSERT_NE(p.WaitForWindow("Style Table").xid, 0u);
      struct Cell {
        int left, top, width, height;
      };
      // Where the preview cells and the Void row's key cell are on screen.
      const auto where = [&](int column, int row, Cell* cell) {
        XOMRect rect;
        if (!s.table->GetCellContentRect(column, row, &rect)) return false;
        NWPoint at{rect.x, rect.y};
        if (!NWClientToScreen(static_cast<NWHWND>(s.table->GetPixmap()->GetNTVElement()), &at)) return false;
        *cell = Cell{at.x, at.y, rect.width, rect.height};
        return true;
      };
      for (int row = 0; row < 2; ++row) {
        Cell cell{};
        ASSERT_TRUE(screenperson::OnProgramOr([&] { return where(0, row, &cell); }, false)) << "row " << row;
        const std::vector<uint32_t> ref = screenperson::OnProgram(
            [&] { return Reference(s.rst, s.pointers[row]->repCode, cell.width - 2, cell.height - 2); });
        ASSERT_FALSE(ref.empty());
        // The picture is more than paper: the style's colour is in it.
        const uint32_t colour = row == 0 ? 0x00A000u : 0x0000FFu;
        EXPECT_GT(std::count(ref.begin(), ref.end(), colour), 10) << "row " << row;
        double match = 0;
        const bool shown = Person::WaitUntil(
            [&] {
              match = BestMatch(p.Pixels(cell.left, cell.top, cell.width, cell.height), cell.width, cell.height, ref,
                                cell.width - 2, cell.height - 2);
              return match >= 0.98;
            },
            std::chrono::seconds(10));
        EXPECT_TRUE(shown) << "row " << row << " matches " << match;
      }
      // The style without parts: a red key cell showing its key.
      Cell key{};
      ASSERT_TRUE(screenperson::OnProgramOr([&] { return where(1, 2, &key); }, false));
      const std::vector<uint32_t> block = p.Pixels(key.left, key.top, key.width, key.height);
      EXPECT_GT(std::count_if(block.begin(), block.end(), [](uint32_t v) { return (v & 0xFFFFFFu) == 0xFF0000u; }),
                static_cast<long>(block.size() / 2));
      // The sort column's heading carries the ascending mark at its right
      // edge, the other headings none; the row of the style without parts
      // shows the flag in its heading.
      const auto darkAtRight = [&](int column) {
        Cell heading{};
        if (!screenperson::OnProgramOr([&] { return where(column, -1, &heading); }, false)) return -1;
        const std::vector<uint32_t> edge = p.Pixels(heading.left + heading.width - 14, heading.top, 14, heading.height);
        return static_cast<int>(
            std::count_if(edge.begin(), edge.end(), [](uint32_t v) { return (v & 0xFFFFFFu) == 0; }));
      };
      EXPECT_GE(darkAtRight(1), 20) << "the Values heading shows no sort mark";
      EXPECT_EQ(darkAtRight(2), 0) << "the Description heading shows a sort mark";
      Cell flag{};
      ASSERT_TRUE(screenperson::OnProgramOr([&] { return where(-1, 2, &flag); }, false));
      const std::vector<uint32_t> mark = p.Pixels(flag.left, flag.top, flag.width, flag.height);
      EXPECT_GT(std::count_if(mark.begin(), mark.end(), [](uint32_t v) { return (v & 0xFFFFFFu) == 0xDC0000u; }), 10)
          << "no flag in the heading of the style without parts";
      EXPECT_EQ(screenperson::OnProgram([&] {
                  const char* text = static_cast<const char*>(s.table->GetCellValue(1, 2, wuxText));
                  return std::string(text ? text : "");
                }),
                "Void");
    });
    s.window->DestroyNow();
    s.rst->DestroyNow();
  });
}

}  // namespace cretableviewsonx_test
