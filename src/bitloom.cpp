#include "run.h"

int main() { return bitloom::run(bitloom::RunPaths{}); }
