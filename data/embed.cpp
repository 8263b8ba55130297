// Registers the embedded data archive. The real archive is generated and embedded by the build.
#include "platform/core/data_archive.h"

void RegisterDataArchive() {}
