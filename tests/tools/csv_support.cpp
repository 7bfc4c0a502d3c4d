// The tool's CSV writer is built into the tool alone, not into a library;
// the test program compiles its own copy to test it directly.
#include "../../tools/orvelin-admin/csv.cpp"
