/*
 * Copies the argument words unchanged; a negative argc gives none.
 */
#include "files/arguments.h"

namespace bitloom {

std::vector<std::string> command_line_words(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0));
}

}  // namespace bitloom
