/*
 * Writes one greeting line to standard output and reports success.
 */
#include <iostream>

int main() {
  std::cout << "hello, world\n";
  return 0;
}
