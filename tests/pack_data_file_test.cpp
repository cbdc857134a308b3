// bitloom and bitloom-cmp pack a data file the same way, and say the same
// about it on stderr, down to the counts of what they don't show.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;

// The lines of `err` about the file `name`: those that begin with it.
std::vector<std::string> lines_about(const std::string& err, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(name)) lines.push_back(line);
  }
  return lines;
}

TEST(PackDataFile, BitloomAndBitloomCmpPrintTheSameDiagnostics) {
  struct Case {
    const char* what;
    std::string text;
    int bitloom_status;
    int cmp_status;
    std::string count_note;  // the diagnostic line that counts those not shown
    std::size_t lines;       // diagnostic lines in all
    std::string cmp_last;    // bitloom-cmp's own last line on stderr, when it fails
  };
  std::string headers;
  for (int n = 1; n <= 30; ++n) headers += "[Sec" + std::to_string(n) + "] trailing\n";
  std::string items;
  for (int n = 0; n < 30; ++n) items += "z" + std::to_string(n) + ", ";
  const Case cases[] = {
      {"30 warnings of one kind", "[Main]\npack = bank1\n[Bank1]\n" + headers, 0, 0,
       "data.ini: note: 10 more warnings about text after a section header not shown; 30 in all", 22, ""},
      {"30 errors", "[Main]\npack = bank0\n[Bank0]\nDigit1 = " + items + "1\n", 1, 2,
       "data.ini: note: 10 more errors not shown; 30 in all", 21,
       "bitloom-cmp: data.ini: error: the LPC data file can't be packed: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.path / "data.ini", c.text);
    const Outcome bitloom = run_in(dir.path, {"-c", "data.ini", "-o", "rom.bin"});
    const Outcome cmp = run_in(dir.path, {"data.ini"}, {.binary = BITLOOM_CMP_BINARY});
    EXPECT_EQ(bitloom.status, c.bitloom_status);
    EXPECT_EQ(cmp.status, c.cmp_status);
    const std::vector<std::string> from_bitloom = lines_about(bitloom.err, "data.ini");
    const std::vector<std::string> from_cmp = lines_about(cmp.err, "data.ini");
    EXPECT_EQ(from_cmp, from_bitloom);
    // 20 shown and their count, worked out by hand; the warning case
    // also warns that the selected bank is blank.
    EXPECT_EQ(std::count(from_bitloom.begin(), from_bitloom.end(), c.count_note), 1);
    EXPECT_EQ(from_bitloom.size(), c.lines);
    if (!c.cmp_last.empty()) {
      EXPECT_NE(cmp.err.find("\n" + c.cmp_last), std::string::npos) << cmp.err;
    }
  }
}

}  // namespace
}  // namespace bitloom
