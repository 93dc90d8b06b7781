// `cellstrike prefs`: the subcommand that lists, reads and writes keys of a preferences store.
#include "apps/cellstrike/prefs_command.h"

#include <charconv>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <system_error>

#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

// Runs one command on a preferences store: options first, then a verb from a table, then exactly
// the operands that verb takes. All of this is checked before the store is opened, so a mistyped
// command can't create or change a file. Results go to `out` and problems to `err`. The status is
// 0 for success, 1 when the store or key fails and 2 for bad usage.
constexpr std::string_view kUsage =
    "usage: cellstrike prefs [--prefs PATH] list | get KEY | set KEY INT | set-string KEY TEXT";

enum class Verb { List, Get, Set, SetString };

// `operands` is an exact count, not a minimum.
struct VerbInfo {
    std::string_view name;
    Verb verb;
    size_t operands;
};

constexpr VerbInfo kVerbs[] = {
    {"list", Verb::List, 0},
    {"get", Verb::Get, 1},
    {"set", Verb::Set, 2},
    {"set-string", Verb::SetString, 2},
};

int UsageError(std::ostream& err, std::string_view problem) {
    err << "cellstrike prefs: " << problem << "; " << kUsage << "\n";
    return 2;
}

// The int target sets the range: "2147483648" fails with out of range. Text left after the number
// fails too.
bool ParseInt(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// to_chars writes the shortest text that reads back as the same float, which fits the buffer
// easily. 1 becomes "1.0", while 0.5 and 1e+20 stay as they are; the 'n' in the search set keeps
// "inf" and "nan" unchanged.
std::string FormatFloat(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Tell a float from an int at a glance: "1" would read as an int.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

// Keeps a listed string on one line by escaping quotes, backslashes and control characters.
std::string Quote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                // The unsigned byte matters: as a negative char, a UTF-8 byte would pass the <
                // 0x20 test and be escaped. Byte 0x1b is written as \x1b, high digit first.
                if (byte < 0x20 || byte == 0x7f) {
                    quoted += "\\x";
                    quoted += kHex[byte >> 4];
                    quoted += kHex[byte & 0xf];
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

// `list` quotes strings to keep one entry per line; `get` prints the text raw, so a caller
// receives exactly what is stored.
std::string FormatValue(const engine::PrefsStore::Entry& entry, bool forList) {
    using Kind = engine::PrefsStore::Entry::Kind;
    switch (entry.kind) {
        case Kind::Int:
            return std::to_string(entry.intValue);
        case Kind::Float:
            return FormatFloat(entry.floatValue);
        case Kind::String:
            return forList ? Quote(entry.stringValue) : entry.stringValue;
    }
    return {};
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    fs::path path;
    size_t next = 0;
    // Options end at the first word without a dash, so "set KEY -5" keeps -5 as an operand. If
    // --prefs is repeated, the last one wins.
    while (next < args.size() && args[next].starts_with("-")) {
        const std::string& option = args[next];
        if (option == "--help" || option == "-h") {
            out << kUsage << "\n";
            return 0;
        }
        if (option == "--prefs") {
            if (next + 1 >= args.size() || args[next + 1].empty())
                return UsageError(err, "--prefs needs a path");
            path = args[next + 1];
            next += 2;
        } else if (option.starts_with("--prefs=")) {
            path = option.substr(std::string_view("--prefs=").size());
            if (path.empty()) return UsageError(err, "--prefs needs a path");
            ++next;
        } else {
            return UsageError(err, "unknown option \"" + option + "\"");
        }
    }
    if (next >= args.size()) return UsageError(err, "no command given");

    const std::string& name = args[next];
    const VerbInfo* info = nullptr;
    for (const VerbInfo& candidate : kVerbs) {
        if (candidate.name == name) info = &candidate;
    }
    if (!info) return UsageError(err, "unknown command \"" + name + "\"");
    const std::vector<std::string> operands(args.begin() + static_cast<std::ptrdiff_t>(next) + 1, args.end());
    if (operands.size() != info->operands) {
        return UsageError(
            err, std::string(info->name) +
                     (operands.size() < info->operands ? ": missing operands" : ": too many operands"));
    }
    int intValue = 0;
    if (info->verb == Verb::Set && !ParseInt(operands[1], intValue)) {
        err << "cellstrike prefs: \"" << operands[1]
            << "\" is not a 32-bit integer (-2147483648 to 2147483647); use set-string for text\n";
        return 2;
    }

    // An empty path can only mean that --prefs was not given, as both of its forms refuse an empty
    // value.
    if (path.empty()) path = engine::DefaultStorePath();
    const bool writes = info->verb == Verb::Set || info->verb == Verb::SetString;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing. So does a path
    // that can't be examined, which leaves Open to try it.
    const bool exists = fs::symlink_status(path, ec).type() != fs::file_type::not_found;
    // Reading a store that is not there shows an empty one rather than creating the file.
    const std::unique_ptr<engine::PrefsStore> store =
        writes || exists ? engine::PrefsStore::Open(path) : engine::PrefsStore::OpenInMemory();
    // An in-memory store here means the file could not be used. Going on would lose a write at
    // exit or show a store as empty.
    if ((writes || exists) && store->IsInMemory()) {
        err << "cellstrike prefs: cannot use the store \"" << path.string() << "\" (the log says why)\n";
        return 1;
    }

    switch (info->verb) {
        case Verb::List:
            for (const auto& entry : store->List())
                out << entry.key << " = " << FormatValue(entry, true) << "\n";
            return 0;
        case Verb::Get: {
            // Searching the list gives the entry with its kind, so `get` needs no type from the
            // user.
            for (const auto& entry : store->List()) {
                if (entry.key == operands[0]) {
                    out << FormatValue(entry, false) << "\n";
                    return 0;
                }
            }
            err << "cellstrike prefs: no key \"" << operands[0] << "\" in \"" << path.string() << "\"\n";
            return 1;
        }
        case Verb::Set:
        case Verb::SetString: {
            const bool saved = info->verb == Verb::Set ? store->SetInt(operands[0], intValue)
                                                       : store->SetString(operands[0], operands[1]);
            if (!saved) {
                err << "cellstrike prefs: could not save \"" << operands[0] << "\" to \"" << path.string()
                    << "\" (the log says why)\n";
                return 1;
            }
            return 0;
        }
    }
    return 0;
}
