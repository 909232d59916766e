#pragma once
// `datamanage ports`: the serial ports with the instrument's USB ids, their
// USB strings and serial numbers, which one Read would take and whether it
// could be opened; with --all every serial port with its ids.
#include <QString>
#include <QStringList>

#include <variant>

struct PortsOptions {
    bool all = false;
};

// The options of `datamanage ports ARGUMENTS`, or what is wrong with them.
std::variant<PortsOptions, QString> ports_options(const QStringList &arguments);

// An exit status of exit_codes.h: done when Read would open its port.
int ports_main(const QStringList &arguments);
