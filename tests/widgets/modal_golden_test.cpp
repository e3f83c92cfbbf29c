// modal_golden_test.cpp: whole screens of a question and of a nested menu in
// the default theme against their golden pictures, so that any change to
// their drawing (frame, fonts, buttons, highlight, marks) shows as a
// difference picture to look at.
#include "modal_support.h"

using namespace modaltest;

namespace {

class ModalGoldenTest : public ModalTest {};

void ignore_answer(int) {}
void ignore_choice(int) {}

TEST_F(ModalGoldenTest, QuestionWithItsSecondButtonChosen) {
    ClearScreen();
    FullUpdate();
    Dialog(ICON_QUESTION | DIALOG_SECOND, "USB connected",
           "Choose how the reader uses the cable: as a disk for the computer, or only to charge.",
           "Link", "Charge", ignore_answer);
    run_for(10);
    EXPECT_TRUE(lxtest::MatchesGolden("question", 0, 0, ScreenWidth(), ScreenHeight()));
    send_key(KC_BACK);
}

TEST_F(ModalGoldenTest, MenuWithItsSubmenuOpen) {
    static const MenuItem more[] = {{ITEM_ACTIVE, 21, "Contents", nullptr},
                                    {ITEM_BULLET, 22, "Bookmarks", nullptr},
                                    {ITEM_END, 0, nullptr, nullptr}};
    static const MenuItem items[] = {
        {ITEM_HEADER, 0, "Library", nullptr},  {ITEM_ACTIVE, 1, "Open", nullptr},
        {ITEM_INACTIVE, 2, "Delete", nullptr}, {ITEM_SEPARATOR, 0, nullptr, nullptr},
        {ITEM_SUBMENU, 3, "More", more},       {ITEM_ACTIVE, 4, "Settings", nullptr},
        {ITEM_END, 0, nullptr, nullptr}};
    ClearScreen();
    FullUpdate();
    OpenMenu(items, 3, -1, -1, ignore_choice);
    run_for(10);
    send_key(KC_RIGHT);
    run_for(10);
    EXPECT_TRUE(lxtest::MatchesGolden("menu-submenu", 0, 0, ScreenWidth(), ScreenHeight()));
    send_key(KC_BACK);
    send_key(KC_BACK);
}

} // namespace
