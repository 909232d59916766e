#!/usr/bin/python3
"""The Debian package that scripts/package makes.

Checked as a file: its contents, control fields and Depends, lintian, the
desktop entry, the icons and the manual page. The udev rule is run through
udev's own rule engine on a made-up USB serial device. Then the package is
installed with dpkg -i into a throwaway root, the machine's own system seen
through an overlay in a private mount namespace: dpkg checks Depends against
the packages really installed and runs the triggers, the installed program
runs, and the package is purged again. Nothing on the machine changes.

Run as root: tests/package/test_package.py PACKAGE.deb
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DEB = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.environ.get('DATAMANAGE_DEB', '')
UDEV_RULE = 'lib/udev/rules.d/70-datamanage.rules'
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The icon's picture, 148 x 128, scaled to fit a square.
PICTURE_WIDTH, PICTURE_HEIGHT = 148, 128


def run(*command, **options):
    options.setdefault('check', True)
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)


def text(*command, **options):
    return run(*command, **options).stdout.decode()


def control_field(name):
    return text('dpkg-deb', '--field', DEB, name).strip()


def depends_names():
    return {alternative.split()[0] for entry in control_field('Depends').split(',')
            for alternative in entry.split('|')}


class Extracted(unittest.TestCase):
    """The package's files, unpacked into a folder."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix='dm-deb-')
        run('dpkg-deb', '-x', DEB, cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, True)

    def path(self, name):
        return os.path.join(self.root, name)


class ContentsTest(Extracted):

    def test_files_modes_and_owners(self):
        expected = {
            'usr/bin/datamanage': '-rwxr-xr-x',
            'usr/share/applications/datamanage.desktop': '-rw-r--r--',
            'usr/share/man/man1/datamanage.1.gz': '-rw-r--r--',
            UDEV_RULE: '-rw-r--r--',
            'usr/share/doc/datamanage/copyright': '-rw-r--r--',
            'usr/share/doc/datamanage/changelog.gz': '-rw-r--r--',
            'usr/share/lintian/overrides/datamanage': '-rw-r--r--',
        }
        expected.update({'usr/share/icons/hicolor/%dx%d/apps/datamanage.png' % (s, s): '-rw-r--r--'
                         for s in ICON_SIZES})
        listed = {}
        for line in text('dpkg-deb', '--contents', DEB).splitlines():
            mode, owner, _, _, _, name = line.split(None, 5)
            self.assertEqual(owner, 'root/root', name)
            if not mode.startswith('d'):
                listed[name.removeprefix('./')] = mode
        self.assertEqual(listed, expected)

    def test_control_fields(self):
        self.assertRegex(os.path.basename(DEB), r'^datamanage_%s_amd64\.deb$' % re.escape(control_field('Version')))
        self.assertEqual(control_field('Architecture'), 'amd64')
        # Each library the program links is there with a version from its
        # symbols file, as dpkg-shlibdeps writes it.
        for library in ('libqt6widgets6', 'libqt6gui6', 'libqt6core6', 'libc6', 'libstdc++6'):
            self.assertRegex(control_field('Depends'), r'(^|, )%s \(>= [^)]+\)' % re.escape(library))
        self.assertIn('libserialport0', depends_names())

    def test_depends_names_the_package_of_every_linked_library(self):
        binary = self.path('usr/bin/datamanage')
        needed = re.findall(r'\(NEEDED\)\s+Shared library: \[(.+)\]', text('readelf', '-d', binary))
        self.assertIn('libserialport.so.0', needed)
        cache = text('ldconfig', '-p')
        for soname in needed:
            with self.subTest(soname):
                found = re.search(r'^\s*%s \(libc6,x86-64\) => (\S+)$' % re.escape(soname), cache, re.M)
                self.assertIsNotNone(found, 'the system does not have ' + soname)
                # dpkg knows a file by the path its package gives, which
                # may or may not have /usr in front on a merged system.
                path = found.group(1)
                other = path.removeprefix('/usr') if path.startswith('/usr/') else '/usr' + path
                search = run('dpkg-query', '--search', path, other, check=False).stdout.decode()
                owner = search.split(':')[0]
                self.assertIn(owner, depends_names())

    def test_the_binary_is_stripped_and_hardened(self):
        binary = self.path('usr/bin/datamanage')
        self.assertNotIn('.debug_info', text('readelf', '-S', '-W', binary))
        dynamic = text('readelf', '-d', '-W', binary)
        self.assertRegex(dynamic, r'\(FLAGS\)\s+BIND_NOW')
        self.assertIn('GNU_RELRO', text('readelf', '-l', '-W', binary))
        self.assertIn('DYN (Position-Independent Executable', text('readelf', '-h', '-W', binary))

    def test_lintian_finds_no_error_or_warning(self):
        # As an ordinary user, as lintian asks; the package file must be
        # readable to it.
        work = tempfile.mkdtemp(prefix='dm-lintian-')
        self.addCleanup(shutil.rmtree, work, True)
        copy = shutil.copy(DEB, work)
        os.chmod(work, 0o755)
        os.chmod(copy, 0o644)
        result = run('setpriv', '--reuid=nobody', '--regid=nogroup', '--clear-groups', '--',
                     'env', 'HOME=' + work, 'lintian', '--fail-on', 'error,warning', '--info', copy,
                     cwd=work, check=False)
        report = result.stdout.decode() + result.stderr.decode()
        print('\nlintian:\n' + (report or '(nothing)'), file=sys.stderr)
        self.assertEqual(result.returncode, 0, report)
        self.assertNotRegex(report, r'(?m)^[EW]: ')

    def test_changelog_names_the_package_version(self):
        changelog = self.path('usr/share/doc/datamanage/changelog.gz')
        plain = os.path.join(self.root, 'changelog')
        with open(plain, 'wb') as out:
            subprocess.run(['gzip', '-dc', changelog], stdout=out, check=True)
        self.assertEqual(text('dpkg-parsechangelog', '-l', plain, '-S', 'Version').strip(),
                         control_field('Version'))


