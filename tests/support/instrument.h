#pragma once
// A simulated instrument for tests running under in-usb-ns.sh: the simulator
// on a new pseudo-terminal, plugged in as a USB serial port.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/prctl.h>
#include "support/beside_test.h"

struct Instrument {
    QProcess sim;
    QString slave;  // the simulator's pty, e.g. /dev/pts/4
    QString name;   // the port name it is plugged in as, e.g. ttyACM0
};

// Starts the simulator with `options`; false when it did not come up.
inline bool start_instrument(Instrument &instrument, const QStringList &options)
{
    instrument.sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies must not leave the simulator holding CTest's output pipe.
    instrument.sim.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    instrument.sim.start(beside_test(INSTRUMENT_SIM), options);
    if (!instrument.sim.waitForStarted(5000))
        return false;
    while (!instrument.sim.canReadLine())
        if (!instrument.sim.waitForReadyRead(5000))
            return false;
    instrument.slave = QString::fromUtf8(instrument.sim.readLine()).trimmed();
    return instrument.slave.startsWith("/dev/");
}

// The simulator's answer for `options`, as it prints it with --print-answer.
inline QByteArray answer_bytes(const QStringList &options)
{
    QProcess sim;
    sim.start(beside_test(INSTRUMENT_SIM), QStringList(options) << "--print-answer");
    sim.waitForFinished(10000);
    return sim.readAllStandardOutput();
}

inline int usb_ns(const QStringList &arguments)
{
    return QProcess::execute(qEnvironmentVariable("USB_NS_TOOL"), arguments);
}

inline bool plug(Instrument &instrument, const QString &name)
{
    instrument.name = name;
    return usb_ns({"add", qEnvironmentVariable("USB_NS_HOLDER"), name, instrument.slave}) == 0;
}

inline bool unplug(Instrument &instrument)
{
    return usb_ns({"remove", qEnvironmentVariable("USB_NS_HOLDER"), instrument.name}) == 0;
}

// True once the simulator has ended (it may have ended already).
inline bool instrument_ended(Instrument &instrument, int ms = 10000)
{
    return instrument.sim.state() == QProcess::NotRunning || instrument.sim.waitForFinished(ms);
}

inline void stop_instrument(Instrument &instrument)
{
    if (instrument.sim.state() != QProcess::NotRunning) {
        instrument.sim.kill();
        instrument.sim.waitForFinished(5000);
    }
}
