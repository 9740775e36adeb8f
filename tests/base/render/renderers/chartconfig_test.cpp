/*
 * Checks the configuration objects behind the charts: their defaults, their stored form, their
 * lists and their copies. Most tests set an object away from its defaults, serialize it into a
 * parse tree, read that into a fresh object and compare values or the complete text. Others feed
 * in empty, null or hand-written trees to fix what happens to settings that are absent or counts
 * that are wrong. Series, data and ticks created with new are handed to the configuration they are
 * added to, which the tests then rely on to release them.
 */
#include "base/render/renderers/chartconfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/render/objects/tyrnregistry.h"
#include "base/xom/parsetree.h"
#include "chart_testutil.h"
#include "testsupport.h"

namespace chartconfig_test {

namespace {

using charttest::Rgb;
using charttest::RgbOf;

template <class T>
using Owned = TYRNOwned<T>;

// Gives the names of the direct children in stored order, so that comparing the result checks the
// order of the settings as well as their presence.
std::vector<std::string> Names(const PTNSubTree* tree) {
  std::vector<std::string> names;
  XOMIter iter;
  for (XOMObject* o = tree->GetChildren().Start(iter); o; o = tree->GetChildren().Next(iter))
    names.push_back(static_cast<XOMParseTreeNode*>(o)->GetName());
  return names;
}

// The result points into the given tree and is valid only as long as that tree lives.
const PTNSubTree* Sub(const PTNSubTree* tree, const char* name) {
  return static_cast<const PTNSubTree*>(tree->GetChild(name, "PTNSubTree"));
}

// Uses the same root name for each object, so two texts differ only where the stored settings do.
std::string Text(const TYRNObject& o) {
  PTNSubTree tree("T");
  EXPECT_EQ(o.Serialize(&tree), 1);
  return TakeText(tree.GetAsString());
}

// Reads a tree given as parse-tree text (its first subtree).
struct Parsed {
  // Owns the parsed nodes; the pointer handed out by Tree() is good only while this object exists.
  PTNSubTree root{"root"};
  // Cuts the text at line breaks for a parser that takes a null-terminated array of writable
  // strings. Text after the last line break is dropped: "a\nb" would give the single line "a", so
  // the trees passed in must end with a line break.
  explicit Parsed(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    std::vector<char*> raw;
    // The pointers are gathered only after the last line has been stored, because a growing vector
    // may move its strings and leave earlier pointers dangling.
    for (std::string& l : lines) raw.push_back(&l[0]);
    raw.push_back(nullptr);
    int count = 0;
    root.AddChildrenFromStringList(raw.data(), "test", &count);
  }
  const PTNSubTree* Tree() const { return static_cast<const PTNSubTree*>(root.GetChildren()[0]); }
};

// Pins the default values together with the order in which they are written. A setting that is
// added, renamed or moved changes the stored form and has to be entered here.
TEST(ChartConfigTest, FreshChartWritesItsDefaultsInOrder) {
  Owned<TYRNConfigChart> config(new TYRNConfigChart());
  PTNSubTree tree("ChartConfig");
  ASSERT_EQ(config->Serialize(&tree), 1);
  EXPECT_EQ(Names(&tree),
            (std::vector<std::string>{"Title", "BackGroundColor", "IsOutlineDisplay", "OutlineColor", "OutlineWidth",
                                      "TitleAlignment", "IsLegendDisplay", "Series", "Data"}));
  const PTNSubTree* back = Sub(&tree, "BackGroundColor");
  EXPECT_EQ(Names(back), (std::vector<std::string>{"ColorSpace", "Red", "Green", "Blue"}));
  EXPECT_EQ(back->GetChildAsInteger("ColorSpace"), 1);
  EXPECT_EQ(back->GetChildAsInteger("Red"), 255);
  EXPECT_EQ(back->GetChildAsInteger("Green"), 255);
  EXPECT_EQ(back->GetChildAsInteger("Blue"), 255);
  EXPECT_EQ(tree.GetChildAsBool("IsOutlineDisplay"), 1);
  EXPECT_DOUBLE_EQ(tree.GetChildAsDouble("OutlineWidth"), 5.0);
  EXPECT_EQ(tree.GetChildAsInteger("TitleAlignment"), 0);
  EXPECT_EQ(tree.GetChildAsBool("IsLegendDisplay"), 1);
  // An empty list is still written, as a subtree holding nothing but its count.
  EXPECT_EQ(Names(Sub(&tree, "Series")), std::vector<std::string>{"NumOfSeries"});
  EXPECT_EQ(Sub(&tree, "Series")->GetChildAsInteger("NumOfSeries"), 0);
  EXPECT_EQ(Names(Sub(&tree, "Data")), std::vector<std::string>{"NumOfData"});

  const PTNSubTree* title = Sub(&tree, "Title");
  EXPECT_EQ(Names(title),
            (std::vector<std::string>{"Text", "IsDisplay", "TextColor", "Font", "FontSize", "TextAnchor"}));
  EXPECT_STREQ(title->GetChildAsString("Text"), "TEST GRAPH");
  EXPECT_STREQ(title->GetChildAsString("Font"), "Arial\tWestern");
  EXPECT_DOUBLE_EQ(title->GetChildAsDouble("FontSize"), 16.0);
  EXPECT_EQ(Names(Sub(title, "TextAnchor")), (std::vector<std::string>{"Anchor", "Justify"}));
}

// Each class set away from its defaults, written, read into a fresh object
// and written again gives the same text.
TEST(ChartConfigTest, EveryClassRoundTrips) {
  // Three unequal channels, so that a read which swaps two of them shows up in the text.
  const XOMColorEx red(static_cast<unsigned char>(200), static_cast<unsigned char>(10), static_cast<unsigned char>(20));
  // Both functions return a new object that the caller must take over: one set away from its
  // defaults, one as the constructor leaves it.
  struct Case {
    const char* name;
    std::function<TYRNObject*()> made;
    std::function<TYRNObject*()> fresh;
  };
  const Case cases[] = {
      {"series",
       [&] {
         auto* s = new TYRNConfigChartSeries();
         s->SetLabel("rain");
         s->SetColor(&red);
         s->GetLabelConfig()->SetFontSize(9.5);
         return s;
       },
       [] { return new TYRNConfigChartSeries(); }},
      {"data", [&] { return new TYRNConfigChartData("May", &red); }, [] { return new TYRNConfigChartData(); }},
      {"legend",
       [&] {
         auto* l = new TYRNConfigChartLegend();
         l->SetDisplayOutline(0);
         l->SetOutlineColor(&red);
         l->SetOutlineWidth(2.5);
         l->GetTitleConfig()->SetText("Key");
         return l;
       },
       [] { return new TYRNConfigChartLegend(); }},
      {"tick",
       [&] {
         auto* t = new TYRNConfigChartXYAxisTick(0);
         t->SetAxisTickColor(&red);
         t->SetAxisTickWidth(3.0);
         t->SetAxisTickLength(8.0);
         t->SetNumTicks(4);
         t->SetMinTick(-20);
         t->SetMaxTick(60);
         t->SetTickSpace(20);
         t->SetTickSetManually(1);
         return t;
       },
       [] { return new TYRNConfigChartXYAxisTick(0); }},
      {"axis",
       [&] {
         // Made with orientation 1 while the fresh axis below gets 0, so whatever in the stored
         // text depends on the orientation has to come from the tree.
         auto* a = new TYRNConfigChartXYAxis(1);
         a->SetAxisColor(&red);
         a->SetAxisWidth(2.0);
         a->GetTickConfig(0)->SetMaxTick(70);
         a->GetTickConfig(1)->SetMinTick(-3);
         return a;
       },
       [] { return new TYRNConfigChartXYAxis(0); }},
      {"chart",
       [&] {
         auto* c = new TYRNConfigChart();
         c->SetBackgroundColor(&red);
         c->SetDisplayOutline(0);
         c->SetOutlineWidth(1.5);
         c->SetLegendDisplay(0);
         c->AddSeriesConfig(new TYRNConfigChartSeries());
         // One entry with a colour and one with a null colour, so both ways of making a data entry
         // go through the round trip.
         c->AddDataConfig(new TYRNConfigChartData("a", &red));
         c->AddDataConfig(new TYRNConfigChartData("b", nullptr));
         return c;
       },
       [] { return new TYRNConfigChart(); }},
      {"bar",
       [&] {
         auto* c = new TYRNConfigChartBar();
         c->SetXAxisAlignment(2);
         c->SetChartQuadType(4);
         c->SetManuallyQuad(1);
         c->SetChartAlignment(3);
         c->GetYAxisConfig()->SetAxisWidth(4.0);
         c->GetXAxisConfig()->GetTickConfig(0)->SetNumTicks(7);
         return c;
       },
       [] { return new TYRNConfigChartBar(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned<TYRNObject> source(c.made());
    Owned<TYRNObject> read(c.fresh());
    PTNSubTree tree("T");
    ASSERT_EQ(source->Serialize(&tree), 1);
    ASSERT_EQ(read->Deserialize(&tree), 1);
    // Compares what Serialize writes, and nothing beyond that. Settings left out of the tree are
    // dealt with in LineSettingsAreNotStoredButChartAndAxisSettingsAre.
    EXPECT_EQ(Text(*read), Text(*source));
  }
}

TEST(ChartConfigTest, ColoursAreStoredInRgbAndKeepTheirOwnSpaceWhenRead) {
  TYRNConfigChartLabel label("x");
  // Four components make a CMYK colour, here full cyan with no other ink. Each RGB channel is what
  // its ink leaves over: red is 255 - 255 = 0, while green and blue are 255 - 0 = 255.
  const XOMColorEx cyan(static_cast<unsigned char>(255), static_cast<unsigned char>(0), static_cast<unsigned char>(0),
                        static_cast<unsigned char>(0));
  label.SetColor(&cyan);
  PTNSubTree tree("Label");
  label.Serialize(&tree);
  const PTNSubTree* stored = Sub(&tree, "TextColor");
  EXPECT_EQ(stored->GetChildAsInteger("ColorSpace"), 1);
  EXPECT_EQ(stored->GetChildAsInteger("Red"), 0);
  EXPECT_EQ(stored->GetChildAsInteger("Green"), 255);
  EXPECT_EQ(stored->GetChildAsInteger("Blue"), 255);

  // The label starts with a one-component grey colour. Reading the RGB values from the tree must
  // convert them into that space and not switch the label to RGB.
  TYRNConfigChartLabel grey;
  const XOMColorEx g(static_cast<unsigned char>(9));
  grey.SetColor(&g);
  grey.Deserialize(&tree);
  EXPECT_EQ(grey.GetColor()->GetColorSpace(), OMX_GREY);
  EXPECT_STREQ(grey.GetText(), "x");
}

// Reads an empty tree into objects that already have a colour. A label's colour turns black while
// its text stays, whereas series and data keep the blue they had.
TEST(ChartConfigTest, MissingColoursTurnBlackExceptSeriesAndDataColours) {
  const XOMColorEx blue(static_cast<unsigned char>(0), static_cast<unsigned char>(0), static_cast<unsigned char>(255));
  PTNSubTree empty("T");

  TYRNConfigChartLabel label("keep");
  label.SetColor(&blue);
  label.Deserialize(&empty);
  EXPECT_EQ(RgbOf(label.GetColor()), (Rgb{0, 0, 0}));
  EXPECT_STREQ(label.GetText(), "keep");

  Owned<TYRNConfigChartSeries> series(new TYRNConfigChartSeries());
  series->SetColor(&blue);
  series->Deserialize(&empty);
  EXPECT_EQ(RgbOf(series->GetColor()), (Rgb{0, 0, 255}));

  Owned<TYRNConfigChartData> data(new TYRNConfigChartData("d", &blue));
  data->Deserialize(&empty);
  EXPECT_EQ(RgbOf(data->GetColor()), (Rgb{0, 0, 255}));

  Owned<TYRNConfigChart> chart(new TYRNConfigChart());
  // The background is white in a fresh chart, so black here is the effect of the missing entry and
  // not a default left in place.
  chart->Deserialize(&empty);
  EXPECT_EQ(RgbOf(chart->GetBackgroundColor()), (Rgb{0, 0, 0}));
}

// The two lists treat a repeated pointer differently: adding a series again is ignored, while
// adding data again makes a second entry for the same object.
TEST(ChartConfigTest, ListsKeepSeriesOnceAndDataEveryTime) {
  Owned<TYRNConfigChart> config(new TYRNConfigChart());
  auto* s = new TYRNConfigChartSeries();
  config->AddSeriesConfig(s);
  config->AddSeriesConfig(s);
  EXPECT_EQ(config->GetConfigSeriesCount(), 1);
  EXPECT_EQ(config->IsConfigSeriesExist(s), 1);
  // With one series, 0 is the sole valid index; one past the end and a negative index both answer
  // null.
  EXPECT_EQ(config->GetConfigSeries(1), nullptr);
  EXPECT_EQ(config->GetConfigSeries(-1), nullptr);

  auto* d = new TYRNConfigChartData("d", nullptr);
  config->AddDataConfig(d);
  config->AddDataConfig(d);
  EXPECT_EQ(config->GetConfigDataCount(), 2);

  // A configuration the list does not hold stays alive and usable.
  Owned<TYRNConfigChartData> outside(new TYRNConfigChartData("o", nullptr));
  config->RemoveConfigData(outside.get());
  EXPECT_STREQ(outside->GetLabel(), "o");
  EXPECT_EQ(config->GetConfigDataCount(), 2);

  // An index past the end changes nothing.
  config->RemoveConfigData(5);
  EXPECT_EQ(config->GetConfigDataCount(), 2);
  // Both entries are the one object: it goes once, with every entry.
  config->RemoveConfigData(0);
  // Removing index 0 took both entries with it, because a remaining one would point to a destroyed
  // object. The pointer d must not be used from here on.
  EXPECT_EQ(config->GetConfigDataCount(), 0);
  config->RemoveConfigSeries(0);
  EXPECT_EQ(config->GetConfigSeriesCount(), 0);
}

// Covers ticks created by asking for them and the range an axis derives from the ticks it holds.
TEST(ChartConfigTest, AxisTicksAreMadeOnDemandAndBoundTheRange) {
  Owned<TYRNConfigChartXYAxis> x(new TYRNConfigChartXYAxis(0));
  // Index 3 on an axis without ticks creates one tick and not four: it is stored at index 0 and
  // the count becomes 1. Asking for a tick can therefore change the axis. The new tick gets the
  // orientation opposite to that of its axis.
  TYRNConfigChartXYAxisTick* made = x->GetTickConfig(3);
  EXPECT_EQ(made->GetOrientation(), 1);
  EXPECT_EQ(x->GetNumTicksType(), 1);
  EXPECT_EQ(x->GetTickConfig(0), made);
  EXPECT_EQ(x->GetAxisLabelConfig()->GetAnchor()->code, 1);

  Owned<TYRNConfigChartXYAxis> y(new TYRNConfigChartXYAxis(1));
  EXPECT_EQ(y->GetTickConfig(0)->GetOrientation(), 0);
  EXPECT_EQ(y->GetAxisLabelConfig()->GetAnchor()->code, 2);
  // The tick made two lines above has set the range; an axis without ticks, as checked next,
  // answers 0 for both ends.
  EXPECT_EQ(y->GetMaxTick(), 100.0);

  Owned<TYRNConfigChartXYAxis> axis(new TYRNConfigChartXYAxis(0));
  EXPECT_EQ(axis->GetMaxTick(), 0.0);
  EXPECT_EQ(axis->GetMinTick(), 0.0);
  auto* a = new TYRNConfigChartXYAxisTick(1);
  a->SetMinTick(10);
  a->SetMaxTick(100);
  auto* b = new TYRNConfigChartXYAxisTick(1);
  b->SetMinTick(20);
  b->SetMaxTick(50);
  axis->AddTicksType(a);
  axis->AddTicksType(b);
  // The top is the larger of 100 and 50. The bottom stays 0 although the ticks begin at 10 and 20,
  // because 0 takes part in the minimum; only a negative tick such as the -5 below can lower it.
  EXPECT_EQ(axis->GetMaxTick(), 100.0);
  EXPECT_EQ(axis->GetMinTick(), 0.0);
  auto* c = new TYRNConfigChartXYAxisTick(1);
  c->SetMinTick(-5);
  c->SetMaxTick(40);
  axis->AddTicksType(c);
  EXPECT_EQ(axis->GetMinTick(), -5.0);
  EXPECT_EQ(axis->GetNumTicksType(), 3);

  Owned<TYRNConfigChartXYAxisTick> stranger(new TYRNConfigChartXYAxisTick(1));
  // A tick the axis does not hold is ignored, and it still belongs to the test's own holder.
  axis->RemoveTicksType(stranger.get());
  EXPECT_EQ(axis->GetNumTicksType(), 3);
  axis->RemoveTicksType(c);
  EXPECT_EQ(axis->GetNumTicksType(), 2);
  // With the -5 tick gone the bottom returns to 0, so a bound left by a removed tick must not
  // linger.
  EXPECT_EQ(axis->GetMinTick(), 0.0);
}

// The count in the file is believed as far as the list could hold that
// many entries; entries it names but leaves out get their defaults.
TEST(ChartConfigTest, ListCountsFromAFile) {
  // Holds a tree as text and the number of series expected after reading it.
  struct Case {
    const char* name;
    const char* text;
    int series;
  };
  // A count of 2 with one entry present gives two series, the second with defaults. A count of
  // 1000000000 with two entries gives two, so a damaged file cannot make the reader build a huge
  // list. A negative count and an absent list give none.
  const Case cases[] = {
      {"second entry left out",
       "(C SubTree\n"
       "  (Series SubTree\n"
       "    (NumOfSeries Integer 2)\n"
       "    (Series_0 SubTree\n"
       "      (SerieLabel SubTree\n"
       "        (Text String \"one\")\n"
       "      )\n"
       "    )\n"
       "  )\n"
       ")\n",
       2},
      {"count far beyond the entries",
       "(C SubTree\n"
       "  (Series SubTree\n"
       "    (NumOfSeries Integer 1000000000)\n"
       "    (Series_0 SubTree\n"
       "    )\n"
       "    (Series_1 SubTree\n"
       "    )\n"
       "  )\n"
       ")\n",
       2},
      {"negative count", "(C SubTree\n  (Series SubTree\n    (NumOfSeries Integer -4)\n  )\n)\n", 0},
      {"no list", "(C SubTree\n  (OutlineWidth Double 2)\n)\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed parsed(c.text);
    Owned<TYRNConfigChart> config(new TYRNConfigChart());
    ASSERT_EQ(config->Deserialize(parsed.Tree()), 1);
    ASSERT_EQ(config->GetConfigSeriesCount(), c.series);
  }
  // Parses the first case again to look at the entries themselves, since the objects made in the
  // loop are gone.
  Parsed parsed(cases[0].text);
  Owned<TYRNConfigChart> config(new TYRNConfigChart());
  config->Deserialize(parsed.Tree());
  EXPECT_STREQ(config->GetConfigSeries(0)->GetLabel(), "one");
  // Series_1 is counted but not present, so it has the label of a fresh series, and its colour is
  // black.
  EXPECT_STREQ(config->GetConfigSeries(1)->GetLabel(), "Serie Label");
  EXPECT_EQ(RgbOf(config->GetConfigSeries(1)->GetColor()), (Rgb{0, 0, 0}));
}

// A null tree must be refused with 0 in both directions, also by the derived classes, which have
// to check it before they use it for settings of their own.
TEST(ChartConfigTest, NullTreesAnswerZero) {
  Owned<TYRNConfigChartLine> line(new TYRNConfigChartLine());
  Owned<TYRNConfigChartPie> pie(new TYRNConfigChartPie());
  Owned<TYRNConfigChartBar> bar(new TYRNConfigChartBar());
  Owned<TYRNConfigChartSeries> series(new TYRNConfigChartSeries());
  Owned<TYRNConfigChartData> data(new TYRNConfigChartData());
  Owned<TYRNConfigChartLegend> legend(new TYRNConfigChartLegend());
  Owned<TYRNConfigChartXYAxis> axis(new TYRNConfigChartXYAxis(0));
  Owned<TYRNConfigChartXYAxisTick> tick(new TYRNConfigChartXYAxisTick(0));
  TYRNConfigChartLabel label;
  // Bare pointers for the loop only; the holders above keep ownership.
  const std::vector<TYRNObject*> objects = {line.get(), pie.get(),    bar.get(),  series.get(),
                                            data.get(), legend.get(), axis.get(), tick.get()};
  for (TYRNObject* o : objects) {
    SCOPED_TRACE(o->GetClassName());
    EXPECT_EQ(o->Serialize(nullptr), 0);
    EXPECT_EQ(o->Deserialize(nullptr), 0);
  }
  EXPECT_EQ(label.Serialize(nullptr), 0);
  EXPECT_EQ(label.Deserialize(nullptr), 0);
}

// Sets five values and finds three again. Quadrant type, axis width and outline width travel
// through the tree; line width and node width do not.
TEST(ChartConfigTest, LineSettingsAreNotStoredButChartAndAxisSettingsAre) {
  Owned<TYRNConfigChartLine> written(new TYRNConfigChartLine());
  written->SetLineWidth(3.0);
  written->SetNodeWidth(11.0);
  written->SetChartQuadType(3);
  written->GetXAxisConfig()->SetAxisWidth(6.0);
  written->SetOutlineWidth(2.0);
  PTNSubTree tree("T");
  written->Serialize(&tree);

  Owned<TYRNConfigChartLine> read(new TYRNConfigChartLine());
  read->Deserialize(&tree);
  EXPECT_EQ(read->GetChartQuadType(), 3);
  EXPECT_DOUBLE_EQ(read->GetXAxisConfig()->GetAxisWidth(), 6.0);
  EXPECT_DOUBLE_EQ(read->GetOutlineWidth(), 2.0);
  // The written object had 3.0 and 11.0 here. The values found are those of a fresh line
  // configuration, because the tree holds nothing to replace them.
  EXPECT_DOUBLE_EQ(read->GetLineWidth(), 1.0);
  EXPECT_DOUBLE_EQ(read->GetNodeWidth(), 7.0);
}

// Reading into a configuration already in use adds to its lists but replaces its axes, so a caller
// who wants an exact copy of the file must start from a fresh object.
TEST(ChartConfigTest, ReadingAppendsListsAndReplacesAxes) {
  Owned<TYRNConfigChartXY> source(new TYRNConfigChartXY());
  source->AddSeriesConfig(new TYRNConfigChartSeries());
  source->AddDataConfig(new TYRNConfigChartData("a", nullptr));
  source->AddDataConfig(new TYRNConfigChartData("b", nullptr));
  PTNSubTree tree("T");
  source->Serialize(&tree);

  Owned<TYRNConfigChartXY> twice(new TYRNConfigChartXY());
  twice->Deserialize(&tree);
  twice->Deserialize(&tree);
  // One series read twice gives 2, and two data entries read twice give 4 in the order a, b, a, b,
  // which puts "b" at index 3.
  EXPECT_EQ(twice->GetConfigSeriesCount(), 2);
  EXPECT_EQ(twice->GetConfigDataCount(), 4);
  EXPECT_STREQ(twice->GetConfigData(3)->GetLabel(), "b");

  Owned<TYRNConfigChartXY> changed(new TYRNConfigChartXY());
  changed->GetXAxisConfig()->GetAxisLabelConfig()->SetText("km");
  // Called for its side effect: it creates a tick, so the zero count after the read shows that the
  // axis was replaced.
  changed->GetXAxisConfig()->GetTickConfig(0);
  PTNSubTree noAxes("T");
  // Even a tree without axes replaces them. The label is back to its default and the ticks are
  // gone, while the X axis is made with orientation 0 and the Y axis with 1. The checks fetch the
  // axes again instead of keeping earlier pointers.
  changed->Deserialize(&noAxes);
  EXPECT_STREQ(changed->GetXAxisConfig()->GetAxisLabelConfig()->GetText(), "TEST AXIS");
  EXPECT_EQ(changed->GetXAxisConfig()->GetNumTicksType(), 0);
  EXPECT_EQ(changed->GetXAxisConfig()->GetOrientation(), 0);
  EXPECT_EQ(changed->GetYAxisConfig()->GetOrientation(), 1);
}

// Covers the copy constructor and assignment with the same source, which has a series, a repeated
// data entry and a tick that was made on demand.
TEST(ChartConfigTest, CopiesAreDeep) {
  // Not put in a holder, because the test destroys it itself before the copies are compared.
  auto* source = new TYRNConfigChartXY();
  const XOMColorEx red(static_cast<unsigned char>(255), static_cast<unsigned char>(0), static_cast<unsigned char>(0));
  source->SetOutlineColor(&red);
  source->GetTitleConfig()->SetText("rain");
  auto* series = new TYRNConfigChartSeries();
  series->SetLabel("north");
  source->AddSeriesConfig(series);
  auto* data = new TYRNConfigChartData("d", &red);
  source->AddDataConfig(data);
  source->AddDataConfig(data);
  source->GetYAxisConfig()->GetTickConfig(0)->SetMaxTick(40);
  const std::string before = Text(*source);

  Owned<TYRNConfigChartXY> copy(new TYRNConfigChartXY(*source));
  Owned<TYRNConfigChartXY> assigned(new TYRNConfigChartXY());
  // Gives assignment something to discard: if "old" survived, the text would have three data
  // entries instead of two.
  assigned->AddDataConfig(new TYRNConfigChartData("old", nullptr));
  *assigned = *source;
  EXPECT_NE(copy->GetConfigSeries(0), series);
  EXPECT_NE(copy->GetOutlineColor(), source->GetOutlineColor());
  EXPECT_NE(copy->GetYAxisConfig(), source->GetYAxisConfig());
  // Repeated entries stay one object in the copy.
  EXPECT_EQ(copy->GetConfigData(0), copy->GetConfigData(1));
  // The source goes first on purpose, so that a copy still sharing a part with it cannot pass the
  // comparisons below. The pointers series and data are dead after this.
  source->DestroyNow();

  EXPECT_EQ(Text(*copy), before);
  EXPECT_EQ(Text(*assigned), before);
  EXPECT_STREQ(copy->GetConfigSeries(0)->GetLabel(), "north");
}

TEST(ChartConfigTest, ClassesAreRegisteredWithTheirBases) {
  // Comes before the lookups, since the registry can answer only for classes it has been told
  // about.
  RegisterChartClasses();
  Owned<TYRNConfigChartLine> line(new TYRNConfigChartLine());
  Owned<TYRNConfigChartStacked> stacked(new TYRNConfigChartStacked());
  Owned<TYRNConfigChartScatter> scatter(new TYRNConfigChartScatter());
  Owned<TYRNConfigChartPie> pie(new TYRNConfigChartPie());
  struct Case {
    const char* name;
    const char* base;
  };
  // Names the direct base, not the root: TYRNConfigChartBar leads to TYRNConfigChartXY, that to
  // TYRNConfigChart, and that to TYRNObject. The pie configuration has no axes in between and
  // hangs directly below TYRNConfigChart.
  const Case cases[] = {
      {"TYRNChartBuilder", "TYRNObject"},
      {"TYRNChart", "TYRNObject"},
      {"TYRNChartLegend", "TYRNObject"},
      {"TYRNChartDataConverter", "TYRNObject"},
      {"TYRNConfigChart", "TYRNObject"},
      {"TYRNConfigChartXY", "TYRNConfigChart"},
      {"TYRNConfigChartBar", "TYRNConfigChartXY"},
      {"TYRNConfigChartSeries", "TYRNObject"},
      {"TYRNConfigChartData", "TYRNObject"},
      {"TYRNConfigChartLabel", "TYRNObject"},
      {"TYRNConfigChartXYAxis", "TYRNObject"},
      {"TYRNConfigChartXYAxisTick", "TYRNObject"},
      {"TYRNConfigChartLegend", "TYRNObject"},
      {"TYRNConfigChartLine", "TYRNConfigChartXY"},
      {"TYRNConfigChartStacked", "TYRNConfigChartXY"},
      {"TYRNConfigChartScatter", "TYRNConfigChartXY"},
      {"TYRNConfigChartPie", "TYRNConfigChart"},
  };
  TYRNRegistry* registry = GetTYRNRegistry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registry->IsClassRegistered(c.name), 1);
    EXPECT_STREQ(registry->GetSuperClassRef(c.name), c.base);
  }
}

}  // namespace

}  // namespace chartconfig_test
