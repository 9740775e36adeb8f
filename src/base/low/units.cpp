// The unit tables (linear, paper, ground, angular, degree and scale-bar factors against a base unit), the spelling
// rules that normalise a unit's name, the steps to the next unit up or down, and the projection choice lists.
#include "base/low/units.h"

#include <strings.h>

#include <string>

#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"

namespace {

// One unit and how many of it make one base unit of its table. A value therefore goes to the base
// by dividing by its own factor and on to another unit by multiplying by that one's, and factors
// from tables with different bases must not be mixed. The key is what NLSLookup turns into the
// current-language text that names are compared with.
struct Row {
  const char* key;
  double factor;
};

// Each table ends with the row "EOL"; lookups stop at the first row whose
// factor is not above 0.
const Row kLinear[] = {{"@@Millimeters", 1000.0},
                       {"@@Points", 2834.645669291339},
                       {"@@Picas", 236.2204724409449},
                       {"@@Inches", 39.37007874015748},
                       {"@USFeet:US feet", 3.28083333334},
                       {"@@Feet", 3.28083989501},
                       {"@@Yards", 1.09361329834},
                       {"@@Meter", 1.0},
                       {"@@Centimeter", 100.0},
                       {"@@Km", 0.001},
                       {"@@Mile", 0.0006213711922373339},
                       {"@USMile:US Mile", 0.0006213699494966627},
                       {"@NautMile:Nautical mile", 0.0005399568034557236},
                       {"@UKNautMile:UK Nautical mile", 0.0005396118248376848},
                       {"EOL", -1.0}};

// The base is one millimetre, not the metre of the linear table, so the same key has a factor here
// a thousand times smaller: inches are 0.03937 here and 39.37 there.
const Row kPaper[] = {{"@@Millimeters", 1.0},
                      {"@@Inches", 0.03937007874015748},
                      {"@@Points", 2.834645669291339},
                      {"@@Picas", 0.23622047244094488},
                      {"EOL", -1.0}};

// Metre-based like the linear table, with the same factors for the units both hold. The row order
// differs, and it is the order in which GetGroundUnitsList hands the units out.
const Row kGround[] = {{"@@Km", 0.001},
                       {"@@Mile", 0.0006213711922373339},
                       {"@@Meter", 1.0},
                       {"@@Yards", 1.09361329834},
                       {"@USMile:US Mile", 0.0006213699494966627},
                       {"@NautMile:Nautical mile", 0.0005399568034557236},
                       {"@UKNautMile:UK Nautical mile", 0.0005396118248376848},
                       {"@USFeet:US feet", 3.28083333334},
                       {"@@Millimeters", 1000.0},
                       {"@@Inches", 39.37007874015748},
                       {"EOL", -1.0}};

// The base is one degree. A full circle checks a factor: 360 times 1.1111 gives 400 gradients, and
// 360 times 17.7778 gives 6400 mils. Membership in this table is also what IsAngularUnits tests,
// so a row added here changes which conversions ConvertUnitsFromTo accepts.
const Row kAngular[] = {{"@@Degrees", 1.0},
                        {"@@Radian", 0.017453292519943295},
                        {"@@Gradient", 1.1111111111111112},
                        {"@@Minutes", 60.0},
                        {"@@Seconds", 3600.0},
                        {"@@Mils", 17.77777777777778},
                        {"EOL", -1.0}};

// The angular rows without minutes and seconds. Asking GetDegreeConversionFactor for either of
// those finds no row and gives 1.0.
const Row kDegree[] = {{"@@Degrees", 1.0},
                       {"@@Radian", 0.017453292519943295},
                       {"@@Gradient", 1.1111111111111112},
                       {"@@Mils", 17.77777777777778},
                       {"EOL", -1.0}};

// Ten times the paper factors for inches, points and picas, but 1.0 for
// millimetres: the scale bars were laid out with these and keep them.
const Row kScale[] = {{"@@Millimeters", 1.0},
                      {"@@Inches", 0.39370078740157477},
                      {"@@Points", 28.346456692913385},
                      {"@@Picas", 2.3622047244094486},
                      {"EOL", -1.0}};

// Spellings (keys or plain texts) and the key they stand for; the rows are
// tried in order.
struct Rule {
  // Slots a rule leaves unfilled are null, and Match skips them. A sixth spelling needs a larger
  // array.
  const char* matches[5];
  const char* result;
};

// Only the variant spellings need a rule, because a name without one goes through ValidateUnit as
// it is. The result is what FindRow then searches for in a factor table, so it has to name the
// unit as the table's own key does.
const Rule kValidate[] = {
    {{"@@Millimeter", "Millimetres", "Millimetre"}, "@@Millimeters"},
    {{"@@Inche"}, "@@Inches"},
    {{"@@Point"}, "@@Points"},
    {{"@@Pica"}, "@@Picas"},
    {{"@@Degree"}, "@@Degree"},
    {{"@@Degrees"}, "@@Degrees"},
    {{"@@Minute"}, "@@Minutes"},
    {{"@@Second"}, "@@Seconds"},
    {{"@@Radians"}, "@@Radian"},
    {{"@@Gradients"}, "@@Gradient"},
    {{"@@Mil"}, "@@Mils"},
    {{"@@Meters", "Metres", "Metre"}, "@@Meter"},
    {{"@@Kilometer", "Kilometres", "Kilometre", "@@Kilometers"}, "@@Km"},
    {{"@@Miles"}, "@@Mile"},
    {{"@USMiles:US Miles"}, "@USMile:US Mile"},
    {{"@USFeets:US feets"}, "@USFeet:US feet"},
    {{"@@Feets"}, "@@Feet"},
    {{"@@Yard"}, "@@Yards"},
    {{"@NautMiles:Nautical miles"}, "@NautMile:Nautical mile"},
    {{"@UKNautMiles:UK Nautical miles"}, "@UKNautMile:UK Nautical mile"},
    {{"@@Centimeters", "Centimetres", "Centimetre"}, "@@Centimeter"},
};

// Three ladders of length (millimetres, metre, kilometre; inches, feet, yards, mile; US feet, US
// mile) and one of angles. The top of a ladder has no rule and so gives null, as do units outside
// the ladders such as points, picas, centimetres and nautical miles.
const Rule kHigher[] = {
    {{"@@Millimeters"}, "@@Meter"}, {{"@@Meter"}, "@@Km"},        {{"@@Inches"}, "@@Feet"},
    {{"@@Feet"}, "@@Yards"},        {{"@@Yards"}, "@@Mile"},      {{"@@Mils"}, "@@Seconds"},
    {{"@@Seconds"}, "@@Minutes"},   {{"@@Minutes"}, "@@Degrees"}, {{"@USFeet:US feet"}, "@USMile:US Mile"},
};

// The steps of kHigher turned round, so that a step up followed by a step down returns to the same
// unit. Step does not normalise its name, which is why singular and plural forms are both listed
// here.
const Rule kLower[] = {
    {{"@@Km", "@@Kilometer", "@@Kilometers"}, "@@Meter"},
    {{"@@Meter", "@@Meters"}, "@@Millimeters"},
    {{"@@Mile", "@@Miles"}, "@@Yards"},
    {{"@@Yards", "@@Yard"}, "@@Feet"},
    {{"@@Feet", "@@Feets"}, "@@Inches"},
    {{"@USMile:US Mile", "@USMiles:US Miles"}, "@USFeet:US feet"},
    {{"@@Degrees", "@@Degree"}, "@@Minutes"},
    {{"@@Minutes", "@@Minute"}, "@@Seconds"},
    {{"@@Seconds", "@@Second"}, "@@Mils"},
};

// The null at the end stops List, which has no count to go by. An entry's position carries meaning
// to callers that pair it with a numeric code, so inserting or sorting would shift the entries
// after it.
const char* const kProjUnits[] = {"@@Radians",
                                  "@APUUSFeet:US Feet",
                                  "@@Meters",
                                  "@APUSecArc:Seconds of Arc",
                                  "@APUDecArc:Decimal degrees of Arc",
                                  "@APUIntFeet:International Feet",
                                  "@APUSPCS:Table supplying the unit code legislated for State Zone for SPCS",
                                  nullptr};

// Entries without a leading "@" are plain names, yet they pass through NLSLookup like the keys do.
// Here too the position has to stay as it is.
const char* const kEllipsoids[] = {"Clarke 1866",
                                   "Clarke 1880",
                                   "Bessel",
                                   "@APENewInternational1967:New International 1967",
                                   "@APEInternational1924:International 1924",
                                   "WGS 1972",
                                   "Everest",
                                   "WGS 1966",
                                   "GRS 1980",
                                   "Airy",
                                   "@APEModifiedEverest:Modified Everest",
                                   "@APEModifiedAiry:Modified Airy",
                                   "WGS 1984",
                                   "@SoutheastAsia:Southeast Asia",
                                   "@AustralianNational:Australian National",
                                   "Krassovsky",
                                   "Hough",
                                   "Mercury 1960",
                                   "@APEModifiedMercury1968:Modified Mercury 1968",
                                   "@APENormalSphere6370997m:Normal Sphere, 6370997 m.",
                                   nullptr};

const char* const kProjections[] = {"@@Geographic",
                                    "@@UTM",
                                    "@APCStatePlaneCoordinates:State Plane Coordinates",
                                    "@AlbersConicalEqualArea:Albers Conical Equal-Area",
                                    "@APCLambertConformalConic:Lambert Conformal Conic",
                                    "@@Mercator",
                                    "@APCPolarStereographic:Polar Stereographic",
                                    "@@Polyconic",
                                    "@APCEquidistantConic:Equidistant Conic",
                                    "@APCTransverseMercator:Transverse Mercator",
                                    "@@Sterographic",
                                    "@APCLambertAzimuthalEqualArea:Lambert Azimuthal Equal-Area",
                                    "@AzimuthalEquidistant:Azimuthal Equidistant",
                                    "@@Gnomonic",
                                    "@@Orthographic",
                                    "@APCGeneralVerticalNearSidePerspective:Gen. Vertical Near-Side Persp.",
                                    "@@Sinusoidal",
                                    "@@Equirectangular",
                                    "@APCMillerCylindrical:Miller Cylindrical",
                                    "@APCVanderGrinten:Van der Grinten",
                                    "@APCObliqueMercator:Oblique Mercator",
                                    "@@Robinson",
                                    "@APCSpaceObliqueMercator:Space Oblique Mercator",
                                    "@APCModifiedStereographicConformal:Modified Stereographic Conformal",
                                    nullptr};

// Only the key is translated; the name is taken as the caller gave it and compared without regard
// to case. A match therefore depends on the current language.
bool Same(const char* key, const char* name) { return strcasecmp(NLSLookup(key), name) == 0; }

// The rule whose spellings hold the name, in rule order.
template <size_t N>
const Rule* Match(const Rule (&rules)[N], const char* name) {
  // The null test comes first because strcasecmp needs two real texts.
  if (!name) return nullptr;
  for (const Rule& r : rules)
    for (const char* m : r.matches)
      if (m && Same(m, name)) return &r;
  return nullptr;
}

// Works on the name as given, without ValidateUnit, so a spelling is recognised only if the rule
// table itself lists it. The answer is the current-language text of the next unit, ready to be
// passed in again for a further step.
template <size_t N>
const char* Step(const Rule (&rules)[N], const char* name) {
  const Rule* r = Match(rules, name);
  return r ? NLSLookup(r->result) : nullptr;
}

// Finds a row in two stages: the name is first normalised through kValidate, then compared with
// the text of each key. "Metres" meets the rule for "@@Meter", and the text of that key then finds
// the linear row with factor 1.0.
const Row* FindRow(const Row* table, const char* name) {
  const char* validated = ValidateUnit(name);
  if (!validated) return nullptr;
  // Kept apart: the catalogue may hand out its texts in rotating slots.
  std::string unit = validated;
  // The closing row has the factor -1.0, which ends the loop before its key is compared. A real
  // unit with a factor of 0 or below would cut the table short.
  for (const Row* r = table; r->factor > 0; ++r)
    if (Same(r->key, unit.c_str())) return r;
  return nullptr;
}

// An unknown name gives 1.0, the same as the base unit, so a caller who must tell the two apart
// cannot do it by the factor.
double Factor(const Row* table, const char* name) {
  const Row* r = FindRow(table, name);
  return r ? r->factor : 1.0;
}

// Builds a new list in table order, leaving out the "EOL" row. The list starts as null and is
// replaced by what each AddStringToList call returns, so the return value must not be dropped.
StringList List(const Row* table, bool translate) {
  StringList list = nullptr;
  for (const Row* r = table; r->factor > 0; ++r) list = AddStringToList(list, translate ? NLSLookup(r->key) : r->key);
  return list;
}

StringList List(const char* const* keys) {
  StringList list = nullptr;
  for (; *keys; ++keys) list = AddStringToList(list, NLSLookup(*keys));
  return list;
}

}  // namespace

