#pragma once

namespace engine::crowd {

// One approach of a crossing as the crowd's agents see it: the stop zone of a
// lane direction and its crosswalk. The game implements it on top of its
// traffic-light controllers; traffic cars and bicycles read the car
// permissions and the pedestrian count to decide whether to stop before the
// approach, pedestrians read their own permission.
class CrossingApproach {
public:
  virtual ~CrossingApproach() = default;

  // The car green the approach follows is lit (blinking included).
  virtual bool forwardMoveState() const = 0;
  // The turn arrow the approach follows is lit.
  virtual bool arrowMoveState() const = 0;
  // Cars should treat the approach as blinking (no protected phase).
  virtual bool flicker() const = 0;
  // Pedestrians currently inside the approach's volume.
  virtual int roamersOnCrosswalk() const = 0;
  // The pedestrian green the approach follows is lit.
  virtual bool peopleMoveState() const = 0;
};

}  // namespace engine::crowd
