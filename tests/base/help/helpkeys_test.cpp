#include "base/help/helpkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/help/helptree.h"
#include "testsupport.h"

namespace helpkeys_test {

namespace {

// The names of the hits (every second field of the triples).
std::vector<std::string> HitNames(StringList hits) {
  std::vector<std::string> names;
  const std::vector<std::string> fields = TakeList(hits);
  for (size_t i = 1; i < fields.size(); i += 3) names.push_back(fields[i]);
  return names;
}

}  // namespace

TEST(HelpKeys, QueriesJoinWordsFromLeftToRight) {
  TempDir dir;
  const std::string index = dir.file("help.KEY");
  WriteFile(index,
            "\"DOC|Raster\" \"RASTER\" \"Image layers\" \n"
            "\"DOC|Vector\" \"VECTOR\" \"Map layers\" lines points \n"
            "\"DOC|Table\" \"TABLE\" \"Attribute rows\"\n"
            "\"RASTERS|Only\" \"OTHER\" \"nothing here\"\n"
            "\"doc|raster\" \"AGAIN\" \"the same place\" raster \n"
            "\"A|1\" \"Same\" \"x\" alike \n\"A|2\" \"same\" \"x\" alike \n\"A|3\" \"SAME\" \"x\" alike \n");
  struct Case {
    const char* query;
    std::vector<std::string> names;
  } cases[] = {
      {"rAsTeR", {"RASTER"}},
      {"layers and map or rows", {"VECTOR", "TABLE"}},
      {"image or map and points", {"VECTOR"}},
      {"alike", {"Same-1", "same-2", "SAME-3"}},
      {"absent", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(HitNames(DNKeySearch(c.query, index.c_str())), c.names) << c.query;
  EXPECT_EQ(TakeList(DNKeySearch("rows", index.c_str())),
            (std::vector<std::string>{"DOC|Table", "TABLE", "Attribute rows"}));
  EXPECT_EQ(DNKeySearch("x", dir.file("missing.KEY").c_str()), nullptr);

  std::string many;
  for (int i = 0; i < 101; ++i) many += "\"P|" + std::to_string(i) + "\" \"N" + std::to_string(i) + "\" \"d\" word \n";
  WriteFile(index, many);
  EXPECT_EQ(HitNames(DNKeySearch("word", index.c_str())).size(), 100u);
}

TEST(HelpKeys, GeneratedLinesCarryTheTitleBeforeTheKeywords) {
  dn* root = NewDNode(nullptr, DN_TOPIC);
  SetDNodeText(root, "DOC");
  SetDNTitle(NewDNode(root, DN_TITLE), "NAME", "What it is");
  SetDNodeText(NewDNode(root, DN_KEYWORD), "first");
  SetDNodeText(NewDNode(root, DN_KEYWORD), "second");
  dn* topic = NewDNode(root, DN_TOPIC);
  topic->level = 1;
  SetDNodeText(topic, "Inner");
  SetDNodeText(NewDNode(topic, DN_ALIAS), "OTHERNAME");
  SetDNodeText(NewDNode(topic, DN_KEYWORD), "deep");
  EXPECT_EQ(WrittenText([&](FILE* fp) { DNGenerateKeys(fp, root, "", ""); }),
            "\"DOC\" \"NAME\" \"What it is\"\n"
            "\"DOC|Inner\" \"OTHERNAME\" \"Inner\"\n"
            "\"DOC|Inner\" \"NAME\" \"Inner\" deep \n"
            "\"DOC\" \"NAME\" \"What it is\" first second \n");
  DeleteDNode(root);
}

}  // namespace helpkeys_test
