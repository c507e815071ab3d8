#include "foundation/files/VLXmlShapeCheck.h"

#include <cstring>

namespace
{
using juce::CharPointer_ASCII;

/** The parser's name characters: ASCII letters, digits, '_', '-', ':', '.', and any
    other letter or digit from U+00A0 on. */
bool isNameChar (juce::juce_wchar c) noexcept
{
    if (c < 128)
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';

    return c >= 160 && juce::CharacterFunctions::isLetterOrDigit (c);
}

/** One walk over the text, in the parser's own steps. Where the parser recurses into an
    element's content this keeps a count instead. */
class Scanner
{
public:
    Scanner (const juce::String& text, int limit) : p (text.getCharPointer()), depthLimit (limit) {}

    VLXmlShapeCheck::Result run()
    {
        if (p.isEmpty())
            return result;

        skipWhiteSpace();

        if (p.compareUpTo (CharPointer_ASCII ("<?xml"), 5) == 0)
        {
            const auto end = p.indexOf (CharPointer_ASCII ("?>"));

            if (end < 0)
                return result;   // the parser refuses a header without its end

            p += end + 2;
            skipWhiteSpace();
        }

        if (! scanDocumentType())
            return result;

        scanElements();
        return result;
    }

private:
    enum class Start { none, closed, open };

    juce::String::CharPointerType p;
    const int depthLimit;
    bool outOfData = false;
    const char* noCloseTagEndFrom = nullptr;
    VLXmlShapeCheck::Result result;

    bool failed() const { return result.problem.isNotEmpty(); }

    void fail (const juce::String& why)
    {
        if (! failed())
            result.problem = why;
    }

    juce::juce_wchar readNextChar()
    {
        const auto c = *p;

        if (c == 0)
            outOfData = true;
        else
            ++p;

        return c;
    }

    juce::String::CharPointerType endOfName (juce::String::CharPointerType from) const
    {
        while (isNameChar (*from))
            ++from;

        return from;
    }

    /** White space, comments and processing instructions, as the parser skips them between tokens. */
    void skipWhiteSpace()
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();

            if (p.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (*p != '<')
                return;

            const char* terminator = nullptr;
            int opening = 0;

            if (p[1] == '!' && p[2] == '-' && p[3] == '-')
            {
                terminator = "-->";
                opening = 4;
            }
            else if (p[1] == '?')
            {
                terminator = "?>";
                opening = 2;
            }
            else
            {
                return;
            }

            p += opening;
            const auto end = p.indexOf (CharPointer_ASCII (terminator));

            if (end < 0)
            {
                outOfData = true;
                return;
            }

            p += end + (int) std::strlen (terminator);
        }
    }

    /** Entities that the parser would look up in the document type, or in a file it
        names, are never written by this program: such a declaration is refused. */
    bool scanDocumentType()
    {
        if (p.compareUpTo (CharPointer_ASCII ("<!DOCTYPE"), 9) != 0)
            return true;

        p += 9;
        const auto start = p;

        for (int open = 1; open > 0;)
        {
            const auto c = readNextChar();

            if (outOfData)
                return false;   // the parser refuses it as a malformed declaration

            if (c == '<')
                ++open;
            else if (c == '>')
                --open;
        }

        // The parser loads a file named after SYSTEM as the declarations.
        const auto declaration = juce::String (start, p).toUpperCase();
        juce::StringArray tokens;
        tokens.addTokens (declaration, true);

        if (declaration.contains ("<!ENTITY") || declaration.containsChar ('%') || tokens.contains ("SYSTEM"))
        {
            fail ("not valid XML: its document type declares entities or names another file");
            return false;
        }

        return true;
    }

    void reachLevel (int level)
    {
        result.depth = juce::jmax (result.depth, level);

        if (level > depthLimit)
            fail ("nested more than " + juce::String (depthLimit) + " levels deep");
    }

    /** After an '&'. In element content the parser reads an unknown entity that starts
        with '<' as markup, outside the nesting seen here: refused. */
    void scanReference (bool inContent)
    {
        ++p;

        for (const auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (named);

            if (p.compareIgnoreCaseUpTo (CharPointer_ASCII (named), length) == 0)
            {
                p += length;
                return;
            }
        }

        if (*p == '#')
        {
            ++p;

            if (*p == 'x' || *p == 'X')
            {
                ++p;

                for (int digits = 0; p[0] != ';'; ++p)
                {
                    if (juce::CharacterFunctions::getHexDigitValue (p[0]) < 0 || ++digits > 8)
                    {
                        // The parser steps over whatever ended the digits, even the text's end.
                        if (p.isEmpty())
                        {
                            fail ("not valid XML: it ends inside a character reference");
                            return;
                        }

                        break;
                    }
                }

                ++p;
            }
            else if (p[0] >= '0' && p[0] <= '9')
            {
                for (int digits = 0;; ++p)
                {
                    if (p.isEmpty())
                        return;

                    if (p[0] == ';' || ++digits > 12)
                        break;
                }

                ++p;
            }

            return;
        }

        const auto end = p.indexOf ((juce::juce_wchar) ';');

        if (end < 0)
        {
            outOfData = true;
            return;
        }

        if (inContent && *p == '<' && end > 1)
        {
            fail ("not valid XML: an entity reference holds markup");
            return;
        }

        p += end + 1;
    }

