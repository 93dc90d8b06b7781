// Reading an ad environment file.
#include "engine/ads/ad_environment.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace engine::ads {

namespace {

using json = nlohmann::json;

// A load never takes longer than this, whatever a file says: a minute covers the slowest network.
constexpr float kLongestLatency = 60.0f;
// Upper bound for all four card timings, a rewarded video's length included.
constexpr float kLongestCardSeconds = 120.0f;

// Parse matches file keys against this list. A new network needs an entry here as well as in the
// enum and kNetworkCount: a slot left out would be zero-initialised, which is AdMob again, and the
// new name would be refused.
constexpr Network kNetworks[kNetworkCount] = {Network::AdMob, Network::IronSource, Network::Facebook,
                                              Network::Veyra};

// Checks and reads one level of the JSON per method. The first problem writes its dotted path and
// the expected form into the caller's error string, and the false return travels straight up
// through Parse, so later fields are not looked at.
struct Reader {
    std::string& error;

    bool Fail(const std::string& where, const std::string& expected) {
        error = where + ": expected " + expected;
        return false;
    }
    // Bounds are inclusive and out is written only on success. A rewarded fill of 1.5 for AdMob
    // gives "networks.AdMob.rewarded.fill: expected a number from 0.000000 to 1.000000".
    bool Number(const json& j, const std::string& where, float lo, float hi, float& out) {
        if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < lo || j.get<double>() > hi)
            return Fail(where, "a number from " + std::to_string(lo) + " to " + std::to_string(hi));
        out = j.get<float>();
        return true;
    }
    // Overwrites only the fields the object names, so the rest keep the defaults already in out.
    // An unknown key is an error, which catches a misspelt field that would otherwise silently
    // leave its default in force.
    bool Format(const json& j, const std::string& where, FormatBehaviour& out) {
        if (!j.is_object()) return Fail(where, "an object");
        for (const auto& [key, value] : j.items()) {
            const std::string at = where + "." + key;
            if (key == "fill") {
                if (!Number(value, at, 0.0f, 1.0f, out.fill)) return false;
            } else if (key == "watch") {
                if (!Number(value, at, 0.0f, 1.0f, out.watch)) return false;
            } else if (key == "latency") {
                if (value.is_number()) {
                    if (!Number(value, at, 0.0f, kLongestLatency, out.latencyMin)) return false;
                    // A single number is a range of no width: 1.5 sets both ends to 1.5.
                    out.latencyMax = out.latencyMin;
                } else if (value.is_array() && value.size() == 2) {
                    // The first element must be read before the second, because it becomes the
                    // second's lower bound: [2.0, 0.5] fails at "latency[1]" since 0.5 is below 2.
                    if (!Number(value[0], at + "[0]", 0.0f, kLongestLatency, out.latencyMin) ||
                        !Number(value[1], at + "[1]", out.latencyMin, kLongestLatency, out.latencyMax))
                        return false;
                } else {
                    return Fail(at, "seconds, or [fewest, most] seconds");
                }
            } else if (key == "failures") {
                if (!value.is_array()) return Fail(at, "a list of {\"code\": N, \"message\": TEXT}");
                out.failures.clear();
                for (size_t i = 0; i < value.size(); ++i) {
                    const json& f = value[i];
                    // The contains test must come before f["code"], because indexing a const
                    // object by an absent key is undefined in nlohmann::json. A missing message
                    // passes as an empty text; one that is present but not a string is refused.
                    if (!f.is_object() || !f.contains("code") || !f["code"].is_number_integer() ||
                        !f.value("message", json("")).is_string())
                        return Fail(at + "[" + std::to_string(i) + "]", "{\"code\": N, \"message\": TEXT}");
                    out.failures.push_back({f["code"].get<int>(), f.value("message", std::string())});
                }
            } else {
                return Fail(at, "one of fill, latency, failures, watch");
            }
        }
        return true;
    }
    // Fills the network's entry in place through Format, so a format the file leaves out keeps its
    // defaults.
    bool NetworkEntry(const json& j, const std::string& where, NetworkBehaviour& out) {
        if (!j.is_object()) return Fail(where, "an object");
        for (const auto& [key, value] : j.items()) {
            const std::string at = where + "." + key;
            if (key == "reachable") {
                if (!value.is_boolean()) return Fail(at, "true or false");
                out.reachable = value.get<bool>();
            } else if (key == "interstitial") {
                if (!Format(value, at, out.interstitial)) return false;
            } else if (key == "rewarded") {
                if (!Format(value, at, out.rewarded)) return false;
            } else {
                return Fail(at, "one of reachable, interstitial, rewarded");
            }
        }
        return true;
    }
    bool Card(const json& j, CardTiming& out) {
        if (!j.is_object()) return Fail("card", "an object");
        for (const auto& [key, value] : j.items()) {
            const std::string at = "card." + key;
            // Maps the key to the field it sets, with null for an unknown key, so that one range
            // check serves all four timings.
            float* field = key == "closeAfter"         ? &out.closeAfter
                           : key == "videoLength"      ? &out.videoLength
                           : key == "viewerCloseAfter" ? &out.viewerCloseAfter
                           : key == "viewerSkipAfter"  ? &out.viewerSkipAfter
                                                       : nullptr;
            if (!field) return Fail(at, "one of closeAfter, videoLength, viewerCloseAfter, viewerSkipAfter");
            if (!Number(value, at, 0.0f, kLongestCardSeconds, *field)) return false;
        }
        return true;
    }
};

}  // namespace

