// terminal.cpp: what the terminal costs: draining 200 MB of shell output into
// lines against plain reads of the same pipe, the memory its buffer holds per
// stored byte, and drawing a page of output (ordinary lines, or one 1 MB
// line) against one FillArea of the text area.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "hw.h"
#include "lx_inside.h"
#include "offscreen.h"
#include "term.h"

namespace {

const char *const DRAIN_SIZE = "200M";

// Real time per iteration of the last run of each figure, for the ratios
// printed at the end (the figures and their references run side by side).
double seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
double drain_ratio, drain_logged_ratio, page_s, huge_s, update_s, fill_s;

// A text file of at least 200 MB: numbered lines of 20 to 99 bytes. It is
// unlinked at once and reached through its descriptor, so that no run, not
// even one that fails, leaves it behind.
std::string text_file() {
    static std::string path;
    if (!path.empty())
        return path;
    char templ[] = "/tmp/vantrel-bench-XXXXXX";
    int fd = mkstemp(templ);
    if (fd < 0)
        return "";
    unlink(templ);
    std::string chunk;
    for (int i = 0; chunk.size() < (1 << 20); i++) {
        std::string s = "line " + std::to_string(i) + " ";
        s.append(static_cast<size_t>(15 + (i * 37) % 80), static_cast<char>('a' + i % 26));
        chunk += s + "\n";
    }
    for (size_t written = 0; written < (205u << 20); written += chunk.size())
        if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
            return "";
    path = "/dev/fd/" + std::to_string(fd);
    return path;
}

// Starts `head -c 200M file` writing into a pipe; returns its read end.
int start_head(pid_t &pid) {
    int p[2];
    if (pipe(p) != 0)
        return -1;
    pid = fork();
    if (pid == 0) {
        dup2(p[1], 1);
        close(p[0]);
        close(p[1]);
        std::string file = text_file();
        execlp("head", "head", "-c", DRAIN_SIZE, file.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(p[1]);
    return p[0];
}

// Waits until the pipe has data (true) or its writer is gone (false).
bool wait_readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, -1);
    return p.revents & POLLIN;
}

// The pipe read into a buffer with plain reads of the given size; returns
// the seconds it took.
double drain_plain(std::vector<char> &buffer, size_t &bytes) {
    pid_t pid;
    int fd = start_head(pid);
    double started = seconds();
    ssize_t n;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
        bytes += static_cast<size_t>(n);
        benchmark::DoNotOptimize(buffer.data());
    }
    double took = seconds() - started;
    close(fd);
    waitpid(pid, nullptr, 0);
    return took;
}

// Each iteration also drains the pipe with plain 1024-byte reads, untimed,
// so that the printed ratio compares runs made side by side.
void BM_DrainIntoLines(benchmark::State &state) {
    text_file();
    size_t bytes = 0, plain_bytes = 0;
    std::vector<char> buffer(BUFLEN);
    double lines_total = 0, plain_total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        plain_total += drain_plain(buffer, plain_bytes);
        Term *t = new Term(Term::detached);
        // Arg 0: the log copy goes to /dev/null; 1: to a real file.
        if (state.range(0)) {
            char name[] = "/tmp/vantrel-bench-log-XXXXXX";
            int fd = mkstemp(name);
            unlink(name);
            t->logfile.attach(fd);
        } else {
            t->logfile.attach(open("/dev/null", O_WRONLY));
        }
        pid_t pid;
        t->from_shell = start_head(pid);
        state.ResumeTiming();
        double started = seconds();
        while (wait_readable(t->from_shell)) {
            int count = 0;
            do {
                t->check_output(count);
                bytes += static_cast<size_t>(count);
            } while (t->output_pending());
        }
        lines_total += seconds() - started;
        state.PauseTiming();
        waitpid(pid, nullptr, 0);
        delete t; // closes the pipe and the log
        state.ResumeTiming();
    }
    (state.range(0) ? drain_logged_ratio : drain_ratio) = lines_total / plain_total;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// The reference of the figure in bench/run.sh: the same pipe read into a
