#pragma once

#include <juce_core/juce_core.h>

#include <system_error>

/** The storage failures the user must hear of, told apart from the ones an operation
    merely reports (a missing row, a broken constraint), and the sentence that tells them. */
namespace VLDatabaseTrouble
{
enum class Kind
{
    none,      // the operation failed, the file is fine
    locked,    // another program held the file past the busy timeout
    unusable   // the file cannot be opened, read or written
};

Kind classify (const std::error_code& code) noexcept;

/** One sentence for a message: the file, what went wrong and what it means for the user.
    whileOpening says whether the file was being opened (so nothing of it is usable). */
juce::String describe (Kind kind, const juce::File& databaseFile, const juce::String& sqliteText, bool whileOpening);
} // namespace VLDatabaseTrouble
