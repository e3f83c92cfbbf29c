// test_script.cpp: a program run headless: the offscreen window system and
// its test clock, reader input and device events from a script, and the
// screenshots and update record it asks for written into a folder.
#include "test_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "hw.h"
#include "hw_emulator.h"
#include "lorvex_screens.h"
#include "offscreen.h"

namespace {

// A screenshot the script asked for: its name and the script's time.
struct Shot {
    // Absolute time on the test clock, not an offset from the script's start, so on_clock can
    // compare it directly.
    int64_t at_ms;
    std::string name;
};

struct Script {
    bool running = false;
    std::string output;      // the folder screenshots and the record go to
    int64_t start_ms = 0;    // the test clock when the script began
    std::vector<Shot> shots; // in time order; taken ones are removed
    bool failed = false;     // a screenshot could not be written
};
// Shared by parse, which adds the shots, by on_clock and test_script_finish, which take them, and
// by take, which sets failed. Only one script can run at a time.
Script script;

// The reader's keys by the names lorvex.h gives them (KC_ is optional).
struct KeyName {
    const char *name;
    int reader_key;
};
// clang-format off
const KeyName kKeyNames[] = {
    {"POWER", KC_POWER}, {"DEL", KC_DEL},     {"OK", KC_OK},       {"UP", KC_UP},
    {"DOWN", KC_DOWN},   {"LEFT", KC_LEFT},   {"RIGHT", KC_RIGHT}, {"MINUS", KC_MINUS},
    {"PLUS", KC_PLUS},   {"MENU", KC_MENU},   {"BACK", KC_BACK},   {"MUSIC", KC_MUSIC},
};

// Device events: the right-button menu's commands, by a word and its value.
struct DeviceEvent {
    const char *word, *value;
    int command;
};
// The word and the value are compared as text, so "battery 05" matches no row. The sums need the
// battery commands to be consecutive and the position commands to follow the ORIENTATION_ values.
const DeviceEvent kDeviceEvents[] = {
    {"battery", "0", EMU_CMD_BATTERY_0},     {"battery", "1", EMU_CMD_BATTERY_0 + 1},
    {"battery", "2", EMU_CMD_BATTERY_0 + 2}, {"battery", "3", EMU_CMD_BATTERY_0 + 3},
    {"battery", "4", EMU_CMD_BATTERY_0 + 4}, {"battery", "5", EMU_CMD_BATTERY_5},
    {"card", "in", EMU_CMD_SD_INSERTED},     {"card", "out", EMU_CMD_SD_REMOVED},
    {"usb", "in", EMU_CMD_USB_PLUGGED},      {"usb", "out", EMU_CMD_USB_UNPLUGGED},
    {"position", "flat", EMU_CMD_POSITION_FLAT},
    {"position", "0", EMU_CMD_POSITION_0 + ORIENTATION_PORTRAIT},
    {"position", "90", EMU_CMD_POSITION_0 + ORIENTATION_LANDSCAPE_90},
    {"position", "270", EMU_CMD_POSITION_0 + ORIENTATION_LANDSCAPE_270},
    {"position", "180", EMU_CMD_POSITION_0 + ORIENTATION_PORTRAIT_180},
    {"touchpanel", "on", EMU_CMD_TOUCH_ON},  {"touchpanel", "off", EMU_CMD_TOUCH_OFF},
    {"view", "device", EMU_CMD_VIEW_DEVICE}, {"view", "turned", EMU_CMD_VIEW_TURNED},
};
// clang-format on

// How long a key or a tap is held when the script does not say.
constexpr int kDefaultHoldMs = 100;

// Goes from the name to the reader key, then to the first entry of emu_keys with that key; an
// entry with vk 0 ends that table. The result is 0 both for an unknown name and for a reader key
// that no emulated key produces, and parse reports either as a fault.
int vk_of(const std::string &word) {
    std::string name = word.compare(0, 3, "KC_") == 0 ? word.substr(3) : word;
    for (const KeyName &k : kKeyNames)
        if (name == k.name)
            for (int i = 0; emu_keys[i].vk; i++)
                if (emu_keys[i].reader_key == k.reader_key)
                    return emu_keys[i].vk;
    return 0;
}

bool number(const std::string &word, long lo, long hi, long *out) {
    if (word.empty())
        return false;
    char *end = nullptr;
    // strtol signals overflow only through errno, which it never clears itself, so a value left by
    // an earlier call would make a good number fail.
    errno = 0;
    long v = strtol(word.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// The name becomes part of a file path in take. With neither a slash nor a dot allowed, the
// picture stays inside the output folder, and the length limit leaves room for the ".pgm" ending.
bool plain_name(const std::string &name) {
    if (name.empty() || name.size() > 100)
        return false;
    for (char c : name)
        if (!(isalnum((unsigned char)c) || c == '-' || c == '_'))
            return false;
    return true;
}

// Reads the script into messages on the test clock (posts) and
// screenshots; the first fault gives "file:line: what" in *error.
struct Timed {
    int64_t at_ms;
    WinMsg msg;
};

bool parse(const char *path, int64_t start_ms, std::vector<Timed> *posts, std::string *error) {
    std::ifstream in(path);
    if (!in) {
        *error = std::string(path) + ": " + strerror(errno);
        return false;
    }
    // The script's own time: wait, key and tap move it forward, other commands happen at the
    // moment reached so far. After "wait 500" and "key OK 200" the next command is at start_ms +
    // 700. It never goes back, so posts and shots are collected in time order.
    int64_t t = start_ms;
    std::string line;
    for (int lineno = 1; std::getline(in, line); lineno++) {
        std::string where = std::string(path) + ":" + std::to_string(lineno) + ": ";
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        const std::string &cmd = w[0];
        long a = 0, b = 0, hold = kDefaultHoldMs;
        // Returns false so that a fault can be reported and parsing ended in one return statement.
        auto bad = [&](const std::string &what) {
            *error = where + what;
            return false;
        };
        if (cmd == "wait") {
            if (w.size() != 2 || !number(w[1], 0, 86400000, &a))
                return bad("wait takes milliseconds: wait MS");
            t += a;
        } else if (cmd == "key" || cmd == "press" || cmd == "release") {
            // The key is looked up before the words are counted, so a missing name gives vk 0 and
            // the same message with an empty name.
            int vk = w.size() >= 2 ? vk_of(w[1]) : 0;
            if (!vk)
                return bad("no reader key \"" + (w.size() >= 2 ? w[1] : "") +
                           "\" on the emulated reader (OK, BACK, MENU, UP, DOWN, LEFT, RIGHT, "
                           "PLUS, MINUS, DEL, MUSIC, POWER)");
            if (cmd == "key") {
                if (w.size() > 3 || (w.size() == 3 && !number(w[2], 1, 600000, &hold)))
                    return bad("key NAME [held MS]");
                posts->push_back(Timed{t, WinMsg{WM_KEY_DOWN, vk, 0, 0}});
                t += hold;
                posts->push_back(Timed{t, WinMsg{WM_KEY_UP, vk, 0, 0}});
            } else {
                if (w.size() != 2)
                    return bad(cmd + " NAME");
                posts->push_back(
                    Timed{t, WinMsg{cmd == "press" ? WM_KEY_DOWN : WM_KEY_UP, vk, 0, 0}});
            }
        } else if (cmd == "tap" || cmd == "down" || cmd == "move" || cmd == "up") {
            // The size tests come first because w[1] and w[2] exist only from three words on. A
            // fourth word gets past them only for tap, so the hold time is never read for down,
            // move or up.
            if (w.size() < 3 || w.size() > (cmd == "tap" ? 4u : 3u) || !number(w[1], 0, 599, &a) ||
                !number(w[2], 0, 799, &b) || (w.size() == 4 && !number(w[3], 1, 600000, &hold)))
                return bad(cmd == "tap" ? "tap X Y [held MS], X 0 to 599, Y 0 to 799"
                                        : cmd + " X Y, X 0 to 599, Y 0 to 799");
            if (cmd == "tap") {
                posts->push_back(Timed{t, WinMsg{WM_LBUTTON_DOWN, 0, int(a), int(b)}});
                t += hold;
                posts->push_back(Timed{t, WinMsg{WM_LBUTTON_UP, 0, int(a), int(b)}});
            } else {
                int kind = cmd == "down" ? WM_LBUTTON_DOWN
                           : cmd == "up" ? WM_LBUTTON_UP
                                         : WM_MOUSE_MOVE;
                posts->push_back(Timed{t, WinMsg{kind, 0, int(a), int(b)}});
            }
        } else if (cmd == "screenshot") {
            if (w.size() != 2 || !plain_name(w[1]))
                return bad("screenshot NAME (letters, digits, - and _)");
            script.shots.push_back(Shot{t, w[1]});
        } else if (cmd == "close") {
            if (w.size() != 1)
                return bad("close takes nothing");
            posts->push_back(Timed{t, WinMsg{WM_CLOSE_REQUEST, 0, 0, 0}});
        } else {
            const DeviceEvent *found = nullptr;
            bool known_word = false;
            for (const DeviceEvent &e : kDeviceEvents)
                if (cmd == e.word) {
                    // Remembers that the word exists even if its value does not, which decides
                    // between listing the valid values and calling the command unknown.
                    known_word = true;
                    if (w.size() == 2 && w[1] == e.value)
                        found = &e;
                }
            if (!found)
                return bad(known_word ? "battery 0 to 5, card in|out, usb in|out, position "
                                        "flat|0|90|180|270, touchpanel on|off, view "
                                        "device|turned"
                                      : "unknown command \"" + cmd + "\"");
            posts->push_back(Timed{t, WinMsg{WM_MENU_COMMAND, found->command, 0, 0}});
        }
    }
    // The script's end is the window closed, as with its close button.
    posts->push_back(Timed{t, WinMsg{WM_CLOSE_REQUEST, 0, 0, 0}});
    return true;
}

// The window image as the panel shows it, grey by grey.
void take(const Shot &shot) {
    const uint32_t *image = offscreen_image();
    int w = offscreen_image_width(), h = offscreen_image_height();
    std::vector<unsigned char> grey(size_t(w) * size_t(h));
    // The weights 77, 151 and 28 for red, green and blue add up to 256, so the shift by 8 keeps
    // the full range: white gives 255 * 256 >> 8 = 255, pure red 255 * 77 >> 8 = 76.
    for (size_t i = 0; i < grey.size(); i++) {
        uint32_t p = image[i];
        grey[i] =
            (unsigned char)(((p >> 16 & 0xff) * 77 + (p >> 8 & 0xff) * 151 + (p & 0xff) * 28) >> 8);
    }
    LxPicture picture = {w, h, grey.data()};
    std::string path = script.output + "/" + shot.name + ".pgm";
    if (!lx_picture_write(path.c_str(), &picture)) {
        fprintf(stderr, "%s: cannot write the screenshot %s: %s\n", program_invocation_short_name,
                path.c_str(), strerror(errno));
        // The run goes on after a failed screenshot; the flag makes test_script_finish return 0 at
        // the end.
        script.failed = true;
    }
}

// Called whenever the test clock moves: every screenshot whose time has
// come is taken from the picture shown at that moment.
void on_clock(int64_t now_ms) {
    // One move of the clock can pass several shots. If it jumps from 100 to 500, shots due at 200
    // and 300 are both taken now and show the same picture.
    while (!script.shots.empty() && script.shots.front().at_ms <= now_ms) {
        take(script.shots.front());
        script.shots.erase(script.shots.begin());
    }
}

// Indexed by UpdateRecord's kind, so the names must stand in the order of the WINSYS_UPDATE_
// values. A new kind also needs the range check in test_script_finish widened, or it is written as
// "?".
const char *kUpdateKinds[] = {"partial", "full", "refine16"};

} // namespace

extern "C" int test_script_start(const char *path, const char *output) {
    // Starting again drops a script still running, without writing its record. The output folder
    // must be set after this call, since it clears the whole state.
    test_script_reset();
    script.output = output && *output ? output : ".";
    script.start_ms = offscreen_now_ms();
    std::string error;
    std::vector<Timed> posts;
    if (!path || !parse(path, script.start_ms, &posts, &error)) {
        fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
        // parse may already have added shots before the fault, and this removes them. No message
        // has been queued yet, because posting waits until the whole script has been read.
        test_script_reset();
        return 0;
    }
    std::stable_sort(script.shots.begin(), script.shots.end(),
                     [](const Shot &a, const Shot &b) { return a.at_ms < b.at_ms; });
    for (const Timed &p : posts)
        offscreen_post_at(p.at_ms, p.msg);
    script.running = true;
    // The watch is called only when the clock moves, so a screenshot due at the very start is
    // taken at the first move, or in test_script_finish if none comes.
    offscreen_watch_clock(on_clock);
    return 1;
}

extern "C" int test_script_finish(void) {
    // A second call, such as the one at exit after an explicit finish, writes nothing and counts
    // as success.
    if (!script.running)
        return 1;
    // Screenshots after the program's end show the picture the panel kept.
    for (const Shot &shot : script.shots)
        take(shot);
    script.shots.clear();
    std::string path = script.output + "/updates.txt";
    FILE *f = fopen(path.c_str(), "w");
    if (f) {
        fprintf(f, "# ms kind x y w h bw\n");
        for (int i = 0; i < offscreen_update_count(); i++) {
            UpdateRecord u = offscreen_update(i);
            const char *kind = u.kind >= 0 && u.kind <= 2 ? kUpdateKinds[u.kind] : "?";
            // Times are written relative to the script's start, so an update 1500 ms into the run
            // reads 1500 whatever the clock began at.
            fprintf(f, "%lld %s %d %d %d %d %d\n", (long long)(u.at_ms - script.start_ms), kind,
                    u.x, u.y, u.w, u.h, u.bw);
        }
    }
    if (!f || fclose(f) != 0) {
        fprintf(stderr, "%s: cannot write the update record %s: %s\n",
                program_invocation_short_name, path.c_str(), strerror(errno));
        script.failed = true;
    }
    // Has to be read before the reset, which sets failed back to false.
    bool ok = !script.failed;
    test_script_reset();
    return ok ? 1 : 0;
}

extern "C" void test_script_reset(void) {
    // The watch goes first, so no clock move can reach on_clock once the state is cleared.
    offscreen_watch_clock(nullptr);
    script = Script{};
}

// The program's end under a script: what is left is written out.
static void finish_at_exit(void) {
    // exit must not be called again from an exit handler, so _exit sets the failing status. It
    // skips the remaining handlers and does not flush stdio buffers.
    if (!test_script_finish())
        _exit(1);
}

extern "C" int test_script_from_environment(void) {
    const char *path = getenv("LORVEX_TEST_SCRIPT");
    if (!path || !*path)
        return 0;
    // A faulty script ends the program with status 2 before the handler is registered, so no
    // update record is written; status 1 is left for output that could not be written.
    if (!test_script_start(path, getenv("LORVEX_TEST_OUTPUT")))
        exit(2);
    atexit(finish_at_exit);
    return 1;
}
