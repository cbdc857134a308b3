// An index of the names in a list (the sections of a file, the keys of a
// section), for finding one among millions without sorting or copying
// them: open addressing over the list's positions, each slot tagged with
// four bits of the name's hash.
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
  std::vector<std::uint32_t> slots;  ///< 0 for a free slot, else position + 1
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

// A slot holds the item's position + 1 in its low bits and four bits of the
// name's hash above them, so that a probe rarely has to look at the name
// itself: with millions of names, each such look is a cache miss. No file
// read holds 2^28 names (max_config_size is 2^28 bytes, and a name takes
// a line of more than one byte).
inline constexpr int position_bits = 28;
inline constexpr std::uint32_t position_mask = (std::uint32_t{1} << position_bits) - 1;

inline std::uint32_t tag_of(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash >> 60) << position_bits;
}

// The slot where `name` stands in `index`, or the free slot where it would go.
template <class List, class NameOf>
std::size_t slot_for(const NameIndex& index, const List& items, NameOf name_of, std::string_view name,
                     bool fold) {
  const std::size_t mask = index.slots.size() - 1;
  const std::uint64_t hash = hash_name(name, fold);
  const std::uint32_t tag = tag_of(hash);
  // The mask is a size_t, so the masked hash fits one on 32-bit systems too.
  for (std::size_t slot = static_cast<std::size_t>(hash & mask);; slot = (slot + 1) & mask) {
    const std::uint32_t held = index.slots[slot];
    if (held == 0) return slot;
    if ((held & ~position_mask) == tag && same_name(name_of(items[(held & position_mask) - 1]), name, fold)) {
      return slot;
    }
  }
}

// The position of the item named `name`, or npos.
template <class List, class NameOf>
std::size_t find_name(const NameIndex& index, const List& items, NameOf name_of, std::string_view name,
                      bool fold) {
  if (index.slots.empty()) return std::string_view::npos;
  const std::uint32_t held = index.slots[slot_for(index, items, name_of, name, fold)];
  return held == 0 ? std::string_view::npos : (held & position_mask) - 1;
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
    // Every item before this one is filed, each under a name of its own, so
    // they go in list order (the names' text is then read front to back)
    // into the first free slot, with no name to compare.
    index.slots.assign(std::max<std::size_t>(16, index.slots.size() * 2), 0);
    const std::size_t mask = index.slots.size() - 1;
    for (std::size_t at = 0; at < position; ++at) {
      const std::uint64_t hash = hash_name(name_of(items[at]), fold);
      std::size_t slot = static_cast<std::size_t>(hash & mask);
      while (index.slots[slot] != 0) slot = (slot + 1) & mask;
      index.slots[slot] = tag_of(hash) | static_cast<std::uint32_t>(at + 1);
    }
  }
  const std::string_view name = name_of(items[position]);
  const std::size_t slot = slot_for(index, items, name_of, name, fold);
  if (index.slots[slot] != 0) return (index.slots[slot] & position_mask) - 1;
  index.slots[slot] = tag_of(hash_name(name, fold)) | static_cast<std::uint32_t>(position + 1);
  ++index.used;
  return std::string_view::npos;
}

}  // namespace bitloom
