// A library for the symbol tests: entry points under the plain, the
// trailing-underscore and the leading-underscore names.
extern "C" {
int Twice_(int x) { return 2 * x + 1; }
int Twice(int x) { return 2 * x; }
int _Leading() { return 7; }
int Plain() { return 9; }
}
