#include "app/device_change.h"

// A port may appear on Linux without a udev event that reaches the program
// (a pty-backed or namespaced port, a device node made by hand): the watch's
// once-a-second look is all there is.
void device_change_subscribe(QObject *, void (*)()) {}
