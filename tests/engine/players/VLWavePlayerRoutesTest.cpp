#include "VLWavePlayerFixture.h"

#include <engine/samples/VLSamplerSound.h>

using vltest::WavePlayerTest;

TEST_F (WavePlayerTest, AZonesRoutesReachEveryKindOfDestination)
{
    writeSample ("dc.wav", 48000, 1, 48000, [] (int, int) { return 0.5f; });
    loadZones ("<sample path=\"dc.wav\" rootNote=\"60\" playbackMode=\"memory\" pan=\"-100\" "
               "output1Target=\"AUX_STEREO_OUTPUT_16\" output1Volume=\"0.5\" "
               "output2Target=\"BUS_3\" output2Volume=\"2\" "
               "output3Target=\"MAIN_OUTPUT\" output3Volume=\"0\" "
               "output4Target=\"NO_SUCH_OUTPUT\" "
               "output8Target=\"AUX_STEREO_OUTPUT_1\"/>");

    auto player = makePlayer();
    start (*player, zone());
    render (*player, 1024);

    const auto level = 0.5f * 0.70710677f * 0.70710677f;    // left only: zone pan hard left, group and instrument centred
    EXPECT_NEAR (renderedOutput.getSample (32, 1000), level * 0.5f, 1.0e-6f);
    EXPECT_EQ (renderedOutput.getSample (33, 1000), 0.0f);
    EXPECT_NEAR (renderedBuses[3].getSample (0, 1000), level * 2.0f, 1.0e-6f);
    EXPECT_NEAR (renderedOutput.getSample (2, 1000), level, 1.0e-6f);

    EXPECT_EQ (renderedBuses[0].getMagnitude (0, 1024), 0.0f) << "a route with volume 0 is skipped";
    EXPECT_EQ (renderedOutput.getMagnitude (0, 0, 1024), 0.0f);

    // A host with only the main pair: the auxiliary routes are skipped, the bus still plays.
    juce::AudioBuffer<float> narrow (2, 256);
    narrow.clear();
    std::array<juce::AudioBuffer<float>, 17> buses;
    std::array<juce::AudioBuffer<float>*, 17> pointers {};

    for (size_t i = 0; i < buses.size(); ++i)
    {
        buses[i].setSize (2, 256);
        buses[i].clear();
        pointers[i] = &buses[i];
    }

    player->render (narrow, { pointers.data(), pointers.size() }, 0, 256, nullptr);
    EXPECT_EQ (narrow.getMagnitude (0, 256), 0.0f);
    EXPECT_NEAR (buses[3].getSample (0, 255), level * 2.0f, 1.0e-6f);

    // No bus buffers at all.
    player->render (narrow, {}, 0, 256, nullptr);
    EXPECT_EQ (narrow.getMagnitude (0, 256), 0.0f);
}
