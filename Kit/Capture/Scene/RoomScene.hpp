#pragma once

#include "Kit/Capture/Scene/ParallaxStack.hpp"
#include "Kit/Capture/Scene/Scene.hpp"
#include "Kit/Capture/Scene/ScenePaint.hpp"
#include "Kit/Capture/Scene/SceneSprite.hpp"

namespace kit {

// What the simulated phone's front camera films: a person at arm's length in a room, head and
// shoulders, who blinks, glances about, talks and sways a little, before a warm wall with a
// framed picture, a lamp on a side table and a window onto a garden. The wall sits farther than
// the person, so it slides behind them as the hand-held camera sways. The screen's light (the
// front light) falls on the face and shoulders, and a little on the wall.
//
// Thread contract: as Scene.
class RoomScene final : public Scene {
public:
    // The wall at the top of the world, which fills the top of an upright picture.
    static constexpr ScenePaint::Colour upperWall { 214, 168, 126 };

    void prepare(const SceneFraming& framing) override;
    void fill(SceneDrawList& list, double seconds) const override;
    const SceneLight& light() const override { return m_light; }

private:
    ParallaxStack m_room;
    SceneSprite m_body, m_head, m_closedEyes;
    SceneSprite m_eyes[3]; // looking ahead, to one side, to the other
    SceneSprite m_mouths[3]; // closed, half open, open
    SceneLight m_light;
};

}