// Gives the text of the normalised key, not the key itself; TranslateBackLinearUnit is the way
// back to a key. The text belongs to the catalogue, so a caller that needs it beyond further
// lookups should copy it, as FindRow does.
const char* ValidateUnit(const char* name) {
  if (!name) return nullptr;
  const Rule* r = Match(kValidate, name);
  return NLSLookup(r ? r->result : name);
}

StringList GetLinearUnitsList() { return List(kLinear, true); }
StringList GetPaperUnitsList() { return List(kPaper, true); }
StringList GetGroundUnitsList() { return List(kGround, true); }
StringList GetAngularUnitsList() { return List(kAngular, true); }
StringList GetDegreeUnitsList() { return List(kDegree, true); }
StringList GetScaleUnitsList() { return List(kScale, true); }
// Keys do not change with the language, so they suit storage where the texts of GetLinearUnitsList
// would not.
StringList GetEnglishLinearUnitsList() { return List(kLinear, false); }

double GetLinearConversionFactor(const char* name) { return Factor(kLinear, name); }
double GetConversionFactor(const char* name) { return Factor(kPaper, name); }
double GetGroundConversionFactor(const char* name) { return Factor(kGround, name); }
double GetAngularConversionFactor(const char* name) { return Factor(kAngular, name); }
double GetDegreeConversionFactor(const char* name) { return Factor(kDegree, name); }
double GetScaleConversionFactor(const char* name) { return Factor(kScale, name); }

