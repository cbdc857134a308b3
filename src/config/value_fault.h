// Why a key's value can't be read, and where: the one shape of every fault
// that the substitution of references and the digit list reader find.
#pragma once

#include <cstddef>
#include <string>

namespace bitloom {

struct ConfigEntry;

struct ValueFault {
  std::string reason;                 ///< for the report line
  std::string message;                ///< what is wrong and how to mend it, for the diagnostic
  const ConfigEntry* from = nullptr;  ///< the key whose text holds the fault, or null
  const char* at = nullptr;           ///< where in that text; null for no one place
  bool stray = false;                 ///< a '%' that starts no substitution
};

}  // namespace bitloom
