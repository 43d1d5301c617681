#pragma once

#include <cstdint>

namespace kit {

// The states a control can be in, as bits: normal is no bit set. Values combine with |.
enum class ControlState : uint32_t {
    normal = 0,
    highlighted = 1u << 0,
    disabled = 1u << 1,
    selected = 1u << 2,
};

constexpr ControlState operator|(ControlState a, ControlState b) { return ControlState(uint32_t(a) | uint32_t(b)); }
constexpr bool contains(ControlState set, ControlState state) { return (uint32_t(set) & uint32_t(state)) == uint32_t(state); }

// The events a control sends actions for, as bits so that one action may listen to several.
enum class ControlEvent : uint32_t {
    touchDown = 1u << 0,
    touchUpInside = 1u << 6,
    touchUpOutside = 1u << 7,
    touchCancel = 1u << 8,
    valueChanged = 1u << 12,
    primaryActionTriggered = 1u << 13,
};

constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) { return ControlEvent(uint32_t(a) | uint32_t(b)); }
constexpr bool intersects(ControlEvent a, ControlEvent b) { return (uint32_t(a) & uint32_t(b)) != 0; }

}