// buffer with plain reads.
void BM_DrainPlainRead(benchmark::State &state) {
    text_file();
    size_t bytes = 0;
    std::vector<char> buffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        pid_t pid;
        int fd = start_head(pid);
        state.ResumeTiming();
        ssize_t n;
        while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
            bytes += static_cast<size_t>(n);
            benchmark::DoNotOptimize(buffer.data());
        }
        state.PauseTiming();
        close(fd);
        waitpid(pid, nullptr, 0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

double buffer_memory_ratio = 0;

size_t heap_in_use() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Memory the buffer holds for 1 million lines of 60 bytes, per byte of text.
void BM_BufferMemory(benchmark::State &state) {
    const size_t LINES = 1000000, LENGTH = 60;
    std::string text(LENGTH, 'x');
    text.push_back('\n');
    for (auto _ : state) {
        size_t before = heap_in_use();
        Term *t = new Term(Term::detached);
        for (size_t i = 0; i < LINES; i++)
            t->output(text.data(), text.size());
        size_t after = heap_in_use();
        buffer_memory_ratio = double(after - before) / double(LINES * LENGTH);
        delete t;
    }
    // The figure is printed at the end: CSV output wants the same counters
    // in every row.
}

// A terminal on the offscreen device with its screen laid out and fonts warm.
Term *screen_term(const std::vector<std::string> &output) {
    winsys_select(&winsys_offscreen);
    offscreen_reset();
    emulator_reset();
    lx_reset_runtime();
    OpenScreen();
    Term *t = new Term(Term::detached);
    for (const std::string &s : output)
        t->output(s.data(), s.size());
    t->redrawAll(); // opens the fonts and fills the glyph caches
    return t;
}

std::vector<std::string> ordinary_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 200; i++) {
        std::string s = std::to_string(i) + ": ";
        for (int k = 0; s.size() < 80; k++)
            s.push_back(static_cast<char>('!' + (i * 7 + k * 13) % 94));
        lines.push_back(s + "\n");
    }
    lines.push_back("vt$ ");
    return lines;
}

std::vector<std::string> huge_line() {
    std::string s;
    for (int i = 0; s.size() < (1 << 20); i++)
        s += "{\"key" + std::to_string(i) + "\":\"dmFsdWU=\"},";
    return {s + "\n", "vt$ "};
}

void BM_RedrawPage(benchmark::State &state) {
    Term *t = screen_term(ordinary_lines());
    double started = seconds();
    for (auto _ : state)
        t->redraw();
    page_s = (seconds() - started) / double(state.iterations());
    delete t;
    lx_reset_runtime();
}

void BM_RedrawHugeLine(benchmark::State &state) {
    Term *t = screen_term(huge_line());
    double started = seconds();
    for (auto _ : state)
        t->redraw();
    huge_s = (seconds() - started) / double(state.iterations());
    delete t;
    lx_reset_runtime();
}

// What every page ends with, measured alone: the emulated full refresh.
void BM_FullUpdate(benchmark::State &state) {
    Term *t = screen_term(ordinary_lines());
    double started = seconds();
    for (auto _ : state)
        FullUpdate();
    update_s = (seconds() - started) / double(state.iterations());
    delete t;
    lx_reset_runtime();
}

// The reference: one FillArea of the text area.
void BM_FillTextArea(benchmark::State &state) {
    Term *t = screen_term(ordinary_lines());
    int colour = 0;
    double started = seconds();
    for (auto _ : state) {
        FillArea(t->area_x, t->area_y, t->area_w, t->area_h, colour);
        colour ^= 0xffffff;
        benchmark::ClobberMemory();
    }
    fill_s = (seconds() - started) / double(state.iterations());
    delete t;
    lx_reset_runtime();
}

} // namespace

BENCHMARK(BM_DrainIntoLines)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(1);
BENCHMARK(BM_DrainPlainRead)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1024)->Arg(65536);
BENCHMARK(BM_BufferMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RedrawPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawHugeLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillTextArea)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (buffer_memory_ratio > 0)
        printf("terminal buffer memory per stored byte (1000000 lines of 60 bytes): %.3f\n",
               buffer_memory_ratio);
    if (drain_ratio > 0)
        printf("terminal drain of 200 MB into lines / plain 1024-byte reads, side by side: %.2f\n",
               drain_ratio);
    if (drain_logged_ratio > 0)
        printf(
            "terminal drain of 200 MB into lines with the log in a file / plain 1024-byte reads, "
            "side by side: %.2f\n",
            drain_logged_ratio);
    if (page_s > 0 && fill_s > 0 && update_s > 0) {
        printf("terminal redraw of a page of 80-column lines / FillArea of the text area: %.1f\n",
               page_s / fill_s);
        printf("terminal full update alone / FillArea of the text area: %.1f\n", update_s / fill_s);
        printf("terminal page drawing without its full update / FillArea of the text area: %.1f\n",
               (page_s - update_s) / fill_s);
    }
    if (huge_s > 0 && page_s > 0)
        printf("terminal redraw of one 1 MB line / redraw of a page of ordinary lines: %.3f\n",
               huge_s / page_s);
    return 0;
}
