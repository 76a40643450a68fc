/*
 * Runs move and callback as one sequence, so stopping the returned action midway also drops the
 * arrival call.
 */
#include "shared/glide_home.h"

#include "stage/actions.h"
#include "stage/node.h"

stage::Action* glideHome(stage::Node* piece, stage::Vec2 home, double seconds,
                         std::function<void()> onArrival) {
  return piece->runAction(
      stage::seq(stage::moveTo(seconds, home), stage::callFunc(std::move(onArrival))));
}
