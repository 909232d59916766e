// Measures a download through the real window, serial link and receive loop
// against the simulated instrument: how long after the instrument's last
// write every line is shown, how late a 10 ms GUI heartbeat runs meanwhile,
// the latency of each line at the instrument's own pace, idle CPU use and
// resident memory. Run by run.sh inside the fake USB namespace.
#include "app/main_window.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

qint64 now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long rss_kib()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// CPU time of the calling thread: the GUI thread's own share of a download.
double thread_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p / 100.0 * double(values.size())))];
}

std::vector<qint64> read_times(const char *path)
{
    std::vector<qint64> times;
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                times.push_back(line.toLongLong());
    return times;
}

struct Options {
    QString mode = "burst";  // burst | rate | idle-closed | idle-open
    int lines = 65536;
    const char *lf_times = nullptr;
    int seconds = 10;
};

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray key = argv[i];
        if (key == "--mode")
            o.mode = argv[i + 1];
        else if (key == "--lines")
            o.lines = atoi(argv[i + 1]);
        else if (key == "--lf-times")
            o.lf_times = argv[i + 1];
        else if (key == "--seconds")
            o.seconds = atoi(argv[i + 1]);
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    QApplication application(argc, argv);
    main_window_build();
    auto *T = main_window()->findChild<QPlainTextEdit *>("T");

    // Heartbeat: how late each 10 ms tick comes while records arrive.
    std::vector<double> lateness_ms;
    qint64 last_tick = 0;
    bool measuring = false;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 t = now_ns();
        if (measuring && last_tick)
            lateness_ms.push_back(std::max(0.0, double(t - last_tick) / 1e6 - 10.0));
        last_tick = t;
    });
    const bool idle = options.mode.startsWith("idle");
    if (!idle)  // the heartbeat would be most of an idle program's work
        heartbeat.start(10);

    double cpu_start = 0, cpu_all_shown = 0, gui_cpu_start = 0, gui_cpu_all_shown = 0;
    qint64 wall_start = 0;

    // When each line became part of the document.
    std::vector<qint64> shown_at;
    qint64 all_shown = 0;
    QObject::connect(T->document(), &QTextDocument::blockCountChanged, [&](int blocks) {
        const qint64 t = now_ns();
        // A text ending in a line feed has one block more than lines.
        while (int(shown_at.size()) < blocks - 1)
            shown_at.push_back(t);
        if (!all_shown && int(shown_at.size()) >= options.lines) {
            all_shown = t;
            cpu_all_shown = cpu_seconds();
            gui_cpu_all_shown = thread_cpu_seconds();
            measuring = false;
            QTimer::singleShot(300, &application, &QCoreApplication::quit);
        }
    });

    QTimer::singleShot(500, [&] {
        cpu_start = cpu_seconds();
        gui_cpu_start = thread_cpu_seconds();
        wall_start = now_ns();
        if (options.mode != "idle-closed")
            read_data();
        measuring = true;
        if (idle) {
            // Let the Read settle, then watch the program do nothing.
            QTimer::singleShot(1000, [&] {
                cpu_start = cpu_seconds();
                wall_start = now_ns();
                QTimer::singleShot(options.seconds * 1000, &application, &QCoreApplication::quit);
            });
        }
    });
    if (!idle)
        QTimer::singleShot(120000, [&] {
            std::fprintf(stderr, "timed out with %zu of %d lines shown\n", shown_at.size(), options.lines);
            application.exit(1);
        });

    const int status = application.exec();
    const long rss = rss_kib();
    const double cpu = cpu_seconds() - cpu_start;
    const qint64 wall = now_ns() - wall_start;
    on_closing();
    main_window_destroy();
    if (status != 0)
        return status;

    if (idle) {
        std::printf("%s: CPU %.3f %% of one core over %.1f s\n", qPrintable(options.mode),
                    100.0 * cpu / (double(wall) / 1e9), double(wall) / 1e9);
        return 0;
    }
    std::printf("lines shown: %zu, resident memory: %.1f MiB\n", shown_at.size(), double(rss) / 1024);
    std::printf("Read to all lines shown: %.2f s wall, %.2f s CPU (all threads), %.2f s on the GUI thread\n",
                double(all_shown - wall_start) / 1e9, cpu_all_shown - cpu_start, gui_cpu_all_shown - gui_cpu_start);
    std::printf("heartbeat lateness: p99 %.1f ms, max %.1f ms (%zu ticks)\n", percentile(lateness_ms, 99),
                lateness_ms.empty() ? 0.0 : *std::max_element(lateness_ms.begin(), lateness_ms.end()),
                lateness_ms.size());
    if (options.lf_times) {
        // The simulator writes its times after the answer: wait for them.
        std::vector<qint64> written;
        for (int tries = 0; tries < 100 && int(written.size()) < options.lines; ++tries) {
            written = read_times(options.lf_times);
            if (int(written.size()) < options.lines)
                QThread::msleep(100);
        }
        if (int(written.size()) < options.lines) {
            std::fprintf(stderr, "simulator logged %zu line feeds\n", written.size());
            return 1;
        }
        std::printf("all lines shown %.0f ms after the last write\n", double(all_shown - written.back()) / 1e6);
        // The instrument writes its first line as soon as the command came:
        // how long Read kept the user waiting before it asked, at most.
        std::printf("Read to the instrument's first line written: %.0f ms\n",
                    double(written.front() - wall_start) / 1e6);
        std::vector<double> latency_ms;
        for (std::size_t i = 0; i < written.size() && i < shown_at.size(); ++i)
            latency_ms.push_back(double(shown_at[i] - written[i]) / 1e6);
        std::printf("line latency: median %.1f ms, p99 %.1f ms, max %.1f ms\n", percentile(latency_ms, 50),
                    percentile(latency_ms, 99), *std::max_element(latency_ms.begin(), latency_ms.end()));
    }
    return 0;
}
