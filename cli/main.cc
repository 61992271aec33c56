#include <span>

#include "cli/run.h"

int main(int argc, char** argv) {
  return dravnik::runDravnik(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
}
