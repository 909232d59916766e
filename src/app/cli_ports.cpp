/*
 * Prints one line per serial port and tells through the exit status whether a Read could open its
 * port now. The arguments are parsed first, then the system's ports are listed, and the first one
 * with the instrument's ids is marked as the one Read takes. The listing goes to standard output,
 * everything that went wrong to standard error. The port taken is then tried, and the result of
 * that trial decides the status.
 */
#include "app/cli_ports.h"

#include "app/command_line.h"
#include "app/exit_codes.h"
#include "app/port_status.h"
#include "com/standard_streams.h"
#include "com/com.h"

#include <QCoreApplication>

#include <vector>

namespace {


QString utf8(const std::string &text) { return QString::fromStdString(text); }

// "ttyACM0 (/dev/ttyACM0): USB 0483:5740, product, maker, serial number 12"
QString port_line(const ListedPort &port)
{
    QString line = utf8(port.name);
    // The device is added only where it says more than the name, so a port whose two strings are
    // equal shows the string once.
    if (port.device != port.name)
        line += QStringLiteral(" (%1)").arg(utf8(port.device));
    // The system's description of a port that is not USB is often its name again.
    if (!port.usb)
        return line + QStringLiteral(": ") +
               (port.description.empty() || port.description == port.name
                    ? QCoreApplication::translate("CommandLine", "not USB")
                    : QCoreApplication::translate("CommandLine", "not USB, %1").arg(utf8(port.description)));
    // Both ids are padded to four hexadecimal digits, so a vendor id of 0x483 reads 0483, as it is
    // usually written.
    line += QStringLiteral(": USB %1:%2")
                .arg(port.vid, 4, 16, QChar(u'0'))
                .arg(port.pid, 4, 16, QChar(u'0'));
    // A USB string the device leaves empty is skipped together with its comma, so no gap shows in
    // the line.
    for (const std::string *text : {&port.product, &port.manufacturer})
        if (!text->empty())
            line += QStringLiteral(", ") + utf8(*text);
    if (!port.serial.empty())
        line += QCoreApplication::translate("CommandLine", ", serial number %1").arg(utf8(port.serial));
    return line;
}

} // namespace

std::variant<PortsOptions, QString> ports_options(const QStringList &arguments)
{
    PortsOptions options;
    for (const QString &argument : arguments) {
        if (argument == u"--all")
            options.all = true;
        else if (argument.startsWith(u'-'))
            return QStringLiteral("unknown option ") + argument;
        else
            return QStringLiteral("takes no file or name: ") + argument;
    }
    return options;
}

int ports_main(const QStringList &arguments)
{
    const auto parsed = ports_options(arguments);
    if (const QString *wrong = std::get_if<QString>(&parsed)) {
        write_standard_error(subcommand_usage_error("ports", wrong->toStdString()));
        return exit_usage;
    }
    const bool all = std::get<PortsOptions>(parsed).all;
    std::vector<ListedPort> ports;
    // A list that could not be read is a failure of its own; a list read but empty goes on and
    // ends as no instrument found.
    if (!com_listed_ports(ports)) {
        write_standard_error((QCoreApplication::translate("CommandLine", "The system's list of serial ports could not be read") + u'\n').toStdString());
        return exit_failed;
    }
    // Read takes the first port with the instrument's ids: a process of its
    // own has seen none plugged in (the window's Read prefers the one plugged
    // in last while it runs).
    const ListedPort *taken = nullptr;
    QString listing;
    for (const ListedPort &port : ports) {
        if (!port.instrument && !all)
            continue;
        QString line = port_line(port);
        // Only the first instrument port in list order is taken. With two of them a second one
        // gets its own remark under --all, and is listed without a remark otherwise.
        if (port.instrument && !taken) {
            taken = &port;
            line += QCoreApplication::translate("CommandLine", " — Read takes this one");
        } else if (port.instrument && all) {
            line += QCoreApplication::translate("CommandLine", " — the instrument's ids");
        }
        listing += line + u'\n';
    }
    if (all && ports.empty())
        listing += QCoreApplication::translate("CommandLine", "No serial port is listed") + u'\n';
    write_standard_output(listing.toStdString());
    // With no instrument port there is nothing to try: a default report supplies the message, even
    // when --all has listed other ports.
    if (!taken) {
        PortReport none;
        write_standard_error((port_status_text(none) + u'\n').toStdString());
        return exit_not_found;
    }
    // Whether Read could open it now, as the status line would say.
    const PortReport report = com_try_port({taken->device, taken->name, taken->product, taken->manufacturer});
    if (report.result != PortResult::opened)
        write_standard_error((port_status_text(report) + u'\n').toStdString());
    return exit_code_for(report.result);
}
