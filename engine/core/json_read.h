// The one door through which the game reads JSON (scenes, prefabs, animations, the input table,
// scripts). Parsing never throws: malformed text, numbers too large for a double and nesting deeper
// than kMaxJsonDepth become an error text with the line and column, which each loader puts behind its
// file and object names. JsonObjectReader type-checks the keys of one object and refuses the keys it
// was not asked about, so a wrong type is refused at load instead of throwing later.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Deep enough for any hand-written file; shallow enough that every recursive walk over a parsed
// document (copies, dumps, the loaders) stays far from the stack's end.
constexpr int kMaxJsonDepth = 64;

// Parses `text` into `out`; false and `error` ("malformed JSON at line 3, column 7: ...") on failure.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error);

// A short text of a JSON value for messages; never throws (bad UTF-8 is replaced).
std::string DescribeJson(const nlohmann::json& value);

// The kind of a value in words ("a number", "a list"), for "expected X, got Y" messages.
const char* JsonKindName(const nlohmann::json& value);

// Reads the keys of one object, each checked for its type and range:
//   JsonObjectReader r(axis, "input.json: axis 3");
//   r.String("name", name, JsonObjectReader::kRequired).Number("gravity", gravity, 0, 1000);
//   if (!r.Finish()) return error = r.error(), false;
// The first failure is kept; later calls do nothing. A key that was never asked about fails Finish().
class JsonObjectReader {
public:
    static constexpr bool kRequired = true;
    JsonObjectReader(const nlohmann::json& object, std::string where);

    JsonObjectReader& String(const char* key, std::string& out, bool required = false);
    JsonObjectReader& Bool(const char* key, bool& out, bool required = false);
    JsonObjectReader& Number(const char* key, float& out, double lo, double hi, bool required = false);
    JsonObjectReader& Number(const char* key, double& out, double lo, double hi, bool required = false);
    JsonObjectReader& Int(const char* key, int& out, int lo, int hi, bool required = false);
    // A nested value of the given kind (object or list); null when absent or on failure.
    const nlohmann::json* Array(const char* key, bool required = false);
    const nlohmann::json* Object(const char* key, bool required = false);
    // Marks a key as known without reading it (the caller reads it its own way).
    const nlohmann::json* Any(const char* key, bool required = false);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Fails on the first key nobody asked about. True when every read so far succeeded.
    bool Finish();
    // Sets the failure from outside (a value the caller checked itself).
    void Fail(const char* key, const std::string& message);

private:
    const nlohmann::json* Find(const char* key, bool required);
    void Expected(const char* key, const std::string& what, const nlohmann::json& got);

    const nlohmann::json& object_;
    std::string where_;
    std::vector<std::string> known_;
    std::string error_;
};

}  // namespace engine
