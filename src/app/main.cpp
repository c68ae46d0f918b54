// Temporary entry until the terminal layer is wired in.
#include <cstdio>
int main() {
  std::fputs("vortanex: the terminal layer is not wired in yet\n", stderr);
  return 1;
}
