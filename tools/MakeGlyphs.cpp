// Placeholder: generates the glyph table (written by the display work).
#include <cstdio>
int main(int argc, char** argv) {
  if (argc < 4) return 2;
  std::FILE* out = std::fopen(argv[3], "w");
  if (!out) return 1;
  std::fputs("// generated\n", out);
  std::fclose(out);
  return 0;
}
