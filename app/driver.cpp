// Placeholder until the driver lands.
#include "app/driver.h"
namespace skybird {
int RunFromCommandLine(int, char**) { return 0; }
}
