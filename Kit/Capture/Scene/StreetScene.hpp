#pragma once

#include "Kit/Capture/Scene/ParallaxStack.hpp"
#include "Kit/Capture/Scene/Scene.hpp"
#include "Kit/Capture/Scene/ScenePaint.hpp"
#include "Kit/Capture/Scene/SceneSprite.hpp"

#include <vector>

namespace kit {

// What the simulated phone's back camera films: a street at the edge of a small town late in the
// afternoon. A sky from deep blue to a warm horizon with a low sun; clouds drifting in the wind;
// far mountains, green hills and the town's houses at their own depths, which slide across each
// other as the hand-held camera sways; cars driving both ways; two trees bending in the wind;
// a fence and grass close by. The torch lights the street and the grass, not the distance.
//
// Thread contract: as Scene.
class StreetScene final : public Scene {
public:
    // The sky at the top of the world, which fills the top of an upright picture.
    static constexpr ScenePaint::Colour zenith { 38, 78, 150 };

    void prepare(const SceneFraming& framing) override;
    void fill(SceneDrawList& list, double seconds) const override;
    const SceneLight& light() const override { return m_light; }

private:
    struct Car {
        SceneSprite sprite;
        double speed;  // units a second; negative to the left
        double phase;  // units along its way at second 0
    };

    ParallaxStack m_layers;
    std::vector<Car> m_cars;
    std::vector<SceneSprite> m_trees;
    SceneLight m_light;
    double m_halfWidth { 0 };
};

}
