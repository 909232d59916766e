#pragma once
// The line settings a tty reports, read with TCGETS2 (which <termios.h> hides).
#ifdef __cplusplus
extern "C" {
#endif
struct LineSettings {
    unsigned baud;
    int two_stop_bits;
    int odd_parity;
};
// 0 on success, -1 when the tty cannot be opened or asked.
int read_line_settings(const char *path, struct LineSettings *out);
#ifdef __cplusplus
}
#endif
