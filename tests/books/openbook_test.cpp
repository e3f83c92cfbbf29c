// openbook_test.cpp: opening a book replaces the program by the reader its
// file type names, found in the device's bin folders; a stand-in reader
// records what it was started with.
#include "lx_popup.h"
#include "lx_test.h"
#include "message_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kTypes[] = "/ebrmain/config/extensions.cfg";
const char kBook[] = "/mnt/ext1/books/a.txt";
const int kReturned = 70; // the child's status when OpenBook came back
const std::string kList = "/mnt/ext1/system/state/lastopen.txt";

class OpenBookTest : public lxtest::RuntimeTest {
protected:
    void SetUp() override {
        lxtest::RuntimeTest::SetUp();
        record_ = root().host() + "/exec-record";
        root().write(kTypes, "txt:Text:1:rec:ICON_TXT\njpg:Picture:2:rec:ICON_JPG\n");
        root().write(kBook, "Once upon a time.\n");
    }
    // Puts the recording reader at a device path.
    void install(const std::string &device_path) {
        fs::path to = root().path(device_path);
        fs::create_directories(to.parent_path());
        fs::copy_file(EXEC_RECORDER, to, fs::copy_options::overwrite_existing);
        fs::permissions(to, fs::perms::owner_all);
    }
    // Runs body in a child process that opened the screen and holds a few
    // descriptors of its own (a file, a pipe, a high number); returns the
    // child's exit status.
    int in_child(const std::function<void()> &body) {
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            setenv("EXEC_RECORD", record_.c_str(), 1);
            if (!OpenScreen())
                _exit(71);
            int fds[2];
            if (pipe(fds) != 0 || dup2(fds[0], 40) < 0 || open(types_host().c_str(), O_RDONLY) < 0)
                _exit(72);
            body();
            _exit(kReturned);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string types_host() { return root().path(kTypes); }
    // The recorded arguments, then the "fds:" and "root:" lines; empty when
    // nothing ran.
    std::vector<std::string> recorded() {
        std::vector<std::string> out;
        if (FILE *f = fopen(record_.c_str(), "r")) {
            char line[2048];
            while (fgets(line, sizeof line, f)) {
                std::string s(line);
                if (!s.empty() && s.back() == '\n')
                    s.pop_back();
                out.push_back(s);
            }
            fclose(f);
        }
        return out;
    }
    std::string record_;
};

TEST_F(OpenBookTest, TheUsersProgramReplacesTheProcessWithOnlyTheStandardStreams) {
    install("/mnt/ext1/system/bin/rec");
    install("/ebrmain/bin/rec");
    root().write("/tmp/.current", "/mnt/ext1/books/old.txt");
    EXPECT_EQ(in_child([] { OpenBook(kBook, "page=7", 1); }), 0);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"/mnt/ext1/system/bin/rec", kBook, "page=7",
                                                    "fds: 0 1 2", "root: " + root().host()}));
    EXPECT_FALSE(root().exists("/tmp/.current"));
    EXPECT_EQ(root().read("/mnt/ext1/system/state/lastopen.txt"), std::string(kBook) + "\n");
}

TEST_F(OpenBookTest, TheDevicesProgramWhenTheUserHasNoneAndLinksGiveTheirTarget) {
    install("/ebrmain/bin/rec");
    root().write("/mnt/ext1/books/a.flk", std::string(kBook) + "\n");
    EXPECT_EQ(in_child([] { OpenBook("/mnt/ext1/books/a.flk", nullptr, 0); }), 0);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"/ebrmain/bin/rec", kBook, "fds: 0 1 2",
                                                    "root: " + root().host()}));
    // flags 0: the list is left alone.
    EXPECT_FALSE(root().exists("/mnt/ext1/system/state/lastopen.txt"));
}

TEST_F(OpenBookTest, SafeModeStartsOnlyTheDevicesProgram) {
    install("/mnt/ext1/system/bin/rec");
    install("/ebrmain/bin/rec");
    emulator_set_safemode(1);
    EXPECT_EQ(in_child([] { OpenBook(kBook, nullptr, 0); }), 0);
    emulator_set_safemode(0);
    EXPECT_EQ(recorded().at(0), "/ebrmain/bin/rec");
}

TEST_F(OpenBookTest, OnlyBooksOfType1EnterTheList) {
    install("/ebrmain/bin/rec");
    root().write("/mnt/ext1/pictures/p.jpg", "not really a picture");
    EXPECT_EQ(in_child([] { OpenBook("/mnt/ext1/pictures/p.jpg", nullptr, 1); }), 0);
    EXPECT_EQ(recorded().at(1), "/mnt/ext1/pictures/p.jpg");
    EXPECT_FALSE(root().exists("/mnt/ext1/system/state/lastopen.txt"));
}

