// TJsonOut: a small streaming JSON writer, the tool's one JSON writer: dump
// streams the store through it, count --format json writes its counts.
//
// The store of a large drawing holds millions of records; building a JSON
// document of it in memory would cost several times the store itself. This
// writer appends to a buffer that goes out in large blocks, so the output of
// any size needs only the buffer.
//
// Numbers: integers as they are; doubles in the shortest form that reads back
// to the same double, a double that is not finite as the string "inf", "-inf"
// or "nan". Texts are UTF-16 code units: a surrogate pair becomes one UTF-8
// character, a lone surrogate the escape \uXXXX (it has no UTF-8 form), and
// quotes, backslashes and control characters are escaped.
//
// Header-only so that the tests can check the writer itself.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TJsonOut {
public:
    // Takes a block of output; false when it could not be written.
    using TSink = std::function<bool(std::string_view)>;

    // Output goes to `sink` in blocks of about `block` bytes; with no sink it
    // stays in the buffer (Text()) until the writer is destroyed.
    explicit TJsonOut(TSink sink = {}, std::size_t block = std::size_t{1} << 20)
        : sink_(std::move(sink)), block_(block) {
        buf_.reserve(sink_ ? block + 4096 : 0);
    }
    ~TJsonOut() { Flush(); }
    TJsonOut(const TJsonOut&) = delete;
    TJsonOut& operator=(const TJsonOut&) = delete;

    // ---- structure ------------------------------------------------------
    void BeginObject() {
        Value();
        buf_ += '{';
        open_.push_back(false);
    }
    void EndObject() { Close('}'); }
    void BeginArray() {
        Value();
        buf_ += '[';
        open_.push_back(false);
    }
    void EndArray() { Close(']'); }
    // The member name inside an object; the next value belongs to it.
    void Key(std::string_view name) {
        Separate();
        buf_ += '"';
        buf_ += name;  // member names are fixed ASCII names
        buf_ += "\":";
        afterKey_ = true;
    }
    // A line break before the next member or element, for people who read
    // the output.
    void Newline() { newline_ = true; }
    // A line break at once (after the last value).
    void LineEnd() {
        buf_ += '\n';
        newline_ = false;
    }

    // ---- values ---------------------------------------------------------
    void Int(int64_t v) {
        Value();
        char tmp[24];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        buf_.append(tmp, r.ptr);
        Spill();
    }
    void Real(double v) {
        Value();
        if (std::isnan(v)) {
            buf_ += "\"nan\"";
        } else if (std::isinf(v)) {
            buf_ += v < 0 ? "\"-inf\"" : "\"inf\"";
        } else {
            char tmp[32];
            auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
            buf_.append(tmp, r.ptr);
        }
        Spill();
    }
    void Bool(bool v) {
        Value();
        buf_ += v ? "true" : "false";
        Spill();
    }
    void String(std::u16string_view s) {
        Value();
        buf_ += '"';
        AppendEscaped(s);
        buf_ += '"';
        Spill();
    }

    // Member shorthands.
    void Int(std::string_view k, int64_t v) {
        Key(k);
        Int(v);
    }
    void Real(std::string_view k, double v) {
        Key(k);
        Real(v);
    }
    void Bool(std::string_view k, bool v) {
        Key(k);
        Bool(v);
    }
    void String(std::string_view k, std::u16string_view v) {
        Key(k);
        String(v);
    }

    // Hands what is buffered to the sink. False once any write to the sink
    // failed.
    bool Flush() {
        if (sink_ && !buf_.empty()) {
            if (!sink_(buf_)) failed_ = true;
            buf_.clear();
        }
        return !failed_;
    }
    bool Failed() const { return failed_; }
    // What is still buffered (all of the output when there is no sink).
    const std::string& Text() const { return buf_; }

private:
    // Before a member name, or a value that is not a member's: the comma
    // after an earlier one, and the requested line break.
    void Separate() {
        if (!open_.empty()) {
            if (open_.back()) buf_ += ',';
            open_.back() = true;
        }
        if (newline_) {
            buf_ += '\n';
            newline_ = false;
        }
    }
    void Value() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        Separate();
    }
    void Close(char c) {
        if (newline_) {
            buf_ += '\n';
            newline_ = false;
        }
        buf_ += c;
        if (!open_.empty()) open_.pop_back();
        Spill();
    }
    void Spill() {
        if (sink_ && buf_.size() >= block_) {
            if (!sink_(buf_)) failed_ = true;
            buf_.clear();
        }
    }
    void AppendEscaped(std::u16string_view s) {
        static const char kHex[] = "0123456789abcdef";
        const std::size_t n = s.size();
        for (std::size_t i = 0; i < n; ++i) {
            const char32_t c = s[i];
            if (c < 0x80) {
                switch (c) {
                    case u'"': buf_ += "\\\""; break;
                    case u'\\': buf_ += "\\\\"; break;
                    case u'\b': buf_ += "\\b"; break;
                    case u'\f': buf_ += "\\f"; break;
                    case u'\n': buf_ += "\\n"; break;
                    case u'\r': buf_ += "\\r"; break;
                    case u'\t': buf_ += "\\t"; break;
                    default:
                        if (c < 0x20) {
                            buf_ += "\\u00";
                            buf_ += kHex[c >> 4];
                            buf_ += kHex[c & 0xF];
                        } else {
                            buf_ += static_cast<char>(c);
                        }
                }
            } else if (c < 0x800) {
                buf_ += static_cast<char>(0xC0 | (c >> 6));
                buf_ += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 &&
                       s[i + 1] <= 0xDFFF) {
                const char32_t cp = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
                buf_ += static_cast<char>(0xF0 | (cp >> 18));
                buf_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                buf_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                buf_ += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                // A lone surrogate has no UTF-8 form; the escape keeps it.
                buf_ += "\\u";
                buf_ += kHex[(c >> 12) & 0xF];
                buf_ += kHex[(c >> 8) & 0xF];
                buf_ += kHex[(c >> 4) & 0xF];
                buf_ += kHex[c & 0xF];
            } else {
                buf_ += static_cast<char>(0xE0 | (c >> 12));
                buf_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                buf_ += static_cast<char>(0x80 | (c & 0x3F));
            }
            // A very long text must not grow the buffer without bound.
            if ((i & 0xFFF) == 0xFFF) Spill();
        }
    }

    TSink sink_;
    std::size_t block_;
    std::string buf_;
    std::vector<bool> open_;  // per open container: a member or element was written
    bool afterKey_ = false;
    bool newline_ = false;
    bool failed_ = false;
};
