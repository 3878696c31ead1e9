/*
 * Finds tags in story text that are cut off, unmatched or left open. CheckMarkup scans once from
 * left to right, keeping a stack of the label's paired tags and a plain count of the other open
 * tags, and returns one phrase per problem. LintMarkup turns each phrase into a warning on the
 * given field.
 */
#include "game/text/MarkupCheck.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "game/story/ScriptLint.h"

namespace {

// The label's tags that run until their own closing tag.
constexpr std::array<std::string_view, 7> kPairedTags = {"b", "i", "u", "s", "color", "size", "alpha"};

std::string lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for the negative values that
    // UTF-8 bytes can have as plain char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The position of a byte counted in characters, from 1, as an author counts.
std::size_t characterAt(std::string_view text, std::size_t byte) {
    // UTF-8 continuation bytes are not counted. In "é<" the '<' is at byte 2, but only the first
    // byte of é adds one, so the answer is 2.
    std::size_t count = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i)
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::vector<std::string> CheckMarkup(std::string_view text) {
    std::vector<std::string> problems;
    std::vector<std::string> open;  // paired tags opened and not yet closed, innermost last
    int otherOpen = 0;              // other tags opened: the text tags that </> closes
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<')
            continue;
        const std::size_t close = text.find('>', i + 1);
        const std::size_t nextOpen = text.find('<', i + 1);
        if (close == std::string_view::npos) {
            problems.push_back("has a '<' at character " + std::to_string(characterAt(text, i)) +
                               " without its '>': the rest of the line shows as it is");
            break;
        }
        if (nextOpen < close) {
            problems.push_back("has a '<' at character " + std::to_string(characterAt(text, i)) +
                               " without its '>' before the next '<'");
            // One before the next '<', because the loop's own increment then lands on it and that
            // tag is still checked.
            i = nextOpen - 1;
            continue;
        }
        const std::string_view body = text.substr(i + 1, close - i - 1);
        // The start is kept for messages, since the scan moves on to the '>' before the tag is
        // judged.
        const std::size_t at = i;
        i = close;
        if (body == "/" || body == "\\") {
            if (otherOpen > 0)
                --otherOpen;
            else
                problems.push_back(
                    "has a </> at character " + std::to_string(characterAt(text, at)) +
                    " that closes no text tag, so it shows as text (the label's own tags close "
                    "with their name, as </size>)");
            continue;
        }
        const bool closing = body.starts_with('/');
        // The name ends at '=' and leaves out a leading slash: "color=#fff" gives "color" and
        // "/SIZE" gives "size".
        std::string name = lower(body.substr(closing ? 1 : 0, body.find('=') == std::string_view::npos
                                                                  ? std::string_view::npos
                                                                  : body.find('=') - (closing ? 1 : 0)));
        if (std::find(kPairedTags.begin(), kPairedTags.end(), name) == kPairedTags.end()) {
            // Any other named tag may be a text tag (type, erase, dummy), which </> closes.
            const bool selfClosing = body.ends_with('/') || body.ends_with('\\');
            if (!closing && !selfClosing && !name.empty() && name != "myname")
                ++otherOpen;
            continue;
        }
        if (!closing) {
            open.push_back(name);
            continue;
        }
        // A closing tag ends the innermost open tag of its name.
        auto it = std::find(open.rbegin(), open.rend(), name);
        // A reverse iterator's base is one element further on, so it is advanced first. With b, i,
        // b open, </b> removes the last b and leaves b, i.
        if (it != open.rend())
            open.erase(std::next(it).base());
    }
    // What is left is reported outermost first, also after an unfinished tag has ended the scan
    // early.
    for (const std::string& name : open)
        problems.push_back("leaves <" + name + "> open: no </" + name + "> closes it");
    return problems;
}

void LintMarkup(LintContext& lint, std::string_view text, std::string_view field) {
    for (std::string& problem : CheckMarkup(text))
        lint.Warning(std::move(problem), field);
}
