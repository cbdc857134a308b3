#include "config/reference_trace.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "config/interpolate.h"
#include "config/names.h"
#include "text_util.h"

namespace bitloom {
namespace {

// One step on the way from a value to a key it takes: a reference, in the
// text of the key `in`.
struct Hop {
  const ConfigEntry* in;
  const char* reference;  // its '%'
  std::string_view name;  // what it names
};

// The references that lead from the value of `from` to key `to`, at most
// `max_hops` of them; empty when none does. Used only to explain a fault,
// so a breadth-first search over the few keys involved is enough.
std::vector<Hop> reference_path(const Config& config, const ConfigSection& section, const ConfigEntry& from,
                                const ConfigEntry& to, std::size_t max_hops) {
  struct Node {
    const ConfigEntry* entry;
    std::size_t parent;  // index in `nodes` of the key whose reference led here
    Hop hop;             // that reference
    std::size_t depth;
  };
  constexpr std::size_t max_keys = 256;
  std::vector<Node> nodes{{&from, 0, {}, 0}};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].depth == max_hops) continue;
    ValueLineCursor cursor = value_lines(*nodes[i].entry);
    for (std::string_view line; next_value_line(cursor, &line);) {
      while (!line.empty()) {
        const ValueToken token = first_token(line);
        line.remove_prefix(token.written.size());
        if (token.kind != ValueToken::Kind::reference) continue;
        const std::string_view name = token.name;
        const ConfigEntry* target = find_entry(config, section, name);
        if (target == nullptr) continue;
        const Hop hop{nodes[i].entry, token.written.data(), name};
        if (target == &to) {
          std::vector<Hop> path{hop};
          for (std::size_t n = i; n != 0; n = nodes[n].parent) path.insert(path.begin(), nodes[n].hop);
          return path;
        }
        const bool seen =
            std::any_of(nodes.begin(), nodes.end(), [&](const Node& node) { return node.entry == target; });
        if (seen) continue;
        if (nodes.size() == max_keys) return {};  // too many ways to look through
        nodes.push_back({target, i, hop, nodes[i].depth + 1});
      }
    }
  }
  return {};
}

}  // namespace

void report_through_references(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                               const ValueFault& error, std::size_t column, const std::string& label,
                               Diagnostics* diagnostics) {
  constexpr std::size_t max_hops = 4;  // the notes that trace a substituted item stop after these
  const std::vector<Hop> path = reference_path(config, section, entry, *error.from, max_hops);
  const std::string_view text = config.text.view();
  if (path.empty()) {
    add_error(diagnostics, entry.line, column, label + error.message);
  } else {
    add_error(diagnostics, line_at(entry, path[0].reference), column_in(text, path[0].reference),
              label + error.message);
  }
  for (std::size_t hop = 1; hop < path.size(); ++hop) {
    add_note(diagnostics, line_at(*path[hop].in, path[hop].reference), column_in(text, path[hop].reference),
             "by way of " + quote(key_name(*path[hop].in)) + ", which takes " +
                 reference_label(path[hop].name) + " here");
  }
  add_note(diagnostics, line_at(*error.from, error.at), column_in(text, error.at),
           "the item is written here, in " + quote(key_name(*error.from)) + ", and reaches " +
               std::string(key_name(entry)) + " through %(name)s");
}

}  // namespace bitloom
