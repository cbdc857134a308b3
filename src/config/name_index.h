// An index of the names in a list (the sections of a file, the keys of a
// section), for finding one among millions without sorting or copying
// them: open addressing over the list's positions, each slot holding 32
// bits of the name's hash beside the position.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text_util.h"

namespace bitloom {

/// Where names stand in a list, for finding one among millions without
/// sorting or copying them: open addressing over the list's positions.
struct NameIndex {
  /// 0 for a free slot, else 32 bits of the name's hash above its
  /// position + 1.
  std::vector<std::uint64_t> slots;
  std::size_t used = 0;
};

// FNV-1a over the name (its ASCII letters in lower case when `fold`), then a
// mix.
inline std::uint64_t hash_name(std::string_view name, bool fold) {
  std::uint64_t hash = 14695981039346656037u;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(fold && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    hash = (hash ^ byte) * 1099511628211u;
  }
  // A multiply carries only upwards, so the low bits that pick a slot would
  // see little of the name: fold the high bits down.
  hash ^= hash >> 32;
  hash *= 0xBF58476D1CE4E5B9u;
  return hash ^ (hash >> 29);
}

inline bool same_name(std::string_view a, std::string_view b, bool fold) {
  return fold ? compare_without_case(a, b) == 0 : a == b;
}

// A slot keeps 32 bits of the name's hash, so that a probe looks at the
// name itself only when those bits agree, almost always for the name
// sought: with millions of names, each such look is a cache miss. The same
// bits pick the slot, so the index grows without reading a name again.
inline std::uint64_t slot_of(std::uint32_t hash, std::size_t position) {
  return std::uint64_t{hash} << 32 | static_cast<std::uint32_t>(position + 1);
}
inline std::uint32_t slot_hash(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
inline std::size_t slot_position(std::uint64_t slot) {
  return static_cast<std::uint32_t>(slot) - std::size_t{1};
}

// The slot where `name` stands in `index`, or the free slot where it would go.
template <class List, class NameOf>
std::size_t slot_for(const NameIndex& index, const List& items, NameOf name_of, std::string_view name,
                     bool fold) {
  const std::size_t mask = index.slots.size() - 1;
  const auto hash = static_cast<std::uint32_t>(hash_name(name, fold));
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t held = index.slots[slot];
    if (held == 0) return slot;
    if (slot_hash(held) == hash && same_name(name_of(items[slot_position(held)]), name, fold)) return slot;
  }
}

// The position of the item named `name`, or npos.
template <class List, class NameOf>
std::size_t find_name(const NameIndex& index, const List& items, NameOf name_of, std::string_view name,
                      bool fold) {
  if (index.slots.empty()) return std::string_view::npos;
  const std::uint64_t held = index.slots[slot_for(index, items, name_of, name, fold)];
  return held == 0 ? std::string_view::npos : slot_position(held);
}

// Files the last of `items` under its name; or, when an item of that name is
// filed already, leaves the index alone and returns that item's position
// (the caller then takes the new item off the list). npos when the name is
// new. Every item before the last must be filed.
template <class List, class NameOf>
std::size_t file_name(NameIndex& index, const List& items, NameOf name_of, bool fold) {
  const std::size_t position = items.size() - 1;
  // Kept at most three quarters full; doubling keeps the cost per name flat.
  if ((index.used + 1) * 4 > index.slots.size() * 3) {
    // Each slot moves by the hash bits it holds, with no name to read or
    // compare: every name filed is one of its own.
    std::vector<std::uint64_t> old(std::max<std::size_t>(16, index.slots.size() * 2), 0);
    old.swap(index.slots);
    const std::size_t mask = index.slots.size() - 1;
    for (const std::uint64_t held : old) {
      if (held == 0) continue;
      std::size_t slot = slot_hash(held) & mask;
      while (index.slots[slot] != 0) slot = (slot + 1) & mask;
      index.slots[slot] = held;
    }
  }
  const std::string_view name = name_of(items[position]);
  const std::size_t slot = slot_for(index, items, name_of, name, fold);
  if (index.slots[slot] != 0) return slot_position(index.slots[slot]);
  index.slots[slot] = slot_of(static_cast<std::uint32_t>(hash_name(name, fold)), position);
  ++index.used;
  return std::string_view::npos;
}

}  // namespace bitloom
