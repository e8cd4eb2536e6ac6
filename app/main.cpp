// skybird executable: hands the command line to the driver.
#include "app/driver.h"

int main(int argc, char** argv) {
  return skybird::RunFromCommandLine(argc, argv);
}
