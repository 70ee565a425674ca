#pragma once

#include <string>

// The state a loaded thumbnail library keeps for the life of the process: its own path,
// and the Qt application it made when the process had none.

// Called when the library is loaded, with the address of anything in it: the library's
// full path is taken (dladdr, made absolute while the working folder is the one it was
// loaded from), and a GUI application is made when the process has no Qt application yet.
// That application is never deleted (the library is never unloaded either). Unless the
// process chose a Qt platform itself, the application takes the X11 platform and falls
// back to the offscreen one, so that a process without a usable display is not ended by
// the platform's failure to start.
void attachThumbnailModule(const void *addressInLibrary);

// The library's full path, empty when it could not be had.
const std::u16string &thumbnailModulePath();
