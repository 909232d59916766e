"""A program of the Windows build on a terminal of its own, as a user of
cmd or PowerShell has it: wine gives the console to a pseudo-terminal, and
what the program writes is read back from there.

Environment: WINE_RUN."""
import fcntl
import os
import pty
import re
import select
import struct
import termios
import time

WINE_RUN = os.environ.get('WINE_RUN', '')


def on_terminal(program, interrupt_at=None, timeout=120):
    """(exit status, what it wrote) of `wine PROGRAM...` on a terminal of its
    own, one that is wide enough for a line of the program's not to wrap.
    Once what it wrote matches `interrupt_at`, Ctrl+C is typed."""
    pid, terminal = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack('HHHH', 50, 400, 0, 0))
        os.environ['LANG'] = 'C.UTF-8'  # the terminal's encoding, for wine's side of the console
        os.execv(WINE_RUN, [WINE_RUN, *program])
    shown = b''
    end = time.monotonic() + timeout
    try:
        while time.monotonic() < end:
            ready, _, _ = select.select([terminal], [], [], 1)
            if not ready:
                continue
            try:
                chunk = os.read(terminal, 4096)
            except OSError:  # the terminal's other end closed
                break
            if not chunk:
                break
            shown += chunk
            if interrupt_at and re.search(interrupt_at, without_moves(shown)):
                os.write(terminal, b'\x03')
                interrupt_at = None
    finally:
        os.close(terminal)
        _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), without_moves(shown)


def without_moves(shown):
    """The text without the cursor moves and hidings of wine's terminal side."""
    return re.sub(r'\x1b\[[0-9;?]*[A-Za-z]', '', shown.decode(errors='replace'))


def in_console(command_line, timeout=120):
    """What `wine cmd /c command_line` writes to its terminal."""
    return on_terminal(['cmd', '/c', command_line], timeout=timeout)[1]
