#include "app/plug_in_read.h"
#include "app/download.h"
#include "app/main_window.h"
#include "app/port_watch.h"
#include "app/settings.h"
#include "app/text_model.h"
#include "com/com.h"

namespace {

// A serial number is the one way to tell an instrument of the user's from any
// other device that shares its generic USB ids.
bool known(const InstrumentPort &port)
{
    return !port.serial.empty() && settings_known_instruments().contains(QString::fromStdString(port.serial));
}

void plugged_in(const InstrumentPort &port)
{
    if (!settings_read_on_plug_in() || !known(port) || download_running() || text_model_unsettled())
        return;
    read_data();
}

} // namespace

void plug_in_read_start() { port_watch_use_plug_in_listener(plugged_in); }
