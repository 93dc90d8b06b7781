// The generated sprites: every one is a real drawing — a clear background, a solid shape with soft
// edges, neither a blank square nor an empty canvas — and no two of one kind come out alike.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tools/spritegen/spritegen.h"

namespace {

struct Coverage {
    std::vector<bool> solid;
    double solidShare = 0, softShare = 0;
    bool clearCorners = true;
};

Coverage Measure(const spritegen::Image& im) {
    Coverage c;
    const size_t n = static_cast<size_t>(im.width()) * im.height();
    c.solid.resize(n);
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const float a = im.At(x, y).a;
            c.solid[static_cast<size_t>(y) * im.width() + x] = a > 0.5f;
            if (a > 0.5f) c.solidShare += 1;
            if (a < 0.95f && a > 0.05f) c.softShare += 1;
            const bool corner = (x == 0 || x == im.width() - 1) && (y == 0 || y == im.height() - 1);
            if (corner && a >= 0.004f) c.clearCorners = false;
        }
    c.solidShare /= double(n), c.softShare /= double(n);
    return c;
}

TEST(GeneratedSprites, EachIsAShapeOnAClearBackground) {
    for (const spritegen::SpriteDef& def : spritegen::Catalogue()) {
        const Coverage c = Measure(spritegen::Draw(def));
        // Panels and bars are backgrounds, stretched and tinted: they may fill most of their square.
        const bool background =
            def.name == "panel" || def.name == "button_blank" || def.name.starts_with("healthbar");
        EXPECT_GT(c.solidShare, 0.03) << def.name << " is (nearly) empty";
        if (!background) {
            EXPECT_LT(c.solidShare, 0.85) << def.name << " is a filled square, not an icon";
        }
        EXPECT_TRUE(c.clearCorners) << def.name << " is not a shape on a clear background";
        EXPECT_GT(c.softShare, 0.002) << def.name << " has hard, aliased edges";
    }
}

TEST(GeneratedSprites, SpritesOfOneKindDifferFromEachOther) {
    std::map<std::string, std::vector<std::pair<std::string, Coverage>>> kinds;
    for (const spritegen::SpriteDef& def : spritegen::Catalogue())
        kinds[def.name.substr(0, def.name.find('_'))].emplace_back(def.name, Measure(spritegen::Draw(def)));
    ASSERT_EQ(kinds["weapon"].size(), 12u);  // eleven shop weapons and the grenade
    ASSERT_EQ(kinds["button"].size(), 9u);  // the eight touch buttons and the blank page button
    for (const auto& [kind, sprites] : kinds)
        for (size_t i = 0; i < sprites.size(); ++i)
            for (size_t j = i + 1; j < sprites.size(); ++j) {
                const auto& a = sprites[i].second.solid;
                const auto& b = sprites[j].second.solid;
                if (a.size() != b.size()) continue;
                size_t differ = 0;
                for (size_t k = 0; k < a.size(); ++k) differ += a[k] != b[k];
                EXPECT_GT(double(differ) / double(a.size()), 0.03)
                    << sprites[i].first << " and " << sprites[j].first << " look alike";
            }
}

}  // namespace
