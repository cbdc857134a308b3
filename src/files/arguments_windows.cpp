/*
 * Splits the wide command line and turns each word into UTF-8, or copies argv when the split
 * fails.
 */
#include <windows.h>
#include <shellapi.h>

#include "files/arguments.h"
#include "files/windows_support.h"

namespace bitloom {

std::vector<std::string> command_line_words(int argc, char** argv) {
  int count = 0;
  // The array and its words are one block, freed by one LocalFree.
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0));
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) words.push_back(to_utf8(wide[i]));
  ::LocalFree(wide);
  return words;
}

}  // namespace bitloom
