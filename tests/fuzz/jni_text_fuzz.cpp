// libFuzzer target for the JNI library's text conversions: any text that crosses to or from Java.
//
// The input is a text as it crosses: as the game's UTF-8 (a message to Java, a settings value),
// and the same bytes read as the UTF-16 code units of a Java string (little-endian pairs; an odd
// last byte is left out). The seeds are real messages of both directions. Checks, against a
// decoder written here from the Unicode rules:
// - UTF-8 → UTF-16 → UTF-8 gives the input back exactly when it is well-formed, and otherwise
//   the input with each ill-formed part replaced by U+FFFD; the result is always well-formed.
// - UTF-16 → UTF-8 gives well-formed UTF-8 whose UTF-16 is the input with every unpaired
//   surrogate replaced by U+FFFD.
// - isModifiedUtf8Safe holds exactly for bytes 0x01–0x7F, and such text widens byte by byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jni_text.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "jni_text_fuzz: %s\n", what);
  std::abort();
}

constexpr char32_t kReplacement = 0xFFFD;

// Code points of `text`, each maximal ill-formed subpart becoming U+FFFD (Unicode 3.9, table 3-7).
std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  size_t i = 0;
  const size_t n = text.size();
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < n) {
    const unsigned char b = byte(i);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int length = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t value = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      value = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      value = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < static_cast<size_t>(length); ++k) {
      if (i + k >= n) break;
      const unsigned char c = byte(i + k);
      const unsigned char low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
      if (c < low || c > high) break;
      value = (value << 6) | (c & 0x3F);
    }
    if (k == static_cast<size_t>(length)) {
      out.push_back(value);
    } else {
      out.push_back(kReplacement);
    }
    i += k;
  }
  return out;
}

std::u16string toUtf16(const std::u32string& points) {
  std::u16string out;
  for (char32_t c : points) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string toUtf8(const std::u32string& points) {
  std::string out;
  for (char32_t c : points) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The code points of UTF-16 `units`, unpaired surrogates becoming U+FFFD.
std::u32string decodeUtf16(const std::u16string& units) {
  std::u32string out;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                    (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_back(kReplacement);
    } else {
      out.push_back(u);
    }
  }
  return out;
}

bool wellFormed(const std::string& text) {
  return toUtf8(decodeUtf8(text)) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // As the game's UTF-8.
  const std::u32string points = decodeUtf8(text);
  const std::u16string units = jni_text::utf8ToUtf16(text);
  check(units == toUtf16(points), "utf8ToUtf16 does not follow the Unicode substitution rules");
  const std::string back = jni_text::utf16ToUtf8(units.data(), units.size());
  check(back == toUtf8(points), "UTF-8 → UTF-16 → UTF-8 changed the text");
  check(wellFormed(back), "the round trip is not well-formed UTF-8");
  if (wellFormed(text)) check(back == text, "well-formed UTF-8 did not come back as it was");

  bool safe = true;
  for (unsigned char c : text) safe = safe && c >= 0x01 && c <= 0x7F;
  check(jni_text::isModifiedUtf8Safe(text) == safe, "isModifiedUtf8Safe");
  if (safe) check(units.size() == text.size(), "plain ASCII did not widen byte by byte");

  // As a Java string's code units.
  std::u16string java;
  for (size_t i = 0; i + 1 < size; i += 2)
    java.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const std::string utf8 = jni_text::utf16ToUtf8(java.data(), java.size());
  const std::u32string javaPoints = decodeUtf16(java);
  check(utf8 == toUtf8(javaPoints), "utf16ToUtf8 does not follow the surrogate rules");
  check(wellFormed(utf8), "utf16ToUtf8 gave ill-formed UTF-8");
  check(jni_text::utf8ToUtf16(utf8) == toUtf16(javaPoints),
        "UTF-16 → UTF-8 → UTF-16 changed the text");
  return 0;
}