// These spellings are also the keys Parse accepts under "networks", compared exactly: "ironSource"
// is found, "IronSource" is refused. Changing one here breaks the files that use it.
const char* NetworkName(Network network) {
    switch (network) {
        case Network::AdMob: return "AdMob";
        case Network::IronSource: return "ironSource";
        case Network::Facebook: return "Facebook";
        case Network::Veyra: return "Veyra";
    }
    return "?";
}

// For display only. Parse does not look at these, so "Google AdMob" is no valid key in a file.
const char* NetworkBrandName(Network network) {
    switch (network) {
        case Network::AdMob: return "Google AdMob";
        case Network::IronSource: return "ironSource";
        case Network::Facebook: return "Audience Network";
        case Network::Veyra: return "Veyra Ads";
    }
    return "?";
}

// An empty object is valid and gives the default environment. On success error is left as it was,
// so callers must go by the return value.
bool AdEnvironment::Parse(const std::string& jsonText, AdEnvironment& out, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which is tested
    // before anything else is read.
    const json j = json::parse(jsonText, nullptr, false);
    Reader r{error};
    if (j.is_discarded()) return r.Fail("the file", "JSON text");
    if (!j.is_object()) return r.Fail("the file", "an object with name, networks and card");
    // Filled separately and moved to out only at the end, so a refused file leaves the caller's
    // environment unchanged.
    AdEnvironment env;
    // nlohmann::json keeps object keys sorted, so with several mistakes the one reported is the
    // first by key, not by position in the file: a bad "card" is named before a bad "networks".
    for (const auto& [key, value] : j.items()) {
        if (key == "name") {
            if (!value.is_string()) return r.Fail("name", "a text");
            env.name = value.get<std::string>();
        } else if (key == "networks") {
            if (!value.is_object()) return r.Fail("networks", "an object by network name");
            for (const auto& [network, entry] : value.items()) {
                bool known = false;
                for (Network n : kNetworks) {
                    if (network != NetworkName(n)) continue;
                    if (!r.NetworkEntry(entry, "networks." + network, env.Of(n))) return false;
                    known = true;
                }
                if (!known) return r.Fail("networks." + network, "AdMob, ironSource, Facebook or Veyra");
            }
        } else if (key == "card") {
            if (!r.Card(value, env.card)) return false;
        } else {
            return r.Fail(key, "one of name, networks, card");
        }
    }
    out = std::move(env);
    return true;
}

}  // namespace engine::ads
