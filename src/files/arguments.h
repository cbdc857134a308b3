// The words a program was started with, and how its own path is spelled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

/// The command line as UTF-8 words, the program's path first. POSIX hands
/// the bytes over as they are; Windows reads the wide command line, since
/// `argv` there is in the ANSI code page and loses what it can't show.
std::vector<std::string> command_line_words(int argc, char** argv);

#ifdef _WIN32
/// Characters that end a folder's name in a path.
inline constexpr std::string_view folder_separators = "/\\";
/// What the system adds to a program's name, dropped in messages.
inline constexpr std::string_view program_suffix = ".exe";
#else
inline constexpr std::string_view folder_separators = "/";
inline constexpr std::string_view program_suffix = "";
#endif

}  // namespace bitloom
