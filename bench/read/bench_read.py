"""The rounds of bench/read/run.sh (see there)."""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tests', 'e2e'))
from harness import DATAMANAGE, Simulator, UsbNamespace  # noqa: E402

QUIET = 1.0  # the quiet time after which an answer is over
OPTIONS = ['--records', '2000', '--rate', '10836']


def one_round(work, n):
    lf_times = os.path.join(work, 'lf-%d' % n)
    ns = UsbNamespace()
    sim = Simulator(OPTIONS + ['--lf-times', lf_times])
    try:
        ns.plug('ttyACM0', sim.slave)
        env = dict(os.environ, LC_ALL='C.UTF-8', XDG_DATA_HOME=os.path.join(work, 'data'))
        start = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        done = subprocess.run(ns.command(DATAMANAGE, 'read', '-o', os.path.join(work, 'r%d.csv' % n), '--quiet'),
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
        end = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    finally:
        sim.close()
        ns.close()
    if done.returncode != 0:
        print('round %d: read ended with status %d: %s' % (n, done.returncode, done.stderr.decode()[-300:]))
        return None
    with open(lf_times) as f:
        times = [int(line) for line in f if line.strip()]
    if len(times) != 2001:
        print('round %d: the simulator wrote %d line feeds, not 2001' % (n, len(times)))
        return None
    command = (end - start) / 1e9
    line = (times[-1] - start) / 1e9 + QUIET
    return command, line


def main():
    rounds = int(sys.argv[1])
    results = []
    with tempfile.TemporaryDirectory() as work:
        for n in range(rounds):
            result = one_round(work, n)
            if result is None:
                print('no ratio: a round failed')
                sys.exit(1)
            command, line = result
            print('round %d: command %.3f s, the line\'s own %.3f s (last line feed + the quiet second), '
                  'overhead %+.0f ms' % (n, command, line, (command - line) * 1000))
            results.append(result)
    overhead = statistics.median(c - l for c, l in results)
    ratio = statistics.median(c / l for c, l in results)
    print('median overhead %+.0f ms; median command/line %.4f (%+.2f %%)' % (overhead * 1000, ratio, (ratio - 1) * 100))


main()
