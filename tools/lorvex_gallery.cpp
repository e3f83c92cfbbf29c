// lorvex_gallery.cpp: a program on the runtime that shows each widget: its
// first screen is a menu of them (messages, questions, nested and
// right-to-left menus, a list with the status panel and tabs, a dummy list,
// a progress panel, the on-screen keyboard, the hourglass, the font selector,
// the time editor, the configuration editor, and the emulated reader's own
// settings). Each entry gives the input back to the menu and says what it
// received on standard output.
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "lorvex.h"

namespace {

// Values of the main menu's entries.
enum {
    // Menu values must not collide: main_menu_chosen tests the message and question ranges before
    // its switch. With icons 1 to 4 the messages take 2 to 5, and the questions take 11 to 13.
    G_MESSAGE = 1,   // + icon 1..4
    G_QUESTION = 11, // + 0 first button, 1 second button, 2 no handler
    G_MENU = 20,
    G_RTL_MENU = 21,
    G_LIST = 30,
    G_DUMMY_LIST = 31,
    G_PROGRESS = 32,
    G_KEYBOARD = 40,
    G_HOURGLASS = 50,
    G_FONTS = 60,
    G_TIME = 61,
    G_CONFIG = 62,
    G_SETTINGS = 63,
    G_QUIT = 99,
    // An entry chosen inside a submenu is remembered under its submenu's value, since the line to
    // preselect in the main menu is the submenu's line and not the entry itself.
    G_MESSAGES = 100, // the submenus' own lines, for preselection
    G_QUESTIONS = 101,
};

const int kListCells = 200;
// Used both for OpenList and for the drawing in list_cell; the two have to agree or the cells
// would overlap or leave gaps.
const int kCellH = 44;
const int kHourglassMs = 2500;
// Each step adds 5 percent, so the bar takes 20 steps, 6 seconds, from 0 to 100.
const int kProgressStepMs = 300;

// The state the handlers and callbacks share. The callbacks get no context argument, so whatever
// has to last from opening a widget to its answer is kept here.
struct Gallery {
    int last_entry = 0; // the main menu's line preselected when it opens again
    char last_result[160] = "";
    int list_pos = 0;
    int progress = 0;
    // Set from the moment the hourglass entry is chosen until hourglass_done runs; meanwhile
    // gallery_handler swallows key presses.
    int hourglass_shown = 0;
    char typed[80] = "";
    Font *page_font = nullptr;
    Font *cell_font = nullptr;
    char font_value[128] = "LiberationSans,24";
    // 0 means no time was set yet, and the time editor then opens at the current time.
    time_t time_value = 0;
    // Open only while the configuration editor runs on it: set in main_menu_chosen, closed and set
    // back to null in demo_closed.
    Config *demo_cfg = nullptr;
    // The variants of the settings page, copied from the runtime's lists.
    std::deque<std::string> names;
    // Pointer lists, each ended by a null, into the strings of names. The items in settings point
    // into these lists in turn, so a change to names or variants means settings must be rebuilt
    // too.
    std::vector<std::vector<const char *>> variants;
    std::vector<ConfigEditorItem> settings;
};
Gallery g;

// Declared early because back_to_menu compares the current handler with it.
int gallery_handler(int type, int par1, int par2);

/* ---- The menus ---- */

// clang-format off
const MenuItem message_menu[] = {
    {ITEM_ACTIVE, G_MESSAGE + ICON_INFORMATION, "Information", nullptr},
    {ITEM_ACTIVE, G_MESSAGE + ICON_QUESTION, "Question icon", nullptr},
    {ITEM_ACTIVE, G_MESSAGE + ICON_WARNING, "Warning", nullptr},
    {ITEM_ACTIVE, G_MESSAGE + ICON_ERROR, "Error", nullptr},
    {ITEM_END, 0, nullptr, nullptr},
};

// The offset from G_QUESTION is the form that open_question receives: 0, 1 or 2.
const MenuItem question_menu[] = {
    {ITEM_ACTIVE, G_QUESTION + 0, "First button selected", nullptr},
    {ITEM_ACTIVE, G_QUESTION + 1, "Second button selected", nullptr},
    {ITEM_ACTIVE, G_QUESTION + 2, "Without a handler (any key closes)", nullptr},
    {ITEM_END, 0, nullptr, nullptr},
};
// clang-format on

// The menu shown first: every widget, by kind.
MenuItem main_menu[] = {
    {ITEM_HEADER, 0, "Lorvex widgets", nullptr},
    {ITEM_SUBMENU, G_MESSAGES, "Messages", message_menu},
    {ITEM_SUBMENU, G_QUESTIONS, "Questions", question_menu},
    {ITEM_ACTIVE, G_MENU, "Nested menu", nullptr},
    {ITEM_INACTIVE, G_RTL_MENU, "Right-to-left menu",
     nullptr}, // active in a right-to-left language
    {ITEM_ACTIVE, G_LIST, "List of 200 cells", nullptr},
    {ITEM_ACTIVE, G_DUMMY_LIST, "Dummy list", nullptr},
    {ITEM_ACTIVE, G_PROGRESS, "Status panel with progress", nullptr},
    {ITEM_ACTIVE, G_KEYBOARD, "On-screen keyboard", nullptr},
    {ITEM_ACTIVE, G_HOURGLASS, "Hourglass", nullptr},
    {ITEM_ACTIVE, G_FONTS, "Font selector", nullptr},
    {ITEM_ACTIVE, G_TIME, "Time editor", nullptr},
    {ITEM_ACTIVE, G_CONFIG, "Configuration editor", nullptr},
    {ITEM_ACTIVE, G_SETTINGS, "Settings", nullptr},
    {ITEM_SEPARATOR, 0, nullptr, nullptr},
    {ITEM_ACTIVE, G_QUIT, "Quit", nullptr},
    {ITEM_END, 0, nullptr, nullptr},
};

// The nested menu: a header, more lines than one page holds, a submenu
// with a submenu of its own, and the other kinds of line.
// clang-format off
const MenuItem deeper_menu[] = {
    {ITEM_HEADER, 0, "Deeper", nullptr},
    {ITEM_ACTIVE, 301, "Third level, first", nullptr},
    {ITEM_ACTIVE, 302, "Third level, second", nullptr},
    {ITEM_END, 0, nullptr, nullptr},
};
// Shared by the nested menu and the right-to-left menu, so the same values can come back from
// either.
const MenuItem sub_menu[] = {
    {ITEM_ACTIVE, 201, "Second level, first", nullptr},
    {ITEM_BULLET, 202, "Second level, bullet", nullptr},
    {ITEM_SUBMENU, 0, "Deeper", deeper_menu},
    {ITEM_END, 0, nullptr, nullptr},
};
const MenuItem nested_menu[] = {
    {ITEM_HEADER, 0, "A nested menu", nullptr},
    {ITEM_ACTIVE, 101, "Line 1", nullptr},
    {ITEM_ACTIVE, 102, "Line 2", nullptr},
    {ITEM_SUBMENU, 0, "A submenu", sub_menu},
    {ITEM_BULLET, 104, "Line 4, with a bullet", nullptr},
    {ITEM_INACTIVE, 105, "Line 5, inactive", nullptr},
    {ITEM_SEPARATOR, 0, nullptr, nullptr},
    {ITEM_ACTIVE, 107, "Line 7", nullptr},
    {ITEM_ACTIVE, 108, "Line 8", nullptr},
    {ITEM_ACTIVE, 109, "Line 9", nullptr},
    {ITEM_ACTIVE, 110, "Line 10", nullptr},
    {ITEM_ACTIVE, 111, "Line 11", nullptr},
    {ITEM_ACTIVE, 112, "Line 12", nullptr},
    {ITEM_ACTIVE, 113, "Line 13", nullptr},
    {ITEM_ACTIVE, 114, "Line 14", nullptr},
    {ITEM_ACTIVE, 115, "Line 15", nullptr},
    {ITEM_ACTIVE, 116, "Line 16", nullptr},
    {ITEM_ACTIVE, 117, "Line 17", nullptr},
    {ITEM_ACTIVE, 118, "Line 18", nullptr},
    {ITEM_ACTIVE, 119, "Line 19", nullptr},
    {ITEM_ACTIVE, 120, "Line 20", nullptr},
    {ITEM_ACTIVE, 121, "Line 21", nullptr},
    {ITEM_ACTIVE, 122, "Line 22, the last", nullptr},
    {ITEM_END, 0, nullptr, nullptr},
};
const MenuItem rtl_menu[] = {
    {ITEM_HEADER, 0, "Right to left", nullptr},
    {ITEM_ACTIVE, 401, "First", nullptr},
    {ITEM_ACTIVE, 402, "Second", nullptr},
    {ITEM_SUBMENU, 0, "A submenu", sub_menu},
    {ITEM_END, 0, nullptr, nullptr},
};
// clang-format on

/* ---- The gallery's page, under the menu ---- */

// Notes what an entry received, on the page and on standard output.
void report(const char *fmt, ...) {
    // The text is formatted once into last_result, cut to 159 characters if longer, and then
    // printed from there, so page and output show the same. The flush lets a program reading a
    // pipe see the line at once.
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(g.last_result, sizeof g.last_result, fmt, ap);
    va_end(ap);
    printf("%s\n", g.last_result);
    fflush(stdout);
}

// Draws the whole page in the frame buffer first and shows it with one update at the end.
void draw_page() {
    int w = ScreenWidth(), h = ScreenHeight();
    ClearScreen();
    // The font is null after EVT_EXIT; the page then gets its frame but no text.
    if (g.page_font) {
        SetFont(g.page_font, 0);
        DrawTextRect(20, 20, w - 40, 40, "Lorvex widget gallery", PLACE_CENTRE);
        // The two lower texts are 60 high and stack without overlap: this one ends at h - 80,
        // where the next begins, and that one ends at h - 20, inside the frame.
        DrawTextRect(20, h - 140, w - 40, 60, g.last_result, PLACE_CENTRE);
        DrawTextRect(20, h - 80, w - 40, 60, "OK: the menu    back: quit", PLACE_CENTRE);
    }
    DrawRect(10, 10, w - 20, h - 20, 0x555555);
    FullUpdate();
}

// Declared early because open_main_menu passes it as callback, while its own code comes after the
// entries it starts.
void main_menu_chosen(int value);

void open_main_menu() {
    // The right-to-left line is set again at each opening, which is why main_menu is not const.
    // The loop relies on the ITEM_END line to stop.
    for (MenuItem *m = main_menu; m->kind != ITEM_END; m++)
        if (m->value == G_RTL_MENU)
            m->kind = IsRTL() ? ITEM_ACTIVE : ITEM_INACTIVE;
    OpenMenu(main_menu, g.last_entry, -1, -1, main_menu_chosen);
}

// Back from an entry: the gallery's page with the menu again.
void back_to_menu() {
    // Both ways count on EVT_SHOW reaching gallery_handler, whose case draws the page and opens
    // the menu. An entry such as the progress panel has replaced the handler, so it must be put
    // back rather than just repainted.
    if (GetEventHandler() == gallery_handler)
        Repaint();
    else
        SetEventHandler(gallery_handler);
}

/* ---- Entries ---- */

void question_answered(int button) {
    report("question: button %d", button);
    back_to_menu();
}

// Form 0 is the plain question, form 1 adds the DIALOG_SECOND flag to the icon, and form 2 changes
// the text and passes no handler. Menu value 12, for example, arrives here as form 1. With form 2
// question_answered is not called, so there is no report of a button.
void open_question(int form) {
    int kind = ICON_QUESTION | (form == 1 ? DIALOG_SECOND : 0);
    Dialog(kind, "A question",
           form == 2 ? "Any key closes this question." : "Shall the gallery go on?", "Yes", "No",
           form == 2 ? nullptr : question_answered);
}

// Callback of both the nested and the right-to-left menu; a negative value means the menu was left
// without a choice.
void other_menu_chosen(int value) {
    if (value < 0)
        report("menu: left");
    else
        report("menu: value %d", value);
    back_to_menu();
}

// Draws and reports for the list. The index counts from 0 and the texts from 1, so index 0 shows
// as "Cell 1". Of these actions only LIST_LEAVE goes back to the menu; the others leave the list's
// state as it is.
int list_cell(int action, int x, int y, int index, int state) {
    switch (action) {
    case LIST_BEGINPAGE: report("list: page from cell %d", index + 1); break;
    case LIST_PAINT: {
        char text[32];
        snprintf(text, sizeof text, "Cell %d", index + 1);
        if (g.cell_font) {
            SetFont(g.cell_font, 0);
            // The text starts 16 pixels in and is 32 narrower than the screen, which leaves the
            // same margin on both sides.
            DrawTextRect(x + 16, y, ScreenWidth() - 32, kCellH, text, PLACE_LEFT | PLACE_MIDDLE);
        }
        // The divider takes the cell's last row, y + 43 for a height of 44. The inversion of a
        // selected cell covers the 43 rows above it, so the divider keeps its grey.
        DrawLine(x, y + kCellH - 1, x + ScreenWidth() - 1, y + kCellH - 1, 0xAAAAAA);
        if (state)
            InvertArea(x, y, ScreenWidth(), kCellH - 1);
        break;
    }
    case LIST_CHOOSE:
        report("list: chose cell %d", index + 1);
        Message(ICON_INFORMATION, "A list", GetLangTextF("Cell %d chosen", index + 1), 1500);
        break;
    case LIST_LONGPRESS:
        report("list: long press on cell %d", index + 1);
        Message(ICON_INFORMATION, "A list", GetLangTextF("Long press on cell %d", index + 1), 1500);
        break;
    case LIST_DELETE: report("list: delete on cell %d", index + 1); break;
    case LIST_LEAVE:
        // Kept so that the next OpenList starts at the cell where the list was left.
        g.list_pos = index;
        report("list: left at cell %d", index + 1);
        back_to_menu();
        break;
    default: break;
    }
    return 0;
}

// There are no cells to paint or choose, so leaving is the one action that matters here.
int dummy_list(int action, int, int, int, int) {
    if (action == LIST_LEAVE) {
        report("dummy list: left");
        back_to_menu();
    }
    return 0;
}

// The progress entry: the panel's title with a bar that fills step by step.
int progress_handler(int type, int par1, int par2);

// Repaints just the panel's strip at the bottom of the screen, so the text above it is not
// refreshed at every step.
void draw_progress_panel() {
    DrawPanel(nullptr, "Reading", "A book being read", g.progress);
    int ph = PanelHeight();
    PartialUpdate(0, ScreenHeight() - ph, ScreenWidth(), ph);
}

// Steps through 0, 5, ... 95, 100 and then starts again at 0. The function sets its own timer anew
// each time, so it goes on until progress_handler clears it.
void progress_timer() {
    g.progress = g.progress >= 100 ? 0 : g.progress + 5;
    draw_progress_panel();
    SetWeakTimer("GALLERY_PROGRESS", progress_timer, kProgressStepMs);
}

// Takes the place of gallery_handler while the progress page is shown. The value in g.progress is
// not reset on entry, so the bar goes on from where it was left.
int progress_handler(int type, int par1, int) {
    switch (type) {
    case EVT_SHOW:
        ClearScreen();
        if (g.page_font) {
            SetFont(g.page_font, 0);
            DrawTextRect(
                20, 20, ScreenWidth() - 40, ScreenHeight() - 100,
                "The status panel below shows the battery, the clock, a caption and a title "
                "with its progress bar.\n\nAny key goes back to the menu.",
                PLACE_CENTRE | PLACE_MIDDLE);
        }
        DrawPanel(nullptr, "Reading", "A book being read", g.progress);
        // The first showing updates the full screen, since the text is new as well; later steps go
        // through draw_progress_panel.
        FullUpdate();
        SetWeakTimer("GALLERY_PROGRESS", progress_timer, kProgressStepMs);
        return 1;
    case EVT_KEYPRESS:
        // These four keys do not end the page, so the timer is left running for them.
        if (par1 == KC_MENU || par1 == KC_MINUS || par1 == KC_PLUS || par1 == KC_MUSIC)
            return 0; // the runtime's own actions
        // The timer has to stop before the menu comes back, or its next step would draw the panel
        // over the gallery's page.
        ClearTimer(progress_timer);
        report("progress: left at %d %%", g.progress);
        back_to_menu();
        return 1;
    default: return 0;
    }
}

// A null text means the keyboard was cancelled; an empty text still counts as typed.
void typed(char *text) {
    if (text)
        report("keyboard: %s", text);
    else
        report("keyboard: cancelled");
    back_to_menu();
}

// Runs from the timer set in main_menu_chosen and does not set it again. The flag is cleared
// before the menu returns so that gallery_handler accepts keys once more.
void hourglass_done() {
    HideHourglass();
    g.hourglass_shown = 0;
    report("hourglass: hidden");
    back_to_menu();
}

void font_chosen(char *face, char *bold, char *italic, char *bolditalic) {
    // The chosen face becomes the starting value the next time the selector opens, cut to 127
    // characters if longer.
    snprintf(g.font_value, sizeof g.font_value, "%s", face);
    report("font: %s | %s | %s | %s", face, bold, italic, bolditalic);
    back_to_menu();
}

void time_set(time_t t) {
    // Remembered so that the editor opens next time at the time set last.
    g.time_value = t;
    char text[64];
    struct tm lt;
    // The time is written in the local time zone; this format gives 19 characters, well within the
    // buffer.
    strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", localtime_r(&t, &lt));
    report("time: %s", text);
    back_to_menu();
}

/* ---- The configuration editor on a file of its own ---- */

const char *const demo_sizes[] = {"Small", ":Tiny", ":Little", "Medium", "Large", nullptr};
// For CFG_INDEX items the place in this list is what gets stored: "0" is Off and "2" is Automatic.
const char *const demo_modes[] = {"Off", "On", "Automatic", nullptr};
// clang-format off
const ConfigEditorItem demo_deeper[] = {
    {CFG_TEXT, nullptr, "Note", "Two pages down", "note", "Nothing yet", nullptr, nullptr},
    {CFG_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
// The key mode2 is kept apart from mode on the first page, as both items choose from demo_modes.
const ConfigEditorItem demo_nested[] = {
    {CFG_INDEX, nullptr, "Another mode", nullptr, "mode2", "0", demo_modes, nullptr},
    {CFG_PAGE, nullptr, "Deeper still", "A page in a page", nullptr, nullptr, nullptr, demo_deeper},
    {CFG_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
// clang-format on
// One item of every kind; the hidden one's default is stored all the same.
// clang-format off
const ConfigEditorItem demo_items[] = {
    {CFG_TEXT, nullptr, "Owner", "Free text, typed on the keyboard", "owner", "A reader", nullptr, nullptr},
    {CFG_CHOICE, nullptr, "Size", "A choice stored as its text, with a group", "size", "Medium", demo_sizes, nullptr},
    {CFG_INDEX, nullptr, "Mode", "A choice stored as its number", "mode", "2", demo_modes, nullptr},
    {CFG_TIME, nullptr, "Alarm", "A date and time", "alarm", "1767261600", nullptr, nullptr},
    {CFG_FONT_WITH_SIZE, nullptr, "Reading font", "A font with its size and styles", "readfont", "LiberationSerif,24", nullptr,
     nullptr},
    {CFG_FONT, nullptr, "Title font", "A font without a size", "titlefont", "LiberationSans-Bold", nullptr, nullptr},
    {CFG_ACTION, nullptr, "Say hello", "An action: the program is called", "hello", nullptr, nullptr, nullptr},
    {CFG_HIDDEN | CFG_TEXT, nullptr, "Hidden", nullptr, "hidden", "stored, not shown", nullptr, nullptr},
    {CFG_PAGE, nullptr, "More settings", "A nested page", nullptr, nullptr, nullptr, demo_nested},
    {CFG_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
// clang-format on
const char *const kDemoConfig = "/mnt/ext1/system/config/gallery.cfg";

void demo_item(const char *name) {
    // The action item has no stored value to read back, so it is told apart by its key. The null
    // test comes first because a std::string cannot be built from a null pointer.
    if (name && std::string(name) == "hello") {
        report("config: hello");
        Message(ICON_INFORMATION, "Say hello", "Hello from the configuration editor.", 1500);
        return;
    }
    report("config: %s = %s", name ? name : "", ReadString(g.demo_cfg, name, ""));
}

// The config is closed here, once the editor is done, because demo_item reads changed values
// through the same pointer while the editor is open.
void demo_closed() {
    CloseConfig(g.demo_cfg);
    g.demo_cfg = nullptr;
    report("config: saved");
    back_to_menu();
}

/* ---- The emulated reader's global settings ---- */

// A list the runtime hands out (valid only until its next call), copied.
std::vector<std::string> strings_of(char **list) {
    std::vector<std::string> out;
    // A null list gives an empty result; otherwise the copy stops at the null entry that ends the
    // list.
    for (char **p = list; p && *p; p++)
        out.push_back(*p);
    return out;
}

// Unlike demo_item, this reads from the global config, which the gallery does not open itself and
// so does not close either.
void settings_item(const char *name) {
    report("settings: %s = %s", name ? name : "", ReadString(GetGlobalConfig(), name, ""));
}

void settings_closed() {
    // The gallery's own keyboard follows the new layout at once; language,
    // theme, orientation and the rest apply when a program starts.
    LoadKeyboard(ReadString(GetGlobalConfig(), "keyboard", "EN-RU-UA"));
    report("settings: saved");
    back_to_menu();
}

// Works in three stages: gather the texts of each setting, copy them into g.names with pointer
// lists in g.variants, then build the items that point at those lists. The order in which lists is
// filled is the index used in the table's last column.
void open_settings() {
    std::vector<std::vector<std::string>> lists;
    std::vector<std::string> themes = strings_of(EnumThemes());
    // "default" is put first by hand, because it is the value the theme setting falls back to and
    // has to be among the choices.
    themes.insert(themes.begin(), "default");
    std::vector<std::string> layouts;
    // The number of layouts is not asked for: the loop runs until an index gives null.
    for (int i = 0; GetKeyboardLayout(i); i++)
        layouts.push_back(GetKeyboardLayout(i));
    lists.push_back(strings_of(EnumLanguages()));
    lists.push_back(themes);
    lists.push_back(strings_of(EnumKeyboards()));
    lists.push_back(layouts);
    lists.push_back({"Follow the g-sensor", "Portrait", "Landscape, turned right",
                     "Landscape, turned left", "Portrait, upside down"});
    // Key lock and power off are stored by position, so reordering these texts would change the
    // meaning of a stored value. A power off of "1" is "After 10 minutes", while a key lock of "1"
    // is "After 5 minutes".
    lists.push_back({"Never", "After 5 minutes", "After 10 minutes"});
    lists.push_back(
        {"Never", "After 10 minutes", "After 20 minutes", "After 30 minutes", "After 60 minutes"});
    // The power key's actions by the texts the runtime knows; any other
    // text opens the last books.
    lists.push_back({"@Last_open", "@KA_lock", "@KA_mmnu", "@KA_exit", "@KA_scrn"});
    // The variants point into names, a deque, whose strings stay where
    // they are as it grows.
    g.variants.clear();
    // From here until they are rebuilt below, the items left in g.settings from an earlier opening
    // point at freed strings and must not be used.
    g.names.clear();
    for (const std::vector<std::string> &l : lists) {
        std::vector<const char *> v;
        for (const std::string &s : l) {
            g.names.push_back(s);
            v.push_back(g.names.back().c_str());
        }
        // The null ends the list of choices, as in demo_sizes and demo_modes.
        v.push_back(nullptr);
        g.variants.push_back(v);
    }
    // The default layout is the first one known, or "EN" when there is none. It is stored in names
    // as well, because the item keeps only a pointer and a local string would be gone when this
    // function returns.
    g.names.push_back(GetKeyboardLayout(0) ? GetKeyboardLayout(0) : "EN");
    const char *layout = g.names.back().c_str();
    struct Setting {
        int kind;
        const char *text, *key, *deflt;
        int list; // index into the variants, -1 for none
    } const table[] = {
        {CFG_CHOICE, "Language", "language", "en", 0},
        {CFG_CHOICE, "Theme", "theme", "default", 1},
        {CFG_CHOICE, "Keyboard", "keyboard", "EN-RU-UA", 2},
        {CFG_CHOICE, "Keyboard layout", "layout", layout, 3},
        {CFG_INDEX, "Orientation", "orientation", "0", 4},
        {CFG_INDEX, "Key lock", "keylock", "0", 5},
        {CFG_INDEX, "Power off", "poweroff", "1", 6},
        {CFG_CHOICE, "Power key", "key.power", "@Last_open", 7},
        {CFG_FONT, "Font", "font", "LiberationSans", -1},
    };
    // Built only after g.variants is complete, so each item takes the address of a finished list.
    // Keyboard layout, for instance, has list 3 and gets the texts gathered from
    // GetKeyboardLayout; Font has -1 and gets null.
    g.settings.clear();
    for (const Setting &s : table)
        g.settings.push_back(
            ConfigEditorItem{s.kind, nullptr, s.text, nullptr, s.key, s.deflt,
                             s.list >= 0 ? g.variants[(size_t)s.list].data() : nullptr, nullptr});
    // An item with kind 0 and null pointers closes the list.
    g.settings.push_back(ConfigEditorItem{});
    // The items, lists and strings live in g, so the pointers handed over here stay good after
    // this function returns.
    OpenConfigEditor("Settings", GetGlobalConfig(), g.settings.data(), settings_closed,
                     settings_item);
}

// Starts the entry for a menu value. Entries that open a widget return at once, and the callback
// passed along reports the result and brings the menu back later.
void main_menu_chosen(int value) {
    if (value < 0) {
        report("menu: left (OK opens it again, back quits)");
        // The menu is not opened again here, so the bare page stays until gallery_handler gets OK
        // or back.
        draw_page();
        return;
    }
    g.last_entry = value;
    if (value >= G_MESSAGE + ICON_INFORMATION && value <= G_MESSAGE + ICON_ERROR) {
        // Replaces the value set above, because the main menu holds the submenu's line and not the
        // single message.
        g.last_entry = G_MESSAGES;
        static const char *const texts[] = {"", "This is an information.",
                                            "This is a question icon.", "This is a warning.",
                                            "This is an error."};
        // The icon number is also the index of the text: value 4 gives icon 3 and "This is a
        // warning." Index 0 is just a filler, as the icons start at 1.
        int icon = value - G_MESSAGE;
        Message(icon, "A message", texts[icon], 3000);
        report("message: icon %d closed", icon);
        back_to_menu();
        return;
    }
    if (value >= G_QUESTION && value <= G_QUESTION + 2) {
        g.last_entry = G_QUESTIONS;
        open_question(value - G_QUESTION);
        return;
    }
    switch (value) {
    case G_MENU: OpenMenu(nested_menu, 0, 40, 60, other_menu_chosen); break;
    // The mirror of the nested menu's place: 40 pixels from the right edge instead of the left.
    case G_RTL_MENU: OpenMenu(rtl_menu, 0, ScreenWidth() - 40, 60, other_menu_chosen); break;
    case G_LIST:
        OpenList("200 cells", nullptr, ScreenWidth(), kCellH, kListCells, g.list_pos, list_cell);
        break;
    case G_DUMMY_LIST:
        OpenDummyList("Nothing to list", nullptr,
                      "A dummy list shows one text in place of its cells.\n\nAny key leaves it.",
                      dummy_list);
        break;
    // The new handler draws its page and starts its timer when it receives EVT_SHOW.
    case G_PROGRESS: SetEventHandler(progress_handler); break;
    case G_KEYBOARD: OpenKeyboard("Type a line", g.typed, sizeof g.typed, 0, typed); break;
    case G_HOURGLASS:
        // Set before the timer starts, so key presses are held off for as long as hourglass_done
        // is pending.
        g.hourglass_shown = 1;
        ShowHourglass();
        SetHardTimer("GALLERY_HOURGLASS", hourglass_done, kHourglassMs);
        break;
    case G_FONTS: OpenFontSelector("Choose a font", g.font_value, 1, font_chosen); break;
    case G_TIME:
        OpenTimeEdit("Date and time", 40, 120, g.time_value ? g.time_value : time(nullptr),
                     time_set);
        break;
    case G_CONFIG:
        // The config must be open before the editor gets it; both calls take the same items, so
        // the keys and defaults agree.
        g.demo_cfg = OpenConfig(kDemoConfig, demo_items);
        OpenConfigEditor("Configuration editor", g.demo_cfg, demo_items, demo_closed, demo_item);
        break;
    case G_SETTINGS: open_settings(); break;
    case G_QUIT: CloseApp(); break;
    default: break;
    }
}

// The program's main handler. It returns 1 for events it has dealt with and 0 for the rest.
int gallery_handler(int type, int par1, int) {
    switch (type) {
    case EVT_INIT:
        g.page_font = OpenFont("LiberationSans", 22, 1);
        g.cell_font = OpenFont("LiberationSans", 24, 1);
        report("gallery: ready");
        return 1;
    case EVT_SHOW:
        // The page goes first because it clears the whole screen; the menu then opens on top of
        // it.
        draw_page();
        open_main_menu();
        return 1;
    case EVT_KEYPRESS:
        // Back is swallowed too, so the program cannot be closed, nor the menu opened, under the
        // hourglass.
        if (g.hourglass_shown)
            return 1;
        if (par1 == KC_OK) {
            open_main_menu();
            return 1;
        }
        if (par1 == KC_BACK) {
            CloseApp();
            return 1;
        }
        return 0;
    case EVT_EXIT:
        CloseFont(g.page_font);
        CloseFont(g.cell_font);
        // Set to null so that the font tests in the drawing code skip the text instead of using a
        // closed font.
        g.page_font = g.cell_font = nullptr;
        report("gallery: exit");
        return 1;
    default: return 0;
    }
}

} // namespace

int main() {
    // Hands control to the runtime; from here on the program runs through the events sent to
    // gallery_handler and the callbacks of its entries.
    LorvexMain(gallery_handler);
    return 0;
}
