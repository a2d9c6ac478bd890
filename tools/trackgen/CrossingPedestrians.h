#pragma once
/*
 * The pedestrians of the crossing scene (CrossingScene.cpp): walking paths
 * over the crosswalks and twenty generated people on them. Each four-way
 * crossing has a looping path round its box over its
 * four crosswalks, 7.5 m from its centre (each crosswalk's approach is the arm's); the one-way
 * crossing has an open path across its crosswalk, 25 m each side. Two lanes
 * per path, 1.2 m apart, so people walk both ways; they start on the
 * corners and sidewalks by position (the walker takes the nearest point of
 * its lane), two lanes at each corner of the four-way crossings and four on
 * the one-way crossing's path.
 */
#include <nlohmann/json.hpp>

namespace engine::trackgen {

/// The "Pedestrians" group object. `approach[crossing][arm]` are the scene
/// ids of the approaches: crossing 0 the one-way crossing (arm 0 covers its
/// crosswalk), crossings 1 and 2 the four-way ones at x = fourWayX[0] and
/// fourWayX[1], arms W, E, S, N. `nextId` hands out scene ids.
nlohmann::json CrossingPedestrians(int& nextId, const int approach[3][4], float oneWayX, const float fourWayX[2]);

}  // namespace engine::trackgen
