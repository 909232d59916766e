/*
 * Serves one prepared answer over a serial-like line whenever a three-byte request frame arrives.
 * Received bytes feed a matcher that counts frames, and the send loop writes the answer in paced
 * pieces while still taking in input. One State, passed to every step, carries the frame count,
 * the lines sent so far and the line feed times. Failures travel up as false and end the serving
 * with status 1, while a planned stop gives 0.
 */
#include "session.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr unsigned char frame[] = {0x5A, 0xBB, 0x35};

struct State {
    const SimOptions &options;
    const Answer &answer;
    Line &line;
    const Logs &logs;
    // The two bytes before the current one; -1 equals no byte value, so nothing matches until two
    // bytes have come in.
    int last_two[2] = {-1, -1};
    // Counted but not yet answered, so without restart two frames arriving during an answer lead
    // to two more answers.
    long frames_waiting = 0;
    long lines_sent = 0;
    std::vector<long long> lf_times;
};

long long now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

bool fail(const char *what)
{
    std::fprintf(stderr, "instrument-sim: %s: %s\n", what, std::strerror(errno));
    return false;
}

// Matching byte by byte with the history in State finds a frame even when it is split across
// reads.
void take_byte(State &s, unsigned char byte)
{
    if (s.logs.rx)
        std::fprintf(s.logs.rx, "%02X\n", byte);
    if (s.last_two[0] == frame[0] && s.last_two[1] == frame[1] && byte == frame[2])
        ++s.frames_waiting;
    s.last_two[0] = s.last_two[1];
    s.last_two[1] = byte;
}

// Reads whatever the reader has sent. False when the line is gone.
bool take_input(State &s)
{
    unsigned char buffer[4096];
    for (;;) {
        ssize_t n = read(s.line.fd, buffer, sizeof buffer);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                take_byte(s, buffer[i]);
            continue;
        }
        if (s.logs.rx)
            std::fflush(s.logs.rx);
        // The loop ends normally only here, so the descriptor must be non-blocking; otherwise read
        // would wait for more input.
        if (n < 0 && errno == EAGAIN)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EIO) {
            std::fprintf(stderr, "instrument-sim: the line hung up\n");
            return false;
        }
        return fail("cannot read from the line");
    }
}

// Waits for the line to become writable (if asked) or for `deadline_ns`
// (if not negative), taking in received bytes meanwhile.
bool wait_on_line(State &s, bool for_writing, long long deadline_ns)
{
    for (;;) {
        pollfd p{s.line.fd, static_cast<short>(POLLIN | (for_writing ? POLLOUT : 0)), 0};
        timespec timeout{}, *limit = nullptr;
        if (deadline_ns >= 0) {
            long long left = std::max(0LL, deadline_ns - now_ns());
            timeout = {static_cast<time_t>(left / 1000000000LL), static_cast<long>(left % 1000000000LL)};
            limit = &timeout;
        }
        int ready = ppoll(&p, 1, limit, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return fail("poll");
        // Input is drained even while waiting to write, so a reader that is itself blocked on
        // sending can get on and empty the line.
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) && !take_input(s))
            return false;
        if (ready == 0 || (for_writing && (p.revents & POLLOUT)))
            return true;
        // A frame ends the wait only when there is no deadline. During a paced pause it is just
        // counted, and the sender looks at it afterwards.
        if (!for_writing && deadline_ns < 0 && s.frames_waiting)
            return true;
    }
}

bool write_span(State &s, std::size_t from, std::size_t to)
{
    const std::string &bytes = s.answer.bytes;
    while (from < to) {
        ssize_t n = write(s.line.fd, bytes.data() + from, to - from);
        if (n > 0) {
            long long written_at = now_ns();
            // Every line feed in one write gets the same time, taken after the write returned.
            s.lf_times.insert(s.lf_times.end(), std::count(bytes.begin() + from, bytes.begin() + from + n, '\n'),
                              written_at);
            from += n;
        } else if (n < 0 && errno == EAGAIN) {
            if (!wait_on_line(s, true, -1))
                return false;
        } else if (!(n < 0 && errno == EINTR)) {
            return fail("cannot write to the line");
        }
    }
    return true;
}

// Where the answer stops when a hang-up is due inside it, else its size.
std::size_t hang_up_point(const State &s, bool &hang_up_after)
{
    // With a 5-line answer and hangup_after 7, the first answer goes out whole; for the second,
    // left is 2 and the answer stops at line_ends[1]. With hangup_after 5, the second frame gets
    // no bytes, just the hang-up.
    long left = s.options.hangup_after - s.lines_sent;
    hang_up_after = s.options.hangup_after >= 0 && left < static_cast<long>(s.answer.line_ends.size());
    if (!hang_up_after)
        return s.answer.bytes.size();
    return left == 0 ? 0 : s.answer.line_ends[left - 1];
}

bool send_answer(State &s, bool &hang_up_after)
{
    std::size_t end = hang_up_point(s, hang_up_after);
    const auto &line_ends = s.answer.line_ends;
    long long next_write_ns = now_ns();
    std::size_t at = 0;
    while (at < end) {
        if (!wait_on_line(s, false, next_write_ns))
            return false;
        if (s.options.restart && s.frames_waiting) {
            // Several frames waiting here cause one restart, not one each. Lines already written
            // still count towards the hang-up, so the end is worked out again.
            s.frames_waiting = 0;
            s.lines_sent += std::count(s.answer.bytes.begin(), s.answer.bytes.begin() + at, '\n');
            at = 0;
            end = hang_up_point(s, hang_up_after);
            continue;
        }
        std::size_t stop = end;
        if (s.options.piece)
            stop = std::min(end, at + s.options.piece);
        else if (auto line_end = std::upper_bound(line_ends.begin(), line_ends.end(), at); line_end != line_ends.end())
            stop = std::min(end, *line_end);
        long long started_ns = now_ns();
        if (!write_span(s, at, stop))
            return false;
        double gap_ns = s.options.pause_ms * 1e6;
        // 100 bytes at a rate of 1000 add 100 ms to the pause.
        if (s.options.rate > 0)
            gap_ns += (stop - at) * 1e9 / s.options.rate;
        // Paced from when each write was due, so the rate holds on average;
        // after a stall on a slow reader it starts afresh rather than bursting.
        next_write_ns = std::max(next_write_ns, started_ns) + static_cast<long long>(gap_ns);
        at = stop;
    }
    s.lines_sent += std::count(s.answer.bytes.begin(), s.answer.bytes.begin() + end, '\n');
    return true;
}

void flush_lf_times(State &s)
{
    if (!s.logs.lf_times)
        return;
    for (long long t : s.lf_times)
        std::fprintf(s.logs.lf_times, "%lld\n", t);
    std::fflush(s.logs.lf_times);
    s.lf_times.clear();
}

} // namespace

int serve(const SimOptions &options, const Answer &answer, Line &line, const Logs &logs)
{
    State s{options, answer, line, logs, {-1, -1}, 0, 0, {}};
    for (;;) {
        while (!s.frames_waiting)
            if (!wait_on_line(s, false, -1))
                return 1;
        --s.frames_waiting;
        bool hang_up_after = false;
        bool sent = send_answer(s, hang_up_after);
        // Comes before the check on the result, so the times of a partly sent answer are logged
        // too.
        flush_lf_times(s);
        if (!sent)
            return 1;
        if (hang_up_after || options.once) {
            wait_until_read(line, options.drain_wait_ms);
            hang_up(line);
            return 0;
        }
    }
}
