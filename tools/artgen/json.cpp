#include "json.h"

#include <cstdlib>
#include <stdexcept>

namespace {

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    JsonValue document() {
        JsonValue value = read_value();
        skip_space();
        if (at_ != text_.size()) fail("trailing characters");
        return value;
    }

private:
    const std::string& text_;
    std::size_t at_ = 0;

    [[noreturn]] void fail(const char* what) const {
        throw std::runtime_error(std::string("JSON: ") + what + " at offset " +
                                 std::to_string(at_));
    }

    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }

    char peek() {
        skip_space();
        if (at_ >= text_.size()) fail("unexpected end");
        return text_[at_];
    }

    void expect(char wanted) {
        if (peek() != wanted) fail("unexpected character");
        ++at_;
    }

    bool consume_word(const char* word) {
        const std::string w(word);
        if (text_.compare(at_, w.size(), w) != 0) return false;
        at_ += w.size();
        return true;
    }

    JsonValue read_value() {
        const char c = peek();
        if (c == '{') return read_object();
        if (c == '[') return read_array();
        if (c == '"') {
            JsonValue value;
            value.kind = JsonValue::Kind::string;
            value.text = read_string();
            return value;
        }
        return read_literal();
    }

    JsonValue read_object() {
        JsonValue value;
        value.kind = JsonValue::Kind::object;
        expect('{');
        if (peek() == '}') return ++at_, value;
        for (;;) {
            if (peek() != '"') fail("expected a key");
            std::string key = read_string();
            expect(':');
            value.members[key] = read_value();
            if (peek() == '}') return ++at_, value;
            expect(',');
        }
    }

    JsonValue read_array() {
        JsonValue value;
        value.kind = JsonValue::Kind::array;
        expect('[');
        if (peek() == ']') return ++at_, value;
        for (;;) {
            value.items.push_back(read_value());
            if (peek() == ']') return ++at_, value;
            expect(',');
        }
    }

    // The data holds no escapes beyond simple ones; \uXXXX is kept verbatim.
    std::string read_string() {
        expect('"');
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
            out += text_[at_++];
        }
        if (at_ >= text_.size()) fail("unterminated string");
        ++at_;
        return out;
    }

    JsonValue read_literal() {
        JsonValue value;
        if (consume_word("null")) return value;
        for (const bool truth : {true, false}) {
            if (consume_word(truth ? "true" : "false")) {
                value.kind = JsonValue::Kind::boolean;
                value.boolean = truth;
                return value;
            }
        }
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        value.number = std::strtod(start, &end);
        if (end == start) fail("unexpected character");
        value.kind = JsonValue::Kind::number;
        at_ += static_cast<std::size_t>(end - start);
        return value;
    }
};

const JsonValue& missing() {
    static const JsonValue null_value;
    return null_value;
}

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
    const auto found = members.find(key);
    return found == members.end() ? missing() : found->second;
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
    return index < items.size() ? items[index] : missing();
}

JsonValue parse_json(const std::string& text) { return JsonReader(text).document(); }
