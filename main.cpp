// Entry point of the program `corvane`.
#include <cstdio>

int main() {
  std::fprintf(stderr, "corvane: the application shell is not built yet; nothing to start.\n");
  return 1;
}
