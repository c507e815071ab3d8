#pragma once

#include <juce_core/juce_core.h>

/** What the login and sign-up forms say of an e-mail or password left empty, the e-mail
    first; empty when both are filled in. Texts count as typed: spaces are not blank. */
inline juce::String describeBlankAccountField (const juce::String& email, const juce::String& password)
{
    if (email.isEmpty())
        return "Email can not be blank.";

    if (password.isEmpty())
        return "Password can not be blank.";

    return {};
}
