// The parser of query texts into trees, and the evaluation of a tree record by record with every comparison bound
// to its field once per query; a decimal literal matches within half a unit of its last digit.
#include "base/gdb/vector/gdbquery.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/gdbquerylex.h"
#include "base/gdb/vector/gdbquerytree.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/pattern.h"
#include "base/low/sorting.h"

namespace {

// Answers an attribute query with an array of shape ids. RunQuery either passes the text to a
// driver that evaluates queries itself, or has Parser build a tree and BoundQuery resolve it
// against the layer, then tests one record after another and collects the ids in an IdArray.
// BoundQuery copies what it needs into a flat array of nodes, so evaluation no longer touches the
// tree. Errors raised with IMPError on the way surface at the IMPTrap in GDBQuery, which answers
// null. GDBGetMatchingShapeIds stands apart: it intersects a given id list with the layer's ids.
struct TreeFree {
  void operator()(GDBQueryNode* tree) const { GDBQueryTreeFree(tree); }
};
using TreePtr = std::unique_ptr<GDBQueryNode, TreeFree>;

struct LexerFree {
  void operator()(GDBLexer* lexer) const { GDBLexFree(lexer); }
};

// The tree's code of a comparison keyword (the tree numbers them in this
// order), or -1.
int OperatorCode(int keyword) {
  // The position in this array is the answer: GDB_QK_LESS_EQUAL stands at index 3, which is
  // GDB_QOP_LE. The assertion below checks the tree's numbering only, so reordering this array
  // would change operators without a compile error.
  static const int kComparisons[] = {GDB_QK_EQUAL,      GDB_QK_LESS,          GDB_QK_GREATER,
                                     GDB_QK_LESS_EQUAL, GDB_QK_GREATER_EQUAL, GDB_QK_NOT_EQUAL};
  static_assert(
      GDB_QOP_EQ == 0 && GDB_QOP_LT == 1 && GDB_QOP_GT == 2 && GDB_QOP_LE == 3 && GDB_QOP_GE == 4 && GDB_QOP_NE == 5,
      "tree codes follow the keyword order");
  for (int k = 0; k < 6; ++k)
    if (kComparisons[k] == keyword) return k;
  return -1;
}

struct Token {
  int code;
  std::string text;
};

// Reads one expression by the grammar of the query language. The parse
// state lives in the parser object, not in the module, so that a query run
// from inside another query (a driver or a progress callback) cannot
// disturb the outer one.
class Parser {
 public:
  // The lexer copies both the text and the keyword table, so the expression need not outlive the
  // constructor. Without the table, brackets and operators would come back as GDB_LEX_WORD and the
  // grammar could not tell them from names.
  explicit Parser(const char* expression) : lexer_(GDBLexCreate(GDB_LEX_TEXT)) {
    GDBLexSetText(lexer_.get(), expression);
    const char* const* words = nullptr;
    const int* codes = nullptr;
    const int count = GDBQueryKeywords(&words, &codes);
    GDBLexSetKeywords(lexer_.get(), words, codes, count);
  }

  // The tree, or null with error and errorText set.
  TreePtr Parse() { return Expression(); }

  int error = 0;
  std::string errorText;

 private:
  // The code is judged on the whole token, while the text is cut to 4095 bytes. An unclosed quote
  // also arrives as GDB_LEX_END, so its partial text is replaced here too.
  Token Next() {
    std::vector<char> buffer(kTokenSize);
    const int code = GDBLexNextToken(lexer_.get(), buffer.data(), kTokenSize);
    // The end of the text is named in messages like any other token.
    if (code == GDB_LEX_END) return {code, "End of String"};
    return {code, buffer.data()};
  }

  // Records the error and answers a null tree, so that a caller can return the call itself. The
  // buffer is large enough because a format holds at most one "%s", which the token replaces.
  TreePtr Fail(int number, const char* format, const std::string& token) {
    error = number;
    std::vector<char> text(std::strlen(format) + token.size() + 1);
    std::snprintf(text.data(), text.size(), format, token.c_str());
    errorText = text.data();
    return nullptr;
  }

