#include "config/reference_trace.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "config/interpolate.h"
#include "config/names.h"
#include "core/text_util.h"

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

constexpr std::size_t max_hops = 4;  // the notes that trace a substituted item stop after these

// One place for where a fault stands, and the references that lead to it
// when it is written in another key: the report line and the diagnostic
// both take it from here.
struct Traced {
  FilePlace place;
  std::vector<Hop> path;  // empty unless the item is written in another key
};

Traced trace(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
             const ValueFault& error, std::size_t column) {
  const std::string_view text = config.text.view();
  if (error.from == nullptr || error.at == nullptr || error.from == &entry) {
    return {own_fault_place(text, entry, error, column), {}};
  }
  std::vector<Hop> path = reference_path(config, section, entry, *error.from, max_hops);
  if (path.empty()) return {{entry.line, column}, {}};
  const FilePlace place{line_at(entry, path[0].reference), column_in(text, path[0].reference)};
  return {place, std::move(path)};
}

}  // namespace

FilePlace own_fault_place(std::string_view text, const ConfigEntry& entry, const ValueFault& error,
                          std::size_t column) {
  if (error.from == &entry && error.at != nullptr)
    return {line_at(entry, error.at), column_in(text, error.at)};
  return {entry.line, column};
}

FilePlace value_fault_place(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                            const ValueFault& error, std::size_t column) {
  return trace(config, section, entry, error, column).place;
}

void report_value_fault(const Config& config, const ConfigSection& section, const ConfigEntry& entry,
                        const ValueFault& error, std::size_t column, const std::string& label,
                        Diagnostics* diagnostics) {
  const Traced traced = trace(config, section, entry, error, column);
  if (error.from == nullptr || error.at == nullptr) {
    add_error(diagnostics, traced.place.line, traced.place.column,
              label + error.message + " (the item is made of text from more than one key)");
    return;
  }
  add_error(diagnostics, traced.place.line, traced.place.column, label + error.message);
  if (error.from == &entry) return;
  // The item is written in a key that the value takes through %(name)s:
  // notes follow the references to where it is written.
  const std::string_view text = config.text.view();
  const std::vector<Hop>& path = traced.path;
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
