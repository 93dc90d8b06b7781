// The content mutations (see mutator.h).
#include "tests/fuzz/mutator.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <vector>

namespace fuzz {

using nlohmann::json;

namespace {

constexpr int kDeepNesting = 5000;      // far past any depth limit
constexpr size_t kLongString = 200000;  // characters

size_t Pick(std::mt19937_64& rng, size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

// Every node of the document, parents before children, with its JSON pointer.
void Collect(json& j, const std::string& pointer, std::vector<std::pair<json*, std::string>>& out) {
    out.emplace_back(&j, pointer);
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) Collect(it.value(), pointer + "/" + it.key(), out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) Collect(j[i], pointer + "/" + std::to_string(i), out);
    }
}

// Values of every kind, the hostile ones among them.
json AnyValue(std::mt19937_64& rng) {
    static const double numbers[] = {0.0, -1.0, 1e30, -1e30, 1e308, -1e308, 2147483648.0, 1e-300, 0.5, 65536.0};
    switch (Pick(rng, 8)) {
        case 0: return nullptr;
        case 1: return true;
        case 2: return numbers[Pick(rng, std::size(numbers))];
        case 3: return "";
        case 4: return "Player/Nowhere";
        case 5: return json::array({1, "two", nullptr});
        case 6: return json::object({{"type", 3}});
        default: return static_cast<int64_t>(std::uniform_int_distribution<int64_t>(-5, 5)(rng));
    }
}

// The field and the objects around the value at `pointer` (see Mutation).
void Locate(const json& doc, const std::string& pointer, Mutation& m) {
    std::vector<std::string> parts;
    for (size_t at = 1; at <= pointer.size() && !pointer.empty();) {
        const size_t next = pointer.find('/', at);
        parts.push_back(pointer.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    const json* node = &doc;
    std::vector<const json*> chain{node};
    for (const std::string& part : parts) {
        if (node->is_object() && node->contains(part)) node = &(*node)[part];
        else if (node->is_array() && !part.empty() && part.find_first_not_of("0123456789") == std::string::npos &&
                 std::stoul(part) < node->size())
            node = &(*node)[std::stoul(part)];
        else return;  // a key with a slash in it: no place to check
        chain.push_back(node);
    }
    size_t fieldAt = 0;
    for (size_t i = parts.size(); i-- > 0;) {
        const bool index = chain[i]->is_array();
        if (!index && m.field.empty()) fieldAt = i;
        if (!index) m.fields.push_back(parts[i]);
        if (!index && m.field.empty()) m.field = parts[i];
        // The document's own fields belong to the file, which the message names anyway.
        if (m.field.empty() || fieldAt == 0) continue;
        const json& holder = *chain[i];
        for (const char* id : {"name", "type"})
            if (holder.is_object() && holder.contains(id) && holder[id].is_string())
                m.objects.push_back(holder[id].get<std::string>());
        if (index) m.objects.push_back(parts[i]);
    }
}

}  // namespace

Mutation Mutate(const std::string& original, std::mt19937_64& rng) {
    json doc = json::parse(original, nullptr, false);
    const int kinds = doc.is_discarded() ? 2 : 9;
    const size_t kind = Pick(rng, static_cast<size_t>(kinds));
    if (kind == 0) {
        const size_t at = Pick(rng, original.size());
        return {original.substr(0, at), "truncated at " + std::to_string(at), true};
    }
    if (kind == 1) {
        // A number too large for a double, or not a number at all, spliced in as text.
        static const char* tokens[] = {"1e999", "-1e999", "NaN", "Infinity", "1e308", "99999999999999999999999"};
        std::vector<size_t> digits;
        for (size_t i = 0; i < original.size(); ++i)
            if (original[i] >= '0' && original[i] <= '9' && (i == 0 || original[i - 1] == ' ' || original[i - 1] == '[' ||
                                                             original[i - 1] == ':' || original[i - 1] == ','))
                digits.push_back(i);
        if (digits.empty()) return {original + "1e999", "trailing 1e999", true};
        const size_t at = digits[Pick(rng, digits.size())];
        size_t end = at;
        while (end < original.size() && (std::isdigit(static_cast<unsigned char>(original[end])) || original[end] == '.' ||
                                         original[end] == 'e' || original[end] == '-'))
            ++end;
        const char* token = tokens[Pick(rng, std::size(tokens))];
        std::string text = original.substr(0, at) + token + original.substr(end);
        // A number a double holds ("1e308") is a bad value somewhere in the document, not broken text.
        const bool broken = !json::accept(text);
        return {std::move(text), std::string("number ") + token + " at byte " + std::to_string(at), broken};
    }
    std::vector<std::pair<json*, std::string>> nodes;
    Collect(doc, "", nodes);
    auto& [node, pointer] = nodes[Pick(rng, nodes.size())];
    Mutation located;
    Locate(doc, pointer, located);
    std::string what;
    switch (kind) {
        case 2:
            *node = AnyValue(rng);
            what = "type swap";
            break;
        case 3: {
            if (node->is_number()) {
                static const double factors[] = {1e6, -1.0, 0.0, 1e30, 1e300};
                *node = node->get<double>() * factors[Pick(rng, std::size(factors))];
                what = "scaled number";
            } else {
                *node = 1e30;
                what = "huge number";
            }
            break;
        }
        case 4: {
            // Built as text: a document this deep is what the reader must refuse, not what the
            // mutator should walk.
            const std::string inner = node->dump(-1, ' ', false, json::error_handler_t::replace);
            *node = "@@DEEP@@";
            std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
            const bool asObjects = Pick(rng, 2) == 1;
            std::string open, close;
            for (int i = 0; i < kDeepNesting; ++i) {
                open += asObjects ? "{\"children\": [" : "[";
                close += asObjects ? "]}" : "]";
            }
            const size_t at = text.find("\"@@DEEP@@\"");
            text.replace(at, 10, open + inner + close);
            return {text, "deep nesting at " + (pointer.empty() ? std::string("/") : pointer), true};
        }
        case 5: {
            // Objects nested as children, each a valid object, far past the object depth limit.
            json chain = {{"name", "Deep"}};
            for (int i = 0; i < 40; ++i) chain = {{"name", "Deep"}, {"children", json::array({std::move(chain)})}};
            if (node->is_object()) (*node)["children"] = json::array({std::move(chain)});
            else *node = std::move(chain);
            // Eighty brackets deep: past the reader's limit, so refused by line and column.
            return {doc.dump(-1, ' ', false, json::error_handler_t::replace),
                    "deep children at " + (pointer.empty() ? std::string("/") : pointer), true};
        }
        case 6: {
            if (node->is_object() && !node->empty()) {
                auto it = node->begin();
                std::advance(it, static_cast<long>(Pick(rng, node->size())));
                what = "removed key " + it.key();
                node->erase(it);
            } else if (node->is_array() && !node->empty()) {
                node->erase(Pick(rng, node->size()));
                what = "removed entry";
            } else {
                *node = nullptr;
                what = "nulled";
            }
            break;
        }
        case 7: {
            *node = std::string(kLongString, 'x');
            what = "long string";
            break;
        }
        default: {
            // A key given twice: nlohmann keeps one, so the duplicate is spliced into the text.
            if (!node->is_object() || node->empty()) {
                if (node->is_array() && !node->empty()) {
                    for (int i = 0; i < 3; ++i) node->push_back((*node)[Pick(rng, node->size())]);
                    what = "duplicated entries";
                    break;
                }
                *node = AnyValue(rng);
                what = "type swap";
                break;
            }
            auto it = node->begin();
            std::advance(it, static_cast<long>(Pick(rng, node->size())));
            const std::string key = it.key();
            const std::string value = it.value().dump();
            std::string text = doc.dump();
            const std::string needle = json(key).dump() + ":";
            const size_t at = text.find(needle);
            if (at != std::string::npos) text.insert(at, needle + value + ",");
            located = {};
            Locate(doc, pointer + "/" + key, located);
            located.objects.clear();  // refused by the reader, before there are objects to name
            located.text = std::move(text);
            located.wholeText = true;  // refused by the reader, which names the line and column
            located.what = "key " + key + " given twice at " + pointer;
            return located;
        }
    }
    located.text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    located.what = what + " at " + (pointer.empty() ? "/" : pointer);
    return located;
}

}  // namespace fuzz
