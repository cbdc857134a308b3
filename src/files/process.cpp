#include "files/process.h"

#include <csignal>

namespace bitloom {

void prepare_for_writing() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace bitloom
