#pragma once

#include "Kit/Foundation/Geometry.hpp"

// The PiP window's size steps, in the order the size button goes through them. Whatever a step's
// name, it only sizes the window: the window keeps its rectangular outline.
enum class PipShape {
    rectangle,
    square,
    circle,
    circle2,
};

constexpr PipShape nextPipShape(PipShape shape)
{
    switch (shape) {
    case PipShape::rectangle: return PipShape::square;
    case PipShape::square: return PipShape::circle;
    case PipShape::circle: return PipShape::circle2;
    case PipShape::circle2: return PipShape::rectangle;
    }
    return PipShape::rectangle;
}

// What the size button reads while the window has this size.
constexpr const char* pipShapeTitle(PipShape shape)
{
    switch (shape) {
    case PipShape::rectangle: return "S1";
    case PipShape::square: return "S2";
    case PipShape::circle: return "S3";
    case PipShape::circle2: return "S4";
    }
    return "S1";
}

// The window's size in points.
constexpr kit::Size pipShapeSize(PipShape shape)
{
    switch (shape) {
    case PipShape::rectangle: return { 103, 206 };
    case PipShape::square: return { 134, 262 };
    case PipShape::circle: return { 165, 322 };
    case PipShape::circle2: return { 224, 422 };
    }
    return { 103, 206 };
}
