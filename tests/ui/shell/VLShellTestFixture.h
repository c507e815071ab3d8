#pragma once

#include "ui/shell/lookandfeel/VLLookAndFeel.h"

#include "VLUITestSupport.h"

#include <gtest/gtest.h>

/** Every shell test draws through the program's look and feel, as the editor does. */
class VLShellTest : public ::testing::Test
{
protected:
    VLLookAndFeel lookAndFeel;
    vltest::ui::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
};
