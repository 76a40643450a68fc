// libFuzzer target for the JSON parsed a slice at a time (the scene files parsed ahead): any text,
// cut at a slice size taken from its first byte. Whatever the slices give must be what one parse
// of the whole text gives: a text the slices accept parses whole to an equal tree (the slices
// may refuse more, leaving such a text to the whole parse).
#include <jansson.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sliced_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t sliceBytes = 1 + data[0] % 64;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  stage::SlicedJson sliced(text, sliceBytes);
  int steps = 0;
  while (sliced.step()) {
    if (++steps > static_cast<int>(text.size()) + 2) std::abort();  // every step makes progress
  }
  json_t* tree = sliced.take();
  if (!tree) return 0;
  json_t* whole = json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, nullptr);
  if (!whole || !json_equal(tree, whole)) std::abort();
  json_decref(whole);
  json_decref(tree);
  return 0;
}
