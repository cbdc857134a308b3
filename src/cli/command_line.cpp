#include "cli/command_line.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace bitloom {
namespace {

enum class Option { help, config, output };

struct OptionInfo {
  Option option;
  char letter;
  std::string_view name;
};

constexpr OptionInfo options[] = {
    {Option::help, 'h', "help"},
    {Option::config, 'c', "config"},
    {Option::output, 'o', "output"},
};

const OptionInfo* by_letter(char letter) {
  for (const OptionInfo& o : options) {
    if (o.letter == letter) return &o;
  }
  return nullptr;
}

// An exact name wins; otherwise a prefix must name one option only.
const OptionInfo* by_long_name(std::string_view name, bool* ambiguous) {
  const OptionInfo* found = nullptr;
  *ambiguous = false;
  for (const OptionInfo& o : options) {
    if (o.name == name) return &o;
    if (!name.empty() && o.name.substr(0, name.size()) == name) {
      *ambiguous = found != nullptr;
      found = &o;
    }
  }
  return *ambiguous ? nullptr : found;
}

bool is_negative_number(std::string_view arg) {
  // "-5" and "-.5" and "-1.5" are values, not options.
  if (arg.size() < 2 || arg[0] != '-') return false;
  const std::string_view rest = arg.substr(1);
  const std::size_t dot = rest.find('.');
  const auto all_digits = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dot == std::string_view::npos) return all_digits(rest);
  return all_digits(rest.substr(0, dot)) && dot + 1 < rest.size() && all_digits(rest.substr(dot + 1));
}

// A lone "-", a negative number and a text with a blank are values.
bool looks_like_option(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' && !is_negative_number(arg) &&
         arg.find_first_of(" \t") == std::string_view::npos;
}

std::string system_reason(int error) { return std::strerror(error); }

// The LPC data file must open for reading. The handle is kept: a pipe can't
// be opened a second time without losing what was written to it.
bool check_config(const std::string& path, UniqueFd* fd, std::string* err) {
  const std::string prefix = "argument -c/--config: can't open '" + path + "': ";
  if (path == "-") {
    fd->reset(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
    if (fd->fd < 0) {
      *err = prefix + system_reason(errno);
      return false;
    }
    return true;
  }
  UniqueFd opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (opened.fd < 0) {
    *err = prefix + system_reason(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(opened.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    *err = prefix + system_reason(EISDIR);
    return false;
  }
  *fd = std::move(opened);
  return true;
}

// The image file must open for writing. It is created when missing, but an
// existing file is neither truncated nor changed here.
bool check_output(const std::string& path, UniqueFd* fd, std::string* err) {
  if (path == "-") {
    *err = "argument -o/--output: can't write the image to standard output";
    return false;
  }
  UniqueFd opened(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (opened.fd < 0) {
    *err = "argument -o/--output: can't open '" + path + "': " + system_reason(errno);
    return false;
  }
  *fd = std::move(opened);
  return true;
}

bool same_file(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

CommandLine error(std::string message) {
  CommandLine result;
  result.outcome = CommandLineOutcome::error;
  result.message = std::move(message);
  return result;
}

CommandLine help() {
  CommandLine result;
  result.outcome = CommandLineOutcome::help;
  return result;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine result;
  RunPaths& paths = result.paths;
  bool config_given = false;
  bool output_given = false;
  std::vector<std::string> unrecognised;
  std::string err;

  // Sets and checks a path option at once; a left-out value means the default.
  const auto take = [&](Option option, std::optional<std::string> value) {
    if (option == Option::config) {
      paths.config_path = value.value_or(RunPaths{}.config_path);
      config_given = true;
      return check_config(paths.config_path, &paths.config, &err);
    }
    paths.output_path = value.value_or(RunPaths{}.output_path);
    output_given = true;
    return check_output(paths.output_path, &paths.output, &err);
  };
  const auto next_value = [&](std::size_t* i) -> std::optional<std::string> {
    if (*i + 1 < args.size() && !looks_like_option(args[*i + 1])) return args[++*i];
    return std::nullopt;
  };

  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || !looks_like_option(arg)) {
      unrecognised.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }

    if (arg.compare(0, 2, "--") == 0) {
      const std::size_t equals = arg.find('=');
      const std::string_view name =
          std::string_view(arg).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      bool ambiguous = false;
      const OptionInfo* o = by_long_name(name, &ambiguous);
      if (ambiguous) return error("ambiguous option: " + arg);
      if (o == nullptr) {
        unrecognised.push_back(arg);
        continue;
      }
      std::optional<std::string> value;
      if (equals != std::string::npos) value = arg.substr(equals + 1);
      if (o->option == Option::help) {
        if (value) return error("argument -h/--help: ignored explicit argument '" + *value + "'");
        return help();
      }
      if (!value) value = next_value(&i);
      if (!take(o->option, value)) return error(err);
      continue;
    }

    const OptionInfo* o = by_letter(arg[1]);
    if (o == nullptr) {
      unrecognised.push_back(arg);
      continue;
    }
    std::string rest = arg.substr(2);
    if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
    if (o->option == Option::help) {
      // "-hc" is -h then -c, and -h ends the reading before -c is looked at.
      if (rest.empty() || by_letter(rest[0]) != nullptr) return help();
      return error("argument -h/--help: ignored explicit argument '" + rest + "'");
    }
    const std::optional<std::string> value = arg.size() > 2 ? rest : next_value(&i);
    if (!take(o->option, value)) return error(err);
  }

  if (!config_given && !take(Option::config, std::nullopt)) return error(err);
  if (!output_given && !take(Option::output, std::nullopt)) return error(err);

  // Writing the image over the LPC data file would destroy the user's data;
  // links and other spellings of the same file are caught by its identity.
  if (paths.config_path != "-" && same_file(paths.config.fd, paths.output.fd)) {
    return error("argument -o/--output: '" + paths.output_path +
                 "' is the LPC data file itself; refusing to overwrite it");
  }
  if (!unrecognised.empty()) {
    std::string message = "unrecognized arguments:";
    for (const std::string& word : unrecognised) message += " " + word;
    return error(message);
  }
  return result;
}

std::string program_name(std::string_view argv0) {
  const std::size_t slash = argv0.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
  return name.empty() ? "bitloom" : std::string(name);
}

std::string usage_line(std::string_view program) {
  return "usage: " + std::string(program) + " [-h] [-c [CONFIG]] [-o [OUTPUT]]";
}

std::string help_screen(std::string_view program) {
  return usage_line(program) +
         "\n"
         "\n"
         "Pack LPC data to Quorvel ROM\n"
         "\n"
         "options:\n"
         "  -h, --help            show this help message and exit\n"
         "  -c [CONFIG], --config [CONFIG]\n"
         "                        LPC data file (default: bitloom.ini)\n"
         "  -o [OUTPUT], --output [OUTPUT]\n"
         "                        Output binary file (2 Kbytes) (default: quorvel.bin)\n";
}

}  // namespace bitloom
