"""The built program in a real X window, driven and watched from outside.

Xvfb gives the display; the program runs in a private mount namespace where a
simulated instrument on a pseudo-terminal is plugged in as the USB port that
its own port enumeration looks for; xdotool moves the mouse and types, xclip
reads the clipboard, and the program's standard output, its exit status and
the files it writes are read by the test. Nothing here looks inside the
process.

Paths come from the environment that CTest sets: DATAMANAGE, INSTRUMENT_SIM,
USB_NS, BUTTON_PICTURE and E2E_ARTIFACTS (where screenshots go).
"""
import ctypes
import os
import pwd
import re
import select
import shutil
import socket
import struct
import subprocess
import tempfile
import time
import unittest

DATAMANAGE = os.environ.get('DATAMANAGE', '')
INSTRUMENT_SIM = os.environ.get('INSTRUMENT_SIM', '')
USB_NS = os.environ.get('USB_NS', '')
ARTIFACTS = os.environ.get('E2E_ARTIFACTS', tempfile.gettempdir())

# Where the window puts its widgets, in pixels inside the window.
TEXT_AREA = (0, 0, 680, 520)
SCROLLBAR_X = 680
BUTTON_LEFT = {'save': 124, 'copy': 304, 'read': 484}
BUTTON_TOP = 550
# A point inside every button however its font sizes it: a button is at
# least ten characters wide and one line high.
BUTTON_INSIDE = (12, 8)


def _end_with_the_harness():
    """Run in each child before it starts: a harness killed by a time-out
    takes its X server, simulators and programs with it."""
    ctypes.CDLL(None).prctl(1, 9)  # PR_SET_PDEATHSIG, SIGKILL


