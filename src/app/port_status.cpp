/*
 * Words a PortReport for the user in the window's language: the outcome of opening the port, an
 * instrument plugged in or unplugged, and a tooltip with the details too long for one line. The
 * functions read the report, change nothing and keep no state. A refused port is worded twice,
 * with one short remedy in port_status_text and the full advice in port_status_tooltip, so a
 * change to the remedies concerns both.
 */
#include "app/port_status.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString from(const std::string &text) { return QString::fromStdString(text); }

// The short remedy for the status line; the tooltip has the full one.
QString remedy_in_short(const PortRemedy &remedy)
{
    // The installed rule wins over the group when both are set, since the line has room for one
    // remedy; remedy_in_full gives both.
    if (remedy.udev_rule_installed)
        return QCoreApplication::translate("Port", "unplug it and plug it in again");
    if (!remedy.group.empty())
        return QCoreApplication::translate("Port", "join the group %1, then log in again").arg(from(remedy.group));
    return QCoreApplication::translate("Port", "ask the administrator for access");
}

QStringList remedy_in_full(const PortReport &port)
{
    QStringList lines;
    if (port.remedy.udev_rule_installed)
        lines << QCoreApplication::translate(
            "Port", "The datamanage udev rule gives the user at the seat access to the instrument when it is plugged in.");
    if (!port.remedy.group.empty())
        lines << QCoreApplication::translate(
                     "Port", "Members of the group %1 may open %2: sudo usermod -aG %1 $USER, then log out and in again.")
                     .arg(from(port.remedy.group), from(port.device));
    // General advice stands in when neither remedy applies, so a refused port has at least one
    // line of help.
    if (lines.isEmpty())
        lines << QCoreApplication::translate("Port", "Ask the administrator for read and write access to %1.")
                     .arg(from(port.device));
    return lines;
}

} // namespace

QString port_status_text(const PortReport &port)
{
    const QString name = from(port.name);
    // Failures return from inside the switch; an opened port leaves it for the waiting text below.
    // With no default, a new PortResult without its own case would also be shown as waiting.
    switch (port.result) {
    case PortResult::not_found:
        return QCoreApplication::translate("Port", "Instrument not found — is it plugged in and switched on?");
    case PortResult::refused:
        return QCoreApplication::translate("Port", "The instrument is on %1, but you may not open it — %2")
            .arg(name, remedy_in_short(port.remedy));
    case PortResult::busy:
        return QCoreApplication::translate("Port", "%1 is in use by another program — close it and press Read again")
            .arg(name);
    case PortResult::failed:
        return QCoreApplication::translate("Port", "Cannot open %1: %2").arg(name, from(port.reason));
    case PortResult::opened:
        break;
    }
    const QString waiting = QCoreApplication::translate("Port", "Waiting for the instrument on %1…").arg(name);
    if (port.instruments < 2)
        return waiting;
    // The brackets around the choice let both wordings share the same arguments. With 2
    // instruments and names "A, B" the addition reads "(2 instruments found: A, B; reading the
    // first)" unless `newest` is set.
    return waiting + ' ' +
           (port.newest ? QCoreApplication::translate("Port", "(%1 instruments found: %2; reading the one plugged in last)")
                        : QCoreApplication::translate("Port", "(%1 instruments found: %2; reading the first)"))
               .arg(port.instruments)
               .arg(from(port.names));
}

QString port_connected_text(const PortReport &port)
{
    // Product comes before manufacturer and an empty one is skipped, so no stray comma appears;
    // with both empty the text goes without its bracket.
    QStringList usb_names;
    for (const std::string *text : {&port.product, &port.manufacturer})
        if (!text->empty())
            usb_names << from(*text);
    const QString connected =
        usb_names.isEmpty()
            ? QCoreApplication::translate("Port", "Instrument connected on %1 — press Read").arg(from(port.name))
            : QCoreApplication::translate("Port", "Instrument connected on %1 (%2) — press Read")
                  .arg(from(port.name), usb_names.join(QStringLiteral(", ")));
    if (port.instruments < 2)
        return connected;
    // The count is filled in first, and the two names together in one call, so a percent sign in
    // one name cannot catch the other.
    return connected + ' ' +
           QCoreApplication::translate("Port", "(%1 instruments found: %2; Read takes %3)")
               .arg(port.instruments)
               .arg(from(port.names), from(port.name));
}

QString port_unplugged_text(const std::string &remaining, const std::string &read_takes)
{
    // `read_takes` is not looked at when no instrument remains.
    if (remaining.empty())
        return QCoreApplication::translate("Port", "Instrument unplugged");
    // One text: Chinese puts no space before its full-width bracket.
    return QCoreApplication::translate("Port", "Instrument unplugged (still connected: %1; Read takes %2)")
        .arg(from(remaining), from(read_takes));
}

QString port_status_tooltip(const PortReport &port)
{
    // Stays empty when the device gave no USB names and the port was not refused. A refused port
    // with names, rule and group gets three lines: the device, the rule, then the group.
    QStringList lines;
    QStringList usb_names;
    for (const std::string *text : {&port.product, &port.manufacturer})
        if (!text->empty())
            usb_names << from(*text);
    if (!usb_names.isEmpty())
        lines << QCoreApplication::translate("Port", "USB device on %1: %2")
                     .arg(from(port.name), usb_names.join(QStringLiteral(", ")));
    if (port.result == PortResult::refused)
        lines << remedy_in_full(port);
    return lines.join('\n');
}