  // Recursive descent with one token read per decision and none given back. For ((A = 1) and (B =
  // 2)) or (C = 3) the first bracket leads to a nested call that builds the "and" node, Closed
  // takes its closing bracket, and the join token "or" then makes that node the left side of a new
  // one.
  TreePtr Expression() {
    Token first = Next();
    if (first.code == GDB_LEX_WORD) return Comparison(first.text);
    if (first.code == GDB_QK_NOT) {
      TreePtr inner = Bracketed();
      if (!inner) return nullptr;
      return TreePtr(GDBQueryNodeCreate(GDB_QT_NOT, inner.release(), nullptr));
    }
    if (first.code == GDB_QK_OPEN) {
      TreePtr left = Expression();
      if (!left || !Closed()) return nullptr;
      Token join = Next();
      // Brackets leave no node of their own: at the end of the text the inner tree is the result.
      if (join.code == GDB_LEX_END) return left;
      if (join.code != GDB_QK_AND && join.code != GDB_QK_OR)
        return Fail(302, "'%s' is not a supported operation\n", join.text);
      TreePtr right = Bracketed();
      if (!right) return nullptr;
      const int kind = join.code == GDB_QK_AND ? GDB_QT_AND : GDB_QT_OR;
      // Both sides are released only once both exist, and the new node owns them from then on. On
      // the earlier returns the TreePtr still holds the left side and frees it.
      return TreePtr(GDBQueryNodeCreate(kind, left.release(), right.release()));
    }
    return Fail(313, "Unexpected '%s'\n", first.text);
  }

  // Serves the operand of "not" and the right side of a join. The left side does not come through
  // here, since Expression has already consumed its opening bracket.
  TreePtr Bracketed() {
    Token open = Next();
    if (open.code != GDB_QK_OPEN) return Fail(304, "Found %s instead of opening bracket\n", open.text);
    TreePtr inner = Expression();
    if (!inner || !Closed()) return nullptr;
    return inner;
  }

  bool Closed() {
    Token close = Next();
    if (close.code == GDB_QK_CLOSE) return true;
    Fail(305, "Found %s instead of closing bracket\n", close.text);
    return false;
  }

  // The field name is already read; this takes the operator and the value. The value is kept by
  // its text whatever its code, which is how the keyword NoData reaches BindLeaf. Only single
  // quotes set the quoted flag, so a word in double quotes can still name a field.
  TreePtr Comparison(const std::string& field) {
    Token op = Next();
    if (op.code == GDB_LEX_END) return Fail(313, "Unexpected end of expression\n", "");
    const int code = OperatorCode(op.code);
    if (code < 0) return Fail(313, "'%s' is not a supported operator\n", op.text);
    Token value = Next();
    if (value.code == GDB_LEX_END) return Fail(355, "", "");
    return TreePtr(GDBQueryLeafCreate(field.c_str(), code, value.text.c_str(), value.code == GDB_LEX_QUOTED));
  }

