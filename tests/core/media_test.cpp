// media_test.cpp: the device-information and music player functions.
#include "lx_test.h"

#include <string>

namespace {

// Calls the device-information and player functions directly and checks their answers against the
// offscreen device. No event loop runs here, so a scripted menu command or key takes effect only
// once the test fetches it with hw_nextevent. The player tests look at the state the setters leave
// behind and, for TogglePlaying, at the text written to stderr.
class MediaTest : public lxtest::ScreenTest {};

TEST_F(MediaTest, DeviceInformationComesFromTheDeviceLayer) {
    EXPECT_STREQ(GetDeviceModel(), "Solvarinth");
    EXPECT_STREQ(GetHardwareType(), "Emulator");
    EXPECT_STREQ(GetSerialNumber(), VANTREL_SERIAL_NUMBER);
    EXPECT_STREQ(GetWaveformFilename(), "svga");
    EXPECT_STREQ(GetDeviceKey(), VANTREL_DEVICE_KEY);
    EXPECT_EQ(GetHardwareDepth(), 2);
    EXPECT_EQ(GetTemperature(), 25);
    EXPECT_EQ(IsPlayingMP3(), 0);
    EXPECT_EQ(WriteStartupLogo(nullptr), 1);
    // What the emulator's menu and keys set reaches the answers.
    struct {
        // The rows build on each other, since a command changes one thing and the rest stays: 302
        // removes the card while the battery remains at 60, and 200 empties the battery with the
        // cable still in. Command 0 sends nothing and checks the starting state.
        int command;
        int battery, sd, charging;
    } states[] = {
        {0, 100, 1, 0}, {203, 60, 1, 0}, {302, 60, 0, 0}, {401, 60, 0, 1}, {200, 0, 0, 1}};
    testing::internal::CaptureStderr();
    for (const auto &st : states) {
        if (st.command)
            offscreen_command_at(offscreen_now_ms(), st.command);
        int t, p1, p2;
        while (offscreen_pending())
            hw_nextevent(&t, &p1, &p2);
        EXPECT_EQ(GetBatteryPower(), st.battery) << st.command;
        EXPECT_EQ(IsSDinserted(), st.sd) << st.command;
        EXPECT_EQ(IsCharging(), st.charging) << st.command;
        EXPECT_EQ(IsUSBconnected(), st.charging) << st.command;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(IsKeyPressed(KC_OK), 0);
    // No release is scheduled, so the key still counts as held when it is asked for.
    offscreen_key_at(offscreen_now_ms(), 0x0D, 1); // Enter held
    int t, p1, p2;
    hw_nextevent(&t, &p1, &p2);
    EXPECT_EQ(IsKeyPressed(KC_OK), 1);
    EXPECT_EQ(IsKeyPressed(KC_BACK), 0);
}

TEST_F(MediaTest, SoftwareVersionWithoutAVariant) {
    EXPECT_STREQ(GetSoftwareVersion(), "Q418.internal");
}

TEST_F(MediaTest, VolumeIsClamped) {
    const int cases[][2] = {{40, 36}, {36, 36}, {-3, 0}, {0, 0}, {17, 17}};
    for (const auto &c : cases) {
        SetVolume(c[0]);
        EXPECT_EQ(GetVolume(), c[1]) << c[0];
    }
}

TEST_F(MediaTest, PlayFileLoadsASingleTrack) {
    // Set to 1 first, so that the 0 below shows that PlayFile resets the mode.
    SetPlayerMode(1);
    PlayFile("/mnt/ext1/music/a.mp3");
    char **list = GetPlaylist();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[0], nullptr);
    EXPECT_STREQ(list[0], "/mnt/ext1/music/a.mp3");
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(GetPlayerMode(), 0);
    EXPECT_EQ(GetCurrentTrack(), 0);
    EXPECT_EQ(GetTrackPosition(), 0);
}

TEST_F(MediaTest, TogglePlayingPausesAndResumes) {
    struct Step {
        int before;
        int after;
        const char *said;
    };
    const Step steps[] = {
        {2, 3, "pause\n"}, {3, 2, "play\n"}, {0, 0, "start playing 0\n"}, {5, 5, ""}};
    for (const Step &s : steps) {
        SetPlayerState(s.before);
        testing::internal::CaptureStderr();
        TogglePlaying();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), s.said);
        EXPECT_EQ(GetPlayerState(), s.after) << s.before;
    }
}

TEST_F(MediaTest, TrackCommandsGoThroughTheState) {
    // Previous and next leave their request in the player state, as 4 and 5.
    PreviousTrack();
    EXPECT_EQ(GetPlayerState(), 4);
    NextTrack();
    EXPECT_EQ(GetPlayerState(), 5);
    PlayTrack(2);
    EXPECT_EQ(GetCurrentTrack(), 2);
    SetTrackPosition(1234);
    EXPECT_EQ(GetTrackPosition(), 1234);
    EXPECT_EQ(GetTrackSize(), hw_mp_tracksize());
}

} // namespace
