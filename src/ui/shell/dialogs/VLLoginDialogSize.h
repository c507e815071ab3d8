#pragma once

/** The login dialog's size wherever it is opened from: 400 wide, 180 high, or 150 when the
    overlay it opens on is less than 180 high. */
namespace VLLoginDialogSize
{
    constexpr int width = 400;

    constexpr int heightFor (int overlayHeight) noexcept
    {
        return overlayHeight < 180 ? 150 : 180;
    }
}
