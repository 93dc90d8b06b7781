// Mutations of a JSON file the way broken or hostile content looks: cut short, values of the wrong
// type, numbers too large or not numbers at all, nesting far deeper than anyone writes, keys removed
// or given twice, strings of absurd length. Every mutation is drawn from a seeded generator, so a
// case number and a seed repeat exactly.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

struct Mutation {
    std::string text;
    std::string what;  // for the report: "truncated at 812", "type swap at /objects/3/name"
    // Where a refusal must point. A broken text (cut short, a number no double holds, nesting past the
    // reader's limit) is refused by line and column; a bad value by the field it sits in and the
    // object holding it, which a message may name by any of `objects` (names, types, entry numbers of
    // the objects around the value, innermost first). No `field`: the mutation hit the document's root.
    bool wholeText = false;
    std::string field;
    std::vector<std::string> fields;  // `field` and the fields holding it, innermost first
    std::vector<std::string> objects;
};

// One mutation of `original` (valid JSON or not) drawn from `rng`.
Mutation Mutate(const std::string& original, std::mt19937_64& rng);

}  // namespace fuzz