TEST_F(OpenBookTest, ProgramNamesThatLeaveTheBinFoldersAreNotStarted) {
    install("/mnt/ext1/system/bin/sub/rec");
    install("/ebrmain/bin/rec");
    install("/mnt/ext1/rec");
    for (const char *program :
         {"sub/rec", "../bin/rec", "../../rec", "/ebrmain/bin/rec", "..", ""}) {
        root().write(kTypes, std::string("txt:Text:1:") + program + ":ICON_TXT\n");
        EXPECT_EQ(in_child([] { OpenBook(kBook, nullptr, 1); }), kReturned) << program;
        EXPECT_EQ(recorded(), std::vector<std::string>{}) << program;
        EXPECT_FALSE(root().exists("/mnt/ext1/system/state/lastopen.txt")) << program;
    }
}

TEST_F(OpenBookTest, WithoutAProgramTheProcessEndsWithStatus1) {
    root().write("/tmp/.current", "/mnt/ext1/books/old.txt");
    EXPECT_EQ(in_child([] { OpenBook(kBook, nullptr, 1); }), 1);
    EXPECT_EQ(recorded(), std::vector<std::string>{});
    EXPECT_FALSE(root().exists("/tmp/.current"));
}

// Books that cannot be opened leave the program running, with a message
// unless the flags ask for quiet.
class OpenBookMessageTest : public OpenBookTest {
protected:
    void SetUp() override {
        OpenBookTest::SetUp();
        lxtest::watch_messages();
        ASSERT_EQ(OpenScreen(), 1);
    }
    // The messages OpenBook showed, each as the number of the reference
    // (title, text) it looked like, or -1.
    std::vector<int> messages(const char *path, int flags,
                              const std::vector<std::pair<const char *, const char *>> &refs) {
        lxtest::clear_watched_messages();
        OpenBook(path, nullptr, flags);
        std::vector<std::vector<unsigned char>> shown = lxtest::messages_shown();
        std::vector<int> out;
        for (const auto &frame : shown) {
            int match = -1;
            for (size_t r = 0; r < refs.size() && match < 0; r++) {
                lxtest::clear_watched_messages();
                Message(3, refs[r].first, refs[r].second, 50);
                if (lxtest::messages_shown().size() == 1 && lxtest::messages_shown()[0] == frame)
                    match = (int)r;
            }
            out.push_back(match);
        }
        return out;
    }
};

