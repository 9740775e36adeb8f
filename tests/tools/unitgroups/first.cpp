// A fixture of the unit grouping (tests/tools/unit_groups_test.py), never
// compiled: first.cpp and second.cpp keep a helper of one name to themselves.
namespace {
int helper() { return 1; }
}  // namespace

int first() { return helper(); }
