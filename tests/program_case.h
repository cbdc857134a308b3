// A row of a table of program runs: the words, and the status, standard
// output and standard error they must give.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_binary.h"

namespace bitloom::testing {

struct ProgramCase {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

/// The words of `row` as a trace shows them, each in brackets, so that an
/// empty word or one with blanks can be seen.
inline std::string words_of(const ProgramCase& row) {
  std::string joined;
  for (const std::string& word : row.args) joined += "[" + word + "] ";
  return joined;
}

/// Runs the program of `options` with the words of `row` in `folder`, and
/// checks its status, standard output and standard error, under a trace of
/// its words.
inline void expect_run(const ProgramCase& row, const fs::path& folder, const RunOptions& options) {
  SCOPED_TRACE(words_of(row));
  const Outcome result = run_in(folder, row.args, options);
  EXPECT_EQ(result.status, row.status);
  EXPECT_EQ(result.out, row.out);
  EXPECT_EQ(result.err, row.err);
}

}  // namespace bitloom::testing
