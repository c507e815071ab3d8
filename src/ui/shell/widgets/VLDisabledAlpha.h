#pragma once

/** A button that chooses how faint it draws while disabled, in place of the look and
    feel's standard factor (0.5 for text buttons, 0.3 for image buttons). The panel's own
    buttons implement it; the look and feel asks for it. */
class VLDisabledAlpha
{
public:
    virtual ~VLDisabledAlpha() = default;

    /** The factor the button's alpha (or image opacity) is multiplied by while disabled. */
    virtual float getDisabledAlphaFactor() const = 0;
};