// When no row matches, the copy is made of the name as it came in, not of its normalised form.
// Either way the caller gets a text of its own to free.
char* TranslateBackLinearUnit(const char* name) {
  if (!name) return nullptr;
  const Row* r = FindRow(kLinear, name);
  return _HString(r ? r->key : name);
}

int IsAngularUnits(const char* name) { return FindRow(kAngular, name) != nullptr; }

int ConvertUnitsFromTo(const char* from, double value, const char* to, double* result) {
  if (!from || !to) return 0;
  // Equal names are settled before any table is consulted, so a unit that no table knows still
  // converts to itself.
  if (strcasecmp(from, to) == 0) {
    if (result) *result = value;
    return 1;
  }
  int angularFrom = IsAngularUnits(from), angularTo = IsAngularUnits(to);
  // A length cannot become an angle. A name unknown to the angular table counts as not angular
  // here and goes on to the linear table.
  if (angularFrom != angularTo) return 0;
  const Row* table = angularFrom ? kAngular : kLinear;
  // Divides by the source factor to reach the base unit and multiplies by the target's: 2
  // kilometres to metres is 2 * 1.0 / 0.001 = 2000. With a null result the call only tells whether
  // the pair can be converted.
  if (result) *result = value * Factor(table, to) / Factor(table, from);
  return 1;
}

const char* GetHigherWeightedUnit(const char* name) { return Step(kHigher, name); }
const char* GetLowerWeightedUnit(const char* name) { return Step(kLower, name); }

StringList GetProjUnitsList() { return List(kProjUnits); }
StringList GetProjEllipsoidList() { return List(kEllipsoids); }
StringList GetProjectionList() { return List(kProjections); }
