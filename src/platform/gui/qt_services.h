#pragma once

#include <string>

#include "platform/core/services.h"

// The desktop backend of the dialogs and services of platform/core/services.h: message
// boxes captioned AppTitle and kept on top, file requesters with the "Name:ext,ext"
// filter, the desktop's program for a file, and the application-wide pointer.
// The program's main installs it once the toolkit runs.
void InstallQtServices();

// The requester's name filter for "Name:ext,ext": every extension in any mix of upper and
// lower case (as "Image Files (*.[pP][nN][gG])").
std::string QtNameFilter(const std::string& filterText);
