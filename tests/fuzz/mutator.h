// Mutations of a JSON file the way broken or hostile content looks: cut short, values of the wrong
// type, numbers too large or not numbers at all, nesting far deeper than anyone writes, keys removed
// or given twice, strings of absurd length. Every mutation is drawn from a seeded generator, so a
// case number and a seed repeat exactly.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace fuzz {

struct Mutation {
    std::string text;
    std::string what;  // for the report: "truncated at 812", "type swap at /objects/3/name"
};

// One mutation of `original` (valid JSON or not) drawn from `rng`.
Mutation Mutate(const std::string& original, std::mt19937_64& rng);

}  // namespace fuzz
