// The baseline for the start-up benchmark: the same libraries as tarvix, and no work at all.
int main() {
  return 0;
}
