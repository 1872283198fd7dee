// vora: a disk magazine for the terminal.
#include "app/startup.h"

int main(int argc, char** argv) {
  return vora::RunMagazine(argc, argv);
}
