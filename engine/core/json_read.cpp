// JSON reading: the depth pre-scan, the parse that turns every exception into a message, and the
// object reader that type-checks keys.
#include "engine/core/json_read.h"

#include <algorithm>
#include <cmath>

namespace engine {

using nlohmann::json;

namespace {

struct TextPlace {
    size_t line = 1, column = 1;
};

TextPlace PlaceOf(std::string_view text, size_t offset) {
    TextPlace p;
    const size_t end = std::min(offset, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

std::string At(std::string_view text, size_t offset) {
    const TextPlace p = PlaceOf(text, offset);
    return "at line " + std::to_string(p.line) + ", column " + std::to_string(p.column);
}

// nlohmann's parser keeps its own stack, but everything that walks the document afterwards recurses:
// the depth is checked on the raw text before any of that can happen. Returns the offset of the
// first bracket too deep, or npos.
size_t FindTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// Where the key-th key of the document (0-based, in document order) starts: a key is a string that
// the next non-blank character shows to be followed by ':'. npos when there are fewer keys.
size_t FindKey(std::string_view text, size_t key) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        const size_t start = i;
        for (++i; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\') ++i;
        }
        size_t next = i + 1;
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r'))
            ++next;
        if (next < text.size() && text[next] == ':' && seen++ == key) return start;
    }
    return std::string_view::npos;
}

// nlohmann's texts start "[json.exception.parse_error.101] parse error at line 1, column 2: ..."; the
// caller gives its own place, so only the last part stays.
std::string ShortWhat(const char* what) {
    std::string s = what;
    const size_t colon = s.rfind(": ");
    if (colon != std::string::npos) return s.substr(colon + 2);
    const size_t tag = s.find("] ");
    return tag == std::string::npos ? s : s.substr(tag + 2);
}

}  // namespace

bool ParseJson(std::string_view text, json& out, std::string& error) {
    const size_t deep = FindTooDeep(text);
    if (deep != std::string_view::npos) {
        error = "malformed JSON " + At(text, deep) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                " levels";
        return false;
    }
    // nlohmann keeps the last of two equal keys; a file that says a thing twice is refused instead,
    // since only one of its values would take effect and nothing would tell which.
    std::vector<std::vector<std::string>> openObjects;
    std::string duplicate;
    size_t keysSeen = 0, duplicateKey = 0;
    const json::parser_callback_t noteKeys = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) {
            openObjects.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            if (!openObjects.empty()) openObjects.pop_back();
        } else if (event == json::parse_event_t::key && !openObjects.empty() && duplicate.empty()) {
            std::vector<std::string>& keys = openObjects.back();
            const std::string& key = parsed.get_ref<const std::string&>();
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
                duplicate = key;
                duplicateKey = keysSeen;
            }
            keys.push_back(key);
            ++keysSeen;
        }
        return true;
    };
    try {
        out = json::parse(text, noteKeys);
        if (duplicate.empty()) return true;
        const size_t at = FindKey(text, duplicateKey);
        error = "malformed JSON" + (at == std::string_view::npos ? std::string() : " " + At(text, at)) +
                ": the key \"" + duplicate + "\" is given twice in one object";
    } catch (const json::parse_error& e) {
        error = "malformed JSON " + At(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + ShortWhat(e.what());
    } catch (const json::exception& e) {
        // Number overflow ("1e999") carries no position of its own: the number it names is found in the
        // text (its first occurrence, which is where the parse stopped unless a string holds it too).
        const std::string what = ShortWhat(e.what());
        const size_t open = what.find('\''), close = what.rfind('\'');
        const size_t at = open != std::string::npos && close > open ? text.find(what.substr(open + 1, close - open - 1))
                                                                    : std::string_view::npos;
        error = "malformed JSON" + (at == std::string_view::npos ? std::string() : " " + At(text, at)) + ": " + what;
    }
    out = json();
    return false;
}

std::string DescribeJson(const json& value) {
    constexpr size_t kMaxDescription = 60;
    std::string s = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (s.size() > kMaxDescription) s = s.substr(0, kMaxDescription - 3) + "...";
    return s;
}

const char* JsonKindName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "a string";
        case json::value_t::boolean:
            return "a bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        default:
            return "something else";
    }
}

JsonObjectReader::JsonObjectReader(const json& object, std::string where)
    : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) error_ = where_ + ": expected an object, got " + DescribeJson(object_);
}

void JsonObjectReader::Fail(const char* key, const std::string& message) {
    if (!ok()) return;
    error_ = where_ + ", field \"" + key + "\": " + message;
}

void JsonObjectReader::Expected(const char* key, const std::string& what, const json& got) {
    Fail(key, "expected " + what + ", got " + DescribeJson(got));
}

const json* JsonObjectReader::Find(const char* key, bool required) {
    if (!ok()) return nullptr;
    known_.emplace_back(key);
    const auto it = object_.find(key);
    if (it == object_.end()) {
        if (required) Fail(key, "missing");
        return nullptr;
    }
    return &*it;
}

JsonObjectReader& JsonObjectReader::String(const char* key, std::string& out, bool required) {
    if (const json* v = Find(key, required)) {
        if (v->is_string())
            out = v->get<std::string>();
        else
            Expected(key, "a string", *v);
    }
    return *this;
}

JsonObjectReader& JsonObjectReader::Bool(const char* key, bool& out, bool required) {
    if (const json* v = Find(key, required)) {
        if (v->is_boolean())
            out = v->get<bool>();
        else
            Expected(key, "true or false", *v);
    }
    return *this;
}

JsonObjectReader& JsonObjectReader::Number(const char* key, double& out, double lo, double hi,
                                           bool required) {
    if (const json* v = Find(key, required)) {
        const double d = v->is_number() ? v->get<double>() : NAN;
        if (!(d >= lo && d <= hi))
            Expected(key, "a number from " + DescribeJson(lo) + " to " + DescribeJson(hi), *v);
        else
            out = d;
    }
    return *this;
}

JsonObjectReader& JsonObjectReader::Number(const char* key, float& out, double lo, double hi, bool required) {
    double d = out;
    Number(key, d, lo, hi, required);
    if (ok()) out = static_cast<float>(d);
    return *this;
}

JsonObjectReader& JsonObjectReader::Int(const char* key, int& out, int lo, int hi, bool required) {
    if (const json* v = Find(key, required)) {
        const double d = v->is_number() ? v->get<double>() : NAN;
        if (!(d >= lo && d <= hi) || d != std::floor(d))
            Expected(key, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi), *v);
        else
            out = static_cast<int>(d);
    }
    return *this;
}

const json* JsonObjectReader::Array(const char* key, bool required) {
    const json* v = Find(key, required);
    if (v && !v->is_array()) {
        Expected(key, "a list", *v);
        return nullptr;
    }
    return v;
}

const json* JsonObjectReader::Object(const char* key, bool required) {
    const json* v = Find(key, required);
    if (v && !v->is_object()) {
        Expected(key, "an object", *v);
        return nullptr;
    }
    return v;
}

const json* JsonObjectReader::Any(const char* key, bool required) {
    return Find(key, required);
}

bool JsonObjectReader::Finish() {
    if (!ok()) return false;
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        if (std::find(known_.begin(), known_.end(), it.key()) == known_.end()) {
            error_ = where_ + ": unknown key \"" + it.key() + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace engine
