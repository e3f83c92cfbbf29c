// lorvex_run.cpp: the headless runner: runs a reader program on the
// offscreen device with the test clock under a script of input and device
// events, and compares the screenshots it took with reference pictures.
//
//   lorvex_run [--out DIR] [--expect DIR] [--root DIR] [--timeout S] SCRIPT PROGRAM [ARG...]
//
// The program needs nothing of its own: its device layer reads the script
// named by LORVEX_TEST_SCRIPT and writes into LORVEX_TEST_OUTPUT. It runs on
// a fresh copy of the device root (--root, else the runner's own), in DIR.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "lorvex.h"
#include "lorvex_screens.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string out = "lorvex-run";
    std::string expect; // empty: no comparison
    std::string root;   // empty: the runner's own device root
    int timeout_s = 120;
    std::string script;
    std::vector<char *> program; // ends with a null
};

int usage() {
    fprintf(stderr, "usage: lorvex_run [--out DIR] [--expect DIR] [--root DIR] [--timeout SECONDS] "
                    "SCRIPT PROGRAM [ARG...]\n");
    return 2;
}

bool parse(int argc, char **argv, Options *o) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; i++) {
        std::string opt = argv[i];
        if (i + 1 >= argc)
            return false;
        std::string value = argv[++i];
        if (opt == "--out")
            o->out = value;
        else if (opt == "--expect")
            o->expect = value;
        else if (opt == "--root")
            o->root = value;
        else if (opt == "--timeout") {
            char *end = nullptr;
            long s = strtol(value.c_str(), &end, 10);
            if (*end || s <= 0 || s > 86400)
                return false;
            o->timeout_s = int(s);
        } else
            return false;
    }
    if (argc - i < 2)
        return false;
    o->script = argv[i++];
    for (; i < argc; i++)
        o->program.push_back(argv[i]);
    o->program.push_back(nullptr);
    return true;
}

// The output folder afresh: what an earlier run left there (its pictures,
// record and device root) goes; other files stay.
bool prepare_output(const Options &o, const std::string &root) {
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (!fs::is_directory(o.out)) {
        fprintf(stderr, "lorvex_run: cannot make the folder %s\n", o.out.c_str());
        return false;
    }
    for (const auto &entry : fs::directory_iterator(o.out, ec))
        if (entry.path().extension() == ".pgm" || entry.path().filename() == "updates.txt")
            fs::remove(entry.path(), ec);
    fs::path copy = fs::path(o.out) / "device-root";
    fs::remove_all(copy, ec);
    fs::copy(root, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fprintf(stderr, "lorvex_run: cannot copy the device root %s: %s\n", root.c_str(),
                ec.message().c_str());
        return false;
    }
    return true;
}

// Runs the program to its end or the timeout; true when it ended with 0.
bool run(const Options &o) {
    std::string script = fs::absolute(o.script).string();
    std::string out = fs::absolute(o.out).string();
    std::string root = (fs::path(out) / "device-root").string();
    pid_t pid = fork();
    if (pid < 0) {
        perror("lorvex_run: fork");
        return false;
    }
    if (pid == 0) {
        setenv("LORVEX_TEST_SCRIPT", script.c_str(), 1);
        setenv("LORVEX_TEST_OUTPUT", out.c_str(), 1);
        setenv("LORVEX_DEVICE_ROOT", root.c_str(), 1);
        execvp(o.program[0], o.program.data());
        fprintf(stderr, "lorvex_run: cannot start %s: %s\n", o.program[0], strerror(errno));
        _exit(127);
    }
    // The test clock runs as fast as the program can; the timeout is real
    // time, against a program that never ends.
    timespec tick = {0, 10 * 1000 * 1000};
    int status = 0;
    for (long waited_ms = 0;; waited_ms += 10) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR) {
            perror("lorvex_run: waitpid");
            return false;
        }
        if (waited_ms >= long(o.timeout_s) * 1000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            fprintf(stderr, "lorvex_run: %s did not end within %d s; stopped\n", o.program[0],
                    o.timeout_s);
            return false;
        }
        nanosleep(&tick, nullptr);
    }
    if (WIFSIGNALED(status)) {
        fprintf(stderr, "lorvex_run: %s ended by signal %d\n", o.program[0], WTERMSIG(status));
        return false;
    }
    if (WEXITSTATUS(status) != 0) {
        fprintf(stderr, "lorvex_run: %s ended with status %d\n", o.program[0], WEXITSTATUS(status));
        return false;
    }
    return true;
}

// Compares one screenshot with its reference; true when they are the same.
bool compare(const Options &o, const fs::path &shot) {
    std::string name = shot.stem().string();
    fs::path reference = fs::path(o.expect) / shot.filename();
    LxPicture shown, expected;
    if (!lx_picture_read(shot.c_str(), &shown)) {
        fprintf(stderr, "lorvex_run: %s: not a screenshot\n", shot.c_str());
        return false;
    }
    if (!lx_picture_read(reference.c_str(), &expected)) {
        std::error_code ec;
        fs::create_directories(o.expect, ec);
        bool wrote = lx_picture_write(reference.c_str(), &shown);
        lx_picture_free(&shown);
        fprintf(stderr,
                "lorvex_run: %s: no reference picture; %s %s from this run: look at it "
                "and keep it\n",
                name.c_str(), wrote ? "wrote" : "could not write", reference.c_str());
        return false;
    }
    LxPicture diff;
    long first = -1;
    long differing = lx_picture_compare(&shown, &expected, &first, &diff);
    bool same = differing == 0;
    if (differing < 0) {
        fprintf(stderr, "lorvex_run: %s: the screenshot is %d x %d, the reference %s %d x %d\n",
                name.c_str(), shown.width, shown.height, reference.c_str(), expected.width,
                expected.height);
    } else if (differing > 0) {
        fs::path diff_path = shot.parent_path() / (name + "-diff.pgm");
        lx_picture_write(diff_path.c_str(), &diff);
        fprintf(stderr,
                "lorvex_run: %s: %ld pixel(s) differ from %s; first at (%ld, %ld): shown %d, "
                "reference %d; difference picture %s\n",
                name.c_str(), differing, reference.c_str(), first % shown.width,
                first / shown.width, shown.grey[first], expected.grey[first], diff_path.c_str());
    }
    lx_picture_free(&shown);
    lx_picture_free(&expected);
    lx_picture_free(&diff);
    return same;
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    if (!parse(argc, argv, &o))
        return usage();
    std::string root = o.root.empty() ? GetDeviceRoot() : o.root;
    if (!fs::is_directory(root)) {
        fprintf(stderr, "lorvex_run: no device root at %s\n", root.c_str());
        return 1;
    }
    if (!prepare_output(o, root))
        return 1;
    bool ok = run(o);
    std::vector<fs::path> shots;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(o.out, ec))
        if (entry.path().extension() == ".pgm")
            shots.push_back(entry.path());
    std::sort(shots.begin(), shots.end());
    int failed = 0;
    if (!o.expect.empty())
        for (const fs::path &shot : shots)
            failed += compare(o, shot) ? 0 : 1;
    if (!ok)
        return 1;
    if (failed) {
        fprintf(stderr, "lorvex_run: %d of %zu screenshot(s) differ from their references\n",
                failed, shots.size());
        return 1;
    }
    printf("lorvex_run: %s ran; %zu screenshot(s)%s, record in %s/updates.txt\n", o.program[0],
           shots.size(), o.expect.empty() ? "" : " match their references", o.out.c_str());
    return 0;
}
