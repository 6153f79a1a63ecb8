/*
 * Reads and writes the receiver settings as key=value lines for port, baud and recent sources.
 * parse_settings cuts the text into numbered lines, skips blank and # lines, and hands each key
 * and trimmed value to apply_setting, which checks size, UTF-8 and control characters before the
 * key's own rule. A bad line never stops the parse: problem_list keeps the first message and
 * counts the rest. settings_text writes only what storable_settings passes back through
 * apply_setting.
 */
#include "settings.h"

#include <algorithm>
#include <iterator>

#include "gps.h"

namespace {

const char port_key[] = "port";
const char baud_key[] = "baud";
const char recent_key[] = "recent";

const char header[] =
    "# The receiver chosen in Fixwatch's Receiver menu. An empty port and a\n"
    "# baud of 0 look for the receiver and its speed.\n";

// Editors on some systems start a UTF-8 file with this mark.
const std::string byte_order_mark = "\xEF\xBB\xBF";

const char blanks[] = " \t";

std::string trimmed(const std::string& text)
{
    // Only spaces and tabs count: "  COM3\t" has first 2 and last non-blank 5, so substr(2, 4)
    // gives "COM3"; all-blank text gives "".
    const std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

bool has_control_character(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Tab counts as a control character; bytes from 0x80 up pass, so UTF-8 letters are not
        // caught here.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

// A kind of UTF-8 sequence: its lead byte (the bits under `mask` equal to
// `pattern`), its length in bytes, and the lowest code point it may hold, so
// that a shorter form is used where it can be.
struct utf8_lead {
    unsigned char mask;
    unsigned char pattern;
    std::size_t length;
    unsigned long lowest;
};

const utf8_lead utf8_leads[] = {
    {0x80, 0x00, 1, 0x0},
    {0xe0, 0xc0, 2, 0x80},
    {0xf0, 0xe0, 3, 0x800},
    {0xf8, 0xf0, 4, 0x10000},
};

const unsigned long highest_code_point = 0x10ffff;
const unsigned long first_surrogate = 0xd800;
const unsigned long last_surrogate = 0xdfff;

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const utf8_lead* kind =
            std::find_if(std::begin(utf8_leads), std::end(utf8_leads),
                         [lead](const utf8_lead& k) { return (lead & k.mask) == k.pattern; });
        // Refusing an over-long sequence before its continuation bytes are read keeps a sequence
        // cut off at the end from reading out of range; a lone continuation byte matches no kind
        // and is refused too.
        if (kind == std::end(utf8_leads) || i + kind->length > text.size())
            return false;
        // Payload bits lie outside the mask, six more per continuation. Example: C3 A9 gives 0x03,
        // then 0x03 << 6 | 0x29 = 0xE9, at least 0x80, accepted; C0 80 gives 0, below 0x80,
        // refused.
        unsigned long code_point = lead & static_cast<unsigned char>(~kind->mask);
        for (std::size_t k = 1; k < kind->length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code_point = code_point << 6 | (next & 0x3f);
        }
        if (code_point < kind->lowest || code_point > highest_code_point ||
            (code_point >= first_surrogate && code_point <= last_surrogate))
            return false;
        i += kind->length;
    }
    return true;
}

// A line holds a value with room for its key, the '=' and blanks.
const std::size_t longest_line = longest_setting + 64;

// What is wrong with a line or value as such, whatever it says.
std::string text_problem(const std::string& text, std::size_t longest)
{
    // Size comes first, so an over-long line is reported without being scanned; an empty string
    // back means no problem.
    if (text.size() > longest)
        return "longer than " + std::to_string(longest) + " bytes";
    if (!is_utf8(text))
        return "not UTF-8 text";
    return "";
}

std::string line_problem(std::size_t number, const std::string& problem)
{
    return "line " + std::to_string(number) + ": " + problem;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

bool is_receiver_speed(unsigned long baud)
{
    return std::find(std::begin(receiver_speeds), std::end(receiver_speeds), baud) !=
           std::end(receiver_speeds);
}

std::string apply_baud(settings& values, const std::string& value)
{
    // At most seven digits keeps std::stoul from throwing or overflowing. An empty value passes
    // and sets baud 0; "12345678" fails as too long, as does a number neither in receiver_speeds
    // nor equal to find_the_speed.
    const bool is_number = !value.empty() && value.size() <= 7 &&
                           value.find_first_not_of("0123456789") == std::string::npos;
    const unsigned long baud = is_number ? std::stoul(value) : 0;
    if (!value.empty() && !(is_number && (baud == find_the_speed || is_receiver_speed(baud))))
        return "unsupported speed " + quoted(value);
    values.baud = baud;
    return "";
}

std::string apply_recent(settings& values, const std::string& value)
{
    // The order empty, repeat, count means a repeat past the limit is reported as a repeat.
    if (value.empty())
        return "an empty recent source";
    if (std::find(values.recent.begin(), values.recent.end(), value) != values.recent.end())
        return quoted(value) + " is a recent source twice";
    if (values.recent.size() >= recent_sources_kept)
        return "more than " + std::to_string(recent_sources_kept) + " recent sources";
    values.recent.push_back(value);
    return "";
}

}  // namespace

void problem_list::add(const std::string& problem)
{
    // Only the first problem's text is kept; later ones only raise the count.
    if (first_.empty())
        first_ = problem;
    ++count_;
}

std::string problem_list::summary() const
{
    if (count_ <= 1)
        return first_;
    return first_ + " (and " + std::to_string(count_ - 1) + " more)";
}

void remember_source(settings& values, const std::string& source)
{
    std::vector<std::string>& recent = values.recent;
    // Erasing any earlier copy keeps each source once, and a full list loses its back entry: [A,
    // B, C] with B gives [B, A, C].
    recent.erase(std::remove(recent.begin(), recent.end(), source), recent.end());
    recent.insert(recent.begin(), source);
    if (recent.size() > recent_sources_kept)
        recent.resize(recent_sources_kept);
}

std::string apply_setting(settings& values, const std::string& key, const std::string& value)
{
    // The value is judged before the key, so an unknown key with a bad value is reported for the
    // value; a tab inside a value, untouched by trimming, is refused here.
    const std::string problem = text_problem(value, longest_setting);
    if (!problem.empty())
        return key + " is " + problem;
    if (has_control_character(value))
        return key + " holds a control character";
    if (key == port_key) {
        values.port = value;
        return "";
    }
    if (key == baud_key)
        return apply_baud(values, value);
    if (key == recent_key)
        return apply_recent(values, value);
    return "unknown key " + quoted(key);
}

loaded_settings parse_settings(const std::string& text)
{
    loaded_settings loaded;
    problem_list problems;
    std::vector<std::string> keys_seen;
    std::size_t start = text.compare(0, byte_order_mark.size(), byte_order_mark) == 0
                            ? byte_order_mark.size()
                            : 0;
    // Lines count from 1, blank and comment lines included. A last line without \n ends at
    // text.size(); a final \n sets start to size + 1, so no empty line follows.
    for (std::size_t number = 1; start < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // One CR before the LF is dropped, so CRLF text reads like LF text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string problem = text_problem(line, longest_line);
        if (!problem.empty()) {
            problems.add(line_problem(number, problem));
            continue;
        }
        const std::string content = trimmed(line);
        if (content.empty() || content[0] == '#')
            continue;
        // Splitting at the first '=' lets a value contain '='; an empty key goes on and is refused
        // as unknown.
        const std::string::size_type equals = content.find('=');
        if (equals == std::string::npos) {
            problems.add(line_problem(number, "not key=value"));
            continue;
        }
        const std::string key = trimmed(content.substr(0, equals));
        if (key != recent_key &&
            std::find(keys_seen.begin(), keys_seen.end(), key) != keys_seen.end()) {
            problems.add(line_problem(number, key + " is given a second time"));
            continue;
        }
        // Recording the key before applying it means a second port line is refused even when the
        // first failed; only recent may repeat, one line per source.
        keys_seen.push_back(key);
        const std::string applied =
            apply_setting(loaded.values, key, trimmed(content.substr(equals + 1)));
        if (!applied.empty())
            problems.add(line_problem(number, applied));
    }
    // Values accepted around bad lines stay in loaded.values; problem is empty only when every
    // line was accepted.
    loaded.problem = problems.summary();
    return loaded;
}

settings storable_settings(const settings& values)
{
    settings kept;
    auto keep = [&kept](const std::string& key, const std::string& value) {
        // A value with blanks at its ends would read back trimmed, so it is skipped, as is one
        // apply_setting refuses; kept then holds a fresh settings' value for that key.
        if (value == trimmed(value))
            apply_setting(kept, key, value);
    };
    keep(port_key, values.port);
    keep(baud_key, std::to_string(values.baud));
    for (const std::string& source : values.recent)
        keep(recent_key, source);
    return kept;
}

std::string settings_text(const settings& values)
{
    const settings kept = storable_settings(values);
    // The header's lines start with '#', so the reader skips them.
    std::string text = header;
    text += std::string(port_key) + "=" + kept.port + "\n";
    text += std::string(baud_key) + "=" + std::to_string(kept.baud) + "\n";
    // Written in list order and read back with push_back, so the order of recent sources survives
    // a save and load.
    for (const std::string& source : kept.recent)
        text += std::string(recent_key) + "=" + source + "\n";
    return text;
}
