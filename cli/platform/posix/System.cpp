#include "platform/System.h"

#include <unistd.h>

namespace pellicor {
namespace cli {

int ProcessorCount()
{
    return int(sysconf(_SC_NPROCESSORS_ONLN));
}

const char *SystemHelpNote()
{
    return "";
}

} // namespace cli
} // namespace pellicor
