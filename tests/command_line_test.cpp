/*
 * Tests how the bitloom command line is read and how the built programs answer it. Arguments pass
 * through parse_command_line, which only reads the words, and then check_command_line, which tries
 * the files; a describe overload flattens either result into one string that a table row can hold.
 * In-process tests that touch files first build a Fixture, which moves the whole process into a
 * temporary folder and back, so they can't share a process with threads that rely on the working
 * directory. The CommandLineBinary tests instead start the built programs through run_in and
 * compare exit status, output and the files left behind.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include "files/cleanup.h"
#include "run_binary.h"

namespace bitloom {
namespace {

using namespace bitloom::testing;

// A folder with a usable LPC data file, another one, an old image, a
// subfolder, a hard link and (not on Windows) a symlink to the data file;
// parsing runs inside it.
struct Fixture {
  // Declared first, so it is destroyed last: by then the destructor's body has already left the
  // folder.
  TempDir dir;
  // Initialised before the constructor's body runs, so it holds the directory from before the move
  // below.
  fs::path previous = fs::current_path();
  Fixture() {
    write_file(dir.path / "bitloom.ini", "[Main]\npack = bank0\n");
    write_file(dir.path / "other.ini", "[Main]\npack = bank1\n");
    // Deliberately not a real image: the short text shows at once whether opening the default
    // output emptied or rewrote an existing file.
    write_file(dir.path / "quorvel.bin", "\xFF old image");
    fs::create_directory(dir.path / "sub");
    // A second name for the same file. Comparing path text can't tell that hard.ini and
    // bitloom.ini are one, so rows using it need a check of file identity.
    fs::create_hard_link(dir.path / "bitloom.ini", dir.path / "hard.ini");
    // The target is relative to the link's own folder, so it resolves wherever the temporary
    // folder is.
    if (!on_windows) fs::create_symlink("bitloom.ini", dir.path / "link.ini");
    // Comes last, once the files exist; from here on the bare names in the tables, such as
    // other.ini or sub, resolve inside the folder.
    fs::current_path(dir.path);
  }
  ~Fixture() {
    // Must precede the change of directory: a relative name such as new.bin means this folder's
    // file only while the process is still in it.
    remove_watched_files();  // as the program does before it exits
    // The working directory belongs to the process, so without this the next Fixture would record
    // the temporary folder as its previous one.
    fs::current_path(previous);
  }
};

// Gives one string per outcome, so a single EXPECT_EQ covers outcome, message and paths. Only a
// run reaches the code after the switch; help and errors return early and say nothing of the
// handles.
std::string describe(const CommandLine& result) {
  switch (result.outcome) {
    case CommandLineOutcome::help:
      return "help";
    case CommandLineOutcome::error:
      return "error: " + result.message;
    case CommandLineOutcome::run:
      break;
  }
  // Every expected "run a -> b" thereby also asserts that both files were opened: one negative
  // descriptor appends " (no handles)" and the row fails. That holds for "run - -> quorvel.bin"
  // too, where the data comes from standard input.
  const bool handles = result.paths.config.fd >= 0 && result.paths.output.handle.fd >= 0;
  return "run " + result.paths.config_path + " -> " + result.paths.output_path +
         (handles ? "" : " (no handles)");
}

// Runs both stages as one. The second may create the output file in the working directory, so
// callers need a live Fixture.
CommandLine parse_and_check(const std::vector<std::string>& args) {
  return check_command_line(parse_command_line(args));
}

// Serves both stages: expected holds the text of the describe overload for ParsedWords or for
// CommandLine, depending on which result the test passes in.
struct ParseCase {
  std::vector<std::string> args;
  std::string expected;
};

// What the words say, with no file touched: "c=value" or "c" for a left-out
// value, then how the reading ended, then the stray words.
std::string describe(const ParsedWords& words) {
  std::string out;
  for (const OptionWord& word : words.options) {
    // The trailing blank separates an option from the next one or from the "|" of the ending, so
    // {"-c", "-o", "-"} gives "c o=- | end" and no options at all gives "| end".
    out += std::string(1, word.option->letter) + (word.value ? "=" + *word.value : "") + " ";
  }
  switch (words.end) {
    case WordsEnd::all_read:
      out += "| end";
      break;
    case WordsEnd::help:
      out += "| help";
      break;
    case WordsEnd::error:
      out += "| error: " + words.error;
      break;
  }
  // The stray words after "--" are the last stray_after_end ones, so the mark goes before index
  // size - stray_after_end. For data.ini, --verbose, --, -c there are 3 stray words with 1 after
  // the end, and index 2 gets the mark. With none after the end that index equals size, which the
  // loop never reaches, so no mark appears.
  for (std::size_t i = 0; i < words.stray.size(); ++i) {
    // "--" marks where the words after the options' end begin.
    out += (i == words.stray.size() - words.stray_after_end ? " | -- | " : " | ") + words.stray[i];
  }
  return out;
}

TEST(ParseCommandLine, SaysWhatTheWordsSayWithoutTouchingFiles) {
  // The rows fix when a word beginning with a minus sign can be a value. After -c, "-5" is one
  // because it looks like a number and "-my data.ini" because it holds a blank, but "-data.ini" is
  // stray. A word that names an option comes first: "-ofoo bar" after -c sets o and leaves c
  // without a value. In a cluster, "-hc" is help since c is an option letter, while "-hx" is an
  // error.
  const ParseCase cases[] = {
      {{}, "| end"},
      {{"-c", "missing.ini", "-o", "nowhere/x.bin"}, "c=missing.ini o=nowhere/x.bin | end"},
      {{"-cx", "-c=y", "--config=z", "--conf", "w"}, "c=x c=y c=z c=w | end"},
      {{"-c", "-o", "-"}, "c o=- | end"},
      {{"-c", "-data.ini"}, "c | end | -data.ini"},
      {{"-c", "-5", "-o", "-my out.bin"}, "c=-5 o=-my out.bin | end"},
      // the options before -h are kept for their checks; nothing after it is read
      {{"-c", "missing.ini", "-h", "-o", "x"}, "c=missing.ini | help"},
      {{"-c", "missing.ini", "-hx"},
       "c=missing.ini | error: argument -h/--help: ignored explicit argument 'x'"},
      {{"-hc"}, "| help"},
      {{"stray", "-h"}, "| help | stray"},
      {{"data.ini", "--verbose", "--", "-c"}, "| end | data.ini | --verbose | -- | -c"},
      {{"--", "a", "-b"}, "| end | -- | a | -b"},
      {{"a", "--", "--"}, "| end | a | -- | --"},
      // a word that names an option is that option, whatever its value holds
      {{"-omy image.bin"}, "o=my image.bin | end"},
      {{"-o=my image.bin"}, "o=my image.bin | end"},
      {{"--output=my image.bin"}, "o=my image.bin | end"},
      {{"--out=my image.bin"}, "o=my image.bin | end"},
      {{"-cmy data.ini"}, "c=my data.ini | end"},
      {{"--config=my data.ini"}, "c=my data.ini | end"},
      {{"-c-x y.ini"}, "c=-x y.ini | end"},
      {{"-hx y"}, "| error: argument -h/--help: ignored explicit argument 'x y'"},
      {{"--help=a b"}, "| error: argument -h/--help: ignored explicit argument 'a b'"},
      // the blank only lets a word that names no option be a value
      {{"-c", "-my data.ini"}, "c=-my data.ini | end"},
      {{"-c", "-ofoo bar"}, "c o=foo bar | end"},
      {{"-c", "--output=my image.bin"}, "c o=my image.bin | end"},
      {{"--outmy image.bin"}, "| end | --outmy image.bin"},
      {{"-c", "--outmy image.bin"}, "c=--outmy image.bin | end"},
      {{"-xmy data.ini"}, "| end | -xmy data.ini"},
  };
  for (const ParseCase& row : cases) {
    std::string joined;
    // Brackets show where each word begins and ends, so a failing row tells {"-c", "x y"} from
    // {"-c", "x", "y"}.
    for (const std::string& a : row.args) joined += "[" + a + "] ";
    SCOPED_TRACE(joined);
    EXPECT_EQ(describe(parse_command_line(row.args)), row.expected);
  }
}

TEST(CheckCommandLine, ReadsEveryForm) {
  // The rows also fix which complaint wins. Values are checked in the order given, ahead of a
  // later -h, an error in -h itself, or stray words: "-c missing.ini -h" reports the missing file,
  // while "-h -c missing.ini" is help because reading stops at -h. Note "-config", which is -c
  // with the value "onfig", not a short spelling of --config.
  const ParseCase cases[] = {
      {{}, "run bitloom.ini -> quorvel.bin"},
      // value forms and abbreviations
      {{"-c", "other.ini"}, "run other.ini -> quorvel.bin"},
      {{"-cother.ini"}, "run other.ini -> quorvel.bin"},
      {{"-c=other.ini"}, "run other.ini -> quorvel.bin"},
      {{"--config", "other.ini"}, "run other.ini -> quorvel.bin"},
      {{"--config=other.ini"}, "run other.ini -> quorvel.bin"},
      {{"--conf", "other.ini"}, "run other.ini -> quorvel.bin"},
      {{"--c=other.ini"}, "run other.ini -> quorvel.bin"},
      {{"-config"}, "error: argument -c/--config: can't open 'onfig': No such file or directory"},
      {{"-o", "new.bin"}, "run bitloom.ini -> new.bin"},
      {{"-onew.bin"}, "run bitloom.ini -> new.bin"},
      {{"--out=new.bin"}, "run bitloom.ini -> new.bin"},
      {{"--output", "new.bin", "-c", "other.ini"}, "run other.ini -> new.bin"},
      // the last value wins, but every value is checked
      {{"-c", "other.ini", "-c", "bitloom.ini"}, "run bitloom.ini -> quorvel.bin"},
      {{"-c", "missing.ini", "-c", "bitloom.ini"},
       "error: argument -c/--config: can't open 'missing.ini': No such file or directory"},
      // a left-out value stands for the default
      {{"-c"}, "run bitloom.ini -> quorvel.bin"},
      {{"-c", "-o", "new.bin"}, "run bitloom.ini -> new.bin"},
      {{"-o", "--config", "other.ini"}, "run other.ini -> quorvel.bin"},
      // arguments that begin with a minus sign
      {{"-c", "-data.ini"}, "error: unrecognized arguments: -data.ini"},
      {{"-c", "-5"}, "error: argument -c/--config: can't open '-5': No such file or directory"},
      {{"-c", "-1.5"}, "error: argument -c/--config: can't open '-1.5': No such file or directory"},
      {{"-c", "-my data.ini"},
       "error: argument -c/--config: can't open '-my data.ini': No such file or directory"},
      {{"-c", "-"}, "run - -> quorvel.bin"},
      {{"-o", "-"}, "error: argument -o/--output: can't write the image to standard output"},
      {{"--", "-h"}, "error: unrecognized arguments: -h"},
      {{"-c", "other.ini", "--", "-c", "x"}, "error: unrecognized arguments: -c x"},
      // help
      {{"-h"}, "help"},
      {{"--help"}, "help"},
      {{"--he"}, "help"},
      {{"-hc"}, "help"},
      {{"-ho"}, "help"},
      {{"-h", "-c", "missing.ini"}, "help"},
      {{"stray", "-h"}, "help"},
      {{"-c", "missing.ini", "-h"},
       "error: argument -c/--config: can't open 'missing.ini': No such file or directory"},
      {{"-hx"}, "error: argument -h/--help: ignored explicit argument 'x'"},
      {{"-c", "missing.ini", "-hx"},
       "error: argument -c/--config: can't open 'missing.ini': No such file or directory"},
      {{"-o", "nowhere/x", "--help=x"},
       "error: argument -o/--output: can't open 'nowhere/x': No such file or directory"},
      {{"--help=x"}, "error: argument -h/--help: ignored explicit argument 'x'"},
      // path checks
      {{"-c", "sub"}, "error: argument -c/--config: can't open 'sub': Is a directory"},
      {{"-o", "sub"}, "error: argument -o/--output: can't open 'sub': Is a directory"},
      {{"-o", "nowhere/x.bin"},
       "error: argument -o/--output: can't open 'nowhere/x.bin': No such file or directory"},
      {{"-c", "bitloom.ini", "-o", "bitloom.ini"},
       "error: argument -o/--output: 'bitloom.ini' is the LPC data file itself; refusing to "
       "overwrite it"},
      {{"-c", "hard.ini", "-o", "./bitloom.ini"},
       "error: argument -o/--output: './bitloom.ini' is the LPC data file itself; refusing to "
       "overwrite it"},
      {{"-c", "bitloom.ini", "-o", "sub/../hard.ini"},
       "error: argument -o/--output: 'sub/../hard.ini' is the LPC data file itself; refusing to "
       "overwrite it"},
      // stray words come last, all together, in order
      {{"data.ini"}, "error: unrecognized arguments: data.ini"},
      {{"--verbose", "-x", "-c", "other.ini", "extra", "-"},
       "error: unrecognized arguments: --verbose -x extra -"},
      {{"stray", "-c", "missing.ini"},
       "error: argument -c/--config: can't open 'missing.ini': No such file or directory"},
      {{"stray", "-o", "nowhere/x"},
       "error: argument -o/--output: can't open 'nowhere/x': No such file or directory"},
      {{"stray", "-o", "bitloom.ini"},
       "error: argument -o/--output: 'bitloom.ini' is the LPC data file itself; refusing to "
       "overwrite it"},
  };
  for (const ParseCase& row : cases) {
    std::string joined;
    for (const std::string& a : row.args) joined += "[" + a + "] ";
    SCOPED_TRACE(joined);
    // Built anew for each row, since a row such as "-o new.bin" creates a file and the next row
    // must start from the same folder contents.
    Fixture fixture;
    EXPECT_EQ(describe(parse_and_check(row.args)), row.expected);
  }
}

// A symlink to the data file is the data file.
TEST(CheckCommandLine, SeesTheDataFileThroughASymlink) {
  // GTEST_SKIP returns from the test, so it stands before the Fixture, which makes link.ini only
  // where symlinks are available.
  if (on_windows) GTEST_SKIP() << "MinGW's std::filesystem makes no symlinks; hard links are tested";
  Fixture fixture;
  EXPECT_EQ(describe(parse_and_check({"-c", "link.ini", "-o", "./bitloom.ini"})),
            "error: argument -o/--output: './bitloom.ini' is the LPC data file itself; refusing to "
            "overwrite it");
}

// Windows spellings of one file: backslashes, and letters in either case,
// since its file systems ignore case.
TEST(CheckCommandLine, SeesWindowsSpellingsOfTheDataFile) {
  if (!on_windows) GTEST_SKIP() << "POSIX paths have no backslash separator and keep case";
  // The first row gives no -c, so its output is compared with the default bitloom.ini. The second
  // reaches that file through its hard link, combining a different name with different case and
  // separators.
  const ParseCase cases[] = {
      {{"-o", ".\\BITLOOM.INI"},
       "error: argument -o/--output: '.\\BITLOOM.INI' is the LPC data file itself; refusing to "
       "overwrite it"},
      {{"-c", "sub\\..\\Hard.Ini", "-o", "bitloom.ini"},
       "error: argument -o/--output: 'bitloom.ini' is the LPC data file itself; refusing to "
       "overwrite it"},
      {{"-c", "other.ini", "-o", "sub\\new.bin"}, "run other.ini -> sub\\new.bin"},
      {{"-c", "sub\\missing.ini"},
       "error: argument -c/--config: can't open 'sub\\missing.ini': No such file or directory"},
  };
  for (const ParseCase& row : cases) {
    // back() requires a non-empty list, so unlike the other tables this one can't take a row
    // without arguments.
    SCOPED_TRACE(row.args.back());
    Fixture fixture;
    EXPECT_EQ(describe(parse_and_check(row.args)), row.expected);
  }
}

// Defaults are checked after the arguments, the LPC data file first.
TEST(CheckCommandLine, ChecksDefaultsLast) {
  Fixture fixture;
  fs::current_path("sub");
  // The missing default outranks the stray word: data.ini would be reported only if both defaults
  // passed.
  EXPECT_EQ(describe(parse_and_check({"data.ini"})),
            "error: argument -c/--config: can't open 'bitloom.ini': No such file or directory");
  EXPECT_EQ(describe(parse_and_check({"-c", "../other.ini", "-o", "../sub"})),
            "error: argument -o/--output: can't open '../sub': Is a directory");
  // A failed data file check must leave no default image behind; the first call above failed that
  // way.
  EXPECT_FALSE(fs::exists("quorvel.bin"));
  // When both defaults fail, the data file's error is the one reported.
  fs::create_directory("quorvel.bin");
  EXPECT_EQ(describe(parse_and_check({})),
            "error: argument -c/--config: can't open 'bitloom.ini': No such file or directory");
}

// The image file is created empty, so that its folder is known to take it,
// and removed again when the command line asks for no run.
TEST(CheckCommandLine, CreatesAMissingOutputEmptyAndLeavesAnOldOneAlone) {
  Fixture fixture;
  {
    // The inner block ends the life of run, and of anything it owns, before the file is removed
    // below.
    const CommandLine run = parse_and_check({"-o", "new.bin"});
    EXPECT_EQ(describe(run), "run bitloom.ini -> new.bin");
    EXPECT_TRUE(fs::exists("new.bin"));
    EXPECT_EQ(fs::file_size("new.bin"), 0u);
  }
  remove_watched_files();
  EXPECT_FALSE(fs::exists("new.bin"));
  // No remove_watched_files() call follows here: after an error the file must already be gone when
  // parse_and_check returns.
  EXPECT_EQ(describe(parse_and_check({"-o", "new.bin", "stray"})), "error: unrecognized arguments: stray");
  EXPECT_FALSE(fs::exists("new.bin"));
  EXPECT_EQ(describe(parse_and_check({"-c", "missing.ini", "-o", "later.bin"})),
            "error: argument -c/--config: can't open 'missing.ini': No such file or directory");
  EXPECT_FALSE(fs::exists("later.bin"));
  // The default output already exists, so checking it must neither empty it nor, as the next line
  // shows, change its contents.
  EXPECT_EQ(describe(parse_and_check({})), "run bitloom.ini -> quorvel.bin");
  EXPECT_EQ(read_file("quorvel.bin"), "\xFF old image");
}

TEST(ProgramName, DropsDirectories) {
  EXPECT_EQ(program_name("/usr/local/bin/bitloom", "x"), "bitloom");
  EXPECT_EQ(program_name("./rom-tool", "x"), "rom-tool");
  EXPECT_EQ(program_name("bitloom", "x"), "bitloom");
  // The second argument is the fallback, used when the first yields no name.
  EXPECT_EQ(program_name("", "bitloom"), "bitloom");
}

// Windows names a program by its file, ".exe" included, and separates
// folders with either slash; POSIX keeps a backslash and a suffix as part
// of the name.
TEST(ProgramName, DropsWhatTheSystemAdds) {
  struct Case {
    const char* argv0;
    const char* on_windows;
    const char* on_posix;
  };
  // On Windows the suffix is dropped in either case, but only at the end and only if something
  // remains: "bitloom.exe.old" and ".exe" stay whole. A path ending in a separator leaves an empty
  // name, so the fallback "x" is expected there.
  const Case cases[] = {
      {"C:\\Tools\\bitloom.exe", "bitloom", "C:\\Tools\\bitloom.exe"},
      {"C:/Tools/BITLOOM.EXE", "BITLOOM", "BITLOOM.EXE"},
      {"tools\\bitloom-unpack", "bitloom-unpack", "tools\\bitloom-unpack"},
      {"bitloom.exe.old", "bitloom.exe.old", "bitloom.exe.old"},
      {".exe", ".exe", ".exe"},
      {"C:\\Tools\\", "x", "C:\\Tools\\"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.argv0);
    // The bare on_windows is the platform flag; row.on_windows is the text expected there, despite
    // the shared name.
    EXPECT_EQ(program_name(row.argv0, "x"), on_windows ? row.on_windows : row.on_posix);
  }
}

// --- the built binary ---

TEST(CommandLineBinary, ShowsHelpOnStdout) {
  TempDir dir;
  // The folder is empty, so this also shows that help needs no data file.
  const Outcome result = run_in(dir.path, {"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "usage: bitloom [-h] [-c [CONFIG]] [-o [OUTPUT]]\n"
            "\n"
            "Pack LPC data to Quorvel ROM\n"
            "\n"
            "options:\n"
            "  -h, --help            show this help message and exit\n"
            "  -c [CONFIG], --config [CONFIG]\n"
            "                        LPC data file (default: bitloom.ini)\n"
            "  -o [OUTPUT], --output [OUTPUT]\n"
            "                        Output binary file (2 Kbytes) (default: quorvel.bin)\n");
  EXPECT_FALSE(fs::exists(dir.path / "quorvel.bin"));
}

// Each program's help screen keeps within a terminal of 80 columns, the
// defaults the option table adds included.
TEST(CommandLineBinary, KeepsEveryHelpLineWithin80Columns) {
  for (const char* binary : {BITLOOM_BINARY, BITLOOM_UNPACK_BINARY, BITLOOM_CMP_BINARY}) {
    SCOPED_TRACE(binary);
    TempDir dir;
    const Outcome result = run_in(dir.path, {"-h"}, {.binary = binary});
    EXPECT_EQ(result.status, 0);
    std::size_t start = 0;
    // Each pass measures from start up to, but not including, the newline, then moves past it:
    // "ab\ncd\n" gives lengths 2 and 2 and stops. Text after the last newline isn't measured, and
    // length is counted in bytes.
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 80u) << result.out.substr(start, end - start);
    }
  }
}

TEST(CommandLineBinary, ReportsArgumentErrorsOnStderrWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"-c", "missing.ini"}, "argument -c/--config: can't open 'missing.ini': No such file or directory"},
      {{"data.ini"}, "unrecognized arguments: data.ini"},
      {{"-c", "bitloom.ini", "-o", "bitloom.ini"},
       "argument -o/--output: 'bitloom.ini' is the LPC data file itself; refusing to overwrite it"},
      {{"-hx"}, "argument -h/--help: ignored explicit argument 'x'"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.message);
    TempDir dir;
    write_file(dir.path / "bitloom.ini", "[Main]\npack = bank0\n");
    write_file(dir.path / "quorvel.bin", "\xFF old image");
    const Outcome result = run_in(dir.path, row.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "usage: bitloom [-h] [-c [CONFIG]] [-o [OUTPUT]]\nbitloom: error: " + row.message + "\n");
    // The old files must survive every row. The one naming bitloom.ini as its own output matters
    // most, since opening it for writing with truncation before the check would destroy the data.
    EXPECT_EQ(read_file(dir.path / "quorvel.bin"), "\xFF old image");
    EXPECT_EQ(read_file(dir.path / "bitloom.ini"), "[Main]\npack = bank0\n");
  }
}

TEST(CommandLineBinary, PrintsPathsAsWritten) {
  TempDir dir;
  fs::create_directory(dir.path / "data");
  write_file(dir.path / "data" / "clock.ini", "[Main]\npack = bank1\n");
  const std::string absolute_out = (dir.path / "rom.bin").string();
  // The roundabout path would be shortened by any normalising, so finding it unchanged in the
  // output shows the user's own spelling is printed.
  const Outcome result = run_in(dir.path, {"--config=./data/../data/clock.ini", "-o", absolute_out});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "Reading: ./data/../data/clock.ini");
  EXPECT_NE(result.out.find("\nSaving to " + absolute_out + "\n"), std::string::npos);
  // The data file defines no digits, so the whole 2048-byte image is expected to be 0xFF.
  EXPECT_EQ(read_file(absolute_out), std::string(2048, '\xFF'));
}

}  // namespace
}  // namespace bitloom
