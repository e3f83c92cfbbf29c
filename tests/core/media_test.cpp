// media_test.cpp: the device-information and music player functions.
#include "lx_test.h"

#include <string>

namespace {

class MediaTest : public lxtest::ScreenTest {};

TEST_F(MediaTest, DeviceInformationComesFromTheDeviceLayer) {
    EXPECT_STREQ(GetDeviceModel(), hw_getmodel());
    EXPECT_STREQ(GetHardwareType(), hw_getplatform());
    EXPECT_STREQ(GetSerialNumber(), hw_serialnumber());
    EXPECT_STREQ(GetWaveformFilename(), hw_waveform_filename());
    EXPECT_STREQ(GetDeviceKey(), hw_password());
    EXPECT_EQ(GetHardwareDepth(), hw_depth());
    EXPECT_EQ(GetBatteryPower(), hw_power());
    EXPECT_EQ(GetTemperature(), hw_temperature());
    EXPECT_EQ(IsSDinserted(), hw_issdinserted());
    EXPECT_EQ(IsCharging(), hw_ischarging());
    EXPECT_EQ(IsUSBconnected(), hw_isusbconnected());
    EXPECT_EQ(IsPlayingMP3(), hw_isplaying());
    EXPECT_EQ(IsKeyPressed(KC_OK), 0);
    EXPECT_EQ(WriteStartupLogo(nullptr), hw_writelogo(nullptr));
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
    const Step steps[] = {{2, 3, "pause\n"}, {3, 2, "play\n"}, {0, 0, "start playing 0\n"}, {5, 5, ""}};
    for (const Step &s : steps) {
        SetPlayerState(s.before);
        testing::internal::CaptureStderr();
        TogglePlaying();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), s.said);
        EXPECT_EQ(GetPlayerState(), s.after) << s.before;
    }
}

TEST_F(MediaTest, TrackCommandsGoThroughTheState) {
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
