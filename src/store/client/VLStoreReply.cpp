/*
 * Takes a reply from raw bytes to text, from text to JSON, and from JSON to the error text or
 * token the caller needs. decodeBody comes first; the functions that interpret a reply take its
 * text and each parse it again through parseJsonBody, so they share no state and depend on no
 * order among themselves. Each has an answer for a body that is no JSON object: the body itself,
 * the error text passed in, or a fixed message.
 */
#include "store/client/VLStoreReply.h"

#include "foundation/files/VLGuardedFileReader.h"

namespace
{
constexpr juce::juce_wchar replacementCharacter = 0xfffd;

// The length of the valid UTF-8 sequence at data, or 0 when none starts there.
size_t validSequenceLength (const juce::uint8* data, size_t available)
{
    // Reads a byte at once, so available must be at least 1; both loops in decodeBody ensure it by
    // running only while i < size.
    const auto lead = data[0];

    // NUL is valid UTF-8, but a juce::String ends at the first one, so it is reported as invalid
    // and gets replaced.
    if (lead == 0)
        return 0;

    if (lead < 0x80)
        return 1;

    // The lead byte's high bits give the length: 0xc3 gives 2, 0xe2 gives 3. A stray continuation
    // byte such as 0x82 matches no pattern and gives 0.
    const size_t length = (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : (lead & 0xf8) == 0xf0 ? 4 : 0;

    // Has to come before the loop, which would otherwise read past the buffer when a sequence is
    // cut off at its end.
    if (length == 0 || length > available)
        return 0;

    for (size_t i = 1; i < length; ++i)
        if ((data[i] & 0xc0) != 0x80)
            return 0;

    // Overlong forms, surrogates and code points beyond U+10FFFF are no characters.
    const auto codePoint = juce::CharPointer_UTF8 (reinterpret_cast<const char*> (data)).getAndAdvance();
    // Indexed by length; the first two entries are only padding, as lengths 0 and 1 have returned
    // already. The bytes c0 af decode to 0x2f, below the 0x80 that two bytes must reach, and are
    // refused.
    const juce::juce_wchar smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };

    if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;

    return length;
}

// A JSON object, not an array (which JUCE's var also counts as an object).
bool isJsonObject (const juce::var& json)
{
    return json.isObject() && ! json.isArray();
}

juce::String textProperty (const juce::var& object, const char* name)
{
    return object.getProperty (name, {}).toString();
}
} // namespace

juce::String VLStoreReply::decodeBody (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (size == 0)
        return {};

    // JUCE's own check lets overlong forms and surrogates through.
    bool valid = true;

    // This pass only checks, so a valid body is converted in one piece below. An invalid sequence
    // has length 0: i stays put and valid ends the loop.
    for (size_t i = 0; i < size && valid;)
    {
        const auto length = validSequenceLength (bytes + i, size - i);
        valid = length > 0;
        i += length;
    }

    if (valid)
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) size);

    juce::String text;
    text.preallocateBytes (size + 16);

    for (size_t i = 0; i < size;)
    {
        const auto length = validSequenceLength (bytes + i, size - i);

        if (length == 0)
        {
            text += juce::String::charToString (replacementCharacter);
            // Moves on by one byte only, so that a good sequence right after a bad byte is still
            // found: 41 ff c3 a9 becomes "A", U+FFFD, "é". A cut-off e2 82 at the end gives two
            // replacement characters.
            ++i;
            continue;
        }

        text += juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + i), (int) length);
        i += length;
    }

    return text;
}

juce::var VLStoreReply::parseJsonBody (const juce::String& body)
{
    juce::var result;
    juce::String ignored;
    // The parser's own error text is dropped; callers see a failure only as a void var, which
    // isJsonObject refuses.
    return VLGuardedFileReader::parseJson (body, result, ignored) ? result : juce::var();
}

juce::String VLStoreReply::describeErrorReply (const juce::String& body)
{
    auto error = body;
    const auto json = parseJsonBody (body);

    if (! isJsonObject (json))
        return error;

    if (const auto text = textProperty (json, "error"); text.isNotEmpty())
        error = serverResponsePrefix + text;

    // Comes second so that it overwrites "error" when both are present.
    if (const auto text = textProperty (json, "message"); text.isNotEmpty())
        error = serverResponsePrefix + text;

    return error;
}

juce::String VLStoreReply::describeRegistrationErrors (const juce::String& body, const juce::String& deliveredError)
{
    const auto json = parseJsonBody (body);
    const auto errors = isJsonObject (json) ? json.getProperty ("errors", {}) : juce::var();
    juce::String listed;

    // Fields whose value is not an array are skipped: {"email":["Taken."],"name":"x"} lists
    // "Taken. " alone.
    if (auto* fields = errors.getDynamicObject(); fields != nullptr && ! errors.isArray())
        for (const auto& field : fields->getProperties())
            if (const auto* messages = field.value.getArray())
                for (const auto& message : *messages)
                    listed << message.toString() << " ";

    return listed.isNotEmpty() ? listed : deliveredError;
}

VLStoreReply::TokenReply VLStoreReply::parseTokenReply (const juce::String& body)
{
    TokenReply reply;
    const auto json = parseJsonBody (body);

    if (! isJsonObject (json))
    {
        reply.error = unparsableText;
        return reply;
    }

    const auto error = textProperty (json, "error");
    const auto message = textProperty (json, "message");
    const auto token = textProperty (json, "access_token");

    // Tested before the general error case, which would otherwise claim it. The token is looked at
    // last, so a reply with both an access_token and a non-empty "message" is refused with that
    // message.
    if (error.equalsIgnoreCase ("Unauthorized"))
        reply.error = wrongCredentialsText;
    else if (error.isNotEmpty())
        reply.error = invalidTokenPrefix + error;
    else if (message.isNotEmpty())
        reply.error = serverResponsePrefix + message;
    else if (token.isEmpty())
        reply.error = missingTokenText;
    else
    {
        reply.accepted = true;
        reply.accessToken = token;
        // A missing expires_in leaves 0 and the token is still accepted.
        reply.expiresInSeconds = (juce::int64) json.getProperty ("expires_in", 0);
    }

    return reply;
}
