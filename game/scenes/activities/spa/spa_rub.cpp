/*
 * Applies the rule table's steps, thresholds and end values to two counters the caller owns,
 * keeping no state here.
 */
#include "scenes/activities/spa/spa_rub.h"

namespace spa {

const RubRule& rubRule(RubTool tool) {
  for (const RubRule& rule : kRubRules) {
    if (rule.tool == tool) return rule;
  }
  return kRubRules.front();  // every tool has its rule; the compiler cannot know
}

// Both counters step before the test, so the shower finishes on reaching 99, the sponge only at
// 201.
bool countRubMove(const RubRule& rule, int32_t& rubLevel, int32_t& foamLevel) {
  rubLevel += rule.rubStep;
  foamLevel += rule.foamStep;
  const int32_t watched = rule.watchesFoam ? foamLevel : rubLevel;
  return rule.doneAbove ? watched > rule.threshold : watched <= rule.threshold;
}

// The tests ask whether a value is present, so an end value of 0 is still written.
void finishRub(const RubRule& rule, int32_t& rubLevel, int32_t& foamLevel) {
  if (rule.rubAtDone) rubLevel = *rule.rubAtDone;
  if (rule.foamAtDone) foamLevel = *rule.foamAtDone;
}

// Wraps instead of clamping: 256 gives 0 and -1 gives 255.
uint8_t counterOpacity(int32_t counter) {
  return static_cast<uint8_t>(static_cast<uint32_t>(counter) & 0xFFu);
}

}  // namespace spa