  static constexpr int kTokenSize = 4096;
  std::unique_ptr<GDBLexer, LexerFree> lexer_;
};

// A literal that reads as a number: a digit, "." or "-" first, then
// digits and at most one ".", one exponent letter and one sign.
bool IsNumber(const char* text) {
  if (!text || !*text) return false;
  const char first = text[0];
  if (!(first >= '0' && first <= '9') && first != '.' && first != '-') return false;
  // A leading "-" is not counted as a sign, which leaves the one permitted sign for the exponent:
  // -1.5e-3 passes with one dot, one exponent letter and one sign.
  int dots = first == '.', exponents = 0, signs = 0;
  for (const char* p = text + 1; *p; ++p) {
    if (*p >= '0' && *p <= '9') continue;
    if (*p == '.')
      ++dots;
    else if (*p == 'e' || *p == 'E')
      ++exponents;
    else if (*p == '+' || *p == '-')
      ++signs;
    else
      return false;
  }
  return dots <= 1 && exponents <= 1 && signs <= 1;
}

// How close a value must come to a decimal literal to equal it: one unit
// of its last written digit, so 12.50 means 12.495 to 12.505 and 1.25e2
// means 124.5 to 125.5. Negative when the literal has no ".".
double Tolerance(const char* literal) {
  const char* dot = std::strchr(literal, '.');
  // Without a point the negative answer makes Compare test for exact equality.
  if (!dot) return -1.0;
  const char* exponent = std::strpbrk(literal, "eE");
  // 12.50 has two digits after the point, which gives 0.01.
  if (!exponent) return std::pow(10.0, -static_cast<double>(std::strlen(dot + 1)));
  const int x = std::atoi(exponent + 1);
  if (x < 0) return std::pow(10.0, x);
  // The exponent shifts the last written digit: 1.25e2 has x = 2 and two digits between the point
  // and the "e", so the result is 10 to the power 0, or 1.
  return std::pow(10.0, x - static_cast<double>(exponent - dot - 1));
}

// A numeric record value as a double. A counted list stands for its count
// of entries, so that comparing with one gives a stable, meaningful answer.
double Number(int type, const GDBField& value) {
  // A record without a list counts as 0. Only the field on the value side can be a counted list
  // here, since Compare answers earlier when the compared field is one.
  if (type == GDB_FIELD_COUNTED_INT) return value.l ? value.l[0] : 0.0;
  return GDBFieldNumber(type, value);
}

const char* Text(const GDBField& value) { return value.s ? value.s : ""; }

bool HasWildcard(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

bool IsNoDataWord(const char* text) { return text && strcasecmp(text, "NoData") == 0; }

// A comparison resolved against the layer once per query, so that a
// record costs a few number or text comparisons.
struct Leaf {
  int field = -1;
  int type = 0;
  int op = GDB_QOP_EQ;
  int valueField = -1;  // >= 0: compare with this field of the same record
  int valueType = 0;
  std::string text;  // the literal (the no-data text for NoData)
  bool noDataValue = false;
  bool wildcard = false;
  double number = 0.0;
  double tolerance = -1.0;  // >= 0: "=" means closer than this
  double noData = 0.0;
};

// The children are positions in BoundQuery's node array, with -1 for none. Positions stay valid
// when the vector grows, which pointers to its elements would not.
struct Node {
  int kind = GDB_QT_LEAF;
  int left = -1, right = -1;
  Leaf leaf;
};

class BoundQuery {
 public:
  // Binding also writes the field indices it finds back into the tree's leaves, so the tree must
  // be modifiable, but it may be freed once the constructor is done.
  BoundQuery(GDBLayer_t* layer, GDBQueryNode* tree) : layer_(layer) { root_ = Bind(tree); }

  bool Matches(const GDBField* record) const { return Evaluate(root_, record); }

 private:
  // Children are stored before their parent, so (A = 1) and (B = 2) becomes leaves 0 and 1 and the
  // root 2. The node is built in a local variable because the nested calls can reallocate nodes_.
  int Bind(GDBQueryNode* node) {
    Node bound;
    bound.kind = node->kind;
    if (node->kind == GDB_QT_LEAF) {
      bound.leaf = BindLeaf(node);
    } else {
      bound.left = node->left ? Bind(node->left) : -1;
      if (node->kind != GDB_QT_NOT) bound.right = node->right ? Bind(node->right) : -1;
    }
    nodes_.push_back(bound);
    return static_cast<int>(nodes_.size()) - 1;
  }

  Leaf BindLeaf(GDBQueryNode* node) {
    Leaf leaf;
    const char* name = node->fieldName ? node->fieldName : "";
    leaf.field = GDBGetFieldIndexRegex(layer_, name, 0, 0);
    // The lines below use leaf.field as a valid index and so count on this report not returning.
    if (leaf.field < 0) IMPError(303, IMP_ERROR, NLSLookup("@_FLD_DoesntExist:Field '%s' doesn't exist\n"), name);
    GDBQueryLeafSetFieldIndex(node, leaf.field);
    leaf.type = GDBGetFieldType(layer_, leaf.field);
    leaf.op = node->op;

    // A copy is needed because GDBQueryLeafSetValueField frees the node's own value, while the
    // error messages further down still quote it.
    const std::string written = node->value ? node->value : "";
    leaf.text = written;
    leaf.noDataValue = IsNoDataWord(written.c_str());
    const bool literal = IsNumber(written.c_str()) || GDBQueryLeafValueIsQuoted(node);
    // The bare word NoData stands for the field's no-data text. In single quotes it does so for a
    // string field only; a numeric field keeps the word and fails the number check below.
    if (leaf.noDataValue && (!literal || leaf.type == GDB_FIELD_STRING)) {
      if (const char* noData = GDBGetFieldNoDataValue(layer_, leaf.field)) leaf.text = noData;
    } else if (!literal) {
      // A bare word is looked up as a field first and stays a text only if no field matches. A
      // value that happens to equal a field name must therefore be written in single quotes.
      const int other = GDBGetFieldIndexRegex(layer_, written.c_str(), 0, 0);
      if (other >= 0) {
        GDBQueryLeafSetValueField(node, written.c_str(), other);
        leaf.valueField = other;
        leaf.valueType = GDBGetFieldType(layer_, other);
      }
    }

    if (leaf.type < GDB_FIELD_FLOAT || leaf.type > GDB_FIELD_COUNTED_INT)
      IMPError(100, IMP_ERROR, "%s", NLSLookup("@InvalidFLDtype:Invalid field type."));
    if (leaf.type == GDB_FIELD_STRING) {
      if (leaf.valueField >= 0 && leaf.valueType != GDB_FIELD_STRING)
        IMPError(-1, IMP_ERROR,
                 NLSLookup("@Expected_EXP_ToBeStringToMatch_EXP_:Expected '%s' to be a string field to match '%s'.\n"),
                 written.c_str(), name);
      if (leaf.op != GDB_QOP_EQ && leaf.op != GDB_QOP_NE)
        IMPError(303, IMP_ERROR, NLSLookup("@_FLD_IncompatibleOperator:Field '%s' has an incompatible operator\n"),
                 name);
      // A literal is searched for wildcards once, here. The text of a value field changes with the
      // record, so Compare has to look each time.
      leaf.wildcard = leaf.valueField < 0 && HasWildcard(leaf.text.c_str());
      return leaf;
    }
    if (leaf.valueField >= 0) {
      if (leaf.valueType < GDB_FIELD_FLOAT || leaf.valueType > GDB_FIELD_COUNTED_INT ||
          leaf.valueType == GDB_FIELD_STRING)
        IMPError(
            -1, IMP_ERROR,
            NLSLookup("@Expected_EXP_ToBeNumericToMatch_EXP_:Expected '%s' to be a numeric field to match '%s'.\n"),
            written.c_str(), name);
    } else {
      if (!IsNumber(leaf.text.c_str()))
        IMPError(303, IMP_ERROR, NLSLookup("@Found_EXP_WhenExpecNumeric:Found '%s' when expecting a numeric value\n"),
                 leaf.text.c_str());
      leaf.number = std::atof(leaf.text.c_str());
      // Other numeric types keep the tolerance of -1 and compare exactly: for them 10.0 equals 10,
      // and 12.5 equals no whole number.
      if (leaf.type == GDB_FIELD_FLOAT || leaf.type == GDB_FIELD_DOUBLE) leaf.tolerance = Tolerance(leaf.text.c_str());
    }
    const char* noData = GDBGetFieldNoDataValue(layer_, leaf.field);
    leaf.noData = noData ? std::atof(noData) : 0.0;
    return leaf;
  }

  bool Evaluate(int index, const GDBField* record) const {
    // A missing child counts as true, so it does not decide an "and", while an "or" that reaches
    // it is true.
    if (index < 0) return true;
    const Node& node = nodes_[index];
    switch (node.kind) {
      case GDB_QT_LEAF:
        return Compare(node.leaf, record);
      case GDB_QT_AND:
        return Evaluate(node.left, record) && Evaluate(node.right, record);
      case GDB_QT_OR:
        return Evaluate(node.left, record) || Evaluate(node.right, record);
      case GDB_QT_NOT:
        return !Evaluate(node.left, record);
      default:
        return false;
    }
  }

  static bool Compare(const Leaf& leaf, const GDBField* record) {
    if (leaf.type == GDB_FIELD_COUNTED_INT) return true;
    if (leaf.type == GDB_FIELD_STRING) {
      const char* value = Text(record[leaf.field]);
      const char* against = leaf.valueField >= 0 ? Text(record[leaf.valueField]) : leaf.text.c_str();
      const bool wildcard = leaf.valueField >= 0 ? HasWildcard(against) : leaf.wildcard;
      // The value side is the pattern and the record's own text is what it is matched against;
      // swapping the arguments would treat wildcards in the data as patterns.
      const bool equal = wildcard ? IMPRegex(against, value, 0) != 0 : strcasecmp(value, against) == 0;
      if (leaf.op == GDB_QOP_EQ) return equal;
      if (leaf.op == GDB_QOP_NE) return !equal;
      IMPError(302, IMP_ERROR, "%s", NLSLookup("@InvalidOperatorType:Invalid operator type."));
      return false;
    }
    const double value = GDBFieldNumber(leaf.type, record[leaf.field]);
    // A float field holds its no-data value narrowed to float.
    const bool noData =
        leaf.type == GDB_FIELD_FLOAT ? record[leaf.field].f == static_cast<float>(leaf.noData) : value == leaf.noData;
    // A no-data record satisfies only "=" with the word NoData. With a no-data value of -9999, POP
    // < 10 rejects such a record, and so does POP = -9999 written as a number.
    if (noData) return leaf.op == GDB_QOP_EQ && leaf.noDataValue;
    const double other = leaf.valueField >= 0 ? Number(leaf.valueType, record[leaf.valueField]) : leaf.number;
    switch (leaf.op) {
      case GDB_QOP_EQ:
        // The bound is exclusive: against 12.50 with its tolerance of 0.01, 12.504 matches and
        // 12.52 does not. When two fields are compared the tolerance stays at -1, so they must be
        // exactly equal.
        return leaf.tolerance >= 0.0 ? std::fabs(value - other) < leaf.tolerance : value == other;
      case GDB_QOP_LT:
        return value < other;
      case GDB_QOP_GT:
        return value > other;
      case GDB_QOP_LE:
        return value <= other;
      case GDB_QOP_GE:
        return value >= other;
      case GDB_QOP_NE:
        return value != other;
      default:
        IMPError(302, IMP_ERROR, "%s", NLSLookup("@InvalidOperatorType:Invalid operator type."));
    }
    return false;
  }

  GDBLayer_t* layer_;
  std::vector<Node> nodes_;
  int root_ = -1;
};

// The growing result array; freed unless handed out.
class IdArray {
 public:
  // Allocating one element up front means a query without matches still hands out a real array,
  // which callers can tell from the null of an error.
  IdArray() : ids_(static_cast<int*>(std::malloc(sizeof(int)))) {}
  ~IdArray() { std::free(ids_); }
  IdArray(const IdArray&) = delete;
  IdArray& operator=(const IdArray&) = delete;

  void Append(int id) {
    if (count_ == capacity_) {
      capacity_ = GDBQueryNextCapacity(capacity_);
      ids_ = static_cast<int*>(std::realloc(ids_, sizeof(int) * (static_cast<size_t>(capacity_) + 1)));
    }
    ids_[count_++] = id;
  }
  int Count() const { return count_; }
  int* Release() {
    int* ids = ids_;
    ids_ = nullptr;
    return ids;
  }

 private:
  int* ids_;
  int count_ = 0;
  int capacity_ = 0;
};

int* RunQuery(GDBLayer_t* layer, int* count, const int* candidates, int candidateCount, const char* expression) {
  GDBInfo_s* driver = layer ? layer->psInfo : nullptr;
  // This comes before any parsing, so such a driver gets the text as written and sets the count
  // itself.
  if (driver && driver->Caps.QueryPushDown && driver->AttributeQuery)
    return driver->AttributeQuery(layer, count, candidates, candidateCount, expression);

  TreePtr tree;
  if (expression && expression[0] != '0') {
    Parser parser(expression);
    tree = parser.Parse();
    // If this report returned, the query would stay null and each visited id would be accepted.
    if (!tree) {
      if (!parser.errorText.empty())
        IMPError(parser.error, IMP_ERROR, NLSLookup("@CouldNotParse_EXP_Err_EXP_:Could not parse %s. Error %s\n"),
                 expression, parser.errorText.c_str());
      else
        IMPError(parser.error, IMP_ERROR, NLSLookup("@CouldNotParse_EXP_:Could not parse %s.\n"), expression);
    }
  }
  std::unique_ptr<BoundQuery> query;
  if (tree) query = std::make_unique<BoundQuery>(layer, tree.get());

  IdArray result;
  auto visit = [&](int id) {
    if (query) {
      // Records are fetched only when there is something to test. Without a query the ids are
      // taken as given, and repeated candidates stay repeated.
      const GDBField* record = GDBGetRecordRef(layer, id);
      if (!record || !query->Matches(record)) return;
    }
    result.Append(id);
  };
  // The pointer decides, not the count: an array with a count of 0 gives an empty result rather
  // than a walk over the layer.
  if (candidates) {
    for (int k = 0; k < candidateCount; ++k) visit(candidates[k]);
  } else {
    for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id)) visit(id);
  }
  // Set last, so that an error on the way leaves the caller's count alone.
  if (count) *count = result.Count();
  return result.Release();
}

}  // namespace

// Starting from 0 the capacities run 100, 230, 399. The constant part is what lets an empty array
// grow at all.
int GDBQueryNextCapacity(int capacity) { return static_cast<int>(capacity * 1.3 + 100); }

int* GDBQuery(GDBLayer_t* layer, int* count, const int* candidates, int candidateCount, const char* expression) {
  int* ids = nullptr;
  if (!IMPTrap([&] { ids = RunQuery(layer, count, candidates, candidateCount, expression); })) {
    Debug("%s", imp_errstring ? imp_errstring : "");
    return nullptr;
  }
  return ids;
}

int* GDBGetMatchingShapeIds(GDBLayer_t* layer, int* ids, int count, int* resultCount) {
  if (!layer || !ids || !resultCount || count <= 0) return nullptr;
  // BinarySearchIntArray needs sorted input. The walk below follows the layer, so a repeated id is
  // found once: 7, 3, 7 against a layer holding 3 and 7 gives 3, 7.
  SortIntArray(ids, count);
  // Layer ids are distinct, so no more of them can match than were given.
  int* matches = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(count)));
  int found = 0;
  for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id))
    if (BinarySearchIntArray(id, ids, count) >= 0) matches[found++] = id;
  *resultCount = found;
  return matches;
}
