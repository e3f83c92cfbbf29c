// emu_keys.h: the emulated reader's desktop keys: the virtual-key codes the
// window systems report, and the one table that turns them into reader keys.
#ifndef LORVEX_EMU_KEYS_H
#define LORVEX_EMU_KEYS_H

// Linked with the hw_ prefix (see winsys.h).
#define emu_keys hw_emu_keys

#ifdef __cplusplus
extern "C" {
#endif

// Windows-style virtual-key codes of the desktop keys the emulator knows.
enum {
    VK_ENTER = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_ADD = 0x6B,      // numeric-pad plus
    VK_SUBTRACT = 0x6D, // numeric-pad minus
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
};

// One desktop key: its virtual-key code, the reader key it stands for (0:
// a key event without a reader key) and the name people know it by.
typedef struct EmuKey {
    int vk;
    int reader_key;
    const char *name;
} EmuKey;

enum { EMU_KEY_COUNT = 15 };
// The desktop keys, in the order of the reader's key bits; a row of zeros
// ends the table.
extern const EmuKey emu_keys[EMU_KEY_COUNT + 1];

#ifdef __cplusplus
}
#endif

#endif
