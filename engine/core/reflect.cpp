// Field codec helpers that need no template: value descriptions for errors, number lists, colours.
#include "engine/core/reflect.h"

#include "engine/core/json_read.h"

namespace engine {

namespace detail {

// Checks and converts JSON values on their way into component fields. FieldInfo::Read first
// compares the numbers in the raw JSON with the field's bounds, then hands the value to the
// setter, which runs the type's codec. A value out of bounds therefore never reaches the
// component.
std::string Describe(const nlohmann::json& value) { return DescribeJson(value); }

namespace {

// The first number in `j` (or in the lists inside it) outside [lo, hi]; null when all are inside.
// Parsed documents are depth-limited, so the recursion is bounded.
const nlohmann::json* FirstOutOfRange(const nlohmann::json& j, double lo, double hi) {
    if (j.is_number()) {
        const double d = j.get<double>();
        // Written as a test for being inside, so NaN counts as outside.
        return (d >= lo && d <= hi) ? nullptr : &j;
    }
    if (!j.is_array()) return nullptr;
    for (const auto& item : j)
        if (const nlohmann::json* bad = FirstOutOfRange(item, lo, hi)) return bad;
    return nullptr;
}

}  // namespace

// Entries before a bad one are already in `out` when this returns false; callers that need all or
// nothing read into a local first.
bool ReadFloats(const nlohmann::json& j, float* out, int minCount, int maxCount) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        const double d = j[i].get<double>();
        if (!std::isfinite(d)) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

}  // namespace detail

bool FieldInfo::CheckRange(const nlohmann::json& value, std::string* error) const {
    const nlohmann::json* bad = detail::FirstOutOfRange(value, minValue, maxValue);
    if (!bad) return true;
    *error = "expected " + expected + " from " + DescribeJson(minValue) + " to " + DescribeJson(maxValue) +
             ", got " + DescribeJson(*bad);
    return false;
}

bool FieldInfo::Read(Component* c, const nlohmann::json& value, RefResolver* resolver, std::string* error) const {
    // A value without numbers, such as "#ff8000", passes the range check and is judged by the
    // codec alone.
    return CheckRange(value, error) && set(c, value, resolver, error);
}

bool FieldCodec<Color>::Read(const nlohmann::json& j, Color& out, RefResolver*, std::string*) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        unsigned v[4] = {0, 0, 0, 255};
        // Seven characters give three bytes and leave alpha at 255; nine give four. "#ff8000"
        // becomes 1, 0.502, 0, 1.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const std::string byte = s.substr(1 + i * 2, 2);
            // stoul alone would accept a sign, a space or a half-valid pair such as "1g".
            if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
            v[i] = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
        }
        out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
        return true;
    }
    float c[4] = {1, 1, 1, 1};
    if (!detail::ReadFloats(j, c, 3, 4)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

}  // namespace engine
