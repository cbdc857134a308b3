#include "files/temporary_name.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace bitloom {

std::string temporary_name(unsigned attempt) {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // The clock tells runs apart, the system's entropy two runs started in
  // the same moment, and the attempt one try from the next.
  std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (std::uint64_t{std::random_device{}()} << 32) ^ (attempt * 0x9E3779B97F4A7C15u);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  x ^= x >> 31;
  std::string name = ".bitloom-";
  for (int i = 0; i < 6; ++i, x /= 62) name += letters[x % 62];
  return name;
}

}  // namespace bitloom
