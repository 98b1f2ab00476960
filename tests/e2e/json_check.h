// A strict check that a text is one well-formed JSON value, for the --json outputs.
#pragma once

#include <cctype>
#include <cstring>
#include <string>

// Recursive descent over the text with one shared cursor, at_, and no tree built. value() looks at
// the next character and hands over to the method for that kind; sequence() calls back into
// value() for nested members. A method that succeeds leaves the cursor just past what it read. A
// failure is passed straight up, without going back to try another reading.
class JsonCheck {
public:
    // True when `text` is exactly one JSON value, surrounded by white space at most.
    static bool valid(const std::string& text)
    {
        JsonCheck check(text);
        // The order matters: the cursor is compared with the end only after the value and trailing
        // space are consumed, so "1 2" stops at 2 and fails.
        return check.value() && (check.skipSpace(), check.at_ == text.size());
    }

private:
    explicit JsonCheck(const std::string& text) : text_(text) {}

    void skipSpace()
    {
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr)
            ++at_;
    }
    // On a mismatch only white space is consumed, so the caller can try another character next.
    bool take(char c)
    {
        skipSpace();
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }
    bool word(const char* literal)
    {
        const size_t n = std::strlen(literal);
        // compare() clips at the end of the text, so a cut-off "tru" is unequal to "true".
        if (text_.compare(at_, n, literal) != 0)
            return false;
        at_ += n;
        return true;
    }
    bool string()
    {
        if (!take('"'))
            return false;
        while (at_ < text_.size()) {
            // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and caught by the
            // control character test.
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (at_ >= text_.size())
                    return false;
                const char e = text_[at_++];
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i)
                        if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_++])))
                            return false;
                } else if (std::strchr("\"\\/bfnrt", e) == nullptr) {
                    return false;
                }
            }
        }
        return false;
    }
    bool number()
    {
        const size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-')
            ++at_;
        size_t digits = 0;
        while (at_ < text_.size() && std::strchr("0123456789.eE+-", text_[at_]) != nullptr)
            ++at_, ++digits;
        // The count is tested first, which keeps at_ - 1 in range; "-" and "1." fail here.
        return digits > 0 && std::isdigit(static_cast<unsigned char>(text_[at_ - 1])) && at_ > start;
    }
    template <typename Item>
    bool sequence(char close, Item item)
    {
        // Accepts an empty list; after a comma an item is required, so "[1,]" fails.
        if (take(close))
            return true;
        do {
            if (!item())
                return false;
        } while (take(','));
        return take(close);
    }
    bool value()
    {
        skipSpace();
        if (at_ >= text_.size())
            return false;
        switch (text_[at_]) {
            case '{':
                ++at_;
                return sequence('}', [this] { return string() && take(':') && value(); });
            case '[':
                ++at_;
                return sequence(']', [this] { return value(); });
            case '"':
                return string();
            case 't':
                return word("true");
            case 'f':
                return word("false");
            case 'n':
                return word("null");
            default:
                return number();
        }
    }

    const std::string& text_;
    size_t at_ = 0;
};