class DesktopTest(Extracted):

    def entry(self):
        fields = {}
        with open(self.path('usr/share/applications/datamanage.desktop'), encoding='utf-8') as f:
            for line in f:
                if '=' in line:
                    key, value = line.rstrip('\n').split('=', 1)
                    fields[key] = value
        return fields

    def test_desktop_file_validate_accepts_the_entry(self):
        result = run('desktop-file-validate', self.path('usr/share/applications/datamanage.desktop'), check=False)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, b''))

    def test_entry_starts_the_installed_program_with_its_icon(self):
        entry = self.entry()
        self.assertEqual(entry['Name'], 'Data Manage')
        self.assertEqual(entry['Name[zh_CN]'], '数据管理')
        self.assertTrue(os.access(self.path('usr/bin/' + entry['Exec'].split()[0]), os.X_OK))
        for key in ('Categories', 'Keywords', 'Keywords[zh_CN]', 'Comment', 'Comment[zh_CN]'):
            self.assertTrue(entry.get(key), key)
        for size in ICON_SIZES:
            self.assertTrue(os.path.isfile(self.path('usr/share/icons/hicolor/%dx%d/apps/%s.png'
                                                     % (size, size, entry['Icon']))), size)

    def test_icons_are_square_with_the_picture_unstretched_and_centred(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                png = self.path('usr/share/icons/hicolor/%dx%d/apps/datamanage.png' % (size, size))
                # %@ is the box left once the transparent border is trimmed.
                described = text('identify', '-format', '%m %w %h %[channels] %@', png)
                kind, width, height, channels, box = described.split()
                self.assertEqual((kind, int(width), int(height)), ('PNG', size, size))
                self.assertIn('a', channels)  # an alpha channel: the border can be transparent
                box_width, box_height, left, top = map(int, re.match(r'(\d+)x(\d+)\+(\d+)\+(\d+)', box).groups())
                self.assertEqual((box_width, left), (size, 0))
                self.assertLess(abs(box_height - size * PICTURE_HEIGHT / PICTURE_WIDTH), 1)
                bottom = size - top - box_height
                self.assertLessEqual(abs(top - bottom), 1)


class ManPageTest(Extracted):

    def test_renders_without_warnings_and_covers_the_installed_files(self):
        page = self.path('usr/share/man/man1/datamanage.1.gz')
        result = run('man', '--warnings', '-l', page, check=False,
                     env=dict(os.environ, MANWIDTH='80', LC_ALL='C.UTF-8', MAN_DISABLE_SECCOMP='1'))
        self.assertEqual((result.returncode, result.stderr.decode()), (0, ''))
        rendered = re.sub(r'.\x08', '', result.stdout.decode())
        for heading in ('NAME', 'SYNOPSIS', 'DESCRIPTION', 'OPTIONS', 'THE INSTRUMENT', 'PERMISSIONS',
                        'ENVIRONMENT', 'FILES'):
            self.assertRegex(rendered, r'(?m)^%s$' % heading)
        for mentioned in ('/' + UDEV_RULE, '0483', '5740', 'uaccess', 'ID_MM_DEVICE_IGNORE', 'dialout',
                          'LC_ALL', 'zh_CN', '--version', control_field('Version')):
            self.assertIn(mentioned, rendered)


class UdevRuleTest(Extracted):
    """The packaged rule among the system's own rules, through `udevadm test`
    on a made-up device. What this cannot show: that logind then gives the
    seat's user an ACL (that needs a running udevd, logind and a session), and
    that a modem manager honours the property."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.shim = os.path.join(cls.root, 'sysfs_shim.so')
        run('cc', '-shared', '-fPIC', '-o', cls.shim, os.path.join(HERE, 'sysfs_shim.c'), '-ldl')

    def udev_test(self, subsystem, vid, pid):
        result = run(os.path.join(HERE, 'udev-device.sh'), self.path(UDEV_RULE), subsystem, vid, pid,
                     self.shim, check=False)
        output = result.stdout.decode()
        self.assertEqual(result.returncode, 0, output)
        return output

    def test_rule_on_devices(self):
        cases = [  # (name, subsystem, vid, pid, the rule applies)
            ("the instrument's port", 'tty', '0483', '5740', True),
            ('a port of another product', 'tty', '0483', '5741', False),
            ('a port of another vendor', 'tty', '1a86', '5740', False),
            ('the USB device rather than its port', 'usb', '0483', '5740', False),
        ]
        for name, subsystem, vid, pid, applies in cases:
            with self.subTest(name):
                output = self.udev_test(subsystem, vid, pid)
                # Parsed without complaint: udev names a rule file only to
                # read it, or to say what is wrong with a line.
                self.assertEqual(re.findall(r'.*70-datamanage\.rules.*', output),
                                 ['Reading rules file: /run/udev/rules.d/70-datamanage.rules'])
                tags = re.search(r'(?m)^TAGS=(.*)$', output)
                self.assertEqual(bool(tags and ':uaccess:' in tags.group(1)), applies, output)
                self.assertEqual(bool(re.search(r'(?m)^ID_MM_DEVICE_IGNORE=1$', output)), applies, output)
                # The seat rules, numbered 73, see the tag and queue the ACL.
                self.assertEqual(bool(re.search(r"(?m)^run: 'uaccess'$", output)), applies, output)


class ThrowawayRoot:
    """The machine's root file system under an overlay whose changes go to a
    tmpfs, in a private mount namespace held by a sleeping process; commands
    run chrooted into it. Everything vanishes with the holder."""

    def __init__(self):
        self.mountpoint = tempfile.mkdtemp(prefix='dm-root-')
        self.holder = subprocess.Popen(['unshare', '--mount', '--propagation', 'private', '--',
                                        'sleep', 'infinity'])
        self.merged = os.path.join(self.mountpoint, 'merged')
        # Nothing may be mounted before the holder has its own namespace.
        own = os.stat('/proc/self/ns/mnt').st_ino
        for _ in range(500):
            try:
                if os.stat('/proc/%d/ns/mnt' % self.holder.pid).st_ino != own:
                    break
            except FileNotFoundError:
                pass
            if self.holder.poll() is not None:
                raise AssertionError('unshare ended: %s' % self.holder.returncode)
            time.sleep(0.01)
        else:
            self.close()
            raise AssertionError('the throwaway root did not get its own mount namespace')
        m = self.mountpoint
        self.inside('sh', '-ec', f'''
            mount -t tmpfs dm-root {m}
            mkdir {m}/upper {m}/work {m}/merged
            mount -t overlay dm-root -o lowerdir=/,upperdir={m}/upper,workdir={m}/work {m}/merged
            mount -t proc proc {m}/merged/proc
            mount --rbind /dev {m}/merged/dev
            mount --rbind /sys {m}/merged/sys
            mount -t tmpfs dm-run {m}/merged/run
            mount -t tmpfs dm-tmp {m}/merged/tmp
            ''')

    def inside(self, *command, **options):
        return run('nsenter', '-t', str(self.holder.pid), '-m', '--', *command, **options)

    def chroot(self, *command, env=None, **options):
        clean = {'PATH': '/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin', 'HOME': '/root',
                 'LC_ALL': 'C.UTF-8', 'DEBIAN_FRONTEND': 'noninteractive'}
        clean.update(env or {})
        return self.inside('chroot', self.merged, 'env', '-i', *('%s=%s' % kv for kv in clean.items()),
                           *command, **options)

    def exists(self, path):
        return self.inside('test', '-e', self.merged + path, check=False).returncode == 0

    def read(self, path):
        return self.inside('cat', self.merged + path).stdout.decode()

    def put(self, path):
        """Copies a file of the machine into the root's /tmp; gives its path there."""
        self.inside('cp', path, os.path.join(self.merged, 'tmp'))
        return '/tmp/' + os.path.basename(path)

    def close(self):
        self.holder.kill()
        self.holder.wait()
        os.rmdir(self.mountpoint)


class InstalledTest(unittest.TestCase):
    """The package installed with dpkg -i."""

    @classmethod
    def setUpClass(cls):
        cls.root = ThrowawayRoot()
        try:
            cls.root.chroot('dpkg', '-i', cls.root.put(DEB))
        except BaseException:
            cls.root.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.root.close()

    def test_dpkg_lists_it_as_installed_with_its_files(self):
        status = self.root.chroot('dpkg-query', '-W', '-f', '${Status} ${Version}', 'datamanage').stdout.decode()
        self.assertEqual(status, 'install ok installed ' + control_field('Version'))
        listed = set(self.root.chroot('dpkg-query', '-L', 'datamanage').stdout.decode().split())
        for name in ('/usr/bin/datamanage', '/' + UDEV_RULE, '/usr/share/applications/datamanage.desktop'):
            self.assertIn(name, listed)
            self.assertTrue(self.root.exists(name), name)

    def test_version_and_help_answer_without_a_display(self):
        # No DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM: had the program
        # tried to open a window, Qt would have ended it with an error.
        version = self.root.chroot('datamanage', '--version')
        self.assertEqual((version.stdout.decode(), version.stderr), ('datamanage %s\n' % control_field('Version'), b''))
        help_text = self.root.chroot('datamanage', '--help').stdout.decode()
        self.assertTrue(help_text.startswith('Usage: datamanage'), help_text)
        self.assertIn('--version', help_text)
        # A version that cannot be written is a failure.
        full = self.root.chroot('sh', '-c', 'datamanage --version >/dev/full', check=False)
        self.assertEqual(full.returncode, 1)

    def test_starts_offscreen_and_keeps_running(self):
        # timeout ends it after 5 s with status 124; any earlier end, a crash
        # included, gives another status.
        result = self.root.chroot('sh', '-c', 'mkdir -m 700 -p /run/user/0 && exec timeout 5 datamanage',
                                  check=False, env={'QT_QPA_PLATFORM': 'offscreen', 'XDG_RUNTIME_DIR': '/run/user/0'})
        self.assertEqual(result.returncode, 124, result.stderr.decode())
        self.assertEqual(result.stdout, b"(None, 'UTF-8')\n")
        self.assertEqual(result.stderr, b'')

    def test_postinst_gives_an_attached_instrument_the_rule(self):
        # With udev running (its /run/udev exists), configuring the package
        # triggers the ports of the instrument's vendor; a stand-in udevadm
        # earlier on the PATH records how.
        log = '/tmp/udevadm-calls'
        self.root.chroot('sh', '-ec', f'''
            mkdir -p /run/udev /usr/local/sbin
            printf '#!/bin/sh\\necho "$@" >> {log}\\n' > /usr/local/sbin/udevadm
            chmod +x /usr/local/sbin/udevadm
            /var/lib/dpkg/info/datamanage.postinst configure
            rm /usr/local/sbin/udevadm
            rmdir /run/udev''')
        calls = self.root.read(log).splitlines()
        self.assertEqual(len(calls), 1, calls)
        self.assertRegex(calls[0], r'^trigger ')
        # The real udevadm accepts those options (--dry-run: no event is sent).
        self.root.chroot('udevadm', *calls[0].split(), '--dry-run')


class PurgeTest(unittest.TestCase):

    def test_purge_leaves_none_of_its_files(self):
        root = ThrowawayRoot()
        self.addCleanup(root.close)
        root.chroot('dpkg', '-i', root.put(DEB))
        listed = root.chroot('dpkg-query', '-L', 'datamanage').stdout.decode().split()
        files = [name for name in listed if root.inside('test', '-f', root.merged + name, check=False).returncode == 0]
        self.assertIn('/usr/bin/datamanage', files)
        root.chroot('dpkg', '--purge', 'datamanage')
        self.assertEqual([name for name in files if root.exists(name)], [])
        status = root.chroot('dpkg-query', '-W', '-f', '${Status}', 'datamanage', check=False)
        self.assertNotIn(b'installed', status.stdout.replace(b'not-installed', b''))


if __name__ == '__main__':
    if os.geteuid() != 0:
        sys.exit('test_package.py: run as root (mount namespaces, dpkg -i in a throwaway root)')
    if not os.path.isfile(DEB):
        sys.exit('usage: test_package.py PACKAGE.deb')
    unittest.main(verbosity=2)
