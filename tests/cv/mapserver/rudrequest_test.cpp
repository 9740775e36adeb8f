/*
 * Checks how the text of a request is split into named parameters and looked up again. PairsOf
 * copies what a RUDRequest holds into a list, and Show turns each entry into text so that null and
 * empty differ. The remaining tests cover lookup by name, a very long request, null text and the
 * stripping of layer names.
 */
#include "cv/mapserver/rudrequest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/stringlist.h"

namespace rudrequest_test {

namespace {

// The pointers come from the request and are used only while it lives. Null stands for a part that
// isn't there, as opposed to an empty one.
struct Pair {
  const char* name;
  const char* value;
};

std::vector<Pair> PairsOf(const RUDRequest& request) {
  std::vector<Pair> pairs;
  for (int i = 0; i < request.GetParameterCount(); i++)
    pairs.push_back({request.GetParameterAt(i)->GetName(), request.GetParameterAt(i)->GetValue()});
  return pairs;
}

// Quotes mark real text, so an empty string and a null pointer print differently in a failure.
std::string Show(const char* text) { return text ? std::string("\"") + text + "\"" : "null"; }

TEST(RUDRequestParameters, TextsSplitIntoNamesAndValues) {
  // Empty stretches count as parameters without name or value, even at the end, so positions are
  // kept. A lone text becomes a name with a null value, and so does "=5". Only the first equals
  // sign divides, so "x==3" has the value "=3".
  struct Case {
    const char* text;
    std::vector<Pair> expected;
  } cases[] = {
      {"Request=Map&Layers=a,b&Width=10", {{"Request", "Map"}, {"Layers", "a,b"}, {"Width", "10"}}},
      // Entity references are kept as written and do not split the value.
      {"m=<a x=&lt;1&gt;&amp;&#60;&#233;/>&b=2", {{"m", "<a x=&lt;1&gt;&amp;&#60;&#233;/>"}, {"b", "2"}}},
      {"m=&apos;&quot;&LT;", {{"m", "&apos;&quot;&LT;"}}},
      // A semicolon four characters on does not make "b=2" an entity.
      {"a=1&b=2;c", {{"a", "1"}, {"b", "2;c"}}},
      {"x==3", {{"x", "=3"}}},
      {"=5", {{"5", nullptr}}},
      {"flag", {{"flag", nullptr}}},
      {"a=1&&b=2", {{"a", "1"}, {nullptr, nullptr}, {"b", "2"}}},
      {"", {{nullptr, nullptr}}},
      {"a=1&", {{"a", "1"}, {nullptr, nullptr}}},
      {"q=what?x=1", {{"q", "what?x=1"}}},
      // A reference is decided within five characters of its ampersand;
      // one whose semicolon lies further, or that the text cuts, splits.
      {"a=&#1234;&b", {{"a", ""}, {"#1234;", nullptr}, {"b", nullptr}}},
      {"a=x&lt", {{"a", "x"}, {"lt", nullptr}}},
      {"a=x&#9;", {{"a", "x&#9;"}}},
  };
  for (const Case& c : cases) {
    RUDRequest request(c.text, "host", 1450);
    std::vector<Pair> got = PairsOf(request);
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(got.size(), c.expected.size()) << c.text;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(Show(got[i].name), Show(c.expected[i].name)) << c.text << " #" << i;
      EXPECT_EQ(Show(got[i].value), Show(c.expected[i].value)) << c.text << " #" << i;
    }
  }
}

TEST(RUDRequestParameters, LookupsMatchTheFirstNamedValueWithoutCase) {
  RUDRequest request("Width=10&width=20&&flag&Layers=a,b", "myhost", 1451);
  EXPECT_STREQ(request.GetParameter("WIDTH"), "10");
  // A name without a value gives null, just like a name that isn't there.
  EXPECT_EQ(request.GetParameter("flag"), nullptr);
  // The empty name doesn't match the nameless parameter between the two ampersands.
  EXPECT_EQ(request.GetParameter(""), nullptr);
  EXPECT_EQ(request.GetParameter(nullptr), nullptr);
  EXPECT_EQ(request.GetParameter("Height"), nullptr);
  EXPECT_STREQ(request.GetHostName(), "myhost");
  EXPECT_EQ(request.GetPort(), 1451);

  HeapList layers(request.GetParameterList("layers"));
  ASSERT_EQ(CountStringList(layers.get()), 2);
  EXPECT_STREQ(layers.get()[0], "a");
  EXPECT_STREQ(layers.get()[1], "b");
  EXPECT_EQ(request.GetParameterList("flag"), nullptr);
}

// A megabyte of parameters, none of them with a semicolon after it, is
// split in one pass: every parameter is there with its value, and the
// count the server checks first agrees.
TEST(RUDRequestParameters, AQuarterOfAMillionParametersAreAllSplitOut) {
  const int count = 250000;
  std::string text;
  // Values repeat every 97 parameters: p96 has 96 and p97 has 0 again, so a value shifted to its
  // neighbour would be noticed.
  for (int i = 0; i < count; i++) text += (i ? "&p" : "p") + std::to_string(i) + "=" + std::to_string(i % 97);
  text += "&xml=<q a=&quot;1&quot;/>";
  // One more than the loop made, for xml; the references inside its value must not add to the
  // count.
  EXPECT_EQ(RUDCountParameters(text.c_str()), count + 1);
  RUDRequest request(text.c_str(), "host", 1450);
  ASSERT_EQ(request.GetParameterCount(), count + 1);
  for (int i : {0, 1, 96, 124999, count - 1}) {
    EXPECT_EQ(Show(request.GetParameterAt(i)->GetName()), Show(("p" + std::to_string(i)).c_str())) << i;
    EXPECT_EQ(Show(request.GetParameterAt(i)->GetValue()), Show(std::to_string(i % 97).c_str())) << i;
  }
  EXPECT_STREQ(request.GetParameter("xml"), "<q a=&quot;1&quot;/>");
  EXPECT_EQ(RUDCountParameters(nullptr), 0);
  EXPECT_EQ(RUDCountParameters("a=1&&b=2"), 3);
}

TEST(RUDRequestParameters, NoTextGivesNoParameters) {
  RUDRequest request(nullptr, "host", 1);
  // Null text gives no parameters at all, while an empty string gives one nameless parameter.
  EXPECT_EQ(request.GetParameterCount(), 0);
  EXPECT_EQ(request.GetParameter("a"), nullptr);
}

TEST(StripBlanksAndCommas, LeavesTheNameClientsUse) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {{"Roads, main 2", "Roadsmain2"}, {" , ", ""}, {"Plain", "Plain"}, {nullptr, ""}};
  for (const Case& c : cases) {
    char* stripped = StripBlanksAndCommas(c.text);
    EXPECT_STREQ(stripped, c.expected);
    // The result is allocated with malloc and belongs to the caller, also for null input, which
    // gives an empty string.
    std::free(stripped);
  }
}

}  // namespace

}  // namespace rudrequest_test
