#pragma once
// A serial line's settings, as a port is opened with them; plain values, so
// that the seam to the system's ports needs nothing else of the profile.

enum class SerialParity { none, odd, even };
enum class SerialFlow { none, rts_cts, xon_xoff };

struct SerialSettings {
    int baud;
    int data_bits;
    SerialParity parity;
    int stop_bits;
    SerialFlow flow;
    bool dtr;  // raised once open
    bool rts;
};