TEST_F(OpenBookMessageTest, MissingBooksAndUnknownTypesReturn) {
    install("/ebrmain/bin/rec");
    root().write("/mnt/ext1/books/a.doc", "");
    const std::vector<std::pair<const char *, const char *>> refs = {{"@Error", "@Book_deleted"},
                                                                     {"Error", "@Unk_book_type"}};
    struct {
        const char *path;
        int flags;
        std::vector<int> expected;
    } cases[] = {
        {"/mnt/ext1/books/missing.txt", 1, {0}},
        {"/mnt/ext1/books/missing.txt", -1, {}},
        {"/mnt/ext1/books/a.doc", 0, {1}},
        {"/mnt/ext1/books/a.doc", -1, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(messages(c.path, c.flags, refs), c.expected) << c.path << " " << c.flags;
    EXPECT_FALSE(root().exists("/mnt/ext1/system/state/lastopen.txt"));
}

TEST_F(OpenBookMessageTest, CantStartStaysItsTimeWhenAChildEndsOnTheWayOut) {
    // As in the terminal: the program's "EXIT" ends its shell, whose
    // SIGCHLD handler asks the loop to end; the message that the reader
    // cannot start still stays its 2 s (40 steps of 50 ms).
    static std::string steps_file;
    steps_file = root().host() + "/steps";
    int status = in_child([] {
        signal(SIGCHLD, [](int) {
            while (waitpid(-1, nullptr, WNOHANG) > 0)
                CloseApp();
        });
        lxstate.core.init_sent = 1;
        lxstate.core.main_handler = [](int type, int, int) {
            if (type != EVT_EXIT)
                return 0;
            if (fork() == 0)
                _exit(0);
            for (int i = 0; i < 2000 && !lxstate.core.exit_request; i++)
                usleep(1000);
            return 1;
        };
        atexit([] {
            if (FILE *f = fopen(steps_file.c_str(), "w")) {
                fprintf(f, "%d %zu %d", lxtest::message_steps(), lxtest::messages_shown().size(),
                        lxstate.core.exit_request);
                fclose(f);
            }
        });
        lxtest::clear_watched_messages();
        OpenBook(kBook, nullptr, 1);
    });
    EXPECT_EQ(status, 1);
    std::string steps;
    if (FILE *f = fopen(steps_file.c_str(), "r")) {
        char line[64] = "";
        if (fgets(line, sizeof line, f))
            steps = line;
        fclose(f);
    }
    EXPECT_EQ(steps, "40 1 1"); // 40 steps, one message, the end asked for
}

TEST_F(OpenBookMessageTest, ALargeBookWarnsUntilItHasAStateFile) {
    // 20 MB of an unknown type: the warning, then OpenBook returns quietly.
    const char *big = "/mnt/ext1/books/big.bin";
    root().write(big, "");
    ASSERT_EQ(truncate(root().path(big).c_str(), 20000000), 0);
    const std::vector<std::pair<const char *, const char *>> refs = {
        {"@Warning", "@Size_too_large"}};
    EXPECT_EQ(messages(big, -1, refs), std::vector<int>{0});
    // The state file's folder was made on the way; once the reader has
    // written its state there, the book opens without the warning.
    EXPECT_TRUE(root().exists("/mnt/ext1/system/state/books"));
    root().write("/mnt/ext1/system/state/books/big.bin.af0", "offset=1");
    EXPECT_EQ(messages(big, -1, refs), std::vector<int>{});
    // A book at the limit does not warn.
    ASSERT_EQ(truncate(root().path(big).c_str(), 10000000), 0);
    unlink(root().path("/mnt/ext1/system/state/books/big.bin.af0").c_str());
    EXPECT_EQ(messages(big, -1, refs), std::vector<int>{});
}

// Virtual-key codes of the emulator's key table.
enum { VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_DOWN = 0x28 };

int quiet_handler(int, int, int) { return 0; }

TEST_F(OpenBookTest, ABookChosenInTheLastOpenMenuReplacesTheProgram) {
    install("/ebrmain/bin/rec");
    const std::string second = "/mnt/ext1/books/b.txt";
    root().write(second, "The second book.\n");
    root().write(kList, "/mnt/ext1/books/gone.txt\n" + std::string(kBook) + "\n" + second + "\n");
    EXPECT_EQ(in_child([] {
                  // The power key's short press opens the list (the missing
                  // book left out), down moves to its second line, OK opens it.
                  int64_t t = offscreen_now_ms();
                  offscreen_key_at(t + 100, VK_ESCAPE, 1);
                  offscreen_key_at(t + 200, VK_ESCAPE, 0);
                  offscreen_key_at(t + 600, VK_DOWN, 1);
                  offscreen_key_at(t + 700, VK_DOWN, 0);
                  offscreen_key_at(t + 900, VK_RETURN, 1);
                  offscreen_key_at(t + 1000, VK_RETURN, 0);
                  offscreen_close_at(t + 60000);
                  LorvexMain(quiet_handler);
              }),
              0);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"/ebrmain/bin/rec", second, "fds: 0 1 2",
                                                    "root: " + root().host()}));
    EXPECT_EQ(root().read(kList), second + "\n/mnt/ext1/books/gone.txt\n" + kBook + "\n");
}

// Where the check of the next test writes the path it was asked about.
std::string check_record;

TEST_F(OpenBookTest, ABookTheProgramsCheckRefusesIsNotOpened) {
    install("/ebrmain/bin/rec");
    root().write(kList, std::string(kBook) + "\n");
    check_record = root().host() + "/asked";
    EXPECT_EQ(in_child([] {
                  SetLastBookCheck([](const char *path) {
                      if (FILE *f = fopen(check_record.c_str(), "w")) {
                          fputs(path, f);
                          fclose(f);
                      }
                      return 0;
                  });
                  int64_t t = offscreen_now_ms();
                  offscreen_key_at(t + 100, VK_ESCAPE, 1);
                  offscreen_key_at(t + 200, VK_ESCAPE, 0);
                  offscreen_key_at(t + 600, VK_RETURN, 1);
                  offscreen_key_at(t + 700, VK_RETURN, 0);
                  offscreen_close_at(t + 2000);
                  LorvexMain(quiet_handler);
              }),
              kReturned);
    EXPECT_EQ(recorded(), std::vector<std::string>{});
    EXPECT_EQ(root().read("/asked"), kBook);
}

class LastBooksMenuTest : public lxtest::ScreenTest {};

TEST_F(LastBooksMenuTest, OnlyBooksThatExistAreOfferedAndNoneOpensNoMenu) {
    root().write(kList, "/mnt/ext1/books/gone.txt\n/mnt/ext1/books/also-gone.txt\n");
    OpenLastBooks();
    EXPECT_EQ(lx_popups_open(LX_POPUP_MENU), 0);

    root().write("/mnt/ext1/books/here.txt", "text");
    root().write(kList, "/mnt/ext1/books/gone.txt\n/mnt/ext1/books/here.txt\n");
    lx_lastopen_reset();
    OpenLastBooks();
    EXPECT_EQ(lx_popups_open(LX_POPUP_MENU), 1);
    // Leaving the menu opens nothing and ends the list's state.
    GetEventHandler()(EVT_KEYPRESS, KC_BACK, 0);
    EXPECT_EQ(lx_popups_open(LX_POPUP_MENU), 0);
}

} // namespace
