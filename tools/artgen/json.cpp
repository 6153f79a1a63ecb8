#include "json.h"

#include <cstdlib>
#include <stdexcept>

namespace {

class json_reader {
public:
    explicit json_reader(const std::string& text) : text_(text) {}

    json_value document()
    {
        json_value value = read_value();
        skip_space();
        if (at_ != text_.size())
            fail("trailing characters");
        return value;
    }

private:
    const std::string& text_;
    std::size_t at_ = 0;

    [[noreturn]] void fail(const char* what) const
    {
        throw std::runtime_error(std::string("JSON: ") + what + " at offset " +
                                 std::to_string(at_));
    }

    void skip_space()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }

    char peek()
    {
        skip_space();
        if (at_ >= text_.size())
            fail("unexpected end");
        return text_[at_];
    }

    void expect(char wanted)
    {
        if (peek() != wanted)
            fail("unexpected character");
        ++at_;
    }

    bool consume_word(const char* word)
    {
        const std::string w(word);
        if (text_.compare(at_, w.size(), w) != 0)
            return false;
        at_ += w.size();
        return true;
    }

    json_value read_value()
    {
        const char c = peek();
        if (c == '{')
            return read_object();
        if (c == '[')
            return read_array();
        if (c == '"') {
            json_value value;
            value.kind = json_value::value_kind::string;
            value.text = read_string();
            return value;
        }
        return read_literal();
    }

    json_value read_object()
    {
        json_value value;
        value.kind = json_value::value_kind::object;
        expect('{');
        if (peek() == '}')
            return ++at_, value;
        for (;;) {
            if (peek() != '"')
                fail("expected a key");
            std::string key = read_string();
            expect(':');
            value.members[key] = read_value();
            if (peek() == '}')
                return ++at_, value;
            expect(',');
        }
    }

    json_value read_array()
    {
        json_value value;
        value.kind = json_value::value_kind::array;
        expect('[');
        if (peek() == ']')
            return ++at_, value;
        for (;;) {
            value.items.push_back(read_value());
            if (peek() == ']')
                return ++at_, value;
            expect(',');
        }
    }

    // The data holds no escapes beyond simple ones; \uXXXX is kept verbatim.
    std::string read_string()
    {
        expect('"');
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\' && at_ + 1 < text_.size())
                ++at_;
            out += text_[at_++];
        }
        if (at_ >= text_.size())
            fail("unterminated string");
        ++at_;
        return out;
    }

    json_value read_literal()
    {
        json_value value;
        if (consume_word("null"))
            return value;
        for (const bool truth : {true, false}) {
            if (consume_word(truth ? "true" : "false")) {
                value.kind = json_value::value_kind::boolean;
                value.boolean = truth;
                return value;
            }
        }
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        value.number = std::strtod(start, &end);
        if (end == start)
            fail("unexpected character");
        value.kind = json_value::value_kind::number;
        at_ += static_cast<std::size_t>(end - start);
        return value;
    }
};

const json_value& missing()
{
    static const json_value null_value;
    return null_value;
}

}  // namespace

const json_value& json_value::operator[](const std::string& key) const
{
    const auto found = members.find(key);
    return found == members.end() ? missing() : found->second;
}

const json_value& json_value::operator[](std::size_t index) const
{
    return index < items.size() ? items[index] : missing();
}

json_value parse_json(const std::string& text)
{
    return json_reader(text).document();
}