def wait_until(condition, timeout, what, step=0.05):
    """Polls `condition` until it gives a true value, which is returned."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError('timed out after %g s waiting for %s' % (timeout, what))
        time.sleep(step)


class Display:
    """An Xvfb server on a free display number, without a window manager;
    or, given its name (":3"), one that is already running, left running."""

    def __init__(self, name=None):
        if name is not None:
            self.server = None
            self._connect(int(name.lstrip(':')))
            return
        read_end, write_end = os.pipe()
        # -noreset: by default the server resets whenever its last client
        # leaves, and refuses the next one while it does.
        self.server = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1024x768x24', '-nolisten', 'tcp', '-noreset'],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_end_with_the_harness)
        os.close(write_end)
        # Xvfb writes the number and its line end separately, and gives up
        # if the pipe is closed in between.
        reported = b''
        try:
            while not reported.endswith(b'\n'):
                ready, _, _ = select.select([read_end], [], [], 20)
                chunk = os.read(read_end, 32) if ready else b''
                if not chunk:
                    raise AssertionError('Xvfb did not report its display')
                reported += chunk
        finally:
            os.close(read_end)
        self._connect(int(reported))

    def _connect(self, number):
        self.number = number
        self.name = ':%d' % self.number
        self.env = dict(os.environ, DISPLAY=self.name)
        root = self.run('xwininfo', '-root').decode()
        self.root = int(re.search(r'Window id: (0x[0-9a-f]+)', root).group(1), 16)

    def close(self):
        if self.server is not None:
            self.server.terminate()
            self.server.wait(10)

    def run(self, *command):
        return subprocess.run(command, env=self.env, check=True,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout

    def xdotool(self, *arguments):
        return self.run('xdotool', *arguments).decode()

    def visible_windows(self, *criteria):
        """Window ids of mapped windows matching all these xdotool search criteria."""
        found = subprocess.run(['xdotool', 'search', '--all', '--onlyvisible', *criteria], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        # xdotool counts the root window as every process's.
        return [int(w) for w in found.stdout.split() if int(w) != self.root]

    def geometry(self, window):
        """(x, y, width, height) of a window's inside on the screen."""
        info = self.run('xwininfo', '-id', str(window)).decode()
        field = lambda name: int(re.search(name + r':\s+(-?\d+)', info).group(1))
        return (field('Absolute upper-left X'), field('Absolute upper-left Y'), field('Width'), field('Height'))

    def focused(self):
        """The window that has the keyboard; None when the keyboard follows
        the pointer, as it does until a program gives a window the focus."""
        focus = subprocess.run(['xdotool', 'getwindowfocus'], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return int(focus.stdout) if focus.returncode == 0 else None

    def size_hints(self, window):
        return self.run('xprop', '-id', str(window), 'WM_NORMAL_HINTS').decode()

    def click(self, x, y, button=1):
        # No --sync: the server takes the faked motion and press in order,
        # and --sync waits seconds when the pointer is already there.
        self.xdotool('mousemove', str(x), str(y), 'click', str(button))

    def key(self, *keys):
        self.xdotool('key', '--clearmodifiers', *keys)

    def type(self, text):
        self.xdotool('type', '--delay', '20', text)

    def clipboard(self):
        """The clipboard's text as bytes, or None when nobody offers one."""
        out = subprocess.run(['xclip', '-o', '-selection', 'clipboard'], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        return out.stdout if out.returncode == 0 else None

    def set_clipboard(self, data):
        # xclip stays behind to serve it until another client takes the clipboard.
        subprocess.run(['xclip', '-i', '-selection', 'clipboard'], env=self.env, input=data,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def clipboard_after(self, action):
        """What the clipboard holds once `action` has replaced it: a marker
        put there first tells the new content from the old."""
        marker = b'(clipboard before %f)' % time.monotonic()
        self.set_clipboard(marker)
        wait_until(lambda: self.clipboard() == marker, 5, 'the clipboard marker')
        action()

        def replaced():
            got = self.clipboard()
            return (got,) if got is not None and got != marker else None  # (b'',) is true too

        return wait_until(replaced, 10, 'the clipboard to be replaced')[0]

    def screenshot(self, name):
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, name + '.png')
        self.run('import', '-window', 'root', path)
        return path

    def request_close(self, window):
        """Asks a window to close as a window manager does for its close
        button, with a WM_DELETE_WINDOW client message. Without a window
        manager nothing else can: `xdotool windowclose` destroys the window
        behind the program's back, and the program keeps running."""
        with socket.socket(socket.AF_UNIX) as x:
            x.connect('/tmp/.X11-unix/X%d' % self.number)
            x.sendall(struct.pack('<BxHHHHxx', ord('l'), 11, 0, 0, 0))  # little-endian, X11, no auth
            head = _receive(x, 8)
            if head[0] != 1:
                raise AssertionError('X server refused the connection')
            _receive(x, struct.unpack_from('<H', head, 6)[0] * 4)
            protocols, delete = _intern_atom(x, b'WM_PROTOCOLS'), _intern_atom(x, b'WM_DELETE_WINDOW')
            client_message = struct.pack('<BBHII5I', 33, 32, 0, window, protocols, delete, 0, 0, 0, 0)
            # SendEvent with an empty event mask: to the client that made the window.
            x.sendall(struct.pack('<BBHII', 25, 0, 11, window, 0) + client_message)
            _intern_atom(x, b'WM_PROTOCOLS')  # a round trip: the event has been delivered


def _receive(connection, size):
    data = b''
    while len(data) < size:
        chunk = connection.recv(size - len(data))
        if not chunk:
            raise AssertionError('X server closed the connection')
        data += chunk
    return data


def _intern_atom(connection, name):
    padded = name + b'\0' * (-len(name) % 4)
    connection.sendall(struct.pack('<BBHHxx', 16, 0, 2 + len(padded) // 4, len(name)) + padded)
    reply = _receive(connection, 32)
    if reply[0] != 1:
        raise AssertionError('X error %d interning %r' % (reply[1], name))
    return struct.unpack_from('<I', reply, 8)[0]


class UsbNamespace:
    """A private mount namespace in which pseudo-terminals are plugged in as
    USB serial ports; with no_ports it lists no serial port at all."""

    def __init__(self, no_ports=False):
        start = [USB_NS, 'start', '--owner', str(os.getpid())] + (['--no-ports'] if no_ports else [])
        self.holder = subprocess.run(start, check=True, stdout=subprocess.PIPE).stdout.decode().strip()

    def plug(self, name, slave, ids=('0483', '5740')):
        subprocess.run([USB_NS, 'add', self.holder, name, slave, '--vid', ids[0], '--pid', ids[1]], check=True)

    def unplug(self, name):
        subprocess.run([USB_NS, 'remove', self.holder, name], check=True)

    def command(self, *command):
        return [USB_NS, 'exec', self.holder, '--', *command]

    def close(self):
        subprocess.run([USB_NS, 'stop', self.holder], stderr=subprocess.DEVNULL)


def answer(options):
    """The bytes the simulator sends for these options."""
    return subprocess.run([INSTRUMENT_SIM, *options, '--print-answer'], check=True,
                          stdout=subprocess.PIPE).stdout


class Simulator:
    """The simulated instrument on a new pseudo-terminal."""

    def __init__(self, options):
        self.process = subprocess.Popen([INSTRUMENT_SIM, *options], stdout=subprocess.PIPE,
                                        preexec_fn=_end_with_the_harness)
        ready, _, _ = select.select([self.process.stdout], [], [], 10)
        self.slave = self.process.stdout.readline().decode().strip() if ready else ''
        if not self.slave.startswith('/dev/'):
            raise AssertionError('the simulator did not come up')

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(10)
        self.process.stdout.close()


class App:
    """The program in its window. `locale_env` gives the locale variables;
    LC_ALL, LC_CTYPE, LANG and LANGUAGE are otherwise unset. With `user` (a
    name) the program runs as that user, in no supplementary group. Its
    standard output and error go to files, or with `streams` 'closed' it
    starts with both closed, with 'pipes' to pipes that only hang_up() ends,
    with 'hung-up' to pipes whose reader has gone before it starts."""

    def __init__(self, display, namespace, workdir, locale_env=None, user=None, streams='files'):
        self.display = display
        self.env = {k: v for k, v in display.env.items() if k not in ('LC_ALL', 'LC_CTYPE', 'LANG', 'LANGUAGE')}
        self.env.update({'LC_ALL': 'C.UTF-8'} if locale_env is None else locale_env)
        self.env['QT_QPA_PLATFORM'] = 'xcb'
        self.workdir = workdir
        # The kept downloads go to the work folder, not to the user's own data folder.
        self.env['XDG_DATA_HOME'] = os.path.join(workdir, 'data')
        # Save's remembered folder and format: the test's own, never the user's.
        self.env['XDG_CONFIG_HOME'] = os.path.join(workdir, 'config')
        self.downloads = os.path.join(workdir, 'data', 'datamanage', 'downloads')
        self.stdout_path = os.path.join(workdir, 'stdout')
        self.stderr_path = os.path.join(workdir, 'stderr')
        command = [DATAMANAGE]
        if user:
            entry = pwd.getpwnam(user)
            # Its own runtime folder, which Qt wants to be the user's.
            runtime = os.path.join(workdir, 'runtime-' + user)
            os.mkdir(runtime, 0o700)
            os.chown(runtime, entry.pw_uid, entry.pw_gid)
            os.chmod(workdir, 0o755)
            self.env['XDG_RUNTIME_DIR'] = runtime
            command = ['setpriv', '--reuid=%d' % entry.pw_uid, '--regid=%d' % entry.pw_gid, '--clear-groups',
                       '--'] + command
        if streams == 'closed':
            command = ['sh', '-c', 'exec "$@" >&- 2>&-', 'sh'] + command
        if streams in ('pipes', 'hung-up'):
            self.process = subprocess.Popen(namespace.command(*command), cwd=workdir, env=self.env,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                            preexec_fn=_end_with_the_harness)
            if streams == 'hung-up':
                self.hang_up()
        else:
            with open(self.stdout_path, 'wb') as out, open(self.stderr_path, 'wb') as err:
                self.process = subprocess.Popen(namespace.command(*command), cwd=workdir, env=self.env,
                                                stdout=out, stderr=err, preexec_fn=_end_with_the_harness)
        self.window = wait_until(self._find_window, 20, 'the main window')
        self.x, self.y, self.width, self.height = display.geometry(self.window)

    def _find_window(self):
        if self.process.poll() is not None:
            raise AssertionError('the program ended at start-up: %s' % self.stderr())
        found = self.display.visible_windows('--pid', str(self.process.pid), '--name', '^Data Manage$')
        return found[0] if found else None

    def hang_up(self):
        """Closes the only reading ends of the 'pipes': the program's next
        line to either stream meets a pipe whose reader has gone."""
        self.process.stdout.close()
        self.process.stderr.close()

    def stdout(self):
        with open(self.stdout_path, 'rb') as f:
            return f.read()

    def stderr(self):
        if not os.path.exists(self.stderr_path):
            return '(standard error not kept)'
        with open(self.stderr_path, 'rb') as f:
            return f.read().decode(errors='replace')

    def at(self, x, y):
        """A point inside the window, on the screen."""
        return self.x + x, self.y + y

    def click(self, x, y, button=1):
        self.display.click(*self.at(x, y), button=button)

    def press(self, button):
        self.click(BUTTON_LEFT[button] + BUTTON_INSIDE[0], BUTTON_TOP + BUTTON_INSIDE[1])

    def copy(self):
        """Presses Copy and gives what the clipboard then holds."""
        return self.display.clipboard_after(lambda: self.press('copy'))

    def copy_when(self, done, timeout=30):
        """Presses Copy until done(clipboard) holds or the time is up; gives
        the last clipboard content, for the caller to check."""
        end = time.monotonic() + timeout
        while True:
            got = self.copy()
            if done(got) or time.monotonic() > end:
                return got
            time.sleep(0.2)

    def copy_until(self, expected, timeout=30):
        return self.copy_when(lambda got: got == expected, timeout)

    def let_the_download_end(self):
        """After the last line has shown: a download counts as over after a
        second without lines (the status line looks four times a second), and
        a Save before that asks first."""
        time.sleep(1.5)

    def focused_window(self, name, what, besides=()):
        """Waits until one of the program's windows titled `name` (a regular
        expression), other than those `besides`, has the keyboard, so that
        keys typed next reach it."""
        def found():
            focus = self.display.focused()
            return focus if focus in self.windows(name) and focus not in besides else None

        return wait_until(found, 20, what)

    def windows(self, name=''):
        """The program's mapped windows other than the main window, those
        whose title matches the regular expression `name`."""
        return [w for w in self.display.visible_windows('--pid', str(self.process.pid), '--name', name)
                if w != self.window]

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)
        for pipe in (self.process.stdout, self.process.stderr):
            if pipe:
                pipe.close()


class E2ETest(unittest.TestCase):
    """One X display for the test class; a namespace, a work folder and
    simulators per test, all removed again by the cleanups."""

    @classmethod
    def setUpClass(cls):
        for tool, what in ((DATAMANAGE, 'DATAMANAGE'), (INSTRUMENT_SIM, 'INSTRUMENT_SIM'), (USB_NS, 'USB_NS')):
            if not os.path.exists(tool):
                raise RuntimeError('%s does not name a built file (CTest sets it)' % what)
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def namespace(self, no_ports=False):
        ns = UsbNamespace(no_ports)
        self.addCleanup(ns.close)
        return ns

    def workdir(self):
        path = tempfile.mkdtemp(prefix='dm-e2e-')
        self.addCleanup(shutil.rmtree, path, True)
        return path

    def simulator(self, options):
        sim = Simulator(options)
        self.addCleanup(sim.close)
        return sim

    def start(self, namespace, **app_options):
        app = App(self.display, namespace, self.workdir(), **app_options)
        self.addCleanup(app.close)
        return app

    def start_with_instrument(self, sim_options, **app_options):
        """The program, and a simulator plugged in as ttyACM0."""
        ns = self.namespace()
        sim = self.simulator(sim_options)
        ns.plug('ttyACM0', sim.slave)
        return self.start(ns, **app_options), sim
