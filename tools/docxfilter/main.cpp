// docxfilter: runs the filter's exports from the command line, the way a host does.
#include <cstdio>
#include <cstring>

#include "docxfilter.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: docxfilter info\n");
    return argc < 2 ? 64 : 0;
  }
  std::fprintf(stderr, "docxfilter: unknown command '%s'\n", argv[1]);
  return 64;
}