    void scanQuotedValue()
    {
        const auto quote = readNextChar();

        while (! outOfData && ! failed())
        {
            const auto c = readNextChar();

            if (c == quote)
                return;

            --p;

            if (c == '&')
            {
                scanReference (false);
                continue;
            }

            for (;; ++p)
            {
                if (*p == quote)
                {
                    ++p;
                    return;
                }

                if (*p == '&')
                    break;

                if (*p == 0)
                {
                    outOfData = true;
                    break;
                }
            }
        }
    }

    /** A start tag with its attributes, at the given level. */
    Start scanStartTag (int level)
    {
        skipWhiteSpace();

        if (outOfData || *p != '<')
            return Start::none;

        ++p;
        auto end = endOfName (p);

        if (end == p)
        {
            skipWhiteSpace();
            end = endOfName (p);

            if (end == p)
                return Start::none;
        }

        reachLevel (level);
        p = end;

        while (! failed())
        {
            skipWhiteSpace();
            const auto c = *p;

            if (c == '/' && p[1] == '>')
            {
                p += 2;
                return Start::closed;
            }

            if (c == '>')
            {
                ++p;
                return Start::open;
            }

            if (! isNameChar (c))
                return Start::closed;

            p = endOfName (p);
            skipWhiteSpace();

            if (readNextChar() != '=')
                return Start::closed;

            skipWhiteSpace();

            if (*p != '"' && *p != '\'')
                return Start::closed;

            scanQuotedValue();
        }

        return Start::closed;
    }

    /** Character data up to the next tag; false where the parser stops reading the
        element's content altogether. */
    bool scanText()
    {
        while (! failed())
        {
            const auto c = *p;

            if (c == '<')
            {
                if (p[1] == '!' && p[2] == '-' && p[3] == '-')
                {
                    p += 4;
                    const auto end = p.indexOf (CharPointer_ASCII ("-->"));

                    if (end < 0)
                    {
                        outOfData = true;
                        return false;
                    }

                    p += end + 3;
                    continue;
                }

                return true;
            }

            if (c == 0)
            {
                outOfData = true;
                return false;
            }

            if (c == '&')
            {
                scanReference (true);
                continue;
            }

            while (*p != '<' && *p != '&')
            {
                if (p.isEmpty())
                {
                    outOfData = true;
                    return false;
                }

                ++p;
            }
        }

        return false;
    }

    /** Past the '>' of a close tag, when there is one: a search that failed once fails
        from every later place too, so it is not repeated level after level. */
    void skipCloseTag()
    {
        if (noCloseTagEndFrom != nullptr && p.getAddress() >= noCloseTagEndFrom)
            return;

        const auto end = p.indexOf ((juce::juce_wchar) '>');

        if (end < 0)
            noCloseTagEndFrom = p.getAddress();
        else
            p += end + 1;
    }

    void scanElements()
    {
        int depth = 0;   // elements whose content is being read

        while (! failed())
        {
            if (depth == 0)
            {
                // The parser reads one root element and stops; what follows is walked as
                // well, so that nothing after the root escapes the count.
                const auto before = p.getAddress();
                const auto start = scanStartTag (1);

                if (start == Start::open)
                    depth = 1;
                else if (outOfData || p.isEmpty())
                    return;
                else if (start == Start::none && p.getAddress() == before)
                    ++p;

                continue;
            }

            const auto beforeSpace = p;
            skipWhiteSpace();

            if (outOfData)
            {
                --depth;
                continue;
            }

            if (*p == '<')
            {
                if (p[1] == '/')
                {
                    skipCloseTag();
                    --depth;
                }
                else if (p[1] == '!' && (p + 2).compareUpTo (CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    p += 9;
                    const auto end = p.indexOf (CharPointer_ASCII ("]]>"));

                    if (end < 0)
                        outOfData = true;
                    else
                        p += end + 3;
                }
                else
                {
                    const auto start = scanStartTag (depth + 1);

                    if (start == Start::none)
                        --depth;
                    else if (start == Start::open)
                        ++depth;
                }

                continue;
            }

            // Text: the parser goes back to before the white space it skipped, and reads
            // no further than a processing instruction. When that leaves it where this
            // round started it would go round for ever.
            p = beforeSpace;

            if (! scanText())
                --depth;
            else if (p == beforeSpace)
                fail ("not valid XML: a processing instruction inside an element is followed by text");
        }
    }
};
} // namespace

VLXmlShapeCheck::Result VLXmlShapeCheck::scan (const juce::String& text, int depthLimit)
{
    return Scanner (text, depthLimit).run();
}
