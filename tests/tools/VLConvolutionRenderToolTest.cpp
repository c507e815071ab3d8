// The effect render tool renders a file through a chain with a convolution effect
// whose response file sits next to the chain's XML.

#include "support/VLCommandRunner.h"
#include "support/VLTestAudioFiles.h"
#include "support/VLTestSupport.h"

#include <gtest/gtest.h>

// The response is a single 1 at sample 100, so convolving with it only delays the input. That lets
// the expected output be computed directly from the input, sample by sample.
TEST (VLConvolutionRenderTool, RendersThroughAConvolutionWithAChainRelativeResponse)
{
    vltest::ScopedTempFolder folder;
    constexpr int rate = 48000, delay = 100, length = 5000;

    juce::AudioBuffer<float> response (1, delay + 1);
    response.clear();
    response.setSample (0, delay, 1.0f);
    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("echo.wav"), response, rate));

    juce::AudioBuffer<float> input (2, length);
    // The fixed seed gives the same noise, between -0.5 and 0.5, on each run.
    juce::Random random (4);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            input.setSample (channel, i, random.nextFloat() - 0.5f);

    ASSERT_TRUE (vltest::writeAudioFile (folder.getChildFile ("in.wav"), input, rate));
    // The bare file name must be found beside chain.xml, not in the working directory.
    ASSERT_TRUE (folder.getChildFile ("chain.xml").replaceWithText (
        R"(<effects><effect type="convolution" irFile="echo.wav" mix="1"/></effects>)"));

    const auto outcome = vltest::runCommand ({ VL_VLFX_PATH, folder.getChildFile ("chain.xml").getFullPathName(),
                                               folder.getChildFile ("in.wav").getFullPathName(),
                                               folder.getChildFile ("out.wav").getFullPathName(),
                                               "--block", "300", "--tail", "0.01", "--bits", "32" });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.output;

    const auto output = vltest::decodeAudioFile (folder.getChildFile ("out.wav"));
    ASSERT_EQ (output.channels, 2);
    // A tail of 0.01 s at 48000 Hz adds 480 frames.
    ASSERT_EQ (output.frames, length + 480);

    // Samples 0 to 99 must be silent, 100 to 5099 hold the input at a quarter of its level, and
    // 5100 to 5479 are silent again. The tolerance is finer than a 16-bit step, hence the 32-bit
    // output.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length + 480; ++i)
            ASSERT_NEAR (output.samples.getSample (channel, i), i >= delay && i - delay < length ? 0.25f * input.getSample (channel, i - delay) : 0.0f,
                         1.0e-6f) << "channel " << channel << ", sample " << i;
}
