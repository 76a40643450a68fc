// Rubbing in the spa: while a dragged tool's box touches the tub, each move event steps the
// scene's two rub counters, rubLevel and foamLevel, by one; their low 8 bits show as the opacity
// of the dirt, the foam and the drops, and the task is done when a counter crosses its threshold.
//
// With the values the chain before each task leaves in the counters, the tissue is done after
// 156 counted moves (rubLevel 255 down to 99), the sponge after 201 (foamLevel 0 up to 201), the
// shower after 156 (foamLevel 255 down to 99) and the towel after 156 (rubLevel 255 down to 99).
// A release leaves the counters alone, so a task picked up again goes on where it stopped.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace spa {

enum class RubTool { Tissue, Sponge, Shower, Towel };

struct RubRule {
  RubTool tool;
  const char* sound;  // loops from the first counted move of a drag to the release or the end
  int32_t rubStep;    // change of rubLevel per counted move
  int32_t foamStep;   // change of foamLevel per counted move
  bool watchesFoam;   // the threshold applies to foamLevel (else to rubLevel)
  bool doneAbove;     // done once the counter is above the threshold (else at or below it)
  int32_t threshold;
  std::optional<int32_t> rubAtDone;   // the counters once the task is done;
  std::optional<int32_t> foamAtDone;  // none = left as counted
  bool completionSound;               // "completion.mp3" at the end
  bool expressionLine;                // a random praise line at the end
};

inline constexpr std::array<RubRule, 4> kRubRules = {{
    {RubTool::Tissue, "1st scene/rubbing_soap.mp3", -1, +1, false, false, 99, 0, 255, true, false},
    {RubTool::Sponge, "soaprub.mp3", 0, +1, true, true, 200, std::nullopt, 255, true, true},
    {RubTool::Shower, "shower.mp3", +1, -1, true, false, 99, 255, 0, false, true},
    {RubTool::Towel, "towel.mp3", -1, 0, false, false, 99, 0, std::nullopt, false, true},
}};

const RubRule& rubRule(RubTool tool);

// One counted move: steps the counters; true when the task is now done.
bool countRubMove(const RubRule& rule, int32_t& rubLevel, int32_t& foamLevel);
// Sets the counters to their values at the end of the task.
void finishRub(const RubRule& rule, int32_t& rubLevel, int32_t& foamLevel);
// A counter shown as an opacity: its low 8 bits.
uint8_t counterOpacity(int32_t counter);

}  // namespace spa
